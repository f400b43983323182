#pragma once

#include <QWidget>

#include <memory>

#include <optional>

#include "data/borrowed_draft.h"
#include "data/sale_item.h"
#include "state/subscription_scope.h"

class AddSaleFormColumn;
class AddSaleLineOverlay;
class AddSaleRestoredNote;
class FormSentLine;
class DetailFormEngine;
class DetailRecordForm;
class EntityPrimaryButton;
class QAbstractButton;
class QScrollArea;
class StateContainer;

// The detailed sale form: inline in the record tab (kind 0, saved at once) or as a line editor
// over a list of lines (kind 6, changes the draft's lines and closes).
class DetailRecordPage : public QWidget {
    Q_OBJECT
public:
    explicit DetailRecordPage(bool isOverlay = false, std::optional<int> editIndex = std::nullopt,
                              QWidget *parent = nullptr);
    ~DetailRecordPage() override;

    // Opens the line editor over `context`'s navigator; returns at once.
    static void showOverlay(QWidget *context, std::optional<int> editIndex = std::nullopt);
    // Registers the form as mode 0 of the record tab and the overlay opener of its rail.
    static void registerEntrySlots();

    bool isOverlay() const { return m_isOverlay; }
    DetailFormEngine *engine() const { return m_engine; }
    DetailRecordForm *form() const { return m_form; }
    QAbstractButton *saveButton() const;
    QAbstractButton *cancelButton() const;
    bool isSaving() const { return m_saving; }
    // Beside 保存 (inline): the amounts, the note and the counterparty a save records, while
    // their rows are out of view.
    FormSentLine *sentLine() const { return m_line; }
    // Over the rows (inline): what the form opened with from the last unsaved sale.
    AddSaleRestoredNote *restoredNote() const { return m_restored; }

    // "保存" / "确定".
    void onSave();
    // The button is off from a save that passed the checks until its outcome.
    void setSaving(bool saving);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void relayout();
    void close();
    void tellSentValues();
    void tellRestored();

    StateContainer &m_state;
    bool m_isOverlay;
    std::optional<int> m_editIndex;
    DetailFormEngine *m_engine;
    DetailRecordForm *m_form;
    QScrollArea *m_scroll = nullptr;
    AddSaleFormColumn *m_column = nullptr;    // inline
    AddSaleLineOverlay *m_overlay = nullptr;  // over a list
    EntityPrimaryButton *m_save = nullptr;
    FormSentLine *m_line = nullptr;           // inline
    AddSaleRestoredNote *m_restored = nullptr;  // inline
    bool m_saving = false;
    SubscriptionScope m_subscriptions;
};

// The edit page of a stored detailed sale ("修改明细记账", kind 4).
class ModifyDetailRecordPage : public QWidget {
    Q_OBJECT
public:
    explicit ModifyDetailRecordPage(const SaleItem &stored, QWidget *parent = nullptr);
    ~ModifyDetailRecordPage() override;

    DetailFormEngine *engine() const { return m_engine; }
    DetailRecordForm *form() const { return m_form; }
    QAbstractButton *saveButton() const;
    void onSave();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    StateContainer &m_state;
    SaleItem m_stored;
    std::optional<BorrowedDraft> m_borrowed;
    DetailFormEngine *m_engine;
    DetailRecordForm *m_form;
    QScrollArea *m_scroll;
    AddSaleFormColumn *m_column;
    EntityPrimaryButton *m_save;
    bool m_saving = false;
    SubscriptionScope m_subscriptions;
};
