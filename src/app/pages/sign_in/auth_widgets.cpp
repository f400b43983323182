/*
 * Builds and paints the shared pieces of the sign-in pages: background, scrolling body, brand
 * header, card, input field and buttons. Sizes follow two inputs: a width, split into narrow and
 * wide at 720, and a text scale that the background derives from its own width on each resize. The
 * header, card and field register a WindowSizeFollower and redo their sizes in relayout(), which
 * their constructors also run once the children exist. Painting code looks up the palette and the
 * dark flag on the spot, so a repaint is enough to pick up new colours there.
 */
#include "pages/sign_in/auth_widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "widgets/entity_palette.h"
#include "widgets/single_line_input.h"
#include "widgets/text_scale_scope.h"
#include "pages/metrics/auth_adaptive_layout.h"
#include "widgets/field_placeholder.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"

using KitMetrics::withAlpha;

namespace {

// fromRgba() reads the value as AARRGGBB, so the leading FF makes both colours opaque; withAlpha()
// thins them where only a tint is wanted.
const QColor kGreen = QColor::fromRgba(0xFF2E7D57);
const QColor kAmber = QColor::fromRgba(0xFFB88A3F);

// The fill of an input field here, a shade harder on text than the settings' fields.
QColor authFieldFill(bool dark) { return dark ? QColor(0x22, 0x2E, 0x28) : QColor(0xF4, 0xF8, 0xF5); }

// Breakpoints test the window's width, not the widget's own, so a narrow card in a wide window
// still gets the wide sizes.
int windowWidthOf(const QWidget *w) {
    return KitMetrics::windowSize(w).width();
}

QColor dividerColor(const QWidget *w) {
    return withAlpha(entityPalette(w).outline, entityIsDark(w) ? 0.55 : 0.45);
}

// Room the soft shadow takes round its rectangle (it reaches 6 to the sides, 2 up, 10 down).
const QMargins kShadowRoom(6, 2, 6, 10);

// Soft shadow under a rounded rectangle, drawn as a few widening translucent outlines.
void paintSoftShadow(QPainter &p, const QRectF &r, qreal radius, const QColor &tint) {
    p.setPen(Qt::NoPen);
    for (int i = 1; i <= 6; ++i) {
        QColor c = tint;
        // Replaces the tint's own alpha: 0.066 for the innermost layer down to 0.011 for the
        // sixth. The fills overlap, so the shade builds up towards the rectangle.
        c.setAlphaF(0.011 * (7 - i));
        p.setBrush(c);
        // Each layer grows by i on all sides and sits 4 lower. At i = 6 that is 6 to the sides, 2
        // above and 10 below, which is what kShadowRoom reserves; change the two together or the
        // shadow is cut off.
        p.drawRoundedRect(r.adjusted(-i, -i + 4, i, i + 4), radius + i, radius + i);
    }
}

}  // namespace

// ---- AuthPageBackground

AuthPageBackground::AuthPageBackground(QWidget *content, QWidget *parent) : QWidget(parent) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // The width is only a starting value before the first layout; resizeEvent() sets the scale
    // again for the real one.
    TextScaleScope::setScale(this, AuthAdaptiveLayout::authTextScale(width()));
    if (content)
        setContent(content);
}

// Adds below whatever is already there and removes nothing. The scale was set before this content
// arrived, hence the refresh.
void AuthPageBackground::setContent(QWidget *content) {
    layout()->addWidget(content);
    TextScaleScope::refresh(this);
}

void AuthPageBackground::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    TextScaleScope::setScale(this, AuthAdaptiveLayout::authTextScale(e->size().width()));
}

