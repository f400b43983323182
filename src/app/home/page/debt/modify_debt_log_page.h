#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "common/user_info.h"
#include "data/operation_logs_detail_provider.h"
#include "state/subscription_scope.h"

class LoadErrorView;
class AppListView;
class BuyerState;
class DebtAdaptiveBody;
class DebtSectionCard;
class MyAppBar;
class QHBoxLayout;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The sale as it is now: buyer and goods, the sale date, the sale line, the extras, the note and
// the three amounts. Compact on phones; the full form sits in the section card "原始账单".
class SaleRecordDetailCard : public QWidget {
public:
    SaleRecordDetailCard(const SaleDetailItem &detail, bool compact, QWidget *parent = nullptr);
    void setDetail(const SaleDetailItem &detail);
    void setCompact(bool compact);
    QStringList shownTexts() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    // The title and subtitle of the full form.
    static int sectionHeaderHeight();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    struct Lines;
    SaleDetailItem m_detail;
    bool m_compact;
};

// One change of the history, painted by the change list (no widget per entry).
class OperationLogItem {
public:
    struct ChangeRow {
        QString label;   // "原" and the field's name
        QString before;  // empty shows "-"
        QString after;
        friend bool operator==(const ChangeRow &, const ChangeRow &) = default;
    };
    // The rows of the changed keys that have a visible value; none for a deletion or without
    // both snapshots.
    static QList<ChangeRow> changeRows(const SaleModifyData &change, const BuyerState &buyers,
                                       const std::optional<UserInfo> &account);
    static int height(const SaleModifyData &change, const QList<ChangeRow> &rows, qreal width, bool compact, double scale);
    static void paint(QPainter *p, const QRectF &box, const SaleModifyData &change, const QList<ChangeRow> &rows,
                      std::optional<qint64> highlightId, bool compact, double scale, const QWidget *context);
    static bool isHighlighted(const SaleModifyData &change, std::optional<qint64> highlightId) {
        return highlightId && *highlightId == change.id;
    }
};

// The change history of one stored sale: the sale now on a card, and one entry per change in the
// server's order, the entry with `id` highlighted.
class ModifyDebtLogPage : public QWidget {
public:
    ModifyDebtLogPage(qint64 recordId, std::optional<qint64> id, QWidget *parent = nullptr);
    ~ModifyDebtLogPage() override;

    static QString title(const std::optional<UserInfo> &user);
    qint64 recordId() const { return m_recordId; }
    bool isTwoColumns() const { return m_twoColumns; }
    bool showsLoading() const;
    LoadErrorView *errorView() const { return m_error; }
    AppListView *changeList() const { return m_list; }
    SaleRecordDetailCard *recordCard() const { return m_card; }
    MyAppBar *appBar() const { return m_appBar; }
    const QList<QList<OperationLogItem::ChangeRow>> &changeRows() const { return m_rows; }
    QString subtitle() const;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void sync();
    void relayout();

    qint64 m_recordId;
    std::optional<qint64> m_highlight;
    MyAppBar *m_appBar;
    DebtAdaptiveBody *m_body;
    QWidget *m_content;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    LoadErrorView *m_error = nullptr;
    QWidget *m_main;
    QScrollArea *m_cardScroll;
    SaleRecordDetailCard *m_card;
    AppListView *m_list;
    DebtSectionCard *m_section;
    QWidget *m_listHost;
    QWidget *m_sectionSlot;
    bool m_twoColumns = false;
    bool m_tablet = false;
    SaleLogsDetailInfo m_info;
    QList<QList<OperationLogItem::ChangeRow>> m_rows;
    QList<int> m_heights;
    SubscriptionScope m_subscriptions;
};
