#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <functional>

class KitText;
class OverlayLayer;
class ZoomableImageView;

// A round icon button of the photo dialogs: close (a white mark, bare or on a dark disc) or save
// (a save mark on a white disc).
class PhotoDialogButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Icon { bareClose, discClose, save };
    PhotoDialogButton(Icon icon, int size, QWidget *parent = nullptr);
    Icon icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Icon m_icon;
};

// A see-through dialog over the whole window showing one zoomable picture, with a close button
// and, optionally, a save button; while the picture loads a spinner, and when it cannot be had
// a broken-picture mark and "图片加载失败".
class PhotoViewerDialog : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, shown, failed };
    struct Options {
        int margin = 10;                    // from the window edges
        bool fittedBox = false;             // picture box at most 92 % x 80 % of the window
        qreal cornerRadius = 0;
        qreal barrierAlpha = -1;            // black barrier opacity; < 0 keeps the host's
        bool barrierDismissible = false;
        std::function<void()> onSave;       // set: a save button at the bottom right
    };

    explicit PhotoViewerDialog(Options options, QWidget *parent = nullptr);

    // Presents the dialog in the overlay host of `context`'s window.
    OverlayLayer *showOn(QWidget *context);
    void close();

    void setImage(const QImage &image);
    void setFailed();
    State state() const { return m_state; }
    ZoomableImageView *view() const { return m_view; }
    PhotoDialogButton *closeButton() const { return m_close; }
    PhotoDialogButton *saveButton() const { return m_save; }
    // The box the picture may fill, in dialog coordinates.
    QRect pictureBox() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();

    Options m_options;
    State m_state = State::loading;
    ZoomableImageView *m_view;
    PhotoDialogButton *m_close;
    PhotoDialogButton *m_save = nullptr;
    KitText *m_failedText;
    qreal m_spin = 0;
    int m_timer = 0;

protected:
    void timerEvent(QTimerEvent *) override;
};
