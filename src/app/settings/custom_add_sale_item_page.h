#pragma once

#include <QList>
#include <QString>

#include <array>

#include "settings/settings_page_frame.h"
#include "state/state_holder.h"
#include "state/subscription_scope.h"

class EntityPrimaryButton;
class KitText;
class SettingsInlineField;
class SettingsSectionTitle;
class TextController;

// Names the two add and two subtract items of a detailed sale and tries the formula on sample
// amounts. Names stored in the book are shown locked; saving sends only the names filled in.
class CustomAddSaleItemPage : public SettingsPageFrame {
    Q_OBJECT
public:
    static constexpr int kItems = 4;
    // The book keys of the four names, in field order.
    static const std::array<QString, kItems> &bookKeys();
    // total + add1 + add2 − sub1 − sub2; a text that is empty or not a number counts as 0.
    static QString result(const QString &total, const std::array<QString, kItems> &amounts);

    explicit CustomAddSaleItemPage(QWidget *parent = nullptr);

    SettingsInlineField *nameField(int i) const { return m_nameFields[size_t(i)]; }
    SettingsInlineField *amountField(int i) const { return m_amountFields[size_t(i)]; }
    SettingsInlineField *totalField() const { return m_totalField; }
    KitText *resultText() const { return m_result; }
    KitText *resultLabel() const { return m_resultLabel; }
    SettingsSectionTitle *previewTitle() const { return m_previewTitle; }
    EntityPrimaryButton *saveButton() const { return m_save; }
    bool isLocked(int i) const { return m_locked[size_t(i)]; }

    void save();

protected:
    void applyColumns(bool twoColumn) override;

private:
    void fillFromBook();
    void recompute();
    void renderPreview();

    std::array<TextController *, kItems> m_names{};
    std::array<TextController *, kItems> m_amounts{};
    TextController *m_total;
    std::array<bool, kItems> m_locked{};
    std::array<SettingsInlineField *, kItems> m_nameFields{};
    std::array<SettingsInlineField *, kItems> m_amountFields{};
    SettingsInlineField *m_totalField = nullptr;
    QWidget *m_formCard = nullptr;
    QWidget *m_previewCard = nullptr;
    SettingsSectionTitle *m_previewTitle = nullptr;
    KitText *m_result = nullptr;
    KitText *m_resultLabel = nullptr;
    EntityPrimaryButton *m_save = nullptr;
    SubscriptionScope m_subscriptions;
};
