/*
 * Shows a modal card that walks the user through recording a purchase or a sale, and brings it up
 * by itself while a stored flag for that side is unset. A window size becomes a set of layout
 * figures, from which the whole child tree is built anew and then measured for height. The
 * children hold text and buttons, while the dialog paints the tinted backgrounds beneath them from
 * their current positions. Buttons and keys end in one close callback, which closes the overlay
 * layer; the layer's result then tells the opener whether the formula page was asked for.
 */
#include "home/page/add_sale/add_sale_guide_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/mo_storage.h"
#include "routers/route_navigator.h"
#include "util/font_scale_utils.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/line_icon.h"
#include "widgets/overlay_host.h"
#include "widgets/text_scale_scope.h"

using KitMetrics::withAlpha;

namespace {

const QColor kGreen(0x2E, 0x7D, 0x57);
// Taken off the card width both when the scrolling part is built and when its height is measured,
// so wrapped text is measured at the width it is shown at.
constexpr int kRailWidth = 168;

QString subtitleOf(bool buyer) {
    return buyer ? QStringLiteral("请根据以下步骤完成买货记账") : QStringLiteral("请根据以下步骤完成卖货记账");
}

// Shorter wording for the rail: 168 less the 18 px margins on both sides leaves 132 px, and the
// label is held to two lines.
QString railSubtitleOf(bool buyer) {
    return buyer ? QStringLiteral("按步骤完成买货记账") : QStringLiteral("按步骤完成卖货记账");
}

// `color` is a function of the widget, so the palette is looked up through the label itself.
// `lines` caps the wrapped text; callers with longer texts raise it.
KitText *text(const QString &t, double px, int weight, std::function<QColor(const QWidget *)> color, QWidget *parent,
              int lines = 1) {
    auto *k = new KitText(t, px, weight, std::move(color), parent);
    k->setMaxLines(lines);
    k->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return k;
}

// The green-tinted circle with the account's icon.
class GuideIcon : public QWidget {
public:
    GuideIcon(bool buyer, int size, QWidget *parent) : QWidget(parent), m_buyer(buyer), m_size(size) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor tint = withAlpha(kGreen, 0.16);
        p.setBrush(tint);
        p.drawEllipse(rect());
        // The icon takes 46% of the circle and is centred: at size 64 it is 29.44 px wide and
        // starts at 17.28.
        const double s = m_size * 0.46;
        LineIcon::paint(&p, QRectF((m_size - s) / 2, (m_size - s) / 2, s, s),
                        m_buyer ? LineIcon::Kind::bill : LineIcon::Kind::shop,
                        KitInk::iconInk(kGreen, tint, KitTheme::hardestSurface()));
    }

private:
    bool m_buyer;
    int m_size;
};

// One numbered step: the number in a green circle, the title and the detail under it.
QWidget *stepRow(const GuideStep &step, double ts, QWidget *parent) {
    // The row draws no green circle. The dialog's paintEvent finds the number label by its object
    // name and fills an ellipse behind it, so renaming that object leaves a white number on the
    // bare card.
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto *num = new KitText(step.index, 13 * ts, 800, [](const QWidget *) { return QColor(Qt::white); }, row);
    num->setAlignment(Qt::AlignCenter);
    // Both sides are truncated alike, which keeps the ellipse round: a scale of 1.04 gives 27.04,
    // so 27 by 27.
    num->setFixedSize(int(26 * ts), int(26 * ts));
    num->setAutoFillBackground(false);
    num->setObjectName(QStringLiteral("guideStepNumber"));
    // The wrapper and its stretch hold the number level with the title when the detail wraps over
    // several lines.
    auto *numBox = new QWidget(row);
    auto *nb = new QVBoxLayout(numBox);
    nb->setContentsMargins(0, 0, 0, 0);
    nb->addWidget(num);
    nb->addStretch();
    h->addWidget(numBox, 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(3);
    col->addWidget(text(step.title, 15 * ts, 700, [](const QWidget *w) { return entityPalette(w).strongText; }, row));
    col->addWidget(text(step.detail, 13 * ts, 500, [](const QWidget *w) { return entityPalette(w).bodyText; }, row, 4));
    h->addLayout(col, 1);
    return row;
}

}  // namespace

