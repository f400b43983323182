/*
 * Builds an entity form page: an app bar over a scrolling column with the form card and a tips
 * card, and a foot with the action button. A subclass hands its parts to setContent, which
 * assembles them and wires the form's text fields to the foot's line of values to be sent.
 * relayout then derives margins, the form's width cap, the tips' visibility and the text scale
 * from the page width, on each resize and once at the end of setContent.
 */
#include "pages/frames/entity_form_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "pages/parts/entity_surface_card.h"
#include "pages/parts/form_action_foot.h"
#include "pages/parts/form_sent_line.h"
#include "widgets/entity_palette.h"
#include "widgets/text_scale_scope.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "widgets/capped_width_body.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"
#include "widgets/my_scroll_view.h"
#include "widgets/text_field_item.h"

namespace {

// One full-width tip: a tinted rounded box with a line of text.
class TipBox : public QWidget {
public:
    // The accent is kept opaque and gets its alpha only when the box is painted.
    TipBox(const QString &text, const QColor &accent, qreal alpha) : m_accent(accent), m_alpha(alpha) {
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(12, 9, 12, 9);
        auto *label = new KitText(text, 12, 500, [](const QWidget *w) { return entityPalette(w).bodyText; });
        label->setMaxLines(3);
        // setContent records base sizes only for texts inside the form, so the tips' texts must
        // record their own to follow the page's scale.
        TextScaleScope::setBasePixelSize(label, 12);
        lay->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, KitMetrics::withAlpha(m_accent, m_alpha));
    }

private:
    QColor m_accent;
    qreal m_alpha;
};

}  // namespace

