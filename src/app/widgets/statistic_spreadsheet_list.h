#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "widgets/global_element_key.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

class AppRefreshIndicator;
class QPainter;
class WindowSizeFollower;

// A control drawn inside a cell or a header cell, so a table holds no widget per cell. It is
// painted at its natural size, never scaled (its texts and marks stay readable): its column is
// made at least as wide as it, and one taller than its row stands centred on the row.
class StatisticCellRenderer {
public:
    virtual ~StatisticCellRenderer() = default;
    virtual QSizeF naturalSize() const = 0;
    // `box` has the natural size, in the painter's coordinates moved to its place.
    virtual void paint(QPainter *p, const QRectF &box, const QWidget *context) const = 0;
    // A click at `pos` in natural coordinates; true when the renderer took it.
    virtual bool click(const QPointF &pos) {
        Q_UNUSED(pos);
        return false;
    }
};
using StatisticCellRendererPtr = std::shared_ptr<StatisticCellRenderer>;

// What a column's texts look like, so the width pass of a long table can measure one text for
// the whole column where all of them are equally wide (figures of one width, one style).
enum class StatisticColumnKind {
    text,   // any text: each one measured
    index,  // the row's number from 1: the last row's is the widest
    date,   // empty or one form whose changing characters are figures: texts of one length
            // are equally wide (a year cut to two figures makes another length)
    // Texts measured as `text`, with their say in who gives up width when the table is short
    // of it: notes first, then details, then other texts, names last.
    name,    // a goods or buyer name: six characters stay whole
    detail,  // a sale's account line (记账明细)
    note,    // a free note (备注)
};

struct StatisticTableColumn {
    QString title;
    double width = 0;
    Qt::Alignment alignment = Qt::AlignCenter;
    bool numeric = false;
    StatisticCellRendererPtr header;
    StatisticColumnKind kind = StatisticColumnKind::text;

    // A column at its preferred width; figures stand right, the rest centred.
    static StatisticTableColumn of(const QString &title, double width, bool numeric = false,
                                   StatisticColumnKind kind = StatisticColumnKind::text);

    bool isIndexColumn() const;
    bool isFlexible() const;
    // Measured text by text (a text, name, detail or note column).
    bool isTextKind() const;
    // A note or an account line: takes a second line of its row before it is cut.
    bool takesTwoLines() const;
    // When the table is narrower than its columns and their texts, lower ranks are cut first.
    int shrinkRank() const;
};

struct StatisticTableCellData {
    QString text;
    std::optional<QColor> color;
    std::optional<int> fontWeight;
    StatisticCellRendererPtr child;
};

struct StatisticTableRowAction {
    using IconPainter = std::function<void(QPainter *, const QRectF &, const QColor &)>;
    IconPainter icon;
    QString label;
    std::function<void()> onTap;

    // "删除" is the row's deletion: the Delete key on the focused row runs it.
    bool isDeletion() const { return label == QStringLiteral("删除"); }
};

enum class StatisticTableMode { landscapePhone, tablet, regular };

struct StatisticTableGeometry {
    int headerHeight;
    int rowHeight;
    int footerHeight;
    int radius;
    int actionsWidth;
    qreal headerFont;
    qreal bodyFont;
    int padH, padV;
    int headerPadH, headerPadV;

    static StatisticTableGeometry of(StatisticTableMode mode);
};

// Landscape phone first (they exclude each other), then the tablet-table rule on the window width.
StatisticTableMode statisticTableModeFor(const QSize &window);
// Width at least 760 (the width given, else the window's), shortest side of the window at least
// 600, strictly landscape.
bool statisticUseTabletListLayout(const QSize &window, std::optional<double> width = std::nullopt);

