/*
 * Builds a dialog with one input field and checks the field before passing its text on. The field
 * sits in a painted box, the box in a holder that sets the side margins, and the holder is
 * inserted into the column of `BaseDialog`. Colours are looked up while painting, so both box and
 * field follow a change of theme. The confirm handler reads the field when pressed and calls
 * `onConfirm` only with a text that is not empty.
 */
#include "widgets/setting_input_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_metrics.h"
#include "widgets/single_line_input.h"
#include "widgets/text_scale_scope.h"

namespace {

// The soft, outlined box the field sits in.
class InputBox : public QWidget {
public:
    // Adding the field to the layout makes it a child of this box, which from then on owns it.
    explicit InputBox(QLineEdit *edit) {
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(12, 0, 12, 0);
        lay->addWidget(edit);
        setFixedHeight(42);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const EntityThemePalette pal = entityPalette(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The inset of half a pixel puts the one-pixel outline on whole pixels and keeps it inside
        // the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(path, pal.softBackground);
        p.setPen(QPen(pal.outline, 1));
        p.drawPath(path);
    }
};

// Field text and hint colours follow the palette at every paint.
class PaletteLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent *e) override {
        const EntityThemePalette pal = entityPalette(this);
        QPalette qp = palette();
        // `setPalette` asks for another paint, so it may run only when a colour really differs;
        // setting it every time would repaint without end. After one change the colours match and
        // the next paint goes straight to the base class.
        if (qp.color(QPalette::Text) != pal.strongText || qp.color(QPalette::PlaceholderText) != pal.mutedText) {
            qp.setColor(QPalette::Text, pal.strongText);
            qp.setColor(QPalette::PlaceholderText, pal.mutedText);
            // The field has no ground of its own; the fill of `InputBox` shows through.
            qp.setColor(QPalette::Base, Qt::transparent);
            blockSignals(true);
            setPalette(qp);
            blockSignals(false);
        }
        QLineEdit::paintEvent(e);
    }
};

}  // namespace

SettingInputDialog::SettingInputDialog(const QString &title, const QString &hintText, bool obscureText,
                                       std::function<void(const QString &)> onConfirm, QWidget *parent)
    : BaseDialog(nullptr, title, QStringLiteral("确定"), {}, false, false, parent) {
    m_input = new PaletteLineEdit;
    m_input->setObjectName(QStringLiteral("setting_input"));
    m_input->setFrame(false);
    m_input->setPlaceholderText(hintText);
    m_input->setFont(KitMetrics::font(13));
    m_input->setTextMargins(0, 7, 0, 7);
    m_input->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_input->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;}"));
    if (obscureText) m_input->setEchoMode(QLineEdit::Password);
    SingleLineInput::install(m_input);
    setFocusProxy(m_input);  // the field takes the keyboard when the dialog opens
    auto *box = new InputBox(m_input);
    auto *holder = new QWidget;
    auto *lay = new QVBoxLayout(holder);
    lay->setContentsMargins(14, 6, 14, 0);
    lay->addWidget(box);
    // The content goes where BaseDialog keeps it: right after the title.
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Both the cast and the index 3 rest on how `BaseDialog` builds its column. A widget added or
    // removed there before the content moves the field to another place.
    column->insertWidget(3, holder);
    // The field's text follows the user's font size, as the dialog's other texts do.
    TextScaleScope::setBasePixelSize(m_input, 13);
    // The handler is set here because it needs `m_input`, which does not exist yet when
    // `BaseDialog` is constructed. It does not close the dialog itself.
    confirmButton()->setOnPressed([this, title, onConfirm = std::move(onConfirm)] {
        const QString text = m_input->text();
        // Only a text without any characters is refused; blanks count as input. With the title
        // "名称" the toast reads "请输入名称".
        if (text.isEmpty()) {
            KitHooks::showToast(QStringLiteral("请输入") + title);
            return;
        }
        if (onConfirm) onConfirm(text);
    });
}
