/*
 * Shows a money form's current warning as centred text, with a button under it that reports the
 * writes as checked. The form holds the state: its changed signal leads to render(), which reads
 * the warning and the offer again and shows or hides the button and the whole notice. The
 * constructor renders once itself, since the signal tells only of later changes.
 */
#include "pages/dialogs/money_write_notice.h"

#include <QVBoxLayout>

#include "pages/dialogs/money_write_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_text.h"
#include "widgets/text_scale_scope.h"

MoneyWriteNotice::MoneyWriteNotice(MoneyWriteForm *write, QWidget *parent) : QWidget(parent), m_write(write) {
    setObjectName(QStringLiteral("moneyWriteNotice"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 0, 4, 0);
    m_text = new KitText(QString(), 13, 600, [](const QWidget *w) {
        return KitInk::colorOn(KitInk::Role::owing, entityPageBackgroundColor(w));
    });
    m_text->setMaxLines(0);
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    TextScaleScope::setBasePixelSize(m_text, 13);
    lay->addWidget(m_text);
    m_checked = new StyledButton(
        MoneyWriteFlow::kCheckedLabel,
        [](const QWidget *w) {
            ButtonStyle s = EntityControlStyles::secondaryOutlined(w, 32, 16);
            s.foreground = KitInk::colorOn(KitInk::Role::owing, entityPageBackgroundColor(w));
            s.border = s.foreground;
            s.fontPx = 13;
            s.padding = QMargins(14, 0, 14, 0);
            return s;
        },
        [write] { write->checked(); });
    m_checked->setAccessibleName(MoneyWriteFlow::kCheckedLabel);
    lay->addWidget(m_checked, 0, Qt::AlignHCenter);
    connect(write, &MoneyWriteForm::changed, this, [this] { render(); });
    render();
}

// isHidden() tells of this widget's own flag, which render() sets, so the text is returned even
// while the window around the notice is not on screen yet.
QString MoneyWriteNotice::text() const { return isHidden() ? QString() : m_text->text(); }

void MoneyWriteNotice::render() {
    const QString text = m_write->warning();
    m_text->setText(text);
    m_checked->setVisible(m_write->offersChecked());
    setVisible(!text.isEmpty());
}