GuideLayout GuideLayout::of(const QSize &window, int bottomInset, std::optional<double> fontOption) {
    // For a window 400 by 800 that does not count as a tablet and has no bottom inset, the result
    // is compact, with side insets of 28, a width limit of 400 and a height limit of 800 - 48 =
    // 752.
    GuideLayout l;
    const int w = window.width(), h = window.height();
    l.compact = w < 420;
    l.tablet = KitMetrics::isTabletSize(window);
    // The rail needs a tablet window wider than it is tall; a square one stays stacked.
    l.split = l.tablet && w > h;
    l.stackFormulaActions = l.compact || l.tablet;
    l.maxWidth = l.split ? 640 : l.tablet ? 520 : 400;
    const int ih = l.tablet ? 72 : l.compact ? 28 : 40;
    const int iv = l.tablet ? 32 : 24;
    l.insets = QMargins(ih, iv, ih, iv);
    // A height of 250 leaves 202 after the insets and is raised to 240. Under 240 the whole window
    // height is the limit, so the floor cannot push the card past the window.
    l.maxHeight = h < 240 ? h : std::max(240, h - bottomInset - 2 * iv);
    l.textScale = FontScaleUtils::combine(l.tablet ? 1.04 : 1.0, fontOption);
    return l;
}

QList<GuideStep> AddSaleGuideDialog::stepsFor(bool isBuyer) {
    if (isBuyer)
        return {{QStringLiteral("1"), QStringLiteral("选择货品"),
                 QStringLiteral("点击左侧「所有货品」或「常用货品」选择要买入的货品，或者直接点击右侧添加按钮。")},
                {QStringLiteral("2"), QStringLiteral("录入买货信息"), QStringLiteral("填写数量、重量、单价和实付金额等信息。")},
                {QStringLiteral("3"), QStringLiteral("扎帐保存"), QStringLiteral("确认无误后，点击「扎帐保存」完成本次记账。")}};
    return {{QStringLiteral("1"), QStringLiteral("选择买家和货品"),
             QStringLiteral("先选择买家，再点击左侧「所有货品」或「常用货品」选择要卖出的货品。")},
            {QStringLiteral("2"), QStringLiteral("录入卖货信息"),
             QStringLiteral("填写数量、重量、单价和实收金额。顶部可切换明细、快速或批量记账。")},
            {QStringLiteral("3"), QStringLiteral("保存记录"), QStringLiteral("确认无误后，点击「保存」完成本次记账。")}};
}

AddSaleGuideDialog::AddSaleGuideDialog(bool isBuyer, bool isAdmin, std::function<void(bool)> onClose, QWidget *parent)
    : QWidget(parent), m_buyer(isBuyer), m_admin(isAdmin), m_onClose(std::move(onClose)) {
    // The build at 1280 by 720 gives the card its buttons and a size before it belongs to a
    // window; the opener applies the real size before showing it.
    setAccessibleName(QStringLiteral("新手引导"));
    new WindowSizeFollower(this, [this] { applyWindow(KitMetrics::windowSize(this)); });
    applyWindow(QSize(1280, 720));
}

void AddSaleGuideDialog::applyWindow(const QSize &window) {
    // An empty size keeps the current layout. Any other size rebuilds, even when it equals the
    // last one.
    if (window.isEmpty())
        return;
    m_window = window;
    m_layout = GuideLayout::of(window);
    rebuild();
}