Qt::Alignment statisticTableResolvedAlignment(const StatisticTableColumn &column, bool tablet);
// Only the horizontal part: Qt::AlignRight, Qt::AlignLeft or Qt::AlignHCenter.
Qt::Alignment statisticTableTextAlign(Qt::Alignment alignment);
QList<StatisticTableColumn> fitStatisticTableColumns(const QList<StatisticTableColumn> &columns, bool flexibleOnly,
                                                     double target);

// `widths` narrowed towards `floors` until they add up to `target`: the columns of the lowest
// rank (`ranks`, all one rank when empty) give up width first, each its share of the excess in
// proportion to its room above its floor, then those of the next rank. Where all the room is not
// enough every column is at its floor (the table then scrolls). Unchanged when they already fit.
QList<double> shrinkStatisticTableColumns(const QList<double> &widths, const QList<double> &floors, double target,
                                          const QList<int> &ranks = {});

struct StatisticTextStyle {
    qreal px = 14;
    int weight = 400;
    bool tabular = false;
    qreal letterSpacing = 0;
};
// Width of one line of text; the tests inject a fake one.
using StatisticTextMeasurer = std::function<double(const QString &, const StatisticTextStyle &)>;
StatisticTextMeasurer statisticDefaultTextMeasurer();

class StatisticAdvanceCache;
struct StatisticAdvanceStyle;
class StatisticSpreadsheetView;

// Measures a column's cell texts from the pieces they are composed of, without building them:
// a cell is as wide as its pieces together, since cell texts are measured by their characters'
// advances. A cell holding a character that only its whole text measures (a combining mark, a
// surrogate pair) is built and measured whole by the table instead.
class StatisticWidthMeter {
public:
    // The weight of the cells measured next; the column's own until set.
    void setWeight(int weight);
    // Width of one piece of the current cell's text.
    double piece(QStringView text) {
        // Inline: the width pass of a long table runs this for every piece of every cell.
        if (!m_table) return slowPiece(text);
        qint64 units = 0;  // 64ths of a pixel
        for (QChar c : text) {
            const qint32 a = m_table[c.unicode()];
            if (a < 0) return slowPiece(text);  // not measured yet, or only within the whole text
            units += a;
        }
        return units / 64.0;
    }
    // Width of `format(stored)`: formatted and measured once per distinct stored text.
    double formatted(const QString &stored, QString (*format)(const QString &));
    // Width of a whole cell text as the table shows it where it is short of room (a date column
    // cuts years to two figures); the date's whole form is measured alongside.
    double shown(const QString &text);
    // All ten figures are equally wide in the current style, so texts that differ only in their
    // figures are equally wide.
    bool evenFigures();
    // Ends the cell of `row`: `width` is its pieces' widths added up.
    void endCell(int row, double width) {
        ++m_ended;
        if (m_deferred) m_deferredRows << row;
        else if (m_unsummed) m_whole << row;
        else if (width > m_widest) m_widest = width;
        m_unsummed = false;
        m_deferred = false;
    }

private:
    friend class StatisticSpreadsheetView;
    StatisticWidthMeter(StatisticSpreadsheetView *view, int column);
    void applyStyle();
    double slowPiece(QStringView text);

    StatisticSpreadsheetView *m_view;
    int m_column;
    StatisticTextStyle m_style;
    StatisticAdvanceStyle *m_advances = nullptr;  // the font measurer's advances in m_style
    const qint32 *m_table = nullptr;              // its advances in 64ths; negative: not summed
    bool m_unsummed = false;
    int m_ended = 0;
    double m_widest = 0;
    double m_widestFull = 0;  // a date column: its dates with four-figure years
    QList<int> m_whole;  // rows measured from their built text
    // Sharing the table's caches with a meter on another thread: nothing is added to them, and
    // a cell that would need to is left for a later pass on the table's own thread.
    bool m_readOnly = false;
    bool m_deferred = false;
    QList<int> m_deferredRows;
    QHash<QString, double> m_ownFormatted;  // formatted widths found while read-only
};

