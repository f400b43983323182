#pragma once

#include <QVariant>

#include <optional>

#include "pages/frames/entity_form_page.h"

class EntityPrimaryButton;
class TextFieldItem;

// Adds a buyer, or edits the buyer whose id the route argument names.
class AddBuyerPage : public EntityFormPage {
    Q_OBJECT
public:
    static constexpr int kMaxNameLength = 15;

    explicit AddBuyerPage(const QVariant &argument = {}, QWidget *parent = nullptr);

    std::optional<qint64> editId() const { return m_id; }
    TextFieldItem *nameField() const { return m_name; }
    TextFieldItem *mobileField() const { return m_mobile; }
    EntityPrimaryButton *saveButton() const { return m_save; }
    bool isSubmitting() const { return m_submitting; }

private:
    void refresh();

    std::optional<qint64> m_id;
    TextFieldItem *m_name;
    TextFieldItem *m_mobile;
    EntityPrimaryButton *m_save;
    bool m_submitting = false;

    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    void _submit();
};
