#pragma once

#include <QPointer>
#include <QWidget>

// A loading cover over part of a page (its body while the page reloads what it shows): the page
// colour at 72 % over what lies under it and `content` (a spinner and its text) in the middle, on
// a panel of the page colour itself.
// It takes every press, and while shown it is an entry of the window's layer stack that takes
// the keys: the focus waits on it, Tab stays on it, and when it goes the focus comes back where
// it was. Unlike the window's loading overlay it covers neither the app bar nor the pages above,
// and Esc passes through to its page (back).
class PageLoadingCover : public QWidget {
    Q_OBJECT
public:
    PageLoadingCover(QWidget *content, QWidget *page);
    ~PageLoadingCover() override;

    void setShown(bool shown);
    bool isShown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    bool focusNextPrevChild(bool next) override;

private:
    void enterStack();
    QPointer<QWidget> m_content;
    bool m_shown = false;
    bool m_inStack = false;
};
