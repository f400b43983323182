#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "state/holders.h"
#include "state/subscription_scope.h"

// Sizes of one keyboard preset, in logical pixels.
struct KeyboardMetrics {
    int keyHeight;
    int rowGap;
    int columnGap;
    int sideColumn;
    int padding;
    int panelRadius;
    int keyRadius;
    qreal digitSize;
    qreal actionLabelSize;
    qreal clearLabelSize;
    int iconSize;
    bool sideAdapts;

    friend bool operator==(const KeyboardMetrics &, const KeyboardMetrics &) = default;
};

// One key of the numeric keyboard, painted from the entity palette on every paint.
class NumericKeyboardKey : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { Plain, Next, Action, Icon };
    NumericKeyboardKey(const QString &value, const QString &label, Look look, QWidget *parent = nullptr);

    QString value() const { return m_value; }
    Look look() const { return m_look; }
    void setMetrics(const KeyboardMetrics &m) { m_metrics = m; update(); }
    // The image this key shows ("home/open_audio_black", ...); empty for text keys.
    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void paintIcon(QPainter &p, const QRectF &box, const QColor &color);

    QString m_value;
    Look m_look;
    KeyboardMetrics m_metrics{};
    QString m_iconName;
    QImage m_icon;
};

// The keypad of the sale forms: digits, point and minus in a 4 x 3 pad between a left column
// (sound, 清空, close) and a right column (delete, 下一项, the caller's action). Every key hands its
// value text to `onKey`; digits and the point also sound unless the sound key muted them.
class CustomNumericKeyboard : public QWidget {
    Q_OBJECT
public:
    enum class Preset { keyboardOnly, large, narrowCompact, narrow };
    using KeyCallback = std::function<void(const QString &value)>;

    // Sounds off, for the whole run and every keyboard; not stored.
    static const ValueHolder<bool> _isCloseAudio;

    CustomNumericKeyboard(KeyCallback onKey, const QString &actionLabel, bool compact = false,
                          bool minusEnabled = false, bool floating = false, bool keyboardOnly = false,
                          QWidget *parent = nullptr);

    static Preset presetFor(const QSize &window, bool compact, bool keyboardOnly);
    static KeyboardMetrics metricsFor(Preset preset);
    // Width of each side column for `available` pixels inside the padding (negative: unbounded).
    static qreal sideWidthFor(const KeyboardMetrics &m, qreal available);

    Preset preset() const { return m_preset; }
    qreal sideWidth() const { return m_side; }
    void setMinusEnabled(bool enabled);
    bool isFloating() const { return m_floating; }
    // Keys by value ("0".."9", ".", "-", "del", "next", "save", "clear", "k") or "sound".
    NumericKeyboardKey *key(const QString &value) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void relayout();
    void press(const QString &value);
    void toggleSound();
    void syncSoundIcon();
    NumericKeyboardKey *addKey(const QString &value, const QString &label, NumericKeyboardKey::Look look);

    StateContainer &m_state;
    KeyCallback m_onKey;
    bool m_compact;
    bool m_floating;
    bool m_keyboardOnly;
    Preset m_preset = Preset::large;
    KeyboardMetrics m_metrics{};
    qreal m_side = 0;
    QList<NumericKeyboardKey *> m_keys;
    SubscriptionScope m_subscriptions;
};
