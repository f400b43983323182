#pragma once

#include <QList>
#include <QWidget>

#include "data/operator_info.h"
#include "state/holders.h"
#include "state/subscription_scope.h"

class AppListView;
class PagedListBinding;
class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
class SettingsValueChip;

// The account's operators: a row per operator (avatar, mobile, how many permissions), swipe to
// delete (the list offers the same from a row's context menu), tap to edit; "新增" adds one.
// From tablet width a side card counts them.
class OperatorPage : public QWidget {
    Q_OBJECT
public:
    explicit OperatorPage(QWidget *parent = nullptr);
    ~OperatorPage() override;

    // The avatar: the name's first user-perceived character, "员" for no name.
    static QString avatarOf(const QString &name);
    static QString deleteQuestion(const OperatorInfo &op);

    AppListView *list() const { return m_list; }
    PagedListBinding *binding() const { return m_binding; }
    QWidget *emptyCard() const { return m_emptyCard; }
    QWidget *sideCard() const { return m_side; }
    QList<SettingsValueChip *> chips() const { return {m_countChip, m_stateChip}; }
    QList<OperatorInfo> rows() const { return m_rows; }

    void openAdd();
    void openModify(const OperatorInfo &op);
    void askDelete(const OperatorInfo &op);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void sync();
    void applyColumns();

    QList<OperatorInfo> m_rows;
    AppListView *m_list = nullptr;
    PagedListBinding *m_binding = nullptr;
    QWidget *m_emptyCard = nullptr;
    QWidget *m_side = nullptr;
    QVBoxLayout *m_sideColumn = nullptr;
    QVBoxLayout *m_mainColumn = nullptr;
    SettingsValueChip *m_countChip = nullptr;
    SettingsValueChip *m_stateChip = nullptr;
    SubscriptionScope m_subscriptions;
};
