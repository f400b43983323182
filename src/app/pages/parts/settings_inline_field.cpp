/*
 * Lays out a labelled form row and keeps a text controller and a line or text edit showing the
 * same text. Each side's change signal copies its text to the other, and the shared m_syncing flag
 * stops one copy from starting the next. Exactly one of m_line and m_multi is created, chosen from
 * the options in the constructor, and editor() hides which. An event filter on that input repaints
 * the box on focus changes, refreshes the look and handles taps and keys. setLocked changes what
 * the input accepts and then has applyLook recolour it.
 */
#include "pages/parts/settings_inline_field.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QValidator>

#include <cmath>

#include "widgets/entity_palette.h"
#include "widgets/focus_ring.h"
#include "widgets/line_icon.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/single_line_input.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"
#include "widgets/layer_stack.h"

namespace {

constexpr qreal kTextPx = 14;
constexpr qreal kLabelPx = 13;
constexpr qreal kRadius = 10;

// The rounded box around the input; it paints the fill and the border, the input paints its text.
class InlineFieldBox : public QWidget {
public:
    // The input comes through a function because the box is built first, as the input's parent; it
    // is looked up at each paint. readOnly is the row's option and stays as it is when the row is
    // locked.
    InlineFieldBox(std::function<QWidget *()> editor, bool readOnly, QWidget *parent)
        : QWidget(parent), m_editor(std::move(editor)), m_readOnly(readOnly) {
        setFocusPolicy(Qt::NoFocus);
    }
    void setLocked(bool locked) {
        m_locked = locked;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const EntityThemePalette pal = entityPalette(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_locked) {
            // A value, not a box to type in: a flat tone of the card, no border.
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
            p.fillPath(path, pal.headerBackground);
            return;
        }
        QWidget *input = m_editor();
        // An input shows its focus by the border; a picker row only when the keyboard took it there.
        const bool focused = input && (m_readOnly ? FocusRing::shown(input) : input->hasFocus());
        const qreal bw = focused ? 1.5 : 1.0;
        QPainterPath path;
        // A pen is centred on its path, so the path moves in by half the pen: 0.75 px for the 1.5
        // px focus border. The outer edge then stays on the box edge in both states.
        path.addRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), kRadius, kRadius);
        p.fillPath(path, pal.softBackground);
        p.setPen(QPen(focused ? KitTheme::current().primary : pal.outline, bw));
        p.drawPath(path);
    }

private:
    std::function<QWidget *()> m_editor;
    bool m_readOnly;
    bool m_locked = false;
};

// Qt reports the main Return key and the keypad's Enter as two different keys.
bool isEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