void AuthPageBackground::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = entityIsDark(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, dark ? QColor(0x10, 0x20, 0x19) : QColor(0xEA, 0xF5, 0xEE));
    g.setColorAt(1, dark ? QColor(0x16, 0x23, 0x1D) : QColor(0xF7, 0xFB, 0xF6));
    p.fillRect(rect(), g);
    // Tests the background's own width, since the circles are placed within its rectangle.
    const bool wide = width() >= 720;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(kGreen, dark ? 0.16 : 0.09));
    const qreal r1 = wide ? 230 : 140;
    // The centre lies inside the top right corner and the circle runs over both edges: with radius
    // 230 it is 80.5 from the right and 57.5 from the top.
    p.drawEllipse(QPointF(width() - r1 * 0.35, r1 * 0.25), r1, r1);
    p.setBrush(withAlpha(kAmber, dark ? 0.14 : 0.08));
    const qreal r2 = wide ? 150 : 90;
    // The centre is left of the edge, at x = -60 for radius 150, so at most 90 pixels of the
    // circle show.
    p.drawEllipse(QPointF(-r2 * 0.4, height() * 0.62), r2, r2);
}

// ---- AuthScrollBody

AuthScrollBody::AuthScrollBody(QWidget *column, QWidget *parent) : QScrollArea(parent) {
    setFocusPolicy(Qt::NoFocus);  // a frame, not a control: Tab passes it by
    // Lets the content grow to the viewport's size; without it the stretches below would have no
    // spare height to share.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    // The viewport is a widget of its own, so it needs the same setting or its fill could hide the
    // page's gradient.
    viewport()->setAutoFillBackground(false);
    TextScaleScope::makeTransparent(this);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_layout = new QVBoxLayout(content);
    m_layout->setSpacing(0);
    // 640 holds only until setMetrics() gives the page's own maximum.
    m_frame = new AuthContentFrame(column, 640, content);
    // Equal stretches above and below split the spare height and so centre the frame. Once the
    // frame is taller than the viewport both shrink to nothing and the area scrolls.
    m_layout->addStretch(1);
    m_layout->addWidget(m_frame);
    m_layout->addStretch(1);
    // Comes last because QScrollArea wants the layout in place before it takes the widget; it then
    // owns `content`.
    setWidget(content);
}

// The padding belongs to the scrolled content, not to the viewport, so it scrolls along with the
// column.
void AuthScrollBody::setMetrics(const QMargins &padding, int maxWidth) {
    m_layout->setContentsMargins(padding);
    m_frame->setMaxContentWidth(maxWidth);
}

QMargins AuthScrollBody::padding() const {
    return m_layout->contentsMargins();
}

// ---- AuthBrandHeader

namespace {

class IconTile : public QWidget {
public:
    explicit IconTile(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(0x3C, 0x9A, 0x6C));
        g.setColorAt(1, kGreen);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // The corner radius follows the side set by relayout(): a tile of 60 gets 18, one of 48
        // gets 14.4.
        p.drawRoundedRect(QRectF(rect()), width() * 0.3, width() * 0.3);
        const QRectF icon(QPointF(0, 0), QSizeF(26, 26));
        // The icon stays 26 wide whatever the tile's size; shifting by the difference of the two
        // centres puts it in the middle, at offset 17 in a tile of 60.
        LineIcon::paint(&p, icon.translated(QRectF(rect()).center() - icon.center()), LineIcon::Kind::personLock,
                        Qt::white);
    }
};

// Text in a rounded pill. sizeHint() and paintEvent() build the same bold font from the widget's
// current pixel size; if they differed, the text would no longer fit its pill.
class BadgePill : public QWidget {
public:
    BadgePill(const QString &text, QWidget *parent) : QWidget(parent), m_text(text) {
        TextScaleScope::setBasePixelSize(this, 11);
    }
    QSize sizeHint() const override {
        QFont f = KitMetrics::font(font().pixelSize(), 700);
        const QFontMetrics fm(f);
        // Leaves 10 at each side of the text and 4 above and below.
        return {fm.horizontalAdvance(m_text) + 20, fm.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(kGreen, entityIsDark(this) ? 0.24 : 0.12));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setFont(KitMetrics::font(font().pixelSize(), 700));
        p.setPen(entityIsDark(this) ? QColor(0x8F, 0xD1, 0xAE) : kGreen);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }
    void changeEvent(QEvent *e) override {
        // The size hint is measured from the font, so the layout has to ask again when the text
        // scale changes it.
        if (e->type() == QEvent::FontChange)
            updateGeometry();
        QWidget::changeEvent(e);
    }

private:
    QString m_text;
};

}  // namespace

