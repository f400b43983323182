#pragma once

#include <QWidget>

#include <optional>

#include "state/subscription_scope.h"

class AddSaleLineOverlay;
class DetailFormEngine;
class DetailRecordForm;
class QAbstractButton;
class StateContainer;

// The line form of a batch (kind 3): one goods line added to the draft's batch list, or a line
// of it replaced. The batch has the buyer and the date; the form sends nothing.
class BatchAddRecordPage : public QWidget {
    Q_OBJECT
public:
    explicit BatchAddRecordPage(std::optional<int> editIndex = std::nullopt, QWidget *parent = nullptr);
    ~BatchAddRecordPage() override;

    // Opens the form over `context`'s navigator, for line `editIndex` or a new line; returns at once.
    static void show(QWidget *context, std::optional<int> editIndex = std::nullopt);
    // Registers the form as the batch line form of the record tab's list and goods rail.
    static void registerEntrySlots();

    DetailFormEngine *engine() const { return m_engine; }
    DetailRecordForm *form() const { return m_form; }
    QAbstractButton *saveButton() const;
    QAbstractButton *cancelButton() const;

    // "确定": the checks, then the line goes into the batch list and the form closes.
    void onSave();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void close();

    StateContainer &m_state;
    std::optional<int> m_editIndex;
    DetailFormEngine *m_engine;
    DetailRecordForm *m_form;
    AddSaleLineOverlay *m_overlay;
    bool m_closing = false;
    SubscriptionScope m_subscriptions;
};
