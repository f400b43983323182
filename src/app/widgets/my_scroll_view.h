#pragma once

#include <QPointer>
#include <QScrollArea>

#include <functional>

class QVariantAnimation;

class QAbstractScrollArea;

// The kit's thin scroll bar, both directions: a rounded handle without arrow buttons over a clear
// track (`withTrack`: a faint track, for a bar that stays shown).
void useThinScrollBar(QAbstractScrollArea *area, bool withTrack = false);
// The same bar as style sheet rules, for the application's sheet: every bar of the app is thin.
QString thinScrollBarStyleSheet(bool withTrack = false);

// How a form's scroll area follows its focused row. A form opens at its top: a row focused before
// the area was first painted moves nothing. Later, a row that is not whole in view is brought to
// `alignment` of the visible height (clamped to the scroll range), animated over 260 ms with an
// ease-out curve, after the next frame; a row already whole in view stays where it is. A resize of
// the view or of the rows, or the focus moving, ends a follow on its way (FocusInView brings the
// focused control in).
class FormScroller : public QObject {
public:
    explicit FormScroller(QScrollArea *area, double alignment = 0.2);
    // Asks for `row()` (worked out after the next frame; null: nothing) to be brought into view.
    void follow(std::function<QWidget *()> row);
    // The offset `row` asks for now (the current one when it is whole in view).
    int targetFor(const QWidget *row) const;
    bool opened() const { return m_opened; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollArea *m_area;
    double m_alignment;
    bool m_opened = false;
    QPointer<QVariantAnimation> m_anim;
};

// The keys of a page that reads as one scrolling column (a report): the scrolling keys (Up,
// Down, PageUp, PageDown, Home, End) that reach `page` without a control taking them move
// `area`, and a control of `area` the keyboard moves the focus to is scrolled into view.
class PageScrollKeys : public QObject {
public:
    PageScrollKeys(QWidget *page, QScrollArea *area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *focused);
    QWidget *m_page;
    QPointer<QScrollArea> m_area;
};

// A column of controls that fills the space it is given and scrolls when it is longer.
class MyScrollView : public QScrollArea {
public:
    explicit MyScrollView(const QList<QWidget *> &children, QWidget *parent = nullptr);
    QWidget *column() const { return widget(); }
};