// Accepts integer types only: an int 42 gives 42, while 0, a negative number, an empty variant or
// the string "42" give no id, although QVariant could convert that string.
std::optional<qint64> EntityFormPage::editIdFrom(const QVariant &argument) {
    switch (argument.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        bool ok = false;
        const qint64 id = argument.toLongLong(&ok);
        if (ok && id > 0) return id;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The card comes back without a parent; setContent takes it over by adding it to its cards layout.
QWidget *EntityFormPage::tipsCard(const QString &title, const QString &text, const QStringList &tips,
                                  const QColor &accent, qreal tipAlpha) {
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *t = new KitText(title, 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    t->setObjectName(QStringLiteral("tipsTitle"));
    TextScaleScope::setBasePixelSize(t, 16);
    col->addWidget(t);
    col->addSpacing(6);
    auto *x = new KitText(text, 12, 400, [](const QWidget *w) { return entityPalette(w).bodyText; });
    x->setObjectName(QStringLiteral("tipsText"));
    x->setMaxLines(4);
    x->setLineHeight(1.5);
    TextScaleScope::setBasePixelSize(x, 12);
    col->addWidget(x);
    for (int i = 0; i < tips.size(); ++i) {
        // The first tip stands 12 below the text, later ones 8 below each other.
        col->addSpacing(i == 0 ? 12 : 8);
        col->addWidget(new TipBox(tips[i], accent, tipAlpha));
    }
    auto *card = new EntitySurfaceCard(body);
    card->setObjectName(QStringLiteral("tipsCard"));
    return card;
}

EntityFormPage::EntityFormPage(const QString &title, QWidget *parent) : QWidget(parent) {
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    m_appBar = new MyAppBar(title, {}, {}, std::nullopt, this);
    m_outer->addWidget(m_appBar);
}

// The form must be complete when it is passed in: its texts and fields are collected once here,
// and a field added later would be missing from the sent line and its refresh. The wrap function
// receives the scroll area stacked with the foot and returns the body that relayout scales.
void EntityFormPage::setContent(QWidget *form, QWidget *tips, QWidget *action,
                                const std::function<CappedWidthBody *(QWidget *)> &wrap) {
    m_form = form;
    m_tips = tips;
    // The form's own texts follow the page's text scale from the sizes they were built with.
    for (KitText *t : form->findChildren<KitText *>())
        if (!t->property("textScaleBasePx").isValid()) TextScaleScope::setBasePixelSize(t, t->pixelSize());
    m_column = new QWidget;
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setSpacing(0);
    // The cards in one box: the form's shadow runs on under the tips card, and round them the box
    // leaves their shadows the room they reach.
    auto *cards = new QWidget;
    m_cardsLayout = new QVBoxLayout(cards);
    m_cardsLayout->setSpacing(12);
    m_cardsLayout->addWidget(form);
    m_cardsLayout->addWidget(tips);
    m_formBox = new CappedWidthBody(cards, std::nullopt);
    m_columnLayout->addWidget(m_formBox);
    // Takes up the spare height, so the cards stay at the top of a tall window.
    m_columnLayout->addStretch(1);
    auto *scroll = new MyScrollView({m_column});
    TextScaleScope::makeTransparent(scroll);
    m_scroll = scroll;
    auto *foot = new FormActionFoot(scroll, form);
    foot->add(action);
    // Every value the press sends, said beside the button while its row is out of view.
    QList<FormSentLine::Value> values;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        auto *item = dynamic_cast<TextFieldItem *>(w);  // a plain widget class: no qobject_cast
        if (!item)
            continue;
        // The foot keeps these functions, so they hold the row weakly; a deleted row yields a null
        // widget and an empty value.
        const QPointer<TextFieldItem> row(item);
        values << FormSentLine::Value{[row]() -> QWidget * { return row; }, [row]() -> QString {
                                          // A field labelled Name holding " Li " is said as "Name
                                          // Li"; blank input gives an empty string without the
                                          // label.
                                          const QString text = row ? row->lineEdit()->text().trimmed() : QString();
                                          return text.isEmpty() ? QString() : row->label() + QLatin1Char(' ') + text;
                                      }};
        connect(item->lineEdit(), &QLineEdit::textChanged, foot->sentLine(), &FormSentLine::refresh);
    }
    foot->sentLine()->setValues(values);
    m_body = wrap(FormActionFoot::stack(scroll, foot));
    m_outer->addWidget(m_body, 1);
    // Resizes that came before the content were ignored, so the current width is applied now.
    relayout();
}

void EntityFormPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Only the first show asks for focus; a page shown again keeps whatever focus it had.
    if (std::exchange(m_shownOnce, true)) return;
    // The first field takes the keyboard when the page opens (the page's focus proxy).
    QTimer::singleShot(0, this, [this] {
        QWidget *f = QApplication::focusWidget();
        if (isVisible() && (!f || !isAncestorOf(f))) setFocus(Qt::OtherFocusReason);
    });
}

void EntityFormPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

void EntityFormPage::relayout() {
    // The first resize can arrive before setContent has built the column.
    if (!m_columnLayout) return;
    const int w = width();
    m_wide = w >= kWide;
    // The room round the cards for their shadows comes out of the page's padding, so that the cards
    // keep their place and width.
    const QMargins pad = SettingsAdaptiveLayout::pagePadding(w);
    const QMargins reach = EntitySurfaceCard::shadowReach();
    // The smallest of the four keeps both side margins from going negative. With a padding of 16
    // and a reach of 10, the column gets 6 and the cards box 10, so the cards still start at 16;
    // with a padding of 8, it is 0 and 8.
    const int side = std::min({reach.left(), reach.right(), pad.left(), pad.right()});
    const int top = std::min(reach.top(), pad.top());
    // The bottom differs from the sides: the shadow keeps its full reach, so the total is the
    // larger of padding and reach. A padding of 12 with a reach of 20 gives 0 here and 20 below
    // the cards.
    m_columnLayout->setContentsMargins(pad.left() - side, pad.top() - top, pad.right() - side,
                                       std::max(0, pad.bottom() - reach.bottom()));
    m_cardsLayout->setContentsMargins(side, top, side, reach.bottom());
    // The box includes the shadow room on both sides, so the cap grows by the same amount and the
    // cards themselves stop at kFormMaxWidth.
    m_formBox->setMaxWidth(m_wide ? std::optional<int>(kFormMaxWidth + 2 * side) : std::nullopt);
    m_tips->setVisible(!m_wide);
    // Set on the body only, which leaves the app bar unscaled by it.
    TextScaleScope::setScale(m_body, SettingsAdaptiveLayout::pageTextScale(w));
}

void EntityFormPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
