#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "common/book_info.h"
#include "data/add_sale_item.h"
#include "data/buyer_item.h"
#include "state/state_holder.h"
#include "state/subscription_scope.h"
#include "widgets/app_list_view.h"

class AddSaleDraftCardList;
class EntityPrimaryButton;
class FocusBorderTextField;
class KitText;
class StyledButton;
class BatchEntryModeSwitch;
class BatchGrossTareSwitch;
class BatchLineList;
class BatchSummaryRow;
class StateContainer;

// How one batch line stands: "未完成", "已结清" or "欠 ¥x", with its colour.
struct BatchRecordStatusInfo {
    QString text;
    QColor color;
    friend bool operator==(const BatchRecordStatusInfo &, const BatchRecordStatusInfo &) = default;
};

// The batch mode of the record tab ("批量记账"): one buyer and one date for many lines of the
// draft's batch list, entered in a list of cards (each through the line form) or in the grid, and
// sent together as one add_sale. The page holds only the date and the saving flag; the lines and
// the batch's buyer are the draft's.
class BatchRecordPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactWidth = 720;
    static inline const QString kEmptyText = QStringLiteral("暂无明细，点击「添加」或左侧常用货品开始录入");
    static inline const QString kSheetHint = QStringLiteral("表格直接填写。Tab 向右，回车到下一行。");
    static inline const QString kSwipeHint = QStringLiteral("左滑列表项，可以删除对应记录");

    explicit BatchRecordPage(QWidget *parent = nullptr);

    // Registers the page as mode 2 of the record tab.
    static void registerEntrySlots();

    // ---- line rules ----
    // Priced by pieces: a count, else a weight; and a total.
    static bool isBatchItemComplete(const AddSaleItem &line);
    static QString resolveShouldAmount(const AddSaleItem &line);
    static BatchRecordStatusInfo resolveBatchRecordStatus(const AddSaleItem &line,
                                                          const std::optional<BookInfo> &book);
    // "¥" and the amount (0 when it does not read); `emptyText` for an absent or empty text.
    static QString formatListAmount(const std::optional<QString> &text,
                                    const QString &emptyText = QStringLiteral("--"));
    static QString debtMetricValue(const BatchRecordStatusInfo &status, const AddSaleItem &line);
    static QString buildSaleDetailText(const AddSaleItem &line);
    static QString buildAdjustText(const AddSaleItem &line);
    // The round-off limit of the book: "100" when blank or when there is no book.
    static QString roundOffLimit(const std::optional<BookInfo> &book);
    // What stops a batch before it is sent, in the order of the checks; none when it may go.
    static std::optional<QString> submitRefusal(const QList<AddSaleItem> &lines, qint64 buyerId,
                                                const QString &selectBuyerHint,
                                                const std::optional<BookInfo> &book);

    // "逐条" (false) or "表格" (true): stored at once, the page follows.
    void setSheetMode(bool sheet);

    // ---- what the page shows ----
    bool isSheet() const { return m_sheet; }
    bool isCompact() const { return m_compact; }
    bool isSaving() const { return m_saving; }
    qint64 saleDate() const { return m_saleDate; }
    QString dateText() const { return m_dateText; }
    QString buyerText() const;
    QString countText() const;
    QString debtText() const;
    FocusBorderTextField *buyerField() const { return m_buyerField; }
    FocusBorderTextField *dateField() const { return m_dateField; }
    StyledButton *submitButton() const;
    StyledButton *addButton() const;
    BatchEntryModeSwitch *modeSwitch() const;
    BatchGrossTareSwitch *grossTareSwitch() const;
    BatchSummaryRow *summaryRow() const { return m_summary; }
    BatchLineList *compactList() const { return m_compactList; }
    AddSaleDraftCardList *wideList() const { return m_wideList; }
    QWidget *sheet() const { return m_sheetWidget; }
    KitText *emptyView() const { return m_empty; }
    KitText *swipeHint() const { return m_hint; }
    const QList<AddSaleItem> &lines() const { return m_lines; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void _initSaleData();
    void refresh();
    void syncList();
    void applyFieldOptions();
    void applyMode();
    void relayout();
    void setSaving(bool saving);
    std::optional<BookInfo> book() const;
    BuyerItem batchBuyer() const;  // id 0 when none is picked
    static QCoro::Task<> submit(QPointer<BatchRecordPage> self, QPointer<QWidget> overlay, QList<AddSaleItem> lines,
                                QString buyerName);

    StateContainer *m_state;  // none in a bare window
    FocusBorderTextField *m_buyerField;
    FocusBorderTextField *m_dateField;
    BatchSummaryRow *m_summary;
    QWidget *m_sheetWidget = nullptr;
    BatchLineList *m_compactList;
    AddSaleDraftCardList *m_wideList;
    KitText *m_empty;
    KitText *m_hint;
    EntityPrimaryButton *m_submit;

    QString m_dateText;
    qint64 m_saleDate = 0;
    bool m_saving = false;
    bool m_sheet = true;
    bool m_compact = false;
    bool m_buyerAccount = false;
    bool m_shownEmpty = true;
    std::optional<bool> m_fieldsCompact;  // the layout the two fields were last set up for
    QList<AddSaleItem> m_lines;
    SubscriptionScope m_subscriptions;

    void _openBatchAddPage(std::optional<int> editIndex = std::nullopt);
    void _clearAll();

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    // ---- actions, as the controls run them ----
    void _onSave();
    void _pickBuyer();
    QCoro::Task<> _pickDate();
    void _confirmDeleteEntry(const AddSaleItem &line, int index);
};

