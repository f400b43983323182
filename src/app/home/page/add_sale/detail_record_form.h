#pragma once

#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>

#include "state/state_holder.h"
#include "state/subscription_scope.h"
#include "widgets/my_scroll_view.h"

class AddSaleFormField;
class DetailFormEngine;
class StateContainer;


// The rows of a detailed sale line over a DetailFormEngine: which inputs show and when, their
// chips and taps, one or two columns, Tab order and scrolling the focused row into view. The
// detailed form, its overlay and the edit page of a stored sale all show these rows.
class DetailRecordForm : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool allowTwoColumns = true;  // from 560 of its own width; the edit page keeps one
        bool capInputs = true;        // 176 where a column leaves room
    };
    DetailRecordForm(DetailFormEngine *engine, Options options, QWidget *parent = nullptr);

    // The scroll area that follows the focused row; set by the page.
    void setScrollArea(QScrollArea *scroll);
    // What Tab reaches after the last input (the page's save button), kept there through rebuilds.
    void setFocusTail(QList<QWidget *> tail);
    AddSaleFormField *row(int index) const { return m_rows.value(index); }
    bool twoColumns() const { return m_twoColumns; }
    int columnWidth() const { return m_columnWidth; }
    // Pickers of the goods, counterparty and date rows.
    void pickGoods();
    void pickBuyer();
    void pickDate();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void scheduleRebuild();
    void rebuild();
    // Puts the tail after the rows' last Tab stop, in its order.
    void chainTail();
    int place(int width, bool apply);

    StateContainer &m_state;
    DetailFormEngine *m_engine;
    Options m_options;
    QMap<int, AddSaleFormField *> m_rows;
    SubscriptionScope m_subs;
    QPointer<QScrollArea> m_scroll;
    QPointer<FormScroller> m_scroller;
    QList<QPointer<QWidget>> m_focusTail;
    QPointer<QWidget> m_lastInput;  // the last Tab stop of the rows
    bool m_rebuildQueued = false;
    bool m_twoColumns = false;
    int m_columnWidth = 0;
    int m_builtWidth = -1;
};
