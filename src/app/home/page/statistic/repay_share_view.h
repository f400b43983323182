#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "data/repay_detail_info.h"
#include "widgets/statistic_spreadsheet_list.h"

class KitSpinner;
class MyAppBar;
class KitText;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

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

// The "还款单" laid out at a fixed table width of 972 (the user's text scale does not apply):
// heading, share time, an info box and the table of every sale. Only the rows in view are
// painted; the table scrolls sideways inside the card when the card is narrower.
class RepayShareDocument : public QWidget {
public:
    explicit RepayShareDocument(QWidget *parent = nullptr);
    void setContent(RepayShareContent content, bool compact);
    const RepayShareContent &content() const { return m_content; }
    bool isCompact() const { return m_compact; }
    int headerRowHeight() const { return m_compact ? 32 : 36; }
    int dataRowHeight() const { return m_compact ? 32 : 34; }
    double tableWidth() const;
    QScrollBar *tableScrollBar() const { return m_hbar; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    qreal tableTop() const;
    void placeScrollBar();
    RepayShareContent m_content;
    bool m_compact = false;
    QScrollBar *m_hbar;
};

// The share preview of one repayment ("分享预览"): loads every page of its sales and lays them out
// as a document. Only a preview: nothing is shared, copied or saved.
class RepayShareView : public QWidget {
    Q_OBJECT
public:
    explicit RepayShareView(const QVariant &argument = {}, QWidget *parent = nullptr);
    ~RepayShareView() override;

    static constexpr int kMaxPages = 500;

    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    const std::optional<RepayDetailInfo> &detail() const { return m_detail; }
    RepayShareDocument *document() const { return m_document; }
    QScrollArea *scrollArea() const { return m_scroll; }
    MyAppBar *appBar() const { return m_appBar; }

    // The whole repayment: `given` (when it is this repayment's page) or page 1 by id, then every
    // further page in order. Throws MoException; stops quietly (none) when `alive` is gone.
    static QCoro::Task<std::optional<RepayDetailInfo>> loadFullDetail(qint64 repayId, std::optional<RepayDetailInfo> given,
                                                                     QPointer<QObject> alive);
    static RepayShareContent contentFor(const RepayDetailInfo &detail);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<void> _loadDetail();
    void showOutcome(const QString &error);
    void relayout();
    void setHeadingName(const QString &name);

    QVariant m_argument;
    bool m_loading = true;
    QString m_error;
    std::optional<RepayDetailInfo> m_detail;
    QVBoxLayout *m_layout;
    MyAppBar *m_appBar;
    KitSpinner *m_spinner;
    KitText *m_errorLabel;
    QScrollArea *m_scroll;
    QWidget *m_card;
    RepayShareDocument *m_document;
};
