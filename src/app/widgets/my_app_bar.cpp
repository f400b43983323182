/*
 * Lays out and paints a page's top bar, with its back and action buttons as child widgets and its
 * titles drawn directly. The window's size selects a Metrics set, from which relayout() places the
 * buttons and leaves the remaining space in m_titleRect for paintEvent(). The resolved background
 * decides between light and dark foreground colours, for the bar and its buttons alike. The
 * buttons ask the bar for colours and metrics when they paint, so nothing has to be pushed to them
 * except the shrink factor of the actions.
 */
#include "widgets/my_app_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "widgets/edge_shadow.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/focus_ring.h"
#include "widgets/form_keys.h"

using KitMetrics::withAlpha;

namespace {

constexpr QRgb kDefaultBarBackground = 0xFFF7FAF8;

struct BarColors {
    QColor foreground, fill, outline, muted;
};

BarColors colorsFor(bool lightForeground) {
    if (lightForeground)
        return {QColor(0xF1, 0xF6, 0xF3), QColor(0xFF, 0xFF, 0xFF, 0x17), QColor(0xFF, 0xFF, 0xFF, 0x2E),
                QColor(0xB4, 0xC4, 0xBB)};
    return {QColor(0x1F, 0x4D, 0x38), QColor(0xEC, 0xF3, 0xEF), QColor(0xD5, 0xE3, 0xDA), QColor(0x5E, 0x6D, 0x66)};
}

// Common frame, focus ring shape and key handling of the back and action buttons. It needs a
// MyAppBar as parent, since sizes and colours are read from m_bar at paint time.
class HeaderButtonBase : public QAbstractButton, public FocusRingShape {
public:
    HeaderButtonBase(MyAppBar *bar) : QAbstractButton(bar), m_bar(bar) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse()
        // tint in paintFrame() depends on.
        setAttribute(Qt::WA_Hover);
    }

    QRectF focusRingRect() const override { return QRectF(rect()); }
    qreal focusRingRadius() const override { return m_bar->metrics().buttonRadius; }

protected:
    void mousePressEvent(QMouseEvent *e) override {
        FocusRing::pointerPressed(this);
        QAbstractButton::mousePressEvent(e);
    }
    void keyPressEvent(QKeyEvent *e) override {
        // Plain Enter clicks at once on the press. Other keys, and Enter on a disabled button, go
        // to QAbstractButton.
        if (FormKeys::isPlainEnter(e) && isEnabled()) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }
    void paintFrame(QPainter &p) {
        const BarColors c = colorsFor(m_bar->usesLightForeground());
        const int radius = m_bar->metrics().buttonRadius;
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half pixel inset centres the 1 px outline on whole pixels and keeps it inside the
        // widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.fillPath(path, c.fill);
        if (isDown() || underMouse()) p.fillPath(path, withAlpha(c.foreground, isDown() ? 0.12 : 0.06));
        p.setPen(QPen(c.outline, 1));
        p.drawPath(path);
    }
    MyAppBar *m_bar;
};

