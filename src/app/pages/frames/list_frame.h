#pragma once

#include <QList>
#include <QMargins>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "common/json_value.h"
#include "common/time_filter_type.h"
#include "provider/list_source.h"
#include "provider/paged_list_binding.h"
#include "state/subscription_scope.h"
#include "widgets/app_list_view.h"
#include "widgets/time_selector_panel.h"

class BuyerFilterField;
class CappedWidthBody;
class MyAppBar;
class QStackedLayout;
class StatisticSpreadsheetView;
class TextController;
struct StatisticTableArgs;

// The frame of the record lists: an app bar, a head above the list (a compact one over the cards,
// a one-row one over the table, either may be absent), and a holder's paged list shown as painted
// cards or as the report table by the window's width, with the loading, empty and error views of
// the list binding. The page keeps its rows and paints them; the frame keeps the query, the buyer
// filter and the holder's time range, and loads page 1 after the first frame.
class ListFrame : public QWidget {
    Q_OBJECT
public:
    // Where the page stands at one width.
    struct Layout {
        bool table = false;     // the table shows, else the cards
        bool wideHead = false;  // the one-row head shows, else the compact head
        QMargins padding;       // around the body
        QMargins inner;         // inside the body's width, around the head and list
        int spacing = 8;        // between the head and the list
        std::optional<int> maxWidth;
        std::optional<double> textScale;  // of the column; none: the body's own
    };

    struct Description {
        // Beyond the page's query, which the frame fills in.
        ListSourceOptions options;
        QString cardsName;
        QString tableName;
        // A list with its own taps and keys; null: a plain one whose tap opens the card.
        AppListView *cards = nullptr;
        int cardInset = 0;  // left and right of every card
        int cardGap = 8;    // below every card
        std::function<int(int item)> cardHeight;
        // `rect` is the card's, without the gap below it.
        AppListView::RowPainter paintCard;
        std::function<void(int item)> open;
        // How the binding drives the cards when not the standard way (e.g. a footer row of its own).
        PagedListView cardView;
        std::function<void(StatisticTableArgs &)> fillTable;
        PagedListBinding::Options cardStates = reportStates();
        PagedListBinding::Options tableStates = reportStates();
        QWidget *compactHead = nullptr;
        QWidget *wideHead = nullptr;
        std::function<Layout(const QWidget *page, int width)> layout;
        // The body holding the column (head and list); null: the report body, at most 1120 wide.
        std::function<CappedWidthBody *(QWidget *column)> body;
        // Before the first load (e.g. the holder's time range from the route's argument).
        std::function<void()> start;
    };

    // The report lists' loading ("正在加载数据") and empty views, with a pull to refresh.
    static PagedListBinding::Options reportStates();

    MyAppBar *appBar() const { return m_appBar; }
    AppListView *cardList() const { return m_list; }
    StatisticSpreadsheetView *table() const { return m_table; }
    PagedListBinding *cardBinding() const { return m_cardBinding; }
    PagedListBinding *tableBinding() const { return m_tableBinding; }
    PagedListBinding *shownBinding() const;
    bool isTableShown() const { return m_layout.table; }
    bool isWideHead() const { return m_layout.wideHead; }
    bool isStarted() const { return m_started; }
    JsonValue &query() { return m_query; }
    const ListSource &source() const { return m_source; }
    // The shown head's buyer field and time panel (null: it has none).
    BuyerFilterField *buyerField() const;
    TimeSelectorPanel *timePanel() const;

protected:
    // `source`: the holder of the list, its totals and its time range.
    ListFrame(const QString &title, const QString &objectName, ListSource source, QWidget *parent);
    ~ListFrame() override;

    // Builds the list; the page calls it once its own members stand.
    void setList(Description description);
    // Parts of the heads: one buyer text and one time range behind every field and panel.
    BuyerFilterField *makeBuyerField(bool wide);
    TimeSelectorPanel *makeTimePanel(bool wide);
    // The one-row head: buyer field (at most `buyerWidth`), time panel, then the page's metrics.
    static QWidget *filterRow(BuyerFilterField *buyer, int buyerWidth, TimeSelectorPanel *time, QWidget *metrics);
    // Page 1 of the shown list.
    void reload();

    // The rows or the layout changed: the page re-reads what it shows.
    virtual void sync() {}
    virtual void sourceChanged() { sync(); }
    virtual void buyerChanged() {
        sync();
        reload();
    }
    virtual void timeChanged() { reload(); }
    // After every resize; `switched`: the list or head changed form (the rows were re-read).
    virtual void layoutChanged(bool switched) { (void)switched; }

    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    PagedListBinding *makeBinding(bool table);
    TimeSelectorPanel::Params timeParams(bool wide);
    void refresh();
    void refreshTimePanels();
    void relayout();
    void begin();

    ListSource m_source;
    Description m_description;
    Layout m_layout;
    bool m_laidOut = false;
    bool m_started = false;
    JsonValue m_query = JsonValue::makeObject();
    MyAppBar *m_appBar = nullptr;
    QWidget *m_bodyHost = nullptr;
    CappedWidthBody *m_body = nullptr;
    QWidget *m_column = nullptr;
    AppListView *m_list = nullptr;
    StatisticSpreadsheetView *m_table = nullptr;
    PagedListBinding *m_cardBinding = nullptr;
    PagedListBinding *m_tableBinding = nullptr;
    QStackedLayout *m_stack = nullptr;
    TextController *m_buyerText = nullptr;
    QList<QPair<BuyerFilterField *, bool>> m_buyerFields;  // field, in the wide head
    QList<QPair<TimeSelectorPanel *, bool>> m_timePanels;
    SubscriptionScope m_subscriptions;

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _pickBuyer();
    // The picker's choice: the fields show the name, the query carries the id.
    void _selectBuyer(qint64 id, const QString &name);
    void _clearBuyer();
    void _handleTimeFilterChanged(TimeFilterType type, qint64 start, qint64 end);
};