// What a table is built from, with rows addressed by index (the typed front below maps items).
struct StatisticTableArgs {
    int itemCount = 0;
    QList<StatisticTableColumn> columns;
    std::function<QList<StatisticTableCellData>(int row)> rowBuilder;
    // One cell alone, as rowBuilder builds it (its text and weight at least). When given, the
    // width pass builds only the cells it measures instead of whole rows.
    std::function<StatisticTableCellData(int row, int column)> cellBuilder;
    // Measures the cells of rows [from, to) through the meters, one a column: each cell of a
    // column it measures ended once. Columns it leaves alone are measured from built cells.
    std::function<void(int from, int to, std::span<StatisticWidthMeter> meters)> rowMeter;
    bool hasMore = false;
    std::function<void()> onLoadMore;
    // True when the reload succeeded; a failed one shows no success toast and does not count for
    // the refresh throttle.
    std::function<QCoro::Task<bool>()> onRefresh;
    // When given it alone decides a row's tap; an empty function means no tap.
    std::function<std::function<void()>(int row)> rowTapBuilder;
    // When given the table has an actions column.
    std::function<QList<StatisticTableRowAction>(int row)> rowActions;
    int frozenColumnCount = 0;
    std::optional<GlobalElementKey> firstRowKey;
};

// The painted body of the report table: header band, rows of one height and the footer, with
// pinned leading columns that share the one vertical offset and a scrolled part that moves
// sideways with its header. Rows are built only when painted or near the view.
class StatisticSpreadsheetView : public QAbstractScrollArea {
public:
    static constexpr int kCacheExtent = 320;
    static constexpr double kMinColumnWidth = 48;
    static constexpr double kMaxColumnWidth = 560;
    // A text column keeps room for this many characters beside the ellipsis of a longer text.
    static constexpr int kLeastCharacters = 6;

    explicit StatisticSpreadsheetView(QWidget *parent = nullptr);
    ~StatisticSpreadsheetView() override;

    // New arguments. Rows below `keptRows` are the same records as before, built the same way (an
    // appended page), so their measured widths and built rows stay valid.
    void setArguments(StatisticTableArgs args, int keptRows = 0);
    const StatisticTableArgs &arguments() const { return m_args; }
    // A measurer of our own must add up: a text as wide as its pieces together (the column
    // meter sums pieces). An empty one restores the font's.
    void setTextMeasurer(StatisticTextMeasurer measurer);

    StatisticTableMode mode() const { return m_mode; }
    const StatisticTableGeometry &geometryValues() const { return m_geo; }
    double textScale() const { return m_scale; }
    QList<double> columnWidths() const { return m_columnWidths; }
    QList<double> resolvedWidths() const { return m_resolved; }
    bool userResizedColumns() const { return m_userResized; }
    std::optional<int> highlightedRow() const { return m_highlighted; }
    // Takes the tapped row's mark off (a table whose tap selects, once the row is no longer selected).
    void clearHighlight();
    int frozenCount() const { return m_frozen; }
    double pinnedWidth() const { return m_pinnedWidth; }
    int actionsWidth() const;
    int horizontalOffset() const;
    int verticalOffset() const;
    bool horizontalScrollBarShown() const;
    // The room left and right of a cell's text: the mode's, narrower in a table short of room.
    int cellPadding() const { return m_padH; }
    // The least width of a text column: six characters whole beside the ellipsis.
    double leastTextWidth() const;
    // Dates are shown with two-figure years (the tablet layout, or a table short of room).
    bool showsShortDates() const { return m_shortDates; }
    // Lines the cell's text takes in its column (two for a long note or account line where the
    // row holds them), and whether what they show is cut.
    struct CellLines {
        QString first;
        QString second;
        bool cut = false;
        bool reduced = false;  // at the size two lines of the row allow
    };
    CellLines cellLines(int row, int column) const;

    // A drag of a column edge by `delta` pixels.
    void onColumnResize(int index, double delta);

