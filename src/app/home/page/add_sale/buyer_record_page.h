#pragma once

#include <QList>
#include <QWidget>

#include <optional>

#include "data/add_sale_item.h"
#include "state/state_holder.h"
#include "state/subscription_scope.h"

class AddSaleDraftCardList;
class AppListView;
class EntityPrimaryButton;
class KitText;
class QAbstractButton;
class StyledButton;
class BuyerRecordSummary;
class StateContainer;

// The buying list of a buyer account (record tab mode 3): the purchase lines of the draft, each
// added and edited through the detailed form over the list, settled together as one truck load.
// Below 720 of window width the lines are compact cards that swipe open either way; from 720
// they are the shared draft cards. The page keeps no state: it shows the draft, the account and
// the book as they are.
class BuyerRecordPage : public QWidget {
    Q_OBJECT
public:
    explicit BuyerRecordPage(QWidget *parent = nullptr);

    // Makes the page the record tab's mode 3 panel.
    static void registerEntrySlots();

    bool isCompact() const { return m_compact; }
    QAbstractButton *addButton() const;
    QAbstractButton *emptyAddButton() const;  // "添加货品" of the wide empty view
    QAbstractButton *settleButton() const;    // "扎帐保存"
    AppListView *compactList() const { return m_compactList; }
    AddSaleDraftCardList *cardList() const { return m_cardList; }
    QWidget *emptyView() const { return m_empty; }
    QString hintText() const;
    BuyerRecordSummary *summary() const { return m_summary; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void render();
    void relayout();
    void paintEntryTile(class QPainter *p, const QRect &rect, int index, bool pressed);
    void ensureCardList();

    StateContainer *m_state;  // none in a bare window
    bool m_compact = false;
    QList<AddSaleItem> m_lines;
    QString m_mlText;
    QString m_shouldLabel;
    QString m_realLabel;

    BuyerRecordSummary *m_summary;
    StyledButton *m_add;
    QWidget *m_empty;
    KitText *m_emptyTitle;
    KitText *m_emptyHint;
    StyledButton *m_emptyAdd;
    AppListView *m_compactList;
    AddSaleDraftCardList *m_cardList = nullptr;
    KitText *m_hint;
    EntityPrimaryButton *m_save;
    SubscriptionScope m_subscriptions;

    // "添加", a card tap: the detailed form over the list, on that line when given.
    void _openDetailOverlay(std::optional<int> editIndex = std::nullopt);

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    // Asks before the line at `index` goes from the draft.
    void _confirmDeleteEntry(const AddSaleItem &line, int index);
    // "扎帐保存": refuses while lines are missing or incomplete, else opens the settlement.
    void _onSave();
};

// The row above the lines: "合计 n 笔" and "未结款 x 元", painted, with room for "添加" at the right.
class BuyerRecordSummary : public QWidget {
    Q_OBJECT
public:
    explicit BuyerRecordSummary(QWidget *parent = nullptr);
    void setFigures(int count, const QString &debt, bool compact);
    int count() const { return m_count; }
    const QString &debt() const { return m_debt; }
    // The control kept at the right end ("添加").
    void setTrailing(QWidget *trailing);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void placeTrailing();
    int m_count = 0;
    QString m_debt = QStringLiteral("0");
    bool m_compact = false;
    QWidget *m_trailing = nullptr;
};
