#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

#include <functional>
#include <optional>

#include "widgets/focus_ring.h"
#include "widgets/line_icon.h"

// How one button looks: a value that callers may adjust before handing it to a button.
struct ButtonStyle {
    QColor background = Qt::transparent;
    QColor foreground;
    // Disabled fill; none leaves the platform's disabled look (a faint grey).
    std::optional<QColor> disabledBackground;
    QColor disabledForeground;
    std::optional<QColor> border;  // 1 px outline when set
    qreal borderWidth = 1.0;
    int minWidth = 0;              // -1: as wide as the slot
    int minHeight = 0;
    int radius = 0;
    QMargins padding;
    qreal fontPx = 14;
    int fontWeight = 600;
    Qt::Alignment contentAlign = Qt::AlignCenter;
    // A line icon in the label's colour, `iconX` from the left and centred vertically; the
    // padding keeps the label clear of it.
    std::optional<LineIcon::Kind> icon;
    qreal iconPx = 16;
    qreal iconX = 12;
    // What a button without a fill of its own is read on (a text button inside a field): its label
    // takes the tint that reads there (KitInk::markInk). None: the label as given.
    std::optional<QColor> ground;
};

// The app's button styles and the compact rule: a window narrower than 420 is compact.
class EntityControlStyles {
public:
    static constexpr unsigned kPrimary = 0xFF2E7D57;
    static constexpr unsigned kDestructive = 0xFFC75146;

    static bool isCompactWidth(const QWidget *context);
    static int buttonHeight(const QWidget *context);
    static int buttonBorderRadius(const QWidget *context);

    static ButtonStyle primaryElevated(const QWidget *context, std::optional<int> height = {},
                                       std::optional<int> radius = {});
    static ButtonStyle secondaryOutlined(const QWidget *context, std::optional<int> height = {},
                                         std::optional<int> radius = {});
    static ButtonStyle destructiveElevated(const QWidget *context, std::optional<int> height = {},
                                           std::optional<int> radius = {});
    static ButtonStyle destructiveText();
    static ButtonStyle dialogConfirm();
    static ButtonStyle dialogCancel(const QWidget *context);
    static ButtonStyle sheetTextButton();
    static ButtonStyle iconCompact(int size);
    static ButtonStyle semanticOutlined(const QWidget *context, const QColor &color);
};

// A button painted from a style that is worked out again on every paint and layout, so a window
// crossing 420 or a theme switch takes effect at once. Without a press callback it is disabled.
class StyledButton : public QAbstractButton, public FocusRingShape {
    Q_OBJECT
public:
    using StyleFn = std::function<ButtonStyle(const QWidget *self)>;

    StyledButton(const QString &text, StyleFn style, std::function<void()> onPressed,
                 QWidget *parent = nullptr);

    void setOnPressed(std::function<void()> onPressed);
    void setStyleFn(StyleFn style);
    // Enter on the focused button presses it, as Space does; on by default (off: Enter goes on
    // to the form).
    void setClickOnEnter(bool on) { m_clickOnEnter = on; }
    ButtonStyle currentStyle() const { return m_style(this); }
    // Fill and label colours actually painted in the current state.
    QColor paintedBackground() const;
    QColor paintedForeground() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QRectF focusRingRect() const override { return QRectF(rect()); }
    qreal focusRingRadius() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    StyleFn m_style;
    std::function<void()> m_onPressed;
    bool m_hover = false;
    bool m_clickOnEnter = true;
};

// The filled button of dialogs and small forms.
class MyButton : public StyledButton {
public:
    struct Options {
        qreal fontSize = 14;
        QColor textColor = Qt::white;
        std::optional<QColor> backgroundColor;
        int height = 40;
        int width = 0;  // -1: as wide as the slot
        int padding = 4;
        std::optional<QColor> side;  // outline colour; none keeps the base outline
        bool noOutline = false;
    };
    MyButton(const QString &text, Options options, std::function<void()> onPressed,
             QWidget *parent = nullptr);
};

// A chip-like outlined button around a label.
class CustomOutlinedButton : public StyledButton {
public:
    CustomOutlinedButton(const QString &text, QColor borderColor, QColor textColor,
                         QColor backgroundColor, std::function<void()> onPressed,
                         QWidget *parent = nullptr);
};

// Full-width outlined button ("取消" of the entry overlays).
class EntitySecondaryButton : public StyledButton {
public:
    EntitySecondaryButton(const QString &text, std::function<void()> onPressed,
                          std::optional<int> height = {}, QWidget *parent = nullptr);
};

// Full-width red button of the standard height.
class EntityDestructiveButton : public StyledButton {
public:
    EntityDestructiveButton(const QString &text, std::function<void()> onPressed,
                            QWidget *parent = nullptr);
};
