#pragma once

#include "settings/settings_page_frame.h"
#include "state/subscription_scope.h"

class KitText;
class SettingsInfoTile;
class SettingsInputField;
class StyledButton;
class TextController;

// Binds the account once to the mobile of the user who recommended it. Once set, the number
// shows read-only. Closes with `true` after the server took it.
class RecommondPage : public SettingsPageFrame {
    Q_OBJECT
public:
    explicit RecommondPage(QWidget *parent = nullptr);

    SettingsInputField *mobileField() const { return m_field; }
    TextController *mobileText() const { return m_text; }
    SettingsInfoTile *currentTile() const { return m_current; }
    StyledButton *saveButton() const { return m_save; }
    KitText *lockedNote() const { return m_lockedNote; }

    // The account's referrer; empty when none is set.
    static QString currentReferrer();
    bool canSave() const;
    void save();

protected:
    void applyColumns(bool twoColumn) override;

private:
    void refresh();

    TextController *m_text = nullptr;
    SettingsInputField *m_field = nullptr;
    SettingsInfoTile *m_current = nullptr;
    KitText *m_lockedNote = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_side = nullptr;
    QWidget *m_saveBox = nullptr;
    StyledButton *m_save = nullptr;
    bool m_saving = false;
    SubscriptionScope m_subscriptions;
};