// A painted two-way choice of the summary row: a tab stop with a pointing cursor whose focus ring
// is redrawn as the focus comes and goes; `m_onChanged` hears the user's choice.
class BatchSwitch : public QWidget {
    Q_OBJECT
public:
    BatchSwitch(const QString &accessibleName, std::function<void(bool)> onChanged, QWidget *parent);

protected:
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

    std::function<void(bool)> m_onChanged;
};

// "逐条" | "表格": the selected segment filled in the primary colour. Left/Right or Space move
// the choice when it has the keyboard focus.
class BatchEntryModeSwitch : public BatchSwitch {
    Q_OBJECT
public:
    BatchEntryModeSwitch(bool isSheet, std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    void setSheet(bool isSheet);
    bool isSheet() const { return m_sheet; }
    void setCompact(bool compact);
    QRect segmentRect(bool sheet) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void choose(bool sheet);
    bool m_sheet;
    bool m_compact = false;
};

// "毛重皮重" and a switch showing the draft's gross/tare option.
class BatchGrossTareSwitch : public BatchSwitch {
    Q_OBJECT
public:
    BatchGrossTareSwitch(std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    void setValue(bool on);
    bool value() const { return m_on; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    bool m_on = false;
};

// "共 n 条", "欠款 x 元" and the controls of the row: in the grid layout the hint, the
// gross/tare switch and the mode switch; in the list layout the mode switch and "添加".
class BatchSummaryRow : public QWidget {
    Q_OBJECT
public:
    explicit BatchSummaryRow(QWidget *parent = nullptr);
    void setFigures(int count, const QString &debt);
    void setSheet(bool sheet);
    void setCompact(bool compact);
    int count() const { return m_count; }
    QString debt() const { return m_debt; }
    BatchEntryModeSwitch *modeSwitch() const { return m_mode; }
    BatchGrossTareSwitch *grossTare() const { return m_grossTare; }
    StyledButton *addButton() const { return m_add; }
    QSize sizeHint() const override;

    std::function<void(bool)> onModeChanged;
    std::function<void(bool)> onGrossTareChanged;
    std::function<void()> onAdd;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void relayout();
    int m_count = 0;
    QString m_debt = QStringLiteral("0");
    bool m_sheet = true;
    bool m_compact = false;
    BatchEntryModeSwitch *m_mode;
    BatchGrossTareSwitch *m_grossTare;
    StyledButton *m_add;
};

// The compact list of batch lines: painted cards, a swipe (or Delete, or the context menu)
// offers "删除"; a tap or Enter opens the line.
class BatchLineList : public AppListView {
    Q_OBJECT
public:
    static constexpr int kGap = 8;
    static constexpr int kInset = 10;

    explicit BatchLineList(StateContainer *state, QWidget *parent = nullptr);
    void setLines(const QList<AddSaleItem> &lines, const std::optional<BookInfo> &book);
    const QList<AddSaleItem> &lines() const { return m_lines; }
    // The card of `line` (its gap below included).
    static int cardHeight(const AddSaleItem &line);
    // The texts a card shows, top to bottom, figures as label then value.
    QStringList cardTexts(int index) const;

    std::function<void(int index)> onOpen;
    std::function<void(const AddSaleItem &line, int index)> onDelete;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void paintCard(QPainter *p, const QRect &rect, int index, const RowState &state);
    StateContainer *m_state;
    QList<AddSaleItem> m_lines;
    std::optional<BookInfo> m_book;
    QString m_shouldLabel = QStringLiteral("应收");
    QString m_realLabel = QStringLiteral("已收");

    friend class BatchRecordPage;
};