class HeaderIconButton : public HeaderButtonBase {
public:
    using HeaderButtonBase::HeaderButtonBase;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintFrame(p);
        const BarColors c = colorsFor(m_bar->usesLightForeground());
        const qreal s = m_bar->metrics().backIconSize;
        // A rounded chevron pointing left, with a short stem: the back arrow.
        const QPointF mid(width() / 2.0, height() / 2.0);
        // The stroke grows with the icon: size 17 gives 17 / 8.5 = 2.0. The lower bound of 1.8
        // applies to icons smaller than about 15.3.
        QPen pen(c.foreground, std::max(1.8, s / 8.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const qreal h = s * 0.42;
        QPainterPath arrow;
        arrow.moveTo(mid + QPointF(h * 0.15, -h));
        arrow.lineTo(mid + QPointF(-h * 0.85, 0));
        arrow.lineTo(mid + QPointF(h * 0.15, h));
        arrow.moveTo(mid + QPointF(-h * 0.8, 0));
        arrow.lineTo(mid + QPointF(h * 1.05, 0));
        p.drawPath(arrow);
    }
};

class HeaderActionButton : public HeaderButtonBase {
public:
    HeaderActionButton(MyAppBar *bar, const ActionItem &item) : HeaderButtonBase(bar), m_onTap(item.onTap) {
        setText(item.text);
        // Mouse, Space and Enter all arrive here through clicked(). An item without onTap still
        // gets a button, which then does nothing.
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_onTap) m_onTap();
        });
    }
    // Set by relayout() and applied to the font at paint time. naturalWidth() leaves it out, so a
    // repeated layout starts from full size and shrinking does not accumulate.
    qreal scale = 1.0;
    qreal naturalWidth() const {
        const MyAppBar::Metrics m = m_bar->metrics();
        return QFontMetricsF(KitMetrics::font(m.actionFont, 700)).horizontalAdvance(text()) + 2 * m.actionPadding;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintFrame(p);
        const BarColors c = colorsFor(m_bar->usesLightForeground());
        p.setFont(KitMetrics::font(m_bar->metrics().actionFont * scale, 700));
        p.setPen(c.foreground);
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

MyAppBar::MyAppBar(const QString &title, const QString &centeredTitle, QList<ActionItem> actions,
                   std::optional<QColor> backgroundColor, QWidget *parent)
    : QWidget(parent), m_title(title), m_centeredTitle(centeredTitle), m_actions(std::move(actions)),
      m_background(backgroundColor) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_back = new HeaderIconButton(this);
    m_back->setAccessibleName(QStringLiteral("Back"));
    m_back->setObjectName(QStringLiteral("appBarBack"));
    connect(m_back, &QAbstractButton::clicked, this, &MyAppBar::onBack);
    for (const ActionItem &a : m_actions) {
        auto *b = new HeaderActionButton(this, a);
        b->setObjectName(QStringLiteral("appBarAction"));
        m_actionButtons << b;
    }
    // The metrics depend on the window, not on the bar, so a change of class can alter the bar's
    // height, as from 52 to 58 between Phone and LargerScreen. updateGeometry() tells the parent
    // layout about it; relayout() and update() renew the inside.
    new WindowSizeFollower(this, [this] {
        updateGeometry();
        relayout();
        update();
    });
    // Offset 4 down, blur 14, 5 %: seen below the bar, over the page, as a band that fades out.
    new EdgeShadow(this, EdgeShadow::Edge::below, 11, QColor(0, 0, 0, 13));
    // Has to follow the creation of the buttons: relayout() uses m_back, which has no initial
    // value.
    relayout();
}

// The order decides for a size that passes both tests: LandscapePhone wins over Phone.
MyAppBar::DeviceClass MyAppBar::deviceClassFor(const QSize &s) {
    if (KitMetrics::isLandscapePhone(s)) return DeviceClass::LandscapePhone;
    if (KitMetrics::isPhone(s)) return DeviceClass::Phone;
    return DeviceClass::LargerScreen;
}

// The values fill Metrics in the order its fields are declared, so a field added in the middle
// shifts those after it. In each row buttonHeight equals contentHeight less the top and bottom
// padding, as in 52 - 6 - 8 = 38. The action count matters only on Phone, where two or more
// actions get padding 9 instead of 12.
MyAppBar::Metrics MyAppBar::metricsFor(DeviceClass cls, int actionCount) {
    switch (cls) {
    case DeviceClass::LandscapePhone:
        return {44, 8, 4, 8, 6, 38, 34, 12, 16, 6, 16, 15, 10, 12, 8};
    case DeviceClass::Phone:
        return {52, 10, 6, 10, 8, 40, 38, 13, 17, 6, 17, 16, 10, 13, actionCount < 2 ? 12 : 9};
    case DeviceClass::LargerScreen:
        break;
    }
    return {58, 10, 8, 10, 10, 44, 40, 14, 18, 8, 18, 17, 11, 13, 14};
}

MyAppBar::DeviceClass MyAppBar::deviceClass() const {
    // The bar's own window counts as "no view" while it is not placed in one.
    const QSize win = (window() == this) ? QSize() : KitMetrics::windowSize(this);
    return deviceClassFor(win);
}

MyAppBar::Metrics MyAppBar::metrics() const { return metricsFor(deviceClass(), int(m_actions.size())); }

int MyAppBar::preferredHeight() const { return metrics().contentHeight; }