void AddSaleGuideDialog::rebuild() {
    // Must be read before the old content is deleted, because the button goes with it.
    const bool hadFocus = m_start && m_start->hasFocus();
    delete m_content;
    const auto &l = m_layout;
    const double ts = l.textScale;
    // A 400 px compact window gives 400 - 56 = 344. A very narrow one is held at 200, even if that
    // exceeds the space between the insets.
    const int width = std::max(200, std::min(l.maxWidth, m_window.width() - l.insets.left() - l.insets.right()));
    m_content = new QWidget(this);
    auto *scroll = new QScrollArea;
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { border: none; padding: 0px; margin: 0px; }"));
    // The dialog paints the header, formula card and number circles itself, so an opaque scroll
    // area would cover them.
    TextScaleScope::makeTransparent(scroll);
    // What scrolls: the header and the steps (stacked), the steps alone beside the rail (split).
    auto *inner = new QWidget;
    auto *outer = new QVBoxLayout(inner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const auto strong = [](const QWidget *w) { return entityPalette(w).strongText; };
    const auto muted = [](const QWidget *w) { return entityPalette(w).mutedText; };

    // Header (stacked) or side rail (split).
    auto *head = new QWidget;
    head->setObjectName(l.split ? QStringLiteral("guideRail") : QStringLiteral("guideHeader"));
    auto *hv = new QVBoxLayout(head);
    hv->setContentsMargins(18, 22, 18, 18);
    hv->setSpacing(8);
    const int iconSize = l.split ? 64 : l.tablet ? 64 : l.compact ? 52 : 56;
    hv->addWidget(new GuideIcon(m_buyer, iconSize, head), 0, Qt::AlignHCenter);
    auto *title = text(QStringLiteral("新手引导"), 20 * ts, 800, strong, head);
    title->setAlignment(Qt::AlignCenter);
    hv->addWidget(title);
    auto *sub = text(l.split ? railSubtitleOf(m_buyer) : subtitleOf(m_buyer), 13 * ts, 500, muted, head, 2);
    sub->setAlignment(Qt::AlignCenter);
    hv->addWidget(sub);
    if (l.split) {
        head->setFixedWidth(kRailWidth);
        hv->addStretch();
    } else {
        outer->addWidget(head);
    }

    auto *body = new QWidget(inner);
    auto *bv = new QVBoxLayout(body);
    bv->setContentsMargins(20, 18, 20, 0);
    bv->setSpacing(14);
    if (l.split)
        bv->addWidget(text(subtitleOf(m_buyer), 15 * ts, 700, strong, body));
    for (const GuideStep &step : stepsFor(m_buyer))
        bv->addWidget(stepRow(step, ts, body));
    // The previous button was deleted with the old content. Without admin rights this stays null,
    // which the key handler checks for.
    m_formula = nullptr;
    if (m_admin) {
        auto *card = new QWidget(body);
        card->setObjectName(QStringLiteral("guideFormulaCard"));
        // The cast gives both branches one common pointer type, which the conditional expression
        // needs.
        auto *cl = l.stackFormulaActions ? static_cast<QBoxLayout *>(new QVBoxLayout(card)) : new QHBoxLayout(card);
        cl->setContentsMargins(14, 12, 14, 12);
        cl->setSpacing(10);
        cl->addWidget(text(QStringLiteral("记账公式不满足需要？"), 14 * ts, 600, strong, card), 1);
        const int fh = l.compact ? 34 : 36;
        m_formula = new StyledButton(
            QStringLiteral("定制记账公式"),
            [fh](const QWidget *w) {
                // Half the height as the radius makes pill ends: 36 gives 18.
                ButtonStyle s = EntityControlStyles::secondaryOutlined(w, fh, fh / 2);
                return s;
            },
            [this] {
                if (m_onClose)
                    m_onClose(true);
            },
            card);
        m_formula->setFocusPolicy(Qt::StrongFocus);
        if (l.stackFormulaActions)
            m_formula->setMinimumWidth(0), cl->addWidget(m_formula);
        else
            cl->addWidget(m_formula, 0, Qt::AlignRight | Qt::AlignVCenter);
        bv->addWidget(card);
    }
    outer->addWidget(body, 1);
    scroll->setWidget(inner);

    // The closing button stays under the scrolling part, in view however low the card is.
    m_footer = new QWidget;
    auto *fv = new QVBoxLayout(m_footer);
    fv->setContentsMargins(20, 14, 20, 20);
    const int bh = l.compact && !l.tablet ? 44 : 48;
    const int br = l.tablet ? 16 : 14;
    m_start = new StyledButton(
        QStringLiteral("知道了，开始记账"),
        [bh, br](const QWidget *w) { return EntityControlStyles::primaryElevated(w, bh, br); },
        [this] {
            if (m_onClose)
                m_onClose(false);
        },
        m_footer);
    m_start->setFocusPolicy(Qt::StrongFocus);
    m_start->setMinimumHeight(bh);
    fv->addWidget(m_start);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroll, 1);
    column->addWidget(m_footer);
    auto *root = new QHBoxLayout(m_content);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    if (l.split)
        root->addWidget(head);
    root->addLayout(column, 1);
    // Fixes the wrapping width, since sideways scrolling is off: a split card of 640 leaves 472
    // beside the rail.
    inner->setFixedWidth(width - (l.split ? kRailWidth : 0));
    m_inner = inner;
    m_head = head;
    m_width = width;
    // Reads the inner widget, head, footer and width set above, so it has to follow them.
    fitHeight();
    // A child added to a parent already on screen stays hidden until it is shown explicitly.
    m_content->show();
    if (hadFocus || isVisible())
        m_start->setFocus(Qt::OtherFocusReason);
    update();
}

