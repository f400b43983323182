#pragma once

#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "common/json_value.h"
#include "data/load_failure.h"
#include "pages/metrics/page_metrics.h"
#include "provider/list_source.h"
#include "provider/paged_list_binding.h"
#include "state/subscription_scope.h"
#include "widgets/my_app_bar.h"

class AppListView;
class QPainter;
class QStackedWidget;
class StatisticDetailScaffold;
class StatisticSpreadsheetView;
class StatisticSurfaceCard;
struct StatisticTableArgs;

// The frame of a record's detail page: the app bar, a header of the record and its rows. Cards
// under the compact header on a phone (inside the detail scaffold), the table under a one-row
// header card on a landscape phone or a tablet. The rows come from a detail holder through the
// list binding; a resize switches forms without a request.
class DetailFrame : public QWidget {
    Q_OBJECT
public:
    using Form = RecordsForm;
    // The text scale of a record's rows at the page's width.
    static double rowsTextScale(int width);

    // Where a landscape phone shows the table: under the tablet header, under the compact header
    // in the compact body, or it keeps the cards.
    enum class Landscape { tableUnderHeader, tableUnderCompactHeader, cards };
    // The table forms' body: the tablet header's card over the content.
    struct TabletBody {
        QMargins insets{10, 6, 10, 8};
        int spacing = 8;
        QMargins cardInsets{16, 10, 16, 10};
        bool scaled = false;  // the body's text scale for its width, as the compact body has
    };
    // The compact form as one column: the header over the content, at most `cap` wide inside
    // the page padding.
    struct Column {
        int cap = 0;
        int spacing = 0;
    };

    // What a page is: its bar and the headers of its record, which the frame owns from here.
    struct Description {
        QString title;
        QString centeredTitle;
        QList<ActionItem> actions;
        QString objectName;
        QWidget *compactHeader = nullptr;  // over the content, beside it on a wide window
        // In a card over the content in the table forms; none: the compact form at every width.
        QWidget *tabletHeader = nullptr;
        std::function<double(int width)> textScale;  // of the content; none: the page's own
        Landscape landscape = Landscape::tableUnderHeader;
        TabletBody tablet;
        std::optional<Column> column;  // none: the header beside or over the content (split view)
    };

    // The record's rows, given once the page's own members exist.
    struct Rows {
        ListSource list;  // the record's holder
        // The page's own rows and whether they are its own; the frame's query() unless a query is given.
        ListSourceOptions options;
        std::function<void(StatisticTableArgs &args)> fillTable;
        std::function<int(int item, qreal width, bool narrow)> cardHeight;
        std::function<void(QPainter *p, const QRectF &box, int item, bool narrow, bool hovered)> paintCard;
        std::function<void(int item)> openCard;  // none: cards do nothing on a tap
        // Puts the page's own cards into the list instead of the three above.
        std::function<void(AppListView *list)> installCards;
        // After the last card a row the page's cards paint as the end mark; never a further page.
        bool endRow = false;
        // The bindings' states; none: compact loading and empty views, a pull on the table only.
        std::function<PagedListBinding::Options(bool table)> states;
    };

    Form form() const { return m_form; }
    // The table under the tablet header (in a table form but a landscape phone's table under the
    // compact header).
    bool showsTabletBody() const;
    MyAppBar *appBar() const { return m_appBar; }
    AppListView *cardList() const { return m_list; }
    StatisticSpreadsheetView *table() const { return m_table; }
    PagedListBinding *shownBinding() const;
    QWidget *tabletHeaderCard() const;
    // The record's header in the form shown: the tablet header's card or the compact header.
    QWidget *shownHeader() const;
    // What each load of the rows asks for.
    JsonValue &query() { return m_params; }

protected:
    DetailFrame(const Description &description, QWidget *parent);
    ~DetailFrame() override;

    // Lays out `content` under the headers; it moves between the forms as the width changes.
    void setContent(QWidget *content);
    // Builds the views over `rows` as the content; the first load runs after the first frame
    // with query().
    void setRows(Rows rows);
    // The rows changed: repaint the cards.
    void rowsChanged();
    // Something the rows' count depends on besides their holder changed: both forms read it again.
    void rereadRows();
    // The page's content follows a new form (the first layout included).
    virtual void followForm(Form) {}

    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    PagedListBinding *makeBinding(bool table);
    void relayout();

    Rows m_rows;
    std::function<double(int)> m_textScale;
    Landscape m_landscape;
    TabletBody m_tabletBody;
    std::optional<Column> m_column;
    JsonValue m_params = JsonValue::makeObject();
    Form m_form = Form::cards;
    bool m_laidOut = false;
    MyAppBar *m_appBar = nullptr;
    QWidget *m_compact = nullptr;
    QWidget *m_tablet = nullptr;
    StatisticSurfaceCard *m_barCard = nullptr;
    AppListView *m_list = nullptr;
    StatisticSpreadsheetView *m_table = nullptr;
    PagedListBinding *m_cardBinding = nullptr;
    PagedListBinding *m_tableBinding = nullptr;
    QWidget *m_content = nullptr;
    QStackedWidget *m_rowsStack = nullptr;
    QWidget *m_splitSlot = nullptr;
    QWidget *m_tabletHost = nullptr;
    QWidget *m_tabletColumn = nullptr;
    QWidget *m_tabletSlot = nullptr;
    QWidget *m_columnHost = nullptr;  // the compact column inside its capped body
    QWidget *m_compactBody = nullptr;  // the split view's scaffold or the capped column
    StatisticDetailScaffold *m_scaffold = nullptr;
    QWidget *m_host = nullptr;
    SubscriptionScope m_subscriptions;
};