AuthBrandHeader::AuthBrandHeader(const QString &title, const QString &subtitle, const QString &badge, bool compact,
                                 bool showIcon, TitleBuilder titleReplacement, QWidget *parent)
    : QWidget(parent), m_compact(compact), m_showIcon(showIcon), m_badgeText(badge), m_titleText(title),
      m_replacement(std::move(titleReplacement)) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_topRow = new QWidget(this);
    m_topLayout = new QHBoxLayout(m_topRow);
    m_topLayout->setContentsMargins(0, 0, 0, 0);
    m_topLayout->setSpacing(12);
    m_iconTile = new IconTile(m_topRow);
    m_topLayout->addWidget(m_iconTile, 0, Qt::AlignVCenter);
    m_badge = new BadgePill(badge, m_topRow);
    m_topLayout->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_topLayout->addStretch(1);
    m_iconTile->setVisible(showIcon);
    m_badge->setVisible(!badge.isEmpty());
    m_topRow->setVisible(topRowShown());
    m_layout->addWidget(m_topRow);
    // Must stay item 1 of m_layout: relayout() finds this spacer by index and replaces the 18.
    m_layout->addSpacing(18);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("authTitle"));
    m_title->setWordWrap(true);
    // Plain text is set explicitly, since QLabel would otherwise guess the format and could read a
    // title with tags as markup.
    m_title->setTextFormat(m_replacement ? Qt::RichText : Qt::PlainText);
    m_title->installEventFilter(this);
    m_layout->addWidget(m_title);
    m_layout->addSpacing(6);
    m_subtitle = new KitText(subtitle, 13, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, this);
    m_subtitle->setMaxLines(6);
    m_subtitle->setLineHeight(1.45);
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_layout->addWidget(m_subtitle);

    // Both this and the first relayout() wait until all children exist. relayout() may call the
    // title builder with this header, which can then query its label and sizes.
    new WindowSizeFollower(this, [this] { relayout(); });
    relayout();
}

bool AuthBrandHeader::topRowShown() const {
    return m_showIcon || !m_badgeText.isEmpty();
}

int AuthBrandHeader::windowWidth() const {
    return windowWidthOf(this);
}

double AuthBrandHeader::textScale() const {
    return TextScaleScope::of(this);
}

int AuthBrandHeader::iconSide() const {
    const bool wide = windowWidth() >= 720;
    if (wide)
        return m_compact ? 48 : 54;
    return m_compact ? 52 : 60;
}

// The size before text scaling: 28 for a full header in a narrow window, 22 for a compact one in a
// wide window, and 24 for the two mixed cases.
qreal AuthBrandHeader::titlePixelSize() const {
    const bool wide = windowWidth() >= 720;
    if (!wide && !m_compact)
        return 28;
    if (wide && m_compact)
        return 22;
    return 24;
}

// Reads the label, so with a title builder this is the built rich text, not the title given to the
// constructor.
QString AuthBrandHeader::titleText() const {
    return m_title->text();
}