void AddSaleGuideDialog::fitHeight() {
    if (!m_inner || !m_content)
        return;
    // Wrapped step texts need the height for this width, not the one-line size hint; measured
    // again once shown, when the fonts in use are final.
    const auto heightAt = [](QWidget *w, int width) {
        // Polishing applies the style's fonts first; activating the layout then makes it account
        // for the current children before it is asked for a height.
        w->ensurePolished();
        w->layout()->activate();
        return w->layout()->hasHeightForWidth() ? w->layout()->totalHeightForWidth(width) : w->sizeHint().height();
    };
    // Zero when stacked, where the header is part of the inner widget and already counted. When
    // split, the taller of column and rail decides.
    const int rail = m_layout.split ? kRailWidth : 0;
    const int contentH = heightAt(m_inner, m_width - rail) + heightAt(m_footer, m_width - rail);
    const int natural = std::max(contentH, rail ? heightAt(m_head, rail) : 0);
    // With a limit of 672, content of 500 gives a card of 502, while content of 700 gives 672 and
    // scrolls. The limit also wins over the 120 minimum.
    const int h = std::min(m_layout.maxHeight, std::max(natural + 2, 120));
    // A card that holds all of its content shows no scroll bar, whatever frame the style adds.
    m_scroll->setVerticalScrollBarPolicy(natural + 2 <= m_layout.maxHeight ? Qt::ScrollBarAlwaysOff
                                                                            : Qt::ScrollBarAsNeeded);
    setFixedSize(m_width, h);
    m_content->setGeometry(0, 0, m_width, h);
}

void AddSaleGuideDialog::showEvent(QShowEvent *) { fitHeight(); }

