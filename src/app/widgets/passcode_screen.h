#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "widgets/kit_metrics.h"

class KitText;
class QGridLayout;
class QKeyEvent;
class QSpacerItem;
class QTimer;
class QVariantAnimation;
class QVBoxLayout;

// One round key of the passcode page: a digit (filled disc) or an action (delete, cancel).
class PasscodeKey : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Digit, Delete, Cancel };
    PasscodeKey(Kind kind, const QString &label, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setDiameter(int px, qreal labelPx);
    int diameter() const { return m_diameter; }
    qreal labelPx() const { return m_labelPx; }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Kind m_kind;
    int m_diameter = 62;
    qreal m_labelPx = 30;
};

// The row of code dots; shakes sideways after a wrong code.
class PasscodeDots : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDot = 13;
    static constexpr int kGap = 10;

    explicit PasscodeDots(QWidget *parent = nullptr);
    void setCount(int count);
    void setFilled(int filled);
    int count() const { return m_count; }
    int filled() const { return m_filled; }
    void setShakeOffset(qreal dx);
    qreal shakeOffset() const { return m_shake; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_count = 4;
    int m_filled = 0;
    qreal m_shake = 0;
};

// A numeric passcode page: a heading, one dot per digit and a 3 x 4 keypad. In unlock mode a
// full entry is checked by the validator; in create mode the code is entered twice and reported
// once both entries agree. Digits come from its keys or, through `takeKey`, from the keyboard.
class PasscodeScreen : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Unlock, Create };
    static constexpr int kClearDelayMs = 300;
    static constexpr int kWideWidth = KitMetrics::kWideWidth;
    static constexpr unsigned kBackground = 0x88545454;

    struct Config {
        Mode mode = Mode::Unlock;
        QString title;
        QString confirmTitle;       // create mode: heading of the second entry
        int digits = 4;
        QString correctString;      // unlock mode without validator: the expected code
        std::function<bool(const QString &entered)> validator;
        std::function<void()> onUnlocked;
        std::function<void(const QString &code)> onConfirmed;
        std::function<void()> onCancelled;  // set: a "取消" key is shown
        std::function<void()> onOpened;
    };

    explicit PasscodeScreen(Config config, QWidget *parent = nullptr);

    // The blurred picture of what lies under the page, in the coordinates of the parent widget.
    void setBackdrop(const QImage &image);

    bool isWide() const;
    QString heading() const;
    qreal headingPixelSize() const;
    int digitCount() const { return m_config.digits; }
    int enteredCount() const { return int(m_entered.size()); }
    bool isConfirming() const { return m_confirming; }
    bool isShaking() const;
    PasscodeKey *key(const QString &name) const;  // "0".."9", "del", "cancel"
    PasscodeDots *dots() const { return m_dots; }
    // A typed key as the pad's keys: a digit (either row) enters it, Backspace deletes the last
    // one. False for any other key.
    bool takeKey(const QKeyEvent *e);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void applyMetrics();
    void pressDigit(QChar digit);
    void pressDelete();
    void entryComplete();
    void reject();
    void resetEntry();
    void refreshKeys();

    Config m_config;
    QString m_entered;
    QString m_first;
    bool m_confirming = false;
    bool m_busy = false;
    bool m_opened = false;
    QImage m_backdrop;
    KitText *m_title;
    PasscodeDots *m_dots;
    QSpacerItem *m_aboveDots;
    QSpacerItem *m_belowDots;
    QGridLayout *m_grid;
    QVBoxLayout *m_column;
    QList<PasscodeKey *> m_keys;
    QVariantAnimation *m_shake;
    QTimer *m_clear;
};