    // The rounding of the table's corners; none: the mode's. A table set into a card that goes on
    // around it takes 0, so only the card's border is drawn.
    void setCornerRadius(std::optional<int> radius);

    // Viewport geometry, for tests and the key of the first row.
    QRectF headerCellRect(int column) const;
    QRectF rowPartRect(int row, bool leading) const;
    QRectF actionsCellRect(int row) const;
    QRectF footerRect() const;
    // Viewport y where the rows end (the footer's top).
    double dataBottom() const;
    // The row under a viewport point; none for the header, the footer and empty space.
    std::optional<int> rowAtPoint(const QPointF &pos) const;
    // Runs what a click at `pos` does (row tap, actions cell, header control, or a cell's child
    // renderer that takes the click: it goes before the row tap).
    void clickAt(const QPointF &pos);
    // The whole text of the cell at a viewport point when it is drawn elided; else empty.
    QString cellToolTip(const QPointF &pos) const;
    // The text a cell shows before any eliding; empty for a cell the row leaves out.
    QString shownCellText(int row, int column) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void leaveEvent(QEvent *) override;
    void changeEvent(QEvent *) override;
    void showEvent(QShowEvent *) override;
    void timerEvent(QTimerEvent *) override;
    bool viewportEvent(QEvent *) override;

private:
    friend class StatisticWidthMeter;
    struct BuiltRow {
        QList<StatisticTableCellData> cells;
        QList<QString> texts;  // as shown: dates with two-figure years where the table is short of room
        struct Laid {
            QStaticText text;
            QStaticText second;  // a text that takes a second line
            bool reduced = false;
            double avail = -1;
            int fontKey = 0;
        };
        mutable QList<Laid> laid;  // per cell, laid out on its first paint
        std::optional<QList<StatisticTableRowAction>> actions;
        std::function<void()> ownTap;
    };

    void rebuild();
    void relayout();
    void updateMask();
    int maskRadius() const;
    void measureColumns();
    double titleWidth(int column) const;
    // Figures, dates, numbers and fixed texts are never cut below their widest text.
    bool keptWhole(int column) const;
    QList<double> columnFloors(QList<double> *uncut = nullptr, QList<double> *shortened = nullptr) const;
    StatisticTextStyle paintStyle(int column, const StatisticTableCellData *cell) const;
    // The distance of two lines in a row, and the style a text takes on two lines (none where
    // the row cannot hold two lines of about its size).
    double twoLinePitch() const;
    std::optional<StatisticTextStyle> twoLineStyle(const StatisticTextStyle &style) const;
    CellLines layLines(int column, const QString &text, const StatisticTextStyle &style, double avail) const;
    void syncTabletContentWidths();
    void measureMoreRows();
    // The next piece of a long list's width pass; it arrives on the viewport as this event.
    void measureNextPiece();
    static QEvent::Type widthPassEvent();
    void resetColumnWidths();
    void resetMeasurements();
    const BuiltRow &builtRow(int row) const;
    void trimRowCache() const;
    std::pair<int, int> rowsInView(int extent) const;
    void maybeScheduleLoadMore();
    void activateRow(int row);
    // Offers a click to the child renderers of `row`'s cells: the one under `pos`, or without a
    // position (the keyboard) the first that takes a click at its centre. True when one took it.
    bool clickCellChild(int row, std::optional<QPointF> pos);
    void openActionSheet(const QList<StatisticTableRowAction> &actions);
    void ensureRowVisible(int row);
    std::optional<int> handleAt(const QPointF &pos) const;
    double columnLeft(int column) const;  // viewport x of the column's left edge
    QString cellText(int column, const StatisticTableCellData *cell) const;
    void noteChild(int column, const StatisticCellRenderer &child);
    QString shownText(int column, const QString &text) const;
    // Width of a cell text as measured for the column: a date's short form, its whole form
    // noted in m_fullDates.
    double measureShown(int column, const QString &text, const StatisticTextStyle &style);
    StatisticTableCellData buildCell(int row, int column) const;
    void measureRows(int from, int to);
    void measureCells(int from, int to);
    void meterRows(int from, int to, std::vector<StatisticWidthMeter> &meters);
    StatisticTextStyle measureStyle(int column, const StatisticTableCellData &cell) const;
    bool evenFigures(const StatisticTextStyle &style);

