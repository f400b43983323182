#pragma once

#include <QList>
#include <QVariant>
#include <QWidget>

#include "common/user_info.h"
#include "data/operation_logs_provider.h"
#include "pages/frames/list_frame.h"
#include "widgets/statistic_spreadsheet_list.h"

class StateContainer;

// The server's change history of one kind of record ("操作日志"): sales (1), loans (2) or
// prepayments (3). Cards everywhere (in their tablet style where the tablet test holds), the
// table only on a landscape phone. An entry opens the record it concerns.
class OperateLogsListPage : public ListFrame {
    Q_OBJECT
public:
    explicit OperateLogsListPage(int type, QWidget *parent = nullptr);
    ~OperateLogsListPage() override;

    int type() const { return m_type; }
    QString title() const;
    static QString titleFor(int type, const std::optional<UserInfo> &user);
    // "删除" in red, any other action in orange: the cards' colour, and the table's.
    static QColor actionColor(const QString &operType);
    static QColor tableActionColor(const QString &operType);
    static QList<StatisticTableColumn> tableColumns();
    static QList<StatisticTableCellData> tableRow(const OperationLogsItem &item, int index);
    // The card's texts: tablet (operator or "未知操作人", action, line two) or compact (one line).
    static QStringList cardTexts(const OperationLogsItem &item, bool tablet);

    bool isTableForm() const { return isTableShown(); }
    bool isTabletCards() const;
    const QList<OperationLogsItem> &entries() const { return m_entries; }
    void openEntry(int index);

protected:
    void sync() override;
    void layoutChanged(bool switched) override;

private:
    int cardHeight() const;
    void paintCard(QPainter *p, const QRect &rect, int item, bool hovered) const;

    int m_type;
    StateContainer &m_state;
    QList<OperationLogsItem> m_entries;
    bool m_asked = false;  // this page's first load was asked for
};
