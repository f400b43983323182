/*
 * Builds a labelled text input and keeps its line edit and its text controller equal, with a
 * rounded box drawn around the line. Typing goes from the line edit to the controller, and a text
 * set on the controller comes back to the line edit, where an equality check ends the round trip.
 * The box paints from its lock flag and the focus of the input, so a change of either has to ask
 * it for a repaint.
 */
#include "settings/settings_input_field.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QValidator>

#include "widgets/entity_palette.h"
#include "widgets/field_placeholder.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/layer_stack.h"
#include "widgets/text_scale_scope.h"

namespace {

constexpr qreal kRadius = 16;

// The rounded box: soft fill, outline, the primary colour while the input has the focus.
class InputBox : public QWidget {
public:
    explicit InputBox(QWidget *parent) : QWidget(parent) {}
    QWidget *input = nullptr;
    bool locked = false;

protected:
    void paintEvent(QPaintEvent *) override {
        const EntityThemePalette pal = entityPalette(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (locked) {
            // A value, not a box to type in: a flat tone of the card, no border.
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
            p.fillPath(path, pal.headerBackground);
            return;
        }
        const bool focused = input && input->hasFocus();
        const qreal bw = focused ? 1.5 : 1.0;
        QPainterPath path;
        // The pen is centred on the path, so the rectangle shrinks by half its width on each side
        // (0.75 for the focused 1.5); otherwise the outline would be cut at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), kRadius, kRadius);
        p.fillPath(path, pal.softBackground);
        p.setPen(QPen(focused ? KitTheme::current().primary : pal.outline, bw));
        p.drawPath(path);
    }
};

}  // namespace

SettingsInputField::SettingsInputField(TextController *controller, Options options, QWidget *parent)
    : QWidget(parent), m_o(std::move(options)), m_controller(controller) {
    setObjectName(QStringLiteral("settingsInputField"));
    // A caller that passes no controller gets an empty one that lives as a child of the field, so
    // the connections below have an object to work with.
    if (!m_controller)
        m_controller = new TextController(QString(), this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 12, 0, 0);
    col->setSpacing(8);
    m_label = new KitText(m_o.label, 13, 600, [](const QWidget *w) { return entityPalette(w).bodyText; });
    TextScaleScope::setBasePixelSize(m_label, 13);
    col->addWidget(m_label);

    auto *box = new InputBox(this);
    m_box = box;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 4, 4, 4);
    row->setSpacing(8);
    row->addWidget(new LineIcon(m_o.icon, 20, [](const QWidget *w) { return entityPalette(w).mutedText; }));
    m_line = new QLineEdit(box);
    m_line->setObjectName(QStringLiteral("inputFieldEdit"));
    m_line->setFrame(false);
    m_line->setPlaceholderText(m_o.hint);
    m_line->setAccessibleName(m_o.label);
    m_line->setReadOnly(m_o.readOnly);
    m_line->setInputMethodHints(m_o.keyboardType);
    m_line->setMinimumHeight(40);
    m_line->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    FieldPlaceholder::keepReadable(m_line);
    if (m_o.obscureText)
        m_line->setEchoMode(QLineEdit::Password);
    if (m_o.inputFormatter) {
        m_o.inputFormatter->setParent(m_line);
        m_line->setValidator(m_o.inputFormatter);
    }
    TextScaleScope::setBasePixelSize(m_line, 14);
    box->input = m_line;
    row->addWidget(m_line, 1);
    // Shown while the field is locked.
    m_lockMark = new LineIcon(LineIcon::Kind::lock, 16, [](const QWidget *w) { return entityPalette(w).mutedText; }, box);
    m_lockMark->setObjectName(QStringLiteral("inputFieldLock"));
    m_lockMark->hide();
    row->addWidget(m_lockMark);
    if (m_o.trailing) {
        m_o.trailing->setParent(box);
        row->addWidget(m_o.trailing);
    }
    col->addWidget(box);

    // Copied before the connections exist, so the controller's first text is not written back to
    // it.
    m_line->setText(m_controller->text());
    // A controller owned by the page can go before the field; the QPointer is then null and typing
    // stays in the line edit.
    connect(m_line, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (m_controller)
            m_controller->setText(t);
    });
    connect(m_controller, &TextController::changed, this, [this](const QString &t) {
        // setText moves the caret to the end, so echoing the same text back would throw it there
        // after a keystroke in the middle of the text.
        if (m_line->text() != t)
            m_line->setText(t);
    });
    // The box redraws its border as the focus comes and goes.
    connect(qApp, &QApplication::focusChanged, box, [box] { box->update(); });
}

bool SettingsInputField::isLocked() const { return static_cast<const InputBox *>(m_box)->locked; }

void SettingsInputField::setLocked(bool locked) {
    auto *box = static_cast<InputBox *>(m_box);
    const bool was = box->locked;
    box->locked = locked;
    box->update();
    m_lockMark->setVisible(locked);
    // Unlocking goes back to the option, so a field built read-only stays read-only.
    m_line->setReadOnly(locked || m_o.readOnly);
    // A repeated call ends here, before focus and cursor are touched.
    if (locked == was)
        return;
    if (locked) {
        // Out of the Tab order; a keyboard that was in it goes on to the page's next control.
        const bool hadFocus = m_line->hasFocus();
        m_line->setFocusPolicy(Qt::NoFocus);
        m_line->setCursor(Qt::ArrowCursor);
        m_line->deselect();
        // The NoFocus policy stops new focus but leaves the present one, so that has to be cleared
        // by hand and passed on.
        if (hadFocus) {
            m_line->clearFocus();
            LayerStack::of(this)->focusTop();
        }
    } else {
        m_line->setFocusPolicy(Qt::StrongFocus);
        m_line->unsetCursor();
    }
}
