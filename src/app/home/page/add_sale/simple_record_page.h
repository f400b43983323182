#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "data/add_sale_item.h"
#include "state/state_holder.h"
#include "state/subscription_scope.h"
#include "widgets/selected_image.h"

class AddSaleFormField;
class AddSaleRestoredNote;
class FormSentLine;
struct AddSaleFormLayoutMetrics;
class EntityPrimaryButton;
class QScrollArea;
class QuickSaleColumn;
class SaleInputManager;
class StateContainer;
class StyledButton;
class QuickPhotoRow;

// The quick sale form of the record tab (mode "快速记账"): goods, counterparty, the amount owed,
// the sale date, a note and a voucher photo, saved as one line of type 2. Its inputs and photo
// are the kept kind-1 inputs, so they outlive the form; the form holds only the sale time.
class SimpleRecordPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kKind = 1;

    explicit SimpleRecordPage(QWidget *parent = nullptr);

    AddSaleFormField *field(int index) const;
    SelectedImage *photoSlot() const { return m_photo; }
    StyledButton *saveButton() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    QuickSaleColumn *column() const { return m_column; }
    qint64 saleTime() const { return m_saleTime; }
    bool isSaving() const { return m_saving; }
    std::optional<PickedFile> chosenPhoto() const { return m_chosenPhoto; }
    // Beside 保存记录: the amount, the note and the counterparty a save records, while their rows
    // are out of view.
    FormSentLine *sentLine() const { return m_line; }
    // Over the rows: what the form opened with from the last unsaved sale.
    AddSaleRestoredNote *restoredNote() const { return m_restored; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    SaleInputManager *inputs() const;
    void bindInputs();
    void _initSaleData();
    void _clearAll(bool keepGoods);
    void setSaving(bool saving);
    void applyLayout();
    void syncSelection();
    void tellRestored();
    static QCoro::Task<> save(QPointer<SimpleRecordPage> self, AddSaleItem line, QString photo, QString buyerName);

    StateContainer *m_state;  // none in a bare window
    QScrollArea *m_scroll;
    QuickSaleColumn *m_column;
    QuickPhotoRow *m_photoRow;
    SelectedImage *m_photo;
    QWidget *m_bar;
    EntityPrimaryButton *m_save;
    FormSentLine *m_line;
    AddSaleRestoredNote *m_restored;
    qint64 m_saleTime = 0;
    bool m_saving = false;
    std::optional<PickedFile> m_chosenPhoto;
    quint64 m_generation = 0;
    bool m_buyerAccount = false;
    qint64 m_lastGoodsId = 0;
    SubscriptionScope m_subscriptions;

    void _pickGoods();

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    // The actions, as the controls run them.
    void _onSave();
    void _pickBuyer();
    QCoro::Task<> _pickDate();
};

// The voucher-photo row: the label in the label column and the photo slot at the start of the
// input column; it rings the slot while the keyboard has brought the focus there.
class QuickPhotoRow : public QWidget {
    Q_OBJECT
public:
    explicit QuickPhotoRow(SelectedImage *slot, QWidget *parent = nullptr);
    void setMetrics(const AddSaleFormLayoutMetrics &metrics);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int side() const;
    SelectedImage *m_slot;
    double m_labelWidth = 60;
    double m_labelGap = 4;
    double m_labelFont = 13;
    double m_rowHeight = 42;
    double m_trailing = 25;
    bool m_compact = false;
    bool m_keyboardFocus = false;
};
