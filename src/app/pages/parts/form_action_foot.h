#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// A form's main action under its scrolling content: right under the fields while they fit the
// window, pinned to the window's foot while they scroll above it, so that it stays whole in view
// at any window height. The strip keeps to the span of `column` (a widget of the content: the
// form's column or card), `inset` inside its sides, and takes its text scale, so it follows every
// width the content follows; it draws a hairline on its top edge while more of the content lies
// below. It shows while it holds something and the content is not hidden, and its controls come
// after the content's last control in Tab order. Under the fields it leaves the room their cards'
// shadows reach, so that the end of the view does not cut the last one flat.
class FormActionFoot : public QWidget {
public:
    FormActionFoot(QScrollArea *content, QWidget *column, QMargins inset = {}, QWidget *parent = nullptr);
    // The content, the foot under it and the room left below them (`centred`: shared above and
    // below them), as one widget for the page's layout (to be given all the height there is).
    static QWidget *stack(QScrollArea *content, FormActionFoot *foot, bool centred = false);

    // `w` under what the foot holds (a hidden one takes no room, nor its gap).
    void add(QWidget *w);
    // Keeps to the span of another widget of the content from now on.
    void setColumn(QWidget *column, QMargins inset = {});
    QWidget *column() const { return m_column; }
    // The content runs on below what its view shows.
    bool contentContinues() const;
    // Puts the foot's controls right after the content's last control in Tab order.
    void followContentInTabOrder();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void place();
    void syncShown();
    void fitContent();

    QPointer<QScrollArea> m_content;
    QPointer<QWidget> m_column;
    QMargins m_inset;
    QVBoxLayout *m_layout;
    bool m_holds = false;
    bool m_scalePending = false;
};