    void paintExposed(QPainter &p, const QRect &exposed);
    void paintHeader(QPainter &p, int from, int to, double x0);
    void paintHeaderCell(QPainter &p, int column, const QRectF &box);
    void paintRowPart(QPainter &p, int row, int from, int to, double x0, bool leading, bool withActions);
    void paintActionsCell(QPainter &p, const QRectF &box, const BuiltRow &built, bool hovered);
    void paintPinnedEdge(QPainter &p, double height);
    const QFont &paintFont(const StatisticTextStyle &style);

    StatisticTableArgs m_args;
    std::shared_ptr<StatisticAdvanceCache> m_advances;  // the font's measurer; none for one of our own
    StatisticTextMeasurer m_measurer;
    StatisticTextMeasurer m_paintMeasurer;
    QHash<int, QFont> m_paintFonts;
    StatisticTableMode m_mode = StatisticTableMode::regular;
    StatisticTableGeometry m_geo;
    double m_scale = 1.0;
    int m_padH = 0;
    QList<double> m_columnWidths;
    QList<double> m_resolved;
    bool m_userResized = false;
    bool m_loadMoreScheduled = false;
    std::optional<int> m_highlighted;
    int m_frozen = 0;
    double m_pinnedWidth = 0;
    double m_scrolledWidth = 0;  // scrolled columns + actions (pinned layout), or the whole table
    double m_contentWidth = 0;

    // Tablet width pass: widest cell text per column over the measured rows.
    QList<double> m_rowMax;
    // Widest painted part (cell renderer) per column over the measured rows.
    QList<double> m_childMax;
    QList<bool> m_dateColumns;  // titles naming a date: cut to two-digit years where short of room
    QList<double> m_fullDates;  // per date column: the widest date with four-figure years
    bool m_shortDates = false;
    QHash<int, bool> m_evenFigures;  // per measured style: all ten figures equally wide
    struct FormattedWidths {
        QString (*format)(const QString &);
        int styleKey;
        std::unordered_map<quint64, double> packed;  // by stored text packed into a number
        QHash<QString, double> texts;                // by any other stored text
    };
    std::vector<FormattedWidths> m_formattedWidths;
    int m_measuredRows = 0;
    double m_measuredScale = -1;
    // Rows the width pass measures before the first frame (a few milliseconds), and then in each
    // later piece, one behind each frame: few pieces, so scrolling or an appended page soon stops
    // sharing its frames with the pass.
    static constexpr int kRowsBeforeFirstFrame = 5000;
    static constexpr int kRowsPerLaterPiece = 20000;
    bool m_widthPassQueued = false;

    mutable QHash<int, BuiltRow> m_rows;

    QRect m_exposed;  // the part of the viewport the running paint covers
    QSize m_maskSize;
    int m_maskRadius = -1;
    std::optional<int> m_cornerRadius;

    std::optional<int> m_hoverRow;
    bool m_hoverActions = false;
    std::optional<int> m_focusRow;
    bool m_keyboardFocus = false;
    // Column-edge drag.
    std::optional<int> m_dragColumn;
    double m_dragLastX = 0;
    QPointF m_pressPos;
    bool m_pressed = false;
    int m_footerTimer = 0;
    int m_footerPhase = 0;
    WindowSizeFollower *m_follower = nullptr;
    QSize m_lastWindow;
    std::shared_ptr<bool> m_alive;
};

