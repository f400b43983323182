#pragma once

#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "widgets/global_element_key.h"

class KitText;
class StyledButton;

// Draws the dimming: black at 72 % over the whole area except the hole, a rounded rectangle.
struct SpotlightMaskPainter {
    std::optional<QRectF> hole;
    qreal holeRadius = 0;

    void paint(class QPainter *p, const QRectF &area) const;
    bool shouldRepaint(const SpotlightMaskPainter &old) const;
};

// The hint card: a "新手提示" badge, the title, the message and one filled button.
class GuideHintCard : public QWidget {
    Q_OBJECT
public:
    GuideHintCard(const QString &title, const QString &message, const QString &buttonLabel,
                  const QColor &accent, std::function<void()> onPressed, QWidget *parent = nullptr);

    StyledButton *button() const { return m_button; }
    QString title() const;
    QString message() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    // As wide as its longest line needs, from kMinWidth to kMaxWidth: two lines of hint do not
    // stretch across a wide window.
    int naturalWidth() const;
    static constexpr int kMinWidth = 260;
    static constexpr int kMaxWidth = 440;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_accent;
    KitText *m_title;
    KitText *m_message;
    StyledButton *m_button;
};

// The one-time spotlight hint laid over a page: dims everything, cuts a hole round the element
// that carries `targetKey` and shows a card with one button. It covers its parent (the window or
// a stack over the page), swallows every press and wheel below the card and stores nothing;
// the caller takes it down, normally from `onDismiss`, which the button and Esc run. Through a
// resize it brings its target into view in the scroll areas that hold it and keeps the card whole
// on screen, beside or over the hole when neither above nor below has room.
class FeatureGuideOverlay : public QWidget {
    Q_OBJECT
public:
    struct Params {
        GlobalElementKey targetKey;
        QString hintTitle;
        QString hintMessage;
        std::function<void()> onDismiss;
        QMarginsF targetInsets;  // left, top, right, bottom; negative values widen the hole
        qreal holeRadius = 12;
        QColor accentColor;
    };

    static constexpr int kMaxRetries = 20;
    static constexpr int kCardGap = 18;
    static constexpr int kCardRoom = 168;
    static constexpr int kSideMargin = 24;

    explicit FeatureGuideOverlay(Params params, QWidget *parent = nullptr);

    // The hole in this overlay's coordinates; none until the target has been measured.
    std::optional<QRectF> highlight() const { return _highlight; }
    int retries() const { return _retries; }
    int measurements() const { return m_measurements; }
    GuideHintCard *card() const { return m_card; }

    // The hole for a target rectangle: each inset moves its edge inwards (negative: outwards).
    static QRectF holeFor(const QRectF &target, const QMarginsF &insets);
    // Whether the hole leaves the room kept for a card below it in an area `height` high.
    static bool cardBelow(const QRectF &hole, qreal height);
    // The card's rectangle, `cardWidth` wide (at most `bounds` less its margins) and `cardHeight`
    // high, whole inside `bounds` (the part of the overlay on screen), for a hole (none: centred):
    // under it where the room is kept, else over it, else under it where it still fits, else
    // beside it, else over the hole where it hides the least of it; centred on the hole across
    // and kept inside the margins.
    static QRect cardGeometry(const std::optional<QRectF> &hole, const QRect &bounds, int cardWidth, int cardHeight);
    // The card's width in an area `boundsWidth` wide.
    static int cardWidth(int natural, int boundsWidth);
    // The part of this overlay its ancestors and its window let show, in its own coordinates.
    QRect shownArea() const;

Q_SIGNALS:
    void highlightChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    // An entry of the window's layer stack while shown: the page under it takes no keys, the
    // focus sits on the card's button, and Esc dismisses it as the button does.
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _updateHighlight();
    void retry();
    void measureAfterPaint();
    void layoutCard();

    Params m_params;
    std::optional<QRectF> _highlight;
    int _retries = 0;
    int m_measurements = 0;
    bool m_measurePending = false;
    int m_followFrames = 0;  // measurements still to come after a resize
    SpotlightMaskPainter m_mask;
    GuideHintCard *m_card;
};
