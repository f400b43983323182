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
#include "state/subscription_scope.h"

class EntityPrimaryButton;
class KitText;
class MoException;
class MyAppBar;
class QScrollArea;
class QVBoxLayout;
class SettingsAdaptiveBody;
class SettingsInlineField;
class StateContainer;
class StyledButton;
class TextController;

// One truck load's form: new, it settles the buying list of a buyer account as one load (the
// draft's lines summed up above the form, the totals prefilled, the lines kept in the draft until
// the server has taken them); edit, it changes one stored load and pops with true once the server
// took the change. Both take the date, pieces, weight, kinds, the named charges and a note.
class TruckLoadFormPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 920;
    static constexpr int kWideWidth = 760;

    // What tells new from edit.
    struct Rules {
        enum class Write { settleDraft, modifyStored };
        Write write = Write::settleDraft;
        QString title;
        QString formName;
        // The draft's lines summed up in a card above the form.
        bool draftSummary = false;
        // "设置" in the app bar opens the book's charge names.
        bool settingsAction = false;
        // From kWideWidth the label column fits the widest label and the padding grows.
        bool widens = false;
        // The first number field opens with its text selected: typing replaces the prefilled total.
        bool replaceOnOpen = false;

        static const Rules &settle();
        static const Rules &modify();
    };

    // The load's totals as a new form opens with them.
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

    // New: no stored load. Edit: the load changed (one without an id sends nothing).
    explicit TruckLoadFormPage(const Rules &rules, std::optional<CarGoodsItem> stored = std::nullopt,
                               QWidget *parent = nullptr);

    const Rules &rules() const { return m_rules; }
    QDateTime settleDate() const { return m_settleDate; }
    bool isSaving() const { return m_saving; }
    bool isWide() const { return m_wide; }
    MyAppBar *appBar() const { return m_appBar; }
    QScrollArea *scrollArea() const { return m_scroll; }
    SettingsInlineField *dateField() const { return m_dateField; }
    SettingsInlineField *countField() const { return m_countField; }
    SettingsInlineField *weightField() const { return m_weightField; }
    SettingsInlineField *categoryField() const { return m_categoryField; }
    SettingsInlineField *noteField() const { return m_noteField; }
    // The field of charge position 1..6; hidden while the position has no name.
    SettingsInlineField *costField(int position) const;
    StyledButton *saveButton() const;
    QString hintText() const;
    // The summary card's texts, metric 0..2: label, count, amount line (none without the card).
    QStringList summaryTexts(int metric) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    struct MetricTexts {
        KitText *label = nullptr;
        KitText *count = nullptr;
        KitText *amount = nullptr;
    };

    QWidget *buildSummaryCard();
    void buildForm();
    QString costName(int position) const;
    void applySummary();
    void setSaving(bool saving);
    bool isShownRoute() const;
    void finishSettled(QWidget *root, const QList<AddSaleItem> &lines, const QString &shouldPay);
    static QCoro::Task<> settle(QPointer<TruckLoadFormPage> page, StateContainer *c, QList<AddSaleItem> lines,
                                QString category, QString count, QMap<int, QString> amounts,
                                QMap<int, QString> names, qint64 date, QString note, QString shouldPay,
                                QString weight);
    static QCoro::Task<> modify(QPointer<TruckLoadFormPage> page, QPointer<StateContainer> c, qint64 id, QString count,
                                QString weight, QString category, QString note, qint64 date,
                                QMap<int, QString> names, QMap<int, QString> amounts);

    StateContainer *const m_state;  // the app's, as the page was built
    const Rules &m_rules;
    const std::optional<CarGoodsItem> m_stored;
    QDateTime m_settleDate;
    // A stored load's seconds, sent back as they are until the user picks another date.
    std::optional<qint64> m_keptDate;
    bool m_saving = false;
    bool m_wide = false;
    bool m_shownOnce = false;

    TextController *m_dateText;
    TextController *m_count;
    TextController *m_weight;
    TextController *m_category;
    TextController *m_note;
    std::array<TextController *, CarGoodsItem::kCostItems> m_costs{};

    MyAppBar *m_appBar = nullptr;
    SettingsAdaptiveBody *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_formHost = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_scaled = nullptr;  // the scope of the form's texts
    SettingsInlineField *m_dateField = nullptr;
    SettingsInlineField *m_countField = nullptr;
    SettingsInlineField *m_weightField = nullptr;
    SettingsInlineField *m_categoryField = nullptr;
    SettingsInlineField *m_noteField = nullptr;
    std::array<SettingsInlineField *, CarGoodsItem::kCostItems> m_costFields{};
    std::array<MetricTexts, 3> m_metrics{};
    KitText *m_hint = nullptr;
    EntityPrimaryButton *m_save = nullptr;
    SubscriptionScope m_subscriptions;

    void _openSettings();

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _onSave();
    QCoro::Task<> _pickDate();
};