// The report table: the painted view inside pull-to-refresh, in a rounded shell of the mode's
// radius. It takes exactly the space its parent gives it.
class StatisticSpreadsheetListBase : public QWidget {
public:
    explicit StatisticSpreadsheetListBase(QWidget *parent = nullptr);

    StatisticSpreadsheetView *view() const { return m_view; }
    AppRefreshIndicator *refreshIndicator() const { return m_refresh; }
    // Set into a card that goes on round it: no shell of its own (border, shadow, rounding).
    void setEmbedded(bool embedded);
    bool isEmbedded() const { return m_embedded; }

protected:
    void setTableArguments(StatisticTableArgs args, int keptRows);
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void updateMargins();
    StatisticSpreadsheetView *m_view;
    bool m_embedded = false;
    QPixmap m_frame;  // shadow and rounded box, drawn once per size and look
    QList<QRgb> m_frameKey;
    AppRefreshIndicator *m_refresh;
    std::shared_ptr<std::function<QCoro::Task<bool>()>> m_onRefresh;
};

enum class StatisticItemsChange { reset, appended };

// The typed front: callers hand over their records and builders over items.
template <class T>
class StatisticSpreadsheetList : public StatisticSpreadsheetListBase {
public:
    struct Args {
        QList<T> items;
        QList<StatisticTableColumn> columns;
        std::function<QList<StatisticTableCellData>(const T &, int)> rowBuilder;
        std::function<StatisticTableCellData(const T &, int row, int column)> cellBuilder;
        std::function<void(const QList<T> &, int from, int to, std::span<StatisticWidthMeter> meters)> rowMeter;
        bool hasMore = false;
        std::function<void()> onLoadMore;
        std::function<QCoro::Task<bool>()> onRefresh;
        std::function<std::function<void()>(const T &, int)> rowTapBuilder;
        std::function<QList<StatisticTableRowAction>(const T &, int)> rowActions;
        int frozenColumnCount = 0;
        std::optional<GlobalElementKey> firstRowKey;
    };

    explicit StatisticSpreadsheetList(QWidget *parent = nullptr) : StatisticSpreadsheetListBase(parent) {}

    // `appended`: the new items continue the old ones (a further page), so only the new rows are
    // measured for the column widths.
    void setArguments(Args args, StatisticItemsChange change = StatisticItemsChange::reset) {
        const int kept = change == StatisticItemsChange::appended ? int(m_items->size()) : 0;
        m_items = std::make_shared<QList<T>>(std::move(args.items));
        auto items = m_items;
        StatisticTableArgs a;
        a.itemCount = int(items->size());
        a.columns = std::move(args.columns);
        if (args.rowBuilder)
            a.rowBuilder = [items, f = std::move(args.rowBuilder)](int i) { return f(items->at(i), i); };
        if (args.cellBuilder)
            a.cellBuilder = [items, f = std::move(args.cellBuilder)](int i, int c) { return f(items->at(i), i, c); };
        if (args.rowMeter)
            a.rowMeter = [items, f = std::move(args.rowMeter)](int from, int to, std::span<StatisticWidthMeter> m) {
                f(*items, from, to, m);
            };
        a.hasMore = args.hasMore;
        a.onLoadMore = std::move(args.onLoadMore);
        a.onRefresh = std::move(args.onRefresh);
        if (args.rowTapBuilder)
            a.rowTapBuilder = [items, f = std::move(args.rowTapBuilder)](int i) { return f(items->at(i), i); };
        if (args.rowActions)
            a.rowActions = [items, f = std::move(args.rowActions)](int i) { return f(items->at(i), i); };
        a.frozenColumnCount = args.frozenColumnCount;
        a.firstRowKey = std::move(args.firstRowKey);
        setTableArguments(std::move(a), kept);
    }

    const QList<T> &items() const { return *m_items; }

private:
    std::shared_ptr<QList<T>> m_items = std::make_shared<QList<T>>();
};
