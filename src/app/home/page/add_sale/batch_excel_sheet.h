#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

#include "data/batch_sheet_model.h"
#include "state/state_holder.h"
#include "state/subscription_scope.h"

class QAbstractScrollArea;
class QKeyEvent;
class QPainterPath;
class QLineEdit;
class QPainter;
class BatchSheetArea;
class BatchSheetHeader;
class StateContainer;

// The batch list of the sale draft as a spreadsheet: one painted row per line, the empty draft
// row under them, and one inline editor on the cell being typed. Every keystroke is written
// into the draft's batch list at once; changes that other code makes to that list come back in.
// Keys: Tab / Shift+Tab along the typed cells, Enter and arrow keys up and down a column, F2 the
// goods picker of the row, Ctrl+J 按件, Ctrl+M 抹零, Ctrl+Shift+Delete deletes the row.
class BatchExcelSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 48;
    static constexpr int kHeaderHeight = 40;
    static constexpr int kRadius = 12;
    static inline const QString kKeysHint =
        QStringLiteral("F2 选择货品 · Ctrl+J 按件 · Ctrl+M 抹零 · Ctrl+Shift+Delete 删除本行");

    explicit BatchExcelSheet(QWidget *parent = nullptr);
    ~BatchExcelSheet() override;

    const BatchSheetModel &model() const { return m_model; }
    const BatchSheetLayout &tableLayout() const { return m_layout; }
    QLineEdit *editor() const { return m_editor; }
    QAbstractScrollArea *scrollArea() const;
    QWidget *rowsViewport() const;

    // The cell the keyboard works on; the draft row is model().draftIndex().
    int currentRow() const;
    BatchSheetCol currentColumn() const { return m_currentCol; }
    // Opens the editor on a typed cell and gives it the keyboard focus.
    void focusCell(int row, BatchSheetCol col, bool selectAll = true);
    // A cell in viewport coordinates (scrolling applied); empty for a column not shown.
    QRect cellRect(int row, BatchSheetCol col) const;
    // Opens the goods picker for the row; the pick goes to that row and focuses its count.
    void pickGoods(int row);
    // F2 from anywhere on the page: the row whose cell has the keys, else the new line.
    void pickGoodsForKeys();
    void toggleByCount(int row);
    void toggleMljq(int row);
    void deleteRow(int row);

    QSize sizeHint() const override { return QSize(1080, 400); }
    QSize minimumSizeHint() const override { return QSize(120, kHeaderHeight + kRowHeight + 20); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class BatchSheetArea;
    friend class BatchSheetHeader;

    void readContext();
    void relayout();
    void placeEditor();
    void syncEditorText();
    // The keys came back without a Tab or a click: the current cell opens again, caret as it was.
    void reopen();
    void publish();
    void scheduleMerge();
    void merge();
    void scheduleRepublish();
    void onEditorEdited(const QString &text);
    void afterRowsChanged(bool rowsAddedOrRemoved);
    bool handleKey(QKeyEvent *event);
    void leave(bool forward);
    void ensureVisible(int row, BatchSheetCol col);
    const BatchSheetColumn *columnOf(BatchSheetCol col) const;
    int columnIndex(BatchSheetCol col) const;
    int itemCount() const;
    // Hit test in viewport coordinates: row item and column kind; nothing outside the cells.
    std::optional<std::pair<int, BatchSheetCol>> cellAt(const QPoint &pos) const;
    void clickAt(const QPoint &pos);
    QString toolTipAt(const QPoint &pos) const;
    void paintHeader(QPainter &p, const QRect &rect);
    void paintRows(QPainter &p, const QRect &rect);
    QPainterPath framePath(const QWidget *in) const;
    void styleScrollBars();

    StateContainer *m_state;  // none in a bare window
    BatchSheetModel m_model;
    BatchSheetLayout m_layout;
    QList<double> m_colX;  // left edge of each column in table coordinates
    BatchSheetArea *m_area = nullptr;
    BatchSheetHeader *m_header = nullptr;
    QLineEdit *m_editor = nullptr;
    quint64 m_currentId = 0;  // 0: no cell chosen yet
    BatchSheetCol m_currentCol = BatchSheetCol::count;
    int m_keptCaret = -1;  // of the current cell when its editor closed
    SubscriptionScope m_subs;
    bool m_mergeQueued = false;
    bool m_republishQueued = false;
    bool m_inRelayout = false;
    QString m_barStyleKey;
    QList<AddSaleItem> m_lastPublished;
};
