#pragma once

#include <QVariant>

#include <optional>

#include "pages/frames/entity_form_page.h"

class EntityPrimaryButton;
class StyledButton;
class TextFieldItem;

// Adds a goods item, or edits the one whose id the route argument names: name, default price
// and unit, the unit picked from the common units or typed.
class AddGoodsPage : public EntityFormPage {
    Q_OBJECT
public:
    static constexpr int kMaxNameLength = 15;

    explicit AddGoodsPage(const QVariant &argument = {}, QWidget *parent = nullptr);

    std::optional<qint64> editId() const { return m_id; }
    bool isManualUnit() const { return m_manual; }
    TextFieldItem *nameField() const { return m_name; }
    TextFieldItem *priceField() const { return m_price; }
    TextFieldItem *unitField() const { return m_unit; }
    StyledButton *commonChip() const { return m_commonChip; }
    StyledButton *manualChip() const { return m_manualChip; }
    EntityPrimaryButton *saveButton() const { return m_save; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setManual(bool manual);
    void refresh();

    std::optional<qint64> m_id;
    bool m_manual = false;
    bool m_submitting = false;
    TextFieldItem *m_name;
    TextFieldItem *m_price;
    TextFieldItem *m_unit;
    StyledButton *m_commonChip;
    StyledButton *m_manualChip;
    EntityPrimaryButton *m_save;

    void _chooseCommon();
    void _chooseManual();
    void _openUnitSheet();

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _submit();
};