SettingsInlineField::SettingsInlineField(TextController *controller, Options options, QWidget *parent)
    : QWidget(parent), m_o(std::move(options)), m_controller(controller) {
    // The row's own controller is its child and goes with it. One passed in is only watched
    // through a QPointer: if it is deleted first, text() turns empty and both sync methods do
    // nothing.
    if (!m_controller)
        m_controller = new TextController(QString(), this);
    setFocusPolicy(Qt::NoFocus);
    // Reads m_o, so the options must already be in place. An obscured row is single-line even with
    // maxLines of 3, since the password echo belongs to QLineEdit.
    const bool multi = isMultiLine();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_labelText = new KitText(m_o.label, kLabelPx, 600, [](const QWidget *w) { return entityPalette(w).strongText; });
    m_labelText->setObjectName(QStringLiteral("inlineFieldLabel"));
    m_labelText->setMaxLines(m_o.wrapLabel ? 4 : 2);
    // The column is as wide in characters at every text scale: the label's width follows its size.
    m_labelText->setScaledFixedWidth(m_o.labelWidth);
    TextScaleScope::setBasePixelSize(m_labelText, kLabelPx);
    if (multi) {
        // Lined up with the first text line of the box.
        auto *labelColumn = new QWidget(this);
        auto *lc = new QVBoxLayout(labelColumn);
        // Must equal the top margin of the multi-line box and of the suffix below, or the first
        // lines no longer sit level.
        lc->setContentsMargins(0, 10, 0, 0);
        lc->setSpacing(0);
        lc->addWidget(m_labelText);
        labelColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->addWidget(labelColumn, 0, Qt::AlignTop);
    } else {
        row->addWidget(m_labelText, 0, Qt::AlignVCenter);
    }

    m_box = new InlineFieldBox([this] { return editor(); }, m_o.readOnly, this);
    auto *boxRow = new QHBoxLayout(m_box);
    boxRow->setContentsMargins(10, multi ? 10 : 8, m_o.trailing ? 4 : 10, multi ? 10 : 8);
    boxRow->setSpacing(4);
    QWidget *input = nullptr;
    if (multi) {
        m_multi = new QPlainTextEdit(m_box);
        m_multi->setFrameShape(QFrame::NoFrame);
        // Tab moves on to the next control instead of typing a tab character into the text.
        m_multi->setTabChangesFocus(true);
        m_multi->setPlaceholderText(m_o.hint);
        m_multi->setReadOnly(m_o.readOnly);
        m_multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_multi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The document's default margin would take room that fitMultiLineHeight does not count.
        m_multi->document()->setDocumentMargin(0);
        m_multi->viewport()->setAutoFillBackground(false);
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] { syncToController(); });
        input = m_multi;
    } else {
        m_line = new QLineEdit(m_box);
        m_line->setFrame(false);
        m_line->setPlaceholderText(m_o.hint);
        m_line->setReadOnly(m_o.readOnly);
        if (m_o.obscureText)
            m_line->setEchoMode(QLineEdit::Password);
        if (m_o.inputFormatter) {
            // setValidator does not take ownership, so the parent is what ties the formatter's
            // life to the line edit.
            m_o.inputFormatter->setParent(m_line);
            m_line->setValidator(m_o.inputFormatter);
        } else {
            SingleLineInput::install(m_line);
        }
        connect(m_line, &QLineEdit::textChanged, this, [this] { syncToController(); });
        input = m_line;
    }
    input->setObjectName(QStringLiteral("inlineFieldInput"));
    input->setAccessibleName(m_o.label);
    input->setInputMethodHints(m_o.keyboardType);
    input->setAttribute(Qt::WA_MacShowFocusRect, false);
    input->setFocusPolicy(Qt::StrongFocus);
    input->installEventFilter(this);
    if (m_o.readOnly)
        input->setCursor(Qt::PointingHandCursor);
    // Only a row that is read-only and has onTap is a picker. With onTap alone, a tap runs it and
    // the text can still be typed.
    if (m_o.readOnly && m_o.onTap)
        LayerStack::markPickerField(input);
    TextScaleScope::setBasePixelSize(input, kTextPx);
    boxRow->addWidget(input, 1, multi ? Qt::AlignTop : Qt::AlignVCenter);
    // Shown while the row is locked: a lock and why.
    const auto muted = [](const QWidget *w) { return entityPalette(w).mutedText; };
    m_lockMark = new LineIcon(LineIcon::Kind::lock, 14, muted, m_box);
    m_lockMark->setObjectName(QStringLiteral("inlineFieldLock"));
    // Lock and note start hidden; setLocked decides when they show.
    m_lockMark->hide();
    boxRow->addWidget(m_lockMark, 0, Qt::AlignVCenter);
    m_lockNote = new KitText(QString(), 12, 500, muted, m_box);
    m_lockNote->setObjectName(QStringLiteral("inlineFieldLockNote"));
    TextScaleScope::setBasePixelSize(m_lockNote, 12);
    m_lockNote->hide();
    boxRow->addWidget(m_lockNote, 0, Qt::AlignVCenter);
    if (m_o.trailing) {
        m_o.trailing->setParent(m_box);
        boxRow->addWidget(m_o.trailing, 0, Qt::AlignVCenter);
    }
    row->addWidget(m_box, 1);

    // reserveSuffix builds the column even without a unit, so the box ends where it does in rows
    // that have one: by default 8 + 18 = 26 px earlier. Without either, m_suffixText stays null
    // and suffixText() returns null.
    if (!m_o.suffix.isEmpty() || m_o.reserveSuffix) {
        row->addSpacing(8);
        m_suffixText = new KitText(m_o.suffix, kLabelPx, 600, [](const QWidget *w) { return entityPalette(w).mutedText; });
        m_suffixText->setObjectName(QStringLiteral("inlineFieldSuffix"));
        m_suffixText->setFixedWidth(int(std::ceil(m_o.suffixWidth)));
        TextScaleScope::setBasePixelSize(m_suffixText, kLabelPx);
        row->addWidget(m_suffixText, 0, multi ? Qt::AlignTop : Qt::AlignVCenter);
        if (multi)
            m_suffixText->setContentsMargins(0, 10, 0, 0);
    }

    connect(m_controller, &TextController::changed, this, [this] { syncFromController(); });
    // The first copy goes from the controller to the input, so text the controller already holds
    // is kept.
    syncFromController();
    applyLook();
    // Runs after applyLook, which sets the font weight, so the height is measured with the font in
    // use.
    fitMultiLineHeight();
}