void AddSaleGuideDialog::keyPressEvent(QKeyEvent *e) {
    // Escape reports the same answer as the start button. Return and the keypad's Enter press the
    // formula button only while it has the focus, otherwise the start button.
    if (e->key() == Qt::Key_Escape) {
        if (m_onClose)
            m_onClose(false);
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (m_formula && m_formula->hasFocus())
            m_formula->click();
        else if (m_start)
            m_start->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void AddSaleGuideDialog::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    const int radius = m_layout.tablet ? 24 : 22;
    p.setPen(Qt::NoPen);
    p.setBrush(pal.surface);
    p.drawRoundedRect(rect(), radius, radius);
    if (!m_content)
        return;
    // Keeps the gradient, which fills a plain rectangle, inside the rounded corners.
    QPainterPath card;
    card.addRoundedRect(rect(), radius, radius);
    p.setClipPath(card);
    const QWidget *port = m_scroll->viewport();
    // Child positions are mapped into dialog coordinates at each paint, so the drawn shapes follow
    // the scroll position.
    const QRect shown(port->mapTo(this, QPoint(0, 0)), port->size());
    const auto area = [this](const QWidget *w) { return QRect(w->mapTo(this, QPoint(0, 0)), w->size()); };
    // The rail stands beside what scrolls; the header scrolls with the steps.
    if (!m_layout.split)
        p.setClipRect(shown, Qt::IntersectClip);
    const QRect head = area(m_head);
    // The tint fades straight down the rail, but diagonally across the header.
    QLinearGradient g(head.topLeft(), m_layout.split ? head.bottomLeft() : head.bottomRight());
    g.setColorAt(0, withAlpha(kGreen, 0.18));
    g.setColorAt(1, withAlpha(kGreen, 0.04));
    p.fillRect(head, g);
    // What the steps paint here stays inside the scrolling part, off the button's band.
    p.setClipRect(shown, Qt::IntersectClip);
    for (auto *formula : m_content->findChildren<QWidget *>(QStringLiteral("guideFormulaCard"))) {
        p.setBrush(withAlpha(kGreen, 0.06));
        p.setPen(QPen(withAlpha(pal.outline, 0.8), 1));
        // Half a pixel inwards puts the 1 px outline on whole pixels.
        p.drawRoundedRect(QRectF(area(formula)).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
    // Drops the outline pen left by the formula card, which would otherwise ring the number
    // circles.
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    for (auto *num : m_content->findChildren<QWidget *>(QStringLiteral("guideStepNumber")))
        p.drawEllipse(area(num));
}

void showAddSaleGuideDialog(QWidget *context, bool isAdmin, bool isBuyer, std::function<void(bool)> done) {
    OverlayHost *host = context ? OverlayHost::of(context) : nullptr;
    if (!host) {
        // With no overlay to show it in, the caller still gets its answer, at once.
        if (done)
            done(false);
        return;
    }
    // The close callback is created before the layer exists, so both share this slot, filled once
    // the dialog is shown. The QPointer turns null when the layer is destroyed, and a late call
    // then does nothing.
    auto layer = std::make_shared<QPointer<OverlayLayer>>();
    auto *dialog = new AddSaleGuideDialog(isBuyer, isAdmin, [layer](bool formula) {
        if (*layer)
            (*layer)->close(formula ? QVariant(true) : QVariant());
    });
    dialog->applyWindow(KitMetrics::windowSize(context));
    *layer = host->showDialog(dialog, false);
    (*layer)->setBarrierOpacity(0.42);
    (*layer)->onClosed([done](const QVariant &result) {
        // Closing without a value counts as false; only the formula button closes with true.
        if (done)
            done(result.isValid() && result.toBool());
    });
    dialog->startButton()->setFocus(Qt::OtherFocusReason);
}

void showAddSaleGuideIfNeeded(QWidget *page, bool isAdmin, bool isBuyer) {
    // Buying and selling keep separate flags, so having seen one guide does not suppress the
    // other.
    bool seen = false;
    try {
        seen = isBuyer ? MoStorage::hasShownBuyerAddSaleGuide() : MoStorage::hasShownSellerAddSaleGuide();
    } catch (const std::exception &) {
        seen = false;  // no store: the flag reads as not set
    }
    if (seen)
        return;
    // The page may be destroyed while the guide is open; the callback tests this pointer before
    // using it.
    QPointer<QWidget> guard(page);
    showAddSaleGuideDialog(page, isAdmin, isBuyer, [guard, isBuyer](bool formula) {
        // The flag is written when the guide ends, not when it opens, and whichever button ended
        // it.
        try {
            if (isBuyer)
                MoStorage::setHasShownBuyerAddSaleGuide();
            else
                MoStorage::setHasShownSellerAddSaleGuide();
        } catch (const std::exception &) {
            // Without a store the guide simply comes back next time.
        }
        if (formula && guard)
            NavigatorUtils::push(guard, QStringLiteral("/custom_add_sale_item"));
        // The layer hands the focus back to where it was before the page opened; keys belong
        // to the page now (Esc goes back from it, not from the dashboard below).
        QTimer::singleShot(0, guard, [guard] {
            // Runs from the event loop, after the closing has moved the focus. Focus already on a
            // child of the page is left alone, and nothing is taken while the page is hidden or
            // another layer is open above it.
            QWidget *focus = QApplication::focusWidget();
            if (guard && guard->isVisible() && (!focus || !guard->isAncestorOf(focus)) && !OverlayHost::of(guard)->topLayer())
                guard->setFocus(Qt::OtherFocusReason);
        });
    });
}
