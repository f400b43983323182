/*
 * Builds the search panel of the choice pages and paints its optional line of counts. The panel
 * creates its widgets once and switches between wide and compact by hiding them and changing
 * margins, gaps and field measures, so the text typed in the field survives a switch. It passes
 * each switch on to the count line, which picks its own font sizes and height. The card behind the
 * wide form is painted by the panel itself, under its children.
 */
#include "pages/frames/master_list_search_panel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "pages/parts/entity_surface_card.h"
#include "pages/frames/master_list_rows.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/search_text_field.h"
#include "widgets/text_scale_scope.h"

using KitMetrics::withAlpha;

// ---- SearchMetricLine

SearchMetricLine::SearchMetricLine(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("searchMetrics"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SearchMetricLine::setValues(int total, int favourites) {
    if (total == m_total && favourites == m_favourites) return;
    m_total = total;
    m_favourites = favourites;
    update();
}

void SearchMetricLine::setWide(bool wide) {
    m_wide = wide;
    // The vertical policy is Fixed, so the layout takes the height from sizeHint(); without this
    // call it would keep the height of the former mode.
    updateGeometry();
    update();
}

QSize SearchMetricLine::sizeHint() const {
    const double s = TextScaleScope::of(this);
    // Rounded up so that the line is not cut: at scale 1 the wide form gives 16 * 1.35 = 21.6, so
    // 22, and the compact one 20.25, so 21.
    return QSize(200, int(std::ceil((m_wide ? 16 : 15) * s * 1.35)));
}

void SearchMetricLine::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    const double s = TextScaleScope::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont nf = KitMetrics::font((m_wide ? 16 : 15) * s, 700);
    const QFont lf = KitMetrics::font((m_wide ? 13 : 12) * s);
    const QFontMetricsF nfm(nf), lfm(lf);
    const QRectF r = rect();
    // Left: all goods.
    const QString total = QString::number(m_total);
    p.setFont(nf);
    p.setPen(pal.strongText);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, total);
    p.setFont(lf);
    p.setPen(pal.mutedText);
    // The label starts 4 px after the number, measured in the number's bold font, so it moves
    // along as the count gains digits.
    p.drawText(r.adjusted(nfm.horizontalAdvance(total) + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("货品"));
    // Right: favourites, aligned to the end.
    const QString label = QStringLiteral("常用");
    // The label is drawn first because its width decides where the number to its left must end. It
    // still uses the small font and muted pen set for the left label.
    const qreal lw = lfm.horizontalAdvance(label);
    p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, label);
    const QString fav = QString::number(m_favourites);
    p.setFont(nf);
    p.setPen(KitInk::anywhere(MasterListRows::kGoodsAmber));
    p.drawText(r.adjusted(0, 0, -(lw + 4), 0), Qt::AlignRight | Qt::AlignVCenter, fav);
    // The divider in the middle.
    const qreal dh = m_wide ? 16 : 14;
    // Half a pixel to the left of the centre, so that the 1 px divider lies evenly around it.
    p.fillRect(QRectF(r.center().x() - 0.5, r.center().y() - dh / 2, 1, dh), withAlpha(pal.outline, 0.7));
}

// ---- MasterListSearchPanel

MasterListSearchPanel::MasterListSearchPanel(const QString &text, const QString &hint, bool withMetrics,
                                             std::function<void(const QString &)> onChanged, QWidget *parent)
    : MasterListPanel(parent) {
    setObjectName(QStringLiteral("searchPanel"));
    // Its height follows its width (the text wraps), so it must not be held to its one-line hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_col = new QVBoxLayout(this);
    m_col->setSpacing(0);
    m_title = new KitText(QStringLiteral("快速筛选"), 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    m_title->setObjectName(QStringLiteral("searchPanelTitle"));
    TextScaleScope::setBasePixelSize(m_title, 16);
    m_text = new KitText(text, 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    m_text->setObjectName(QStringLiteral("searchPanelText"));
    m_text->setMaxLines(4);
    m_text->setLineHeight(1.4);
    TextScaleScope::setBasePixelSize(m_text, 12);
    // The gaps are widgets rather than layout spacing so that setWide() can hide them together
    // with the texts they separate.
    m_textGap = new QWidget;
    m_fieldGap = new QWidget;
    SearchTextField::Options o;
    o.hintText = hint;
    o.onChanged = std::move(onChanged);
    o.borderRadius = 14;
    m_field = new SearchTextField(o);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_col->addWidget(m_title);
    m_col->addWidget(m_textGap);
    m_col->addWidget(m_text);
    m_col->addWidget(m_fieldGap);
    m_col->addWidget(m_field);
    if (withMetrics) {
        m_metricsGap = new QWidget;
        m_metrics = new SearchMetricLine;
        m_col->addWidget(m_metricsGap);
        m_col->addWidget(m_metrics);
    }
    // setWide() returns early when the mode is unchanged, and the member starts as true. Setting
    // it to false first makes the call below really apply the wide margins, gaps and field
    // measures.
    m_wide = false;
    setWide(true);
}

void MasterListSearchPanel::setWide(bool wide) {
    if (wide == m_wide) return;
    m_wide = wide;
    m_col->setContentsMargins(wide ? QMargins(14, 14, 14, 14) : QMargins(0, 0, 0, 0));
    m_title->setVisible(wide);
    m_text->setVisible(wide);
    m_textGap->setVisible(wide);
    m_fieldGap->setVisible(wide);
    m_textGap->setFixedHeight(4);
    m_fieldGap->setFixedHeight(12);
    // Unlike the other gaps this one stays in the compact form, since the count line remains
    // visible there. Both pointers are null when the panel was built without metrics.
    if (m_metricsGap) m_metricsGap->setFixedHeight(wide ? 12 : 8);
    if (m_metrics) m_metrics->setWide(wide);
    if (wide) m_field->setBoxMetrics(44, 20, 16, 12);
    else m_field->setBoxMetrics(40, 18, 14, 10);
    updateGeometry();
    update();
}

void MasterListSearchPanel::paintEvent(QPaintEvent *) {
    // The compact form has no card, so the page background shows through.
    if (!m_wide) return;
    const EntityThemePalette pal = entityPalette(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    EntitySurfaceCard::paintCard(&p, QRectF(rect()), pal.surface, this);
}
