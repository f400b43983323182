#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "data/operation_logs_detail_provider.h"
#include "data/operation_logs_provider.h"
#include "pages/frames/detail_frame.h"
#include "state/subscription_scope.h"

class LoadErrorView;
class QScrollArea;

// What the record view of a change-history entry shows.
struct LogRecordContent {
    struct Amount {
        QString label;
        QString value;
        QColor color;
    };
    struct Line {
        QString text;
        int tabletLines = 6;  // elsewhere 2
    };
    QString sectionTitle;
    QString sectionLine;
    QString titleLabel;
    QString titleValue;  // "-" when empty
    QColor accent;
    QList<Amount> amounts;
    QList<Line> lines;
    std::optional<std::pair<QString, QString>> recent;  // the latest change: operator and date
};

// The record view, painted: a title row, three amount tiles, the lines and the latest change; in
// a titled section card on a tablet, a plain bordered card elsewhere.
class LogRecordView : public QWidget {
public:
    explicit LogRecordView(QWidget *parent = nullptr);
    void setContent(const LogRecordContent &content, bool tablet);
    const LogRecordContent &content() const { return m_content; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal layoutHeight(qreal width, QPainter *p) const;
    LogRecordContent m_content;
    bool m_tablet = false;
};

// One entry of the change history next to the current state of the record it concerns: a
// prepayment ("预存"), a loan ("借款") or a sale (anything else).
class OperateLogsDetailPage : public DetailFrame {
    Q_OBJECT
public:
    enum class Target { sale = 1, loan = 2, prepay = 3 };

    explicit OperateLogsDetailPage(const OperationLogsItem &entry, QWidget *parent = nullptr);
    ~OperateLogsDetailPage() override;

    static Target targetOf(const QString &targetType);
    // The app bar's title: the entry's target type and "操作日志详情".
    static QString titleOf(const OperationLogsItem &entry);
    static LogRecordContent prepayContent(const PrepayLogsDetailInfo &info);
    static LogRecordContent borrowContent(const BorrowLogsDetailInfo &info);
    static LogRecordContent saleContent(const SaleLogsDetailInfo &info, const std::optional<UserInfo> &user);

    Target target() const { return m_target; }
    const OperationLogsItem &entry() const { return m_entry; }
    LogRecordView *recordView() const { return m_record; }
    // The loading view stands in for the record until the holder holds this entry's log.
    bool showsLoading() const;
    // Stands for the record when its load failed.
    LoadErrorView *errorView() const { return m_error; }
    QWidget *tabletSummary() const { return m_tabletSummary; }
    QWidget *compactSummary() const { return m_compactSummary; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    struct Summary;
    OperateLogsDetailPage(const OperationLogsItem &entry, const Summary &summary, QWidget *parent);
    static Summary summaryOf(const OperationLogsItem &entry);
    void sync();
    void load();

    OperationLogsItem m_entry;
    Target m_target;
    QWidget *m_tabletSummary;
    QWidget *m_compactSummary;
    LogRecordView *m_record;
    QWidget *m_loading;
    LoadErrorView *m_error;
    QScrollArea *m_recordScroll;
    SubscriptionScope m_subscriptions;
};
