#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class KitText;
class MyButton;
class OverlayLayer;
class QVBoxLayout;
class QHBoxLayout;
class QScrollArea;
class QSpacerItem;

// The app's dialog card: optional title, the caller's content, a divider and one or two
// equal-width buttons ("取消" and the caller's confirm button). The card grows to its content's
// height for its width; where the window is lower, the content scrolls between the title and the
// buttons. The confirm button only runs the callback; the callback closes the dialog when its
// work is done.
class BaseDialog : public QWidget {
    Q_OBJECT
public:
    BaseDialog(QWidget *content, const QString &title, const QString &confirmText,
               std::function<void()> onConfirm, bool hideTitle = false, bool hideCancel = false,
               QWidget *parent = nullptr);

    // Presents the dialog in the overlay host of `context`'s window; a tap outside does not close it.
    OverlayLayer *showOn(QWidget *context);
    // Closes the layer that holds this dialog with `result` (invalid: no result).
    void close(const QVariant &result = {});

    bool isWide() const;
    int cardWidth() const;
    QWidget *content() const { return m_content; }
    // What holds the content: as high as the content needs at the card's width, scrolled when
    // the window is lower than the dialog would be. Null without content.
    QScrollArea *body() const;
    MyButton *confirmButton() const { return m_confirm; }
    MyButton *cancelButton() const { return m_cancel; }
    KitText *titleText() const { return m_title; }
    QWidget *verticalDivider() const { return m_vDivider; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    // The arrows, Page Up/Down, Home and End scroll a body that does not fit.
    void keyPressEvent(QKeyEvent *e) override;

private:
    void applyMetrics();

    QWidget *m_content;
    QScrollArea *m_body = nullptr;
    std::function<void()> m_onConfirm;
    bool m_hideTitle;
    bool m_hideCancel;
    QVBoxLayout *m_column;
    QSpacerItem *m_topSpace;
    QSpacerItem *m_titleGap = nullptr;
    KitText *m_title = nullptr;
    MyButton *m_confirm;
    MyButton *m_cancel = nullptr;
    QWidget *m_vDivider = nullptr;
};
