#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "common/book_info.h"
#include "settings/settings_page_frame.h"
#include "state/state_holder.h"
#include "state/subscription_scope.h"

class SettingInputDialog;
class SettingItem;
class SettingsSectionTitle;
class SettingsValueChip;
class TextController;

// The ledger book's options: stall name, keeping the last goods, the automatic prints, the
// write-off switch and its limit, decimals in goods totals. Every change goes to the server at
// once and shows when the returned book replaces the current one.
class BookSettingPage : public SettingsPageFrame {
    Q_OBJECT
public:
    // The write-off limit as entered: the rounded amount to send, or the message that refuses it.
    struct LimitEntry {
        std::optional<QString> value;
        QString error;
    };
    static LimitEntry checkLimit(const QString &text);
    // The book's limit for display: "100" when blank, unreadable or without a book.
    static QString limitAmount(const std::optional<BookInfo> &book);

    explicit BookSettingPage(QWidget *parent = nullptr);

    SettingItem *row(const QString &title) const;
    QList<SettingsValueChip *> summaryChips() const { return m_chips; }
    QWidget *basicSection() const { return m_basic; }
    SettingsSectionTitle *basicTitle() const { return m_basicTitle; }
    QWidget *summaryCard() const { return m_summaryCard; }

    SettingInputDialog *openStallNameDialog();
    SettingInputDialog *openLimitDialog();

protected:
    void applyColumns(bool twoColumn) override;

private:
    void render();
    void toggle(const QString &key, bool on);
    SettingInputDialog *openInputDialog(const QString &title, const QString &hint, const QString &start,
                                        bool numeric, std::function<void(const QString &, SettingInputDialog *)> confirm);

    TextController *m_text;
    QWidget *m_summaryCard = nullptr;
    QList<SettingsValueChip *> m_chips;
    QWidget *m_basic = nullptr;
    SettingsSectionTitle *m_basicTitle = nullptr;
    QList<SettingItem *> m_rows;
    SubscriptionScope m_subscriptions;
};
