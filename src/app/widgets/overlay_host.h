#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QVariantAnimation;

// One presented layer above the routes: a barrier that swallows input below it and the content
// (a dialog card centred, or a bottom sheet at the bottom edge). It covers the whole window and
// follows its resizes.
class OverlayLayer : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Dialog, BottomSheet };

    Kind kind() const { return m_kind; }
    QWidget *content() const { return m_content; }
    bool isBarrierDismissible() const { return m_dismissible; }
    bool isClosing() const { return m_closing; }

    // Closes the layer and hands `result` to whoever presented it (an invalid value: no result).
    void close(const QVariant &result = {});
    // Waits for the layer's result. A layer that goes without closing (its page or window went
    // first) gives no result, on a later turn of the event loop, so the waiter never hangs.
    static QCoro::Task<QVariant> result(OverlayLayer *layer);
    // A picker: closed with a result (its choice), the focus goes on to the control after the
    // field that opened it.
    void setPicker(bool picker) { m_picker = picker; }
    void onClosed(std::function<void(const QVariant &)> callback);
    // Played by close() before the layer goes; it must call `done` once it has finished. The
    // layer swallows input meanwhile and hands over its result only after `done`.
    using ExitAnimation = std::function<void(std::function<void()> done)>;
    void setExitAnimation(ExitAnimation animation) { m_exitAnimation = std::move(animation); }

    // Opacity of the barrier's shadow tint when fully shown; none keeps the default (0.42, 0.62
    // in a dark theme).
    void setBarrierOpacity(std::optional<qreal> opacity) {
        m_barrierOpacity = opacity;
        update();
    }

    // The layer that holds `w`, or none.
    static OverlayLayer *containing(const QWidget *w);

    QRect contentGeometryFor(const QSize &area) const;
    qreal progress() const { return m_progress; }

    // The widest a sheet may be in a window `width` wide; the default caps it at 640.
    using WidthRule = std::function<int(int width)>;
    void setSheetMaxWidth(WidthRule rule);
    // A content that follows the window may switch between a centred card and a bottom sheet.
    void setKind(Kind kind);
    // A colour of its own (alpha included) in place of the tinted shadow; none: the tint.
    void setBarrierColor(std::optional<QColor> color);
    // Hidden while a page pushed above it, or a cover, is shown.
    bool isUnderPage() const;

Q_SIGNALS:
    // The layer begins to close (taken back, or closed by its owner).
    void closing();
    void closed(const QVariant &result);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab stays inside the layer.
    bool focusNextPrevChild(bool next) override;

private:
    friend class OverlayHost;
    OverlayLayer(QWidget *window, QWidget *content, Kind kind, bool dismissible);
    void layoutContent();
    void finishClose(const QVariant &result);
    bool m_picker = false;

    Kind m_kind;
    QWidget *m_content;
    bool m_dismissible;
    bool m_closing = false;
    bool m_pressOnBarrier = false;
    qreal m_progress = 0;
    QVariantAnimation *m_enter = nullptr;
    QList<std::function<void(const QVariant &)>> m_callbacks;
    ExitAnimation m_exitAnimation;
    WidthRule m_sheetMaxWidth;
    std::optional<QColor> m_barrierColor;
    std::optional<qreal> m_barrierOpacity;
};

// The overlay host of one window: presents dialogs and bottom sheets inside the window (not as
// separate windows) as entries of the window's layer stack, which keeps them sized to the window
// and owns their focus and keys.
class OverlayHost : public QObject {
    Q_OBJECT
public:
    // The host of the window that holds `anyWidget`, created on first use.
    static OverlayHost *of(QWidget *anyWidget);

    // A centred card that cannot be dismissed by a tap outside unless `barrierDismissible`.
    OverlayLayer *showDialog(QWidget *content, bool barrierDismissible = false);
    // A sheet along the bottom edge, at most as wide as 640 and as high as 90 % of the window.
    OverlayLayer *showBottomSheet(QWidget *content, bool barrierDismissible = true);
    struct SheetOptions {
        bool barrierDismissible = true;
        OverlayLayer::WidthRule maxWidth;  // none: 640
        std::optional<QColor> barrierColor;
    };
    OverlayLayer *showBottomSheet(QWidget *content, const SheetOptions &options);

    // The host of `anyWidget`'s window when one exists; never creates one.
    static OverlayHost *existing(const QWidget *anyWidget);

    // The top layer that is not closing (those under a page included).
    OverlayLayer *topLayer() const;
    QList<OverlayLayer *> layers() const;
    QWidget *window() const { return m_window; }

    // Minimal toast used when the app's toast layer has not been installed.
    void showToast(const QString &text, int msecs = 2000);

private:
    explicit OverlayHost(QWidget *window);
    OverlayLayer *present(QWidget *content, OverlayLayer::Kind kind, bool dismissible);

    QWidget *m_window;
};