void AuthBrandHeader::relayout() {
    const bool wide = windowWidth() >= 720;
    m_iconTile->setFixedSize(iconSide(), iconSide());
    // The gap under the top row is the spacer right after it.
    if (auto *gap = m_layout->itemAt(1)->spacerItem()) {
        // Without a top row the gap drops to 0, so the title starts at the very top. A full header
        // in a wide window gets 18, a compact one 14 at either width.
        const int h = topRowShown() ? (m_compact ? 14 : (wide ? 18 : 20)) : 0;
        gap->changeSize(0, h, QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    TextScaleScope::setBasePixelSize(m_title, titlePixelSize());
    // Read back after the base size is set, so that changing the weight keeps the new size.
    QFont f = m_title->font();
    f.setWeight(QFont::ExtraBold);
    m_title->setFont(f);
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, entityPalette(this).strongText);
    m_title->setPalette(pal);
    m_title->setText(m_replacement ? m_replacement(this) : m_titleText);
    TextScaleScope::setBasePixelSize(m_subtitle, wide ? 12 : 13);
    // QSpacerItem::changeSize() does not make the layout recompute by itself; it takes this call
    // for the new gap to count.
    m_layout->invalidate();
}

// Setting the rich text again does not change the font, so this cannot loop. The base result is
// returned so that the label still handles the event itself.
bool AuthBrandHeader::eventFilter(QObject *watched, QEvent *event) {
    // The text scale reaches the title as a font change; rich titles carry their own sizes.
    if (watched == m_title && event->type() == QEvent::FontChange && m_replacement)
        m_title->setText(m_replacement(this));
    return QWidget::eventFilter(watched, event);
}

// The title has a palette of its own, so its colour is set again by hand. Markup may carry colours
// that a palette cannot reach, so a built title is made anew. The label's palette change is sent
// to the label, not back to this header.
void AuthBrandHeader::changeEvent(QEvent *e) {
    if (e->type() == QEvent::PaletteChange) {
        QPalette pal = m_title->palette();
        pal.setColor(QPalette::WindowText, entityPalette(this).strongText);
        m_title->setPalette(pal);
        if (m_replacement)
            m_title->setText(m_replacement(this));
    }
    QWidget::changeEvent(e);
}

// ---- AuthPanelCard

AuthPanelCard::AuthPanelCard(QWidget *content, int narrowPadding, QWidget *parent)
    : QWidget(parent), m_narrowPadding(narrowPadding) {
    auto *lay = new QVBoxLayout(this);
    lay->setSpacing(0);
    lay->addWidget(content);
    new WindowSizeFollower(this, [this] { relayout(); });
    relayout();
}

int AuthPanelCard::cornerRadius() const {
    return windowWidthOf(this) >= 720 ? 24 : 28;
}

// Space between the card's edge and its content, without the shadow's room.
QMargins AuthPanelCard::innerPadding() const {
    if (windowWidthOf(this) >= 720)
        return {20, 18, 20, 18};
    return {m_narrowPadding, m_narrowPadding, m_narrowPadding, m_narrowPadding};
}

void AuthPanelCard::relayout() {
    // In a wide window this makes 26 at the sides, 20 at the top and 28 at the bottom. The repaint
    // is needed too, since the corner radius is picked while painting.
    layout()->setContentsMargins(innerPadding() + kShadowRoom);
    update();
}

void AuthPanelCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = cornerRadius();
    // The card leaves room for its shadow inside its own rectangle, so nothing clips it.
    const QRectF box = QRectF(rect().marginsRemoved(kShadowRoom)).adjusted(0.5, 0.5, -0.5, -0.5);
    // Goes first, so that the card's fill covers the part of the shadow beneath it.
    paintSoftShadow(p, box, r, entityPalette(this).shadow);
    p.setBrush(KitTheme::current().surface);
    p.setPen(QPen(dividerColor(this), 1));
    p.drawRoundedRect(box, r, r);
}

// ---- AuthInputField

namespace {

class FieldBox : public QWidget {
public:
    explicit FieldBox(QWidget *parent) : QWidget(parent) {}
    // Set by AuthInputField::relayout(), which then asks for a repaint.
    int radius = 18;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = entityIsDark(this);
        p.setBrush(authFieldFill(dark));
        // focusWidget() names the child that last asked for focus, even if it has lost it since,
        // so hasFocus() is tested as well.
        const bool focused = focusWidget() && focusWidget()->hasFocus() && isAncestorOf(focusWidget());
        p.setPen(QPen(focused ? withAlpha(kGreen, 0.8) : dividerColor(this), 1));
        // The half-pixel inset centres the 1 pixel outline on whole pixels and keeps it inside the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
};

// A line edit that repaints its parent when focus comes or goes, because the border that shows the
// focus is drawn by the box around it.
class FieldEdit : public QLineEdit {
public:
    explicit FieldEdit(QWidget *parent) : QLineEdit(parent) {}

protected:
    void focusInEvent(QFocusEvent *e) override {
        QLineEdit::focusInEvent(e);
        if (parentWidget())
            parentWidget()->update();
    }
    void focusOutEvent(QFocusEvent *e) override {
        QLineEdit::focusOutEvent(e);
        if (parentWidget())
            parentWidget()->update();
    }
};

}  // namespace

