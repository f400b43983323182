#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "common/user_info.h"
#include "data/sale_item.h"
#include "state/subscription_scope.h"

#include "widgets/base_dialog.h"
class StyledButton;

// The one view of a stored sale, shown as a sheet (a centred card on a landscape phone): its
// goods, extras, amounts, dates and note grouped under headings, the photo, and 修改, 删除 and
// 日志. The debt tab, the sale list, today's debts, the repayment detail, the sales of one goods
// and the truck-load detail open it through show().
class SaleDetailBottomSheet : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString label;
        QString value;
        friend bool operator==(const Entry &, const Entry &) = default;
    };
    struct Group {
        QString title;
        QList<Entry> entries;
        friend bool operator==(const Group &, const Group &) = default;
    };

    // `onDeleted` runs once a delete succeeded, after the dialog and the sheet closed; it runs
    // also when the sheet was closed before the reply came (the reloads must still happen).
    SaleDetailBottomSheet(const SaleItem &detailItem, std::function<void()> onDeleted, bool showDelete,
                          bool showModify, QWidget *parent = nullptr);
    ~SaleDetailBottomSheet() override;

    // Presents the sheet over `context`'s window; `cornerRadius` of its top corners (16 from the
    // debt tab, 8 from the reports).
    static SaleDetailBottomSheet *show(QWidget *context, const SaleItem &detailItem, std::function<void()> onDeleted,
                                       bool showDelete, bool showModify, int cornerRadius = 8);

    // The rows in their order, and grouped as shown, for a sale and an account.
    static QList<Entry> detailEntries(const SaleItem &sale, const std::optional<UserInfo> &user);
    static QList<Group> groupDetails(const QList<Entry> &entries, const std::optional<UserInfo> &user);
    static QString title(const std::optional<UserInfo> &user);
    static bool isSettled(const SaleItem &sale);

    const SaleItem &detailItem() const { return m_item; }
    bool isLandscapeLayout() const { return m_landscape; }
    StyledButton *modifyButton() const { return m_modify; }
    StyledButton *deleteButton() const { return m_delete; }
    StyledButton *logButton() const { return m_log; }
    BaseDialog *confirmDialog() const { return m_confirm; }

    // The actions.
    void openModify();
    void openLogs();
    void confirmDelete();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    void followWindow();
    QWidget *buildPortrait();
    QWidget *buildLandscape();
    QWidget *buildSections(int gap);
    QWidget *buildActionBar();
    void deleteConfirmed();

    SaleItem m_item;
    std::function<void()> m_onDeleted;
    bool m_showDelete;
    bool m_showModify;
    int m_radius = 8;
    bool m_landscape = false;
    bool m_wide = false;
    QWidget *m_body = nullptr;
    QWidget *m_sections = nullptr;
    StyledButton *m_modify = nullptr;
    StyledButton *m_delete = nullptr;
    StyledButton *m_log = nullptr;
    QPointer<BaseDialog> m_confirm;
    SubscriptionScope m_subscriptions;
};