QWidget *SettingsInlineField::editor() const {
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_multi);
}

// Answers from the controller, not from the input.
QString SettingsInlineField::text() const { return m_controller ? m_controller->text() : QString(); }

QRect SettingsInlineField::boxRect() const { return m_box->geometry(); }

void SettingsInlineField::setLabel(const QString &label) {
    if (label == m_o.label)
        return;
    m_o.label = label;
    m_labelText->setText(label);
    editor()->setAccessibleName(label);
    m_labelText->updateGeometry();
}

// Can be called again in the same state: the reason, the marks and the read-only flag are
// refreshed each time, while the focus policy and the cursor change only when the lock itself
// does.
void SettingsInlineField::setLocked(bool locked, const QString &reason) {
    QWidget *input = editor();
    const bool was = m_locked;
    m_locked = locked;
    m_lockNote->setText(reason);
    m_lockMark->setVisible(locked);
    m_lockNote->setVisible(locked && !reason.isEmpty());
    input->setAccessibleDescription(locked ? reason : QString());
    static_cast<InlineFieldBox *>(m_box)->setLocked(locked);
    // Unlocking a picker row must not make it typeable: false || true keeps it read-only.
    if (m_line)
        m_line->setReadOnly(locked || m_o.readOnly);
    else
        m_multi->setReadOnly(locked || m_o.readOnly);
    // A second lock with another reason ends here, with only the note and the description renewed.
    if (locked == was) {
        applyLook();
        return;
    }
    if (locked) {
        // Out of the Tab order; a keyboard that was in it goes on to the page's next control.
        const bool hadFocus = input->hasFocus();
        input->setFocusPolicy(Qt::NoFocus);
        input->setCursor(Qt::ArrowCursor);
        // A selection left behind would still be highlighted in what should now read as a plain
        // value.
        if (m_line)
            m_line->deselect();
        if (hadFocus) {
            // Clearing alone would leave the keyboard with no control, so the layer stack is asked
            // to place it again.
            input->clearFocus();
            LayerStack::of(this)->focusTop();
        }
    } else {
        // Puts back the focus policy and cursor that the constructor chose.
        input->setFocusPolicy(Qt::StrongFocus);
        if (m_o.readOnly)
            input->setCursor(Qt::PointingHandCursor);
        else
            input->unsetCursor();
    }
    applyLook();
}

// The text is written only when it differs, because setText moves the cursor to the end and
// setPlainText drops the undo history.
void SettingsInlineField::syncFromController() {
    if (m_syncing || !m_controller)
        return;
    const QString t = m_controller->text();
    m_syncing = true;
    if (m_line && m_line->text() != t)
        m_line->setText(t);
    else if (m_multi && m_multi->toPlainText() != t)
        m_multi->setPlainText(t);
    m_syncing = false;
}

void SettingsInlineField::syncToController() {
    if (m_syncing || !m_controller)
        return;
    // Typing runs textChanged, then this method, then the controller's setText. A changed signal
    // raised by that call reaches syncFromController while the flag is up and stops there, so the
    // input is not rewritten under the cursor.
    m_syncing = true;
    m_controller->setText(m_line ? m_line->text() : m_multi->toPlainText());
    m_syncing = false;
}