AuthInputField::AuthInputField(const QString &label, const QString &hint, LineIcon::Kind icon, Keyboard keyboard,
                               bool obscure, QWidget *trailing, QWidget *parent)
    : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_label = new KitText(label, 13, 700, [](const QWidget *w) { return entityPalette(w).strongText; }, this);
    m_layout->addWidget(m_label);

    auto *box = new FieldBox(this);
    // Kept as a plain QWidget because FieldBox is known only to this source; relayout() casts it
    // back, so nothing but a FieldBox may go here.
    m_box = box;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 0, 8, 0);
    row->setSpacing(10);
    m_icon = new LineIcon(icon, 20, [](const QWidget *w) { return entityPalette(w).mutedText; }, box);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_edit = new FieldEdit(box);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(hint);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; "
                                         "lineedit-password-character: 8226; }"));
    FieldPlaceholder::keepReadable(m_edit);
    if (keyboard == Keyboard::phone)
        m_edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    else if (keyboard == Keyboard::digits)
        m_edit->setInputMethodHints(Qt::ImhDigitsOnly);
    SingleLineInput::install(m_edit);
    row->addWidget(m_edit, 1);
    if (trailing) {
        // The box becomes the parent and so the owner of the trailing widget.
        trailing->setParent(box);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    m_layout->addWidget(box);
    // Must follow the keyboard hints above: it only adds or removes its own bits, while those
    // calls replace the whole set.
    setObscure(obscure);
    // An empty field uses the smaller hint size, so typing the first character or deleting the
    // last one changes the font.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { relayout(); });
    new WindowSizeFollower(this, [this] { relayout(); });
    relayout();
}

AuthInputField *AuthInputField::password(const QString &label, const QString &hint, QWidget *parent) {
    auto *eye = new AuthEyeButton({});
    auto *field = new AuthInputField(label, hint, LineIcon::Kind::lock, Keyboard::text, true, eye, parent);
    eye->setObjectName(QStringLiteral("passwordEye"));
    // Set only now because the handler needs the field, while the field's constructor needs the
    // eye. The eye is a descendant of the field, so the handler goes when the field does.
    eye->setOnTap([field, eye] {
        // The field holds the real state: it flips first and the eye copies the result. Both start
        // out obscured.
        field->setObscure(!field->isObscure());
        eye->setObscured(field->isObscure());
    });
    return field;
}

AuthInputField *AuthInputField::smsCode(QWidget *codeButton, QWidget *parent) {
    return new AuthInputField(QStringLiteral("短信验证码"), QStringLiteral("请输入短信验证码"), LineIcon::Kind::mail,
                              Keyboard::digits, false, codeButton, parent);
}

// Safe to call repeatedly: only the two secrecy hints are switched, so a digits or phone keyboard
// survives both directions.
void AuthInputField::setObscure(bool obscure) {
    m_edit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    // No smart dashes or quotes in secrets.
    m_edit->setInputMethodHints(obscure ? (m_edit->inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText)
                                        : (m_edit->inputMethodHints() & ~(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText)));
}

bool AuthInputField::isObscure() const {
    return m_edit->echoMode() == QLineEdit::Password;
}

void AuthInputField::relayout() {
    const bool wide = windowWidthOf(this) >= 720;
    TextScaleScope::setBasePixelSize(m_label, wide ? 12 : 13);
    m_layout->setSpacing(wide ? 6 : 8);
    // Valid because the constructor stores nothing but a FieldBox in m_box.
    static_cast<FieldBox *>(m_box)->radius = wide ? 16 : 18;
    m_icon->setIconSize(wide ? 18 : 20);
    // The hint is a size smaller than typed text.
    const double px = m_edit->text().isEmpty() ? (wide ? 12 : 13) : (wide ? 13 : 14);
    // In a narrow window this is 13 for the hint and 14 for typed text, before the text scale is
    // applied.
    TextScaleScope::setBasePixelSize(m_edit, px);
    // The height grows with the text but never drops below its base: at scale 1.0 the factor 0.95
    // is raised to 1 and gives 50 in a narrow window, while scale 1.2 gives 57.
    m_box->setFixedHeight(qRound((wide ? 46 : 50) * qMax(1.0, TextScaleScope::of(this) * 0.95)));
    m_box->update();
}

