#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <array>
#include <optional>

#include "common/decimal.h"
#include "data/add_sale_item.h"
#include "data/car_goods_item.h"
#include "state/state_holder.h"
#include "state/subscription_scope.h"

class EntityPrimaryButton;
class MoException;
class KitText;
class MyAppBar;
class QScrollArea;
class SettingsInlineField;
class StyledButton;
class TextController;

// Settles the buying list of a buyer account as one truck load: sums the draft's lines up, lets
// the user adjust the load's totals, enter the book's named costs and a note, and sends the load.
// The lines stay in the draft until the server has taken them.
class CarSettleSavePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 920;
    static constexpr int kLabelWidth = 72;
    static constexpr int kSuffixWidth = 18;

    // The load's totals as the page opens with them.
    struct Prefill {
        QString count;     // pieces of every line
        QString weight;    // 斤, of the lines priced by weight; 公斤 lines count twice
        QString category;  // distinct goods names, "1" when there is none
        friend bool operator==(const Prefill &, const Prefill &) = default;
    };
    // The three figures of the summary card.
    struct Summary {
        int lineCount = 0;
        Decimal shouldTotal;
        int openCount = 0;  // no round-off and a debt above 0
        Decimal debtTotal;
        int settledCount = 0;  // round-off, or paid exactly what is due
        Decimal paidTotal;
        friend bool operator==(const Summary &, const Summary &) = default;
    };

    static Prefill prefill(const QList<AddSaleItem> &lines);
    static Summary summarize(const QList<AddSaleItem> &lines);
    // should_amount when it is not empty, else total_amount.
    static Decimal itemShould(const AddSaleItem &line);
    // debt when it is not empty, else what is due minus what was paid.
    static Decimal itemDebt(const AddSaleItem &line);

    explicit CarSettleSavePage(QWidget *parent = nullptr);

    MyAppBar *appBar() const { return m_appBar; }
    SettingsInlineField *dateField() const { return m_dateField; }
    SettingsInlineField *countField() const { return m_countField; }
    SettingsInlineField *weightField() const { return m_weightField; }
    SettingsInlineField *categoryField() const { return m_categoryField; }
    SettingsInlineField *noteField() const { return m_noteField; }
    // The field of cost position 1..6; hidden while the book has no name there.
    SettingsInlineField *costField(int position) const;
    StyledButton *saveButton() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    QDateTime settleDate() const { return m_settleDate; }
    bool isSaving() const { return m_saving; }
    // The summary card's texts, metric 0..2: label, count, amount line.
    QStringList summaryTexts(int metric) const;

    void _onSave();
    QCoro::Task<> _pickDate();
    void _openSettings();

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    struct MetricTexts {
        KitText *label = nullptr;
        KitText *count = nullptr;
        KitText *amount = nullptr;
    };

    QWidget *buildSummaryCard();
    QWidget *buildForm();
    SettingsInlineField *numberField(const QString &label, const QString &hint, const QString &suffix,
                                     TextController *controller);
    void applySummary();
    void applyCostNames();
    void setSaving(bool saving);
    bool isShownRoute() const;
    void finishSaved(QWidget *root, const QList<AddSaleItem> &lines, const QString &shouldPay);
    void showFailure(const MoException &failure);
    static QCoro::Task<> settle(QPointer<CarSettleSavePage> page, QList<AddSaleItem> lines, QString category,
                                QString count, QMap<int, QString> amounts, QMap<int, QString> names, qint64 date,
                                QString note, QString shouldPay, QString weight);

    QDateTime m_settleDate;
    bool m_saving = false;
    bool m_shownOnce = false;

    TextController *m_dateText;
    TextController *m_count;
    TextController *m_weight;
    TextController *m_category;
    TextController *m_note;
    std::array<TextController *, CarGoodsItem::kCostItems> m_costs{};

    MyAppBar *m_appBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    SettingsInlineField *m_dateField = nullptr;
    SettingsInlineField *m_countField = nullptr;
    SettingsInlineField *m_weightField = nullptr;
    SettingsInlineField *m_categoryField = nullptr;
    SettingsInlineField *m_noteField = nullptr;
    std::array<SettingsInlineField *, CarGoodsItem::kCostItems> m_costFields{};
    std::array<MetricTexts, 3> m_metrics{};
    EntityPrimaryButton *m_save = nullptr;
    SubscriptionScope m_subscriptions;
};