// Runs on each paint of the input, so the style sheet, the palette and the font are each written
// only when they differ. Writing them unconditionally would ask for another paint from within a
// paint, without end.
void SettingsInlineField::applyLook() {
    const EntityThemePalette pal = entityPalette(this);
    QWidget *input = editor();
    // The selector has to name the class of the input in use, or the sheet would not match it.
    const QString type = m_line ? QStringLiteral("QLineEdit") : QStringLiteral("QPlainTextEdit");
    // A locked text reads as a value beside its label, a shade quieter than one being typed.
    const QColor ink = m_locked ? pal.bodyText : pal.strongText;
    // The box draws the frame; the app's input style must not draw a second one inside it.
    QString sheet = QStringLiteral("%1 { background: transparent; border: none; padding: 0px; margin: 0px; color: %2; }")
                        .arg(type, ink.name(QColor::HexArgb));
    if (m_o.obscureText)
        sheet += QStringLiteral(" QLineEdit { lineedit-password-character: 8226; }");
    if (sheet != m_appliedSheet) {
        m_appliedSheet = sheet;
        input->setStyleSheet(sheet);
    }
    QPalette qp = input->palette();
    // A hint is read like any text: the muted colour whole, not faded.
    const QColor hint = KitInk::anywhere(pal.mutedText);
    if (qp.color(QPalette::PlaceholderText) != hint || qp.color(QPalette::Text) != ink) {
        qp.setColor(QPalette::PlaceholderText, hint);
        qp.setColor(QPalette::Text, ink);
        qp.setColor(QPalette::Base, Qt::transparent);
        input->setPalette(qp);
    }
    QFont f = input->font();
    // Only the weight is touched; the pixel size, which follows the text scale, stays.
    if (f.weight() != QFont::DemiBold) {
        f.setWeight(QFont::DemiBold);
        input->setFont(f);
    }
}

// Fixes the height at maxLines lines, however many the text has: a line spacing of 17 px with 3
// lines gives 51 + 2 = 53. Single-line rows keep their natural height.
void SettingsInlineField::fitMultiLineHeight() {
    if (!m_multi)
        return;
    const QFontMetricsF fm(m_multi->font());
    m_multi->setFixedHeight(int(std::ceil(fm.lineSpacing() * m_o.maxLines)) + 2);
}

void SettingsInlineField::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyLook();
}

bool SettingsInlineField::eventFilter(QObject *watched, QEvent *event) {
    // For the input alone; events of other watched objects take the default path.
    if (watched != editor())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // The box draws the focus border but does not get the input's focus events, so it has to
        // be told to repaint.
        m_box->update();
        break;
    case QEvent::FontChange:
        // A new font size changes the line spacing, and with it the fixed height.
        fitMultiLineHeight();
        break;
    case QEvent::Paint:
        // The theme may have changed since the last paint.
        applyLook();
        break;
    case QEvent::MouseButtonPress:
        FocusRing::pointerPressed(editor());
        break;
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        // The release must fall inside the input, so a press that is dragged off it does not run
        // onTap.
        if (m_o.onTap && me->button() == Qt::LeftButton && editor()->rect().contains(me->position().toPoint())) {
            m_o.onTap();
            // A read-only row swallows the release; otherwise the input still gets it to finish
            // its own click handling.
            return m_o.readOnly;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Any modifier sends the key on its usual way, so Alt+F4 does not open the picker.
        if (m_o.readOnly && m_o.onTap && key->modifiers() == Qt::NoModifier &&
            (isEnter(key) || key->key() == Qt::Key_Space || key->key() == Qt::Key_F4)) {
            m_o.onTap();
            return true;
        }
        // Enter belongs to the form (it saves a short form); Shift+Enter starts a new line.
        if (m_multi && isEnter(key) && !(key->modifiers() & Qt::ShiftModifier)) {
            // The copy goes to the row, not to the input, whose filter would catch it again. It
            // starts out ignored, so it climbs from the row through the parents until one of them
            // accepts it.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           ushort(key->count()));
            copy.ignore();
            QCoreApplication::sendEvent(this, &copy);
            event->accept();  // handled here, or the original would travel up as well
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
