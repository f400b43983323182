#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <array>
#include <optional>

#include "common/book_info.h"
#include "data/car_goods_item.h"
#include "state/subscription_scope.h"

class EntityPrimaryButton;
class KitText;
class MyAppBar;
class QVBoxLayout;
class SettingsAdaptiveBody;
class SettingsInlineField;
class StyledButton;
class TextController;

// Edits one stored truck load (date, pieces, weight, kinds, the named charges and the note) and
// sends the change; pops with true once the server took it.
class CarGoodsModifyPage : public QWidget {
public:
    static constexpr int kWideWidth = 760;

    explicit CarGoodsModifyPage(CarGoodsItem item, QWidget *parent = nullptr);

    // A stored number as the form shows it: empty stays empty, "0" stays "0", anything else as a
    // number (0 when it is none).
    static QString _displayNumber(const QString &text);
    // A charge amount as the form shows it: empty for "0" or nothing.
    static QString displayCharge(const QString &text);
    // The name a charge slot 1..6 goes by: the load's own, else the book's; empty: no field.
    static QString _fieldName(const CarGoodsItem &item, const std::optional<BookInfo> &book, int slot);
    // The label column when wide: the widest label in 13 px semi-bold under `scale`, 96..140, + 8.
    static int _tabletLabelWidth(const QStringList &labels, double scale);

    const CarGoodsItem &item() const { return m_item; }
    QDateTime settleDate() const { return m_settleDate; }
    bool isSaving() const { return m_saving; }
    bool isWide() const { return m_wide; }
    MyAppBar *appBar() const { return m_appBar; }
    SettingsInlineField *dateField() const { return m_dateField; }
    SettingsInlineField *countField() const { return m_countField; }
    SettingsInlineField *weightField() const { return m_weightField; }
    SettingsInlineField *categoryField() const { return m_categoryField; }
    SettingsInlineField *noteField() const { return m_noteField; }
    // The field of charge slot 1..6; none while the slot has no name.
    SettingsInlineField *costField(int slot) const;
    StyledButton *saveButton() const;
    QString hintText() const;

    void _onSave();
    QCoro::Task<> _pickDate();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void buildForm();
    void setSaving(bool saving);
    static QCoro::Task<> save(QPointer<CarGoodsModifyPage> page, qint64 id, QString count, QString weight,
                              QString category, QString note, qint64 date, QMap<int, QString> names,
                              QMap<int, QString> amounts);

    CarGoodsItem m_item;
    QDateTime m_settleDate;
    // The stored seconds, sent back as they are until the user picks another date.
    std::optional<qint64> m_keptDate;
    bool m_saving = false;
    bool m_wide = false;
    bool m_built = false;
    std::array<QString, CarGoodsItem::kCostItems> m_names{};

    TextController *m_dateText;
    TextController *m_count;
    TextController *m_weight;
    TextController *m_category;
    TextController *m_note;
    std::array<TextController *, CarGoodsItem::kCostItems> m_costs{};

    MyAppBar *m_appBar = nullptr;
    SettingsAdaptiveBody *m_body = nullptr;
    QVBoxLayout *m_formHost = nullptr;
    QWidget *m_form = nullptr;
    SettingsInlineField *m_dateField = nullptr;
    SettingsInlineField *m_countField = nullptr;
    SettingsInlineField *m_weightField = nullptr;
    SettingsInlineField *m_categoryField = nullptr;
    SettingsInlineField *m_noteField = nullptr;
    std::array<SettingsInlineField *, CarGoodsItem::kCostItems> m_costFields{};
    KitText *m_hint = nullptr;
    EntityPrimaryButton *m_save = nullptr;
    SubscriptionScope m_subscriptions;
};
