#pragma once

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

class FormSentLine;
class QBoxLayout;
class QScrollArea;
class QVBoxLayout;

// A form's main action under its scrolling content: right under the fields while they fit the
// window, pinned to the window's foot while they scroll above it, so that it stays whole in view
// at any window height. The strip keeps to the span of `column` (a widget of the content: the
// form's column or card), `inset` inside its sides, and takes its text scale, so it follows every
// width the content follows; it draws a hairline on its top edge while more of the content lies
// below. It shows while it holds something and the content is not hidden, and its controls come
// after the content's last control in Tab order. Under the fields it leaves the room their cards'
// shadows reach, so that the end of the view does not cut the last one flat. It is as high as what
// it holds needs at its width (a warning of many lines included), so that every line shows; a
// part that would make it take more than two thirds of the height it shares with the content goes
// to the end of the fields instead and scrolls with them, so that the fields keep room to be typed
// in. Right above the first control it holds, a line names the values a press sends from fields
// out of view (the form tells it which, sentLine()->setValues) and a moved part (a warning) while
// that is out of view, and takes the user there.
class FormActionFoot : public QWidget {
public:
    FormActionFoot(QScrollArea *content, QWidget *column, QMargins inset = {}, QWidget *parent = nullptr);
    // The content, the foot under it and the room left below them (`centred`: shared above and
    // below them), as one widget for the page's layout (to be given all the height there is).
    static QWidget *stack(QScrollArea *content, FormActionFoot *foot, bool centred = false);

    // `w` under what the foot holds (a hidden one takes no room, nor its gap). With `scrollsIn`, a
    // layout of the content's fields, `w` goes to its end while the foot holding it would take
    // more than two thirds of the height (a long warning on a low window), and comes back once it
    // would not.
    void add(QWidget *w, QBoxLayout *scrollsIn = nullptr);
    // Keeps to the span of another widget of the content from now on.
    void setColumn(QWidget *column, QMargins inset = {});
    QWidget *column() const { return m_column; }
    FormSentLine *sentLine() const { return m_line; }
    // The content runs on below what its view shows.
    bool contentContinues() const;
    // Puts the foot's controls right after the content's last control in Tab order.
    void followContentInTabOrder();

    // Its height is set to what it holds needs at its width: the layout above takes it as fixed.
    bool hasHeightForWidth() const override { return false; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    struct Part {
        QPointer<QWidget> widget;
        QPointer<QBoxLayout> scrollsIn;
    };

    void place();
    void syncShown();
    void fitContent();
    // Its height for what it holds at its width, each part in the foot or with the fields.
    void fitHeight();
    // How high the foot would be holding every part, at its width.
    int heightHoldingAll() const;
    void moveParts(bool toFields);
    void tellLineMoved();

    QPointer<QScrollArea> m_content;
    QPointer<QWidget> m_column;
    // The widget it shares with the content (stack()'s).
    QPointer<QWidget> m_shared;
    QMargins m_inset;
    QVBoxLayout *m_layout;
    FormSentLine *m_line;
    bool m_holds = false;
    QList<Part> m_parts;
    // The parts moved to the fields, at their end.
    QPointer<QWidget> m_withFields;
    bool m_moved = false;
    bool m_scalePending = false;
    bool m_fitting = false;
};