// ---- buttons

AuthPrimaryButton::AuthPrimaryButton(const QString &label, std::function<void()> action, QWidget *parent)
    : StyledButton(
          label,
          [](const QWidget *self) {
              // The style is a function, not a stored value, so the window width and text scale
              // are read afresh each time it is called.
              const bool wide = windowWidthOf(self) >= 720;
              // Only a wide window asks for a height of 48; a narrow one passes no value and
              // leaves the choice to primaryElevated().
              ButtonStyle s = EntityControlStyles::primaryElevated(self, wide ? std::optional<int>(48) : std::nullopt, 16);
              s.minWidth = -1;
              s.fontPx *= TextScaleScope::of(self);
              return s;
          },
          std::move(action), parent) {}

namespace {

// A borderless text button of the auth pages.
ButtonStyle authTextStyle(const QWidget *self, const QColor &fg, const QColor &disabledFg, int minHeight) {
    ButtonStyle s;
    s.foreground = fg;
    s.disabledForeground = disabledFg;
    // Keeps a disabled button free of any fill, so only its text colour sets it apart.
    s.disabledBackground = QColor(Qt::transparent);
    s.minHeight = minHeight;
    s.radius = 8;
    s.padding = QMargins(8, 4, 8, 4);
    // The font scales but minHeight does not: scale 1.2 gives 15.6 pixels of text over the same
    // minimum.
    s.fontPx = 13 * TextScaleScope::of(self);
    s.fontWeight = 600;
    return s;
}

}  // namespace

AuthGhostButton::AuthGhostButton(const QString &label, std::function<void()> action, QWidget *parent)
    : StyledButton(
          label,
          [](const QWidget *self) {
              const QColor fg = entityIsDark(self) ? QColor(0x8F, 0xD1, 0xAE) : kGreen;
              return authTextStyle(self, fg, withAlpha(fg, 0.4), 34);
          },
          std::move(action), parent) {}

// The base is built before m_action, so it must get a copy of `action`; moving it there would
// leave nothing for showState() to restore.
AuthCodeButton::AuthCodeButton(std::function<void()> action, QWidget *parent)
    : StyledButton(
          QStringLiteral("获取验证码"),
          [](const QWidget *self) {
              ButtonStyle s = authTextStyle(self, kGreen, entityPalette(self).mutedText, 32);
              // It sits at the end of a field: the sign-in pages' field, or the settings' softer one.
              s.ground = authFieldFill(entityIsDark(self));
              return s;
          },
          action,
          parent),
      m_action(std::move(action)) {}

// While counting, 57 shows as "57s" and the press action is emptied; otherwise the label and the
// kept action return. `seconds` is ignored when not counting.
void AuthCodeButton::showState(bool counting, int seconds) {
    setText(counting ? QStringLiteral("%1s").arg(seconds) : QStringLiteral("获取验证码"));
    setOnPressed(counting ? std::function<void()>() : m_action);
    // The two labels differ in width, so the field's row has to be laid out again.
    updateGeometry();
}

AuthEyeButton::AuthEyeButton(std::function<void()> onTap, QWidget *parent) : TapArea(std::move(onTap), parent) {
    setFixedSize(32, 32);
    // Matches the initial m_obscured, which is true.
    setAccessibleName(QStringLiteral("显示密码"));
}

void AuthEyeButton::setObscured(bool obscured) {
    m_obscured = obscured;
    // The name tells what a tap will do, whereas the icon shows the present state.
    setAccessibleName(obscured ? QStringLiteral("显示密码") : QStringLiteral("隐藏密码"));
    update();
}

void AuthEyeButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // A margin of 7 on each side centres the 18 pixel icon in the fixed 32 pixel square.
    LineIcon::paint(&p, QRectF(7, 7, 18, 18), m_obscured ? LineIcon::Kind::eyeOff : LineIcon::Kind::eye,
                    entityPalette(this).mutedText);
}