QSize MyAppBar::sizeHint() const { return QSize(320, preferredHeight()); }

// Width 0 lets a layout squeeze the bar below its text width; the titles are then shortened and
// the actions scaled down.
QSize MyAppBar::minimumSizeHint() const { return QSize(0, preferredHeight()); }

// The bar's own colour comes first, then the theme's, then the built-in default.
QColor MyAppBar::resolvedBackground() const {
    if (m_background) return *m_background;
    if (KitTheme::current().appBarBackground) return *KitTheme::current().appBarBackground;
    return QColor::fromRgba(kDefaultBarBackground);
}

bool MyAppBar::usesLightForeground() const {
    // Relative luminance; a dark background takes a light foreground.
    const QColor c = resolvedBackground();
    // Undoes the sRGB curve of a channel, as the weights below apply to linear light. They add up
    // to 1, so a mid grey of 128 gives about 0.22, above the 0.15 limit, and takes the dark
    // foreground.
    auto lin = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const qreal l = 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    return l <= 0.15;
}

QAbstractButton *MyAppBar::backButton() const { return m_back; }

QList<QAbstractButton *> MyAppBar::actionButtons() const { return m_actionButtons; }

void MyAppBar::onBack() {
    // Dropped while the page is still in place, so a field being edited gets its focus-out event
    // before the pop.
    if (QWidget *f = QApplication::focusWidget()) f->clearFocus();
    KitHooks::maybePop(this);
    Q_EMIT backPressed();
}

void MyAppBar::resizeEvent(QResizeEvent *) {
    relayout();
}

void MyAppBar::setTitles(const QString &title, const QString &centeredTitle) {
    if (title == m_title && centeredTitle == m_centeredTitle)
        return;
    m_title = title;
    m_centeredTitle = centeredTitle;
    // Titles have no part in sizeHint(), so the parent layout need not be told.
    relayout();
    update();
}

// Works inwards from both ends: back button at the left, actions from the right edge, and what
// lies between becomes m_titleRect. It runs again on a resize, a window change or new titles.
void MyAppBar::relayout() {
    const Metrics m = metrics();
    const int top = height() - m.contentHeight;  // any extra height above is the safe-area inset
    const QRect content(m.padLeft, top + m.padTop, width() - m.padLeft - m.padRight,
                        m.contentHeight - m.padTop - m.padBottom);
    // QRect::center() rounds down for an even height, hence the + 1. On Phone without inset the
    // content spans 6 to 43, its centre is 24, and 24 + 1 - 19 = 6 puts the 38 high button exactly
    // on its top.
    const int cy = content.center().y() + 1 - m.buttonHeight / 2;
    const int backX = content.left() + (m.backSlotWidth - m.buttonHeight) / 2;
    m_back->setGeometry(backX, cy, m.buttonHeight, m.buttonHeight);

    // QRect::right() is the last column inside the rectangle; one more gives the edge.
    int right = content.right() + 1;
    // Without actions an empty slot as wide as the back slot is kept at the right, which centres
    // the title in the bar. On Phone at width 390 it runs from 56 to 334, with its middle at 195.
    int actionsWidth = m.backSlotWidth;
    if (!m_actionButtons.isEmpty()) {
        qreal natural = 0;
        for (auto *b : m_actionButtons) natural += m.gap + static_cast<HeaderActionButton *>(b)->naturalWidth();
        // The actions take what the title leaves, at most half of the row; beyond it they shrink.
        const qreal room = std::max<qreal>(0, (content.width() - m.backSlotWidth - m.gap) * 0.5);
        // On Phone at width 390 the room is (370 - 40 - 6) * 0.5 = 162. Actions needing 216 get
        // scale 0.75: height 38 becomes 29 after rounding, gap 6 becomes 5 and font 13 becomes
        // 9.75.
        const qreal scale = natural > room && natural > 0 ? room / natural : 1.0;
        int x = right;
        // Placed from the last to the first, so the list order reads left to right and the last
        // action touches the right edge.
        for (int i = int(m_actionButtons.size()) - 1; i >= 0; --i) {
            auto *b = static_cast<HeaderActionButton *>(m_actionButtons[i]);
            b->scale = scale;
            const int w = int(std::ceil(b->naturalWidth() * scale));
            const int h = int(std::round(m.buttonHeight * scale));
            x -= w;
            b->setGeometry(x, content.center().y() + 1 - h / 2, w, h);
            x -= int(std::round(m.gap * scale));
        }
        // x has already moved one scaled gap past the first action, so this width includes that
        // gap; titleRight takes off another m.gap.
        actionsWidth = right - x;
    }
    const int titleLeft = content.left() + m.backSlotWidth + m.gap;
    const int titleRight = right - actionsWidth - m.gap;
    // In a very narrow bar the two edges can cross; the width then stays 0 instead of going
    // negative.
    m_titleRect = QRect(titleLeft, content.top(), std::max(0, titleRight - titleLeft), content.height());
}

void MyAppBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor bg = resolvedBackground();
    const bool light = usesLightForeground();
    const BarColors c = colorsFor(light);
    QLinearGradient g(0, 0, 0, height());
    // Slightly brighter at the top on a dark bar; on a light one the top mixes 3 % of a pale green
    // into the background.
    g.setColorAt(0, light ? bg.lighter(112) : QColor::fromRgbF(bg.redF() * 0.97 + 0.03 * 0.86,
                                                                bg.greenF() * 0.97 + 0.03 * 0.95,
                                                                bg.blueF() * 0.97 + 0.03 * 0.9));
    g.setColorAt(1, bg);
    p.fillRect(rect(), g);
    p.fillRect(QRectF(0, height() - 1, width(), 1), light ? QColor(0xFF, 0xFF, 0xFF, 0x1A) : QColor(0xDD, 0xE8, 0xE1));

    const Metrics m = metrics();
    const QRect tr = m_titleRect;
    // With a centred title, m_title becomes the small second line; on its own it is drawn
    // left-aligned further down.
    if (!m_centeredTitle.isEmpty()) {
        QFont mainFont = KitMetrics::font(m.centredFont, 800);
        mainFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
        QFont subFont = KitMetrics::font(m.secondLineFont, 500);
        QFontMetricsF mf(mainFont), sf(subFont);
        const bool two = !m_title.isEmpty();
        qreal w = mf.horizontalAdvance(m_centeredTitle);
        if (two) w = std::max(w, sf.horizontalAdvance(m_title));
        qreal h = mf.height() + (two ? 2 + sf.height() : 0);
        // The column shrinks to fit, never grows.
        const qreal scale = std::min({1.0, tr.width() > 0 && w > 0 ? tr.width() / w : 1.0, h > 0 ? tr.height() / h : 1.0});
        if (scale < 1.0) {
            mainFont.setPixelSize(KitMetrics::textPx(std::floor(m.centredFont * scale)));
            subFont.setPixelSize(KitMetrics::textPx(std::floor(m.secondLineFont * scale)));
            // Measured again because the vertical centring and the elision below need the metrics
            // of the smaller fonts.
            mf = QFontMetricsF(mainFont);
            sf = QFontMetricsF(subFont);
            h = mf.height() + (two ? 2 + sf.height() : 0);
        }
        // Centred in the bar's row: the right slot mirrors the back slot.
        qreal y = tr.top() + (tr.height() - h) / 2;
        p.setFont(mainFont);
        p.setPen(c.foreground);
        p.drawText(QRectF(tr.left(), y, tr.width(), mf.height()), Qt::AlignCenter,
                   mf.elidedText(m_centeredTitle, Qt::ElideRight, tr.width()));
        if (two) {
            y += mf.height() + 2;
            p.setFont(subFont);
            p.setPen(c.muted);
            p.drawText(QRectF(tr.left(), y, tr.width(), sf.height()), Qt::AlignCenter,
                       sf.elidedText(m_title, Qt::ElideRight, tr.width()));
        }
    } else if (!m_title.isEmpty()) {
        QFont f = KitMetrics::font(m.titleFont, 800);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
        const QFontMetricsF fm(f);
        p.setFont(f);
        p.setPen(c.foreground);
        // This title keeps its font size and is cut with an ellipsis when too long, unlike the
        // centred pair, which shrinks first.
        p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(m_title, Qt::ElideRight, tr.width()));
    }
}
