/*
 * Wraps a StyledButton in a layout without margins and takes the shared primary style for it,
 * while the wrapper expands in width and keeps its hinted height.
 */
#include "pages/parts/entity_primary_button.h"

#include <QHBoxLayout>

#include "widgets/entity_control_styles.h"

EntityPrimaryButton::EntityPrimaryButton(const QString &label, std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent) {
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_button = new StyledButton(
        label,
        [](const QWidget *self) {
            ButtonStyle s = EntityControlStyles::primaryElevated(self);
            // Just this field departs from the shared style.
            s.minWidth = -1;
            return s;
        },
        std::move(onPressed), this);
    lay->addWidget(m_button);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}
