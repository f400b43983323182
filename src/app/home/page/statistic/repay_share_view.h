#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "data/repay_detail_info.h"
#include "pages/frames/share_preview.h"
#include "widgets/share_document.h"
#include "widgets/statistic_spreadsheet_list.h"


// What the repayment document shows.
struct RepayShareContent {
    QString headingName;  // the buyer, or "还款记录"
    QString stallName;
    QString shareTime;    // yyyy-MM-dd HH:mm
    QString amountText;
    QString dateText;     // yy-MM-dd HH:mm, or "-"
    QList<SaleItem> sales;
    QList<StatisticTableColumn> columns;
};

// The "还款单" (the user's text scale does not apply): heading, share time, an info box and the
// table of every sale, laid out for the width it is given up to its natural one (the table's 972
// and the padding). Only the rows in view are painted.
class RepayShareDocument : public ShareDocument {
public:
    explicit RepayShareDocument(QWidget *parent = nullptr);
    void setContent(RepayShareContent content, bool compact);
    const RepayShareContent &content() const { return m_content; }
    bool isCompact() const { return m_compact; }
    double tableWidth() const;

private:
    RepayShareContent m_content;
    bool m_compact = false;
};

// The share preview of one repayment ("分享预览"): loads every page of its sales and lays them out
// as a document.
class RepayShareView : public SharePreviewPage {
    Q_OBJECT
public:
    explicit RepayShareView(const QVariant &argument = {}, QWidget *parent = nullptr);
    ~RepayShareView() override;

    static constexpr int kMaxPages = 500;

    const std::optional<RepayDetailInfo> &detail() const { return m_detail; }
    RepayShareDocument *document() const { return m_document; }

    // The whole repayment: `given` (when it is this repayment's page) or page 1 by id, then every
    // further page in order. Throws MoException; stops quietly (none) when `alive` is gone.
    static QCoro::Task<std::optional<RepayDetailInfo>> loadFullDetail(qint64 repayId, std::optional<RepayDetailInfo> given,
                                                                     QPointer<QObject> alive);
    static RepayShareContent contentFor(const RepayDetailInfo &detail);

protected:
    void followWidth(int width) override;

private:
    RepayShareView(const QVariant &argument, RepayShareDocument *document, QWidget *parent);
    QCoro::Task<void> _loadDetail();
    void showDetail();

    QVariant m_argument;
    std::optional<RepayDetailInfo> m_detail;
    RepayShareDocument *m_document;
};
