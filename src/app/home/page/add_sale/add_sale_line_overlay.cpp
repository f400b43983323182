/*
 * Gives a form the height its width calls for and shows it on a card above a dimmed page,
 * scrolling once the room runs out. The column pads and centres the form, reports the total height
 * and keeps it as its own minimum, which the scroll area around it respects. The overlay caps the
 * card's height, places scroll area and footer inside it, and paints backdrop, shadow, card and
 * divider itself. A layout request that reaches the column first corrects the form's height and
 * then moves the card.
 */
#include "home/page/add_sale/add_sale_line_overlay.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include "home/page/add_sale/add_sale_adaptive_layout.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/my_scroll_view.h"
#include "widgets/text_scale_scope.h"

// ---- AddSaleFormColumn ----

AddSaleFormColumn::AddSaleFormColumn(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child) {
    // The form has to answer heightForWidth(), itself or through its layout: QWidget's fallback of
    // -1 would go straight into the geometry set below.
    child->setParent(this);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

QScrollArea *AddSaleFormColumn::scrollOf(QWidget *content, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The column gets the viewport's width and at least its height, but is not squeezed below its
    // minimum height. That minimum is what makes a long form scroll.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useThinScrollBar(scroll);
    TextScaleScope::makeTransparent(scroll);
    scroll->setWidget(content);
    return scroll;
}

void AddSaleFormColumn::setPadding(QMargins padding, int maxWidth) {
    m_pad = padding;
    m_max = maxWidth;
    // Padding is part of heightForWidth(), so the holder has to ask again although the width is
    // unchanged.
    updateGeometry();
    relayout();
}

int AddSaleFormColumn::heightForWidth(int w) const {
    return m_pad.top() + m_pad.bottom() + m_child->heightForWidth(innerWidth(w));
}

// 375 stands in until the column has a real width.
QSize AddSaleFormColumn::sizeHint() const { return {375, heightForWidth(width() > 0 ? width() : 375)}; }

void AddSaleFormColumn::resizeEvent(QResizeEvent *) { relayout(); }

bool AddSaleFormColumn::event(QEvent *e) {
    // The form asked for another height (rows came or went): take it and tell the holder.
    if (e->type() == QEvent::LayoutRequest) {
        // The width stays as relayout() set it; a form that gained a row just gets the height it
        // now needs at that width.
        const int h = m_child->heightForWidth(m_child->width());
        if (h != m_child->height())
            m_child->resize(m_child->width(), h);
        if (minimumHeight() != heightForWidth(width()))
            setMinimumHeight(heightForWidth(width()));
        updateGeometry();
    }
    return QWidget::event(e);
}

int AddSaleFormColumn::innerWidth(int w) const {
    const int inner = std::max(1, w - m_pad.left() - m_pad.right());
    return m_max > 0 ? std::min(inner, m_max) : inner;
}

void AddSaleFormColumn::relayout() {
    const int inner = innerWidth(width());
    // Centres the form in what the side padding leaves. With width 1000, padding 14 on both sides
    // and a greatest width of 600, x is 14 + (1000 - 28 - 600) / 2 = 200.
    const int x = m_pad.left() + (width() - m_pad.left() - m_pad.right() - inner) / 2;
    m_child->setGeometry(x, m_pad.top(), inner, m_child->heightForWidth(inner));
    if (minimumHeight() != heightForWidth(width()))
        setMinimumHeight(heightForWidth(width()));
}

// ---- AddSaleLineOverlay ----

AddSaleLineOverlay::AddSaleLineOverlay(QWidget *form, std::function<void()> onCancel,
                                       std::function<void()> onConfirm, QWidget *parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    m_card = new QWidget(this);
    // Made without a parent because scrollOf() passes it to QScrollArea::setWidget(), which takes
    // ownership.
    m_column = new AddSaleFormColumn(form);
    m_scroll = AddSaleFormColumn::scrollOf(m_column, m_card);
    m_footer = new QWidget(m_card);
    m_cancel = new EntitySecondaryButton(QStringLiteral("取消"), std::move(onCancel), std::nullopt, m_footer);
    m_confirm = new StyledButton(
        QStringLiteral("确定"), [](const QWidget *w) { return EntityControlStyles::primaryElevated(w); },
        std::move(onConfirm), m_footer);
    m_column->installEventFilter(this);
    if (parent)
        setGeometry(parent->rect());
    relayout();
}

// A filter runs before the column's own event(), when the form still has its old height. Queuing
// lets the column settle first, and with this overlay as context a pending call is dropped if the
// overlay is destroyed.
bool AddSaleLineOverlay::eventFilter(QObject *watched, QEvent *e) {
    // The card is as high as the form, up to the stage's limit, also when rows come or go.
    if (watched == m_column && e->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, [this] { relayout(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, e);
}

QAbstractButton *AddSaleLineOverlay::cancelButton() const { return m_cancel; }

QAbstractButton *AddSaleLineOverlay::confirmButton() const { return m_confirm; }

QRect AddSaleLineOverlay::cardRect() const { return m_card->geometry(); }

void AddSaleLineOverlay::resizeEvent(QResizeEvent *) { relayout(); }

void AddSaleLineOverlay::relayout() {
    const double winW = KitMetrics::windowSize(this).isEmpty() ? width() : KitMetrics::windowSize(this).width();
    const bool narrow = winW < AddSaleAdaptiveLayout::kWide;
    const auto pl = AddSaleOverlayStage::placementFor(size());
    const QRect area = rect().marginsRemoved(pl.margins);
    const int cardW = std::min(area.width(), int(narrow ? pl.panelWidth : std::min(pl.panelWidth, 680.0)));
    const int p = narrow ? 10 : 14;
    // Must come before heightForWidth() below, which counts this padding.
    m_column->setPadding(narrow ? QMargins(p, 12, p, 4) : QMargins(p, 16, p, 8));
    const QMargins fpad = narrow ? QMargins(10, 8, 10, 10) : QMargins(14, 10, 14, 12);
    const int btnH = narrow ? 42 : 44;
    const int footerH = fpad.top() + btnH + fpad.bottom();
    const int contentH = m_column->heightForWidth(cardW);
    // The extra pixel is for the divider. On a wide window the footer takes 10 + 44 + 12 = 66, so
    // a form column of 300 asks for 367: the scroll area gets 300 and the footer starts at 301.
    // When a limit cuts cardH, the scroll area alone shrinks.
    const int cardH = std::min({area.height(), int(pl.panelMaxHeight), contentH + footerH + 1});
    const int x = area.x() + (area.width() - cardW) / 2;
    // QRect::bottom() is the last row inside, hence the + 1 to put the card's lower edge on the
    // area's.
    const int y = pl.top ? area.y() : area.bottom() + 1 - cardH;
    m_card->setGeometry(x, y, cardW, std::max(1, cardH));
    m_scroll->setGeometry(0, 0, cardW, std::max(0, cardH - footerH - 1));
    m_footer->setGeometry(0, cardH - footerH, cardW, footerH);
    // Two equal buttons with 10 between them: a card of 680 gives (680 - 28 - 10) / 2 = 321 each.
    const int half = (cardW - fpad.left() - fpad.right() - 10) / 2;
    m_cancel->setGeometry(fpad.left(), fpad.top(), half, btnH);
    m_confirm->setGeometry(fpad.left() + half + 10, fpad.top(), half, btnH);
    update();
}

void AddSaleLineOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, AddSaleOverlayStage::placementFor(size()).backdropAlpha));
    const auto pal = entityPalette(this);
    const QRectF card = m_card->geometry();
    // The rings overlap, so the shade adds up close to the card. Their shift of 3 downwards makes
    // the last ring reach 3 above the card and 9 below it.
    for (int i = 1; i <= 6; ++i) {  // a soft shadow
        QColor s = pal.shadow;
        s.setAlphaF(0.18 / i);
        p.setPen(Qt::NoPen);
        p.setBrush(s);
        p.drawRoundedRect(card.adjusted(-i, -i + 3, i, i + 3), 16 + i, 16 + i);
    }
    p.setBrush(pal.surface);
    p.drawRoundedRect(card, 16, 16);
    p.setPen(QPen(pal.outline, 1));
    // The footer's y is relative to the card, while the painter works in overlay coordinates.
    const int dividerY = m_card->y() + m_footer->y();
    p.drawLine(QPointF(card.left() + 1, dividerY), QPointF(card.right() - 1, dividerY));
}

// Accepting also keeps the press from travelling on to the parent page.
void AddSaleLineOverlay::mousePressEvent(QMouseEvent *e) {
    // A tap on the dimmed area changes nothing: the line form stays open.
    e->accept();
}
