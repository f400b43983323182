/*
 * Lays out and paints the rows of the sale entry forms and keeps each row's editor in step with
 * its text field object. One metrics object supplies column widths and font sizes, so labels,
 * boxes, units and switches line up down the form. The row draws box, placeholder, unit and helper
 * text itself around a frameless editor, and copies text and selection both ways under a guard
 * flag. DetailRecordFocusScope ties keyboard focus to a shared row index, while setFocusRow gives
 * an amount row the keyboard after a paint.
 */
#include "home/page/add_sale/add_sale_form_field.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QShortcut>
#include <QVariantAnimation>

#include <cmath>

#include "data/sale_input_manager.h"
#include "util/font_scale_utils.h"
#include "home/page/add_sale/add_sale_adaptive_layout.h"
#include "widgets/entity_palette.h"
#include "widgets/focus_keeper.h"
#include "widgets/focus_ring.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/text_scale_scope.h"

using KitMetrics::withAlpha;

namespace {

double textWidth(const QString &text, double px, int weight) {
    return QFontMetricsF(KitMetrics::font(px, weight)).horizontalAdvance(text);
}

// Date rows are recognised by their label text alone, so rewording a label also changes how its
// row is drawn on narrow windows.
bool isDateLabel(const QString &label) {
    return label == QStringLiteral("卖货日期") || label == QStringLiteral("买货日期") || label == QStringLiteral("日期");
}

}  // namespace

// ---- metrics ----

AddSaleFormLayoutMetrics AddSaleFormLayoutMetrics::fromMaxWidth(const QStringList &extraLabels, bool wide,
                                                                double textScale, double maxWidth,
                                                                bool reserveOptionsSlot, std::optional<double>,
                                                                std::optional<double>) {
    AddSaleFormLayoutMetrics m;
    // A width of 359 is compact, 360 is not. The flag selects smaller fonts, gaps and row heights
    // here and smaller paddings in the rows.
    m.compact = maxWidth < 360;
    m.wide = wide;
    m.reserveOptionsSlot = reserveOptionsSlot;
    m.labelGap = m.compact ? 3 : 4;
    // The rows paint their own fonts: they take the user's font option here, so the form reads as
    // large as every other page at any width (the standard option leaves the sizes as they are).
    const double option = FontScaleUtils::currentScale();
    // The unscaled label size is kept apart because the column width below is measured from both
    // it and the scaled size. With an option of 1.2 a normal label goes from 13 to 15.6.
    const double baseLabel = wide ? 14 : (m.compact ? 12 : 13);
    m.fieldFontSize = (m.compact ? 16 : 17) * option;
    m.hintFontSize = (m.compact ? 15 : 16) * option;
    m.labelFontSize = baseLabel * option;
    m.optionFontSize = (wide ? 13 : 12) * option;
    m.unitFontSize = (m.compact ? 13 : 14) * option;
    // The unit and option widths are measured in the sizes set just above, so they have to be
    // computed after them.
    m.unitReserveWidth = maxUnitReserveWidth(m.unitFontSize);
    m.optionSlotWidth = maxOptionSlotWidth(wide, m.optionFontSize);
    // The screen's text scale already holds the option: the column is measured on the base size.
    m.labelColumnWidth = std::max(maxLabelColumnWidth(extraLabels, textScale, baseLabel),
                                  maxLabelColumnWidth(extraLabels, 1.0, m.labelFontSize));
    // The height follows the text scale between 1.0 and 1.35: a normal row is 42 at scale 0.9,
    // 50.4 at 1.2 and 56.7 from 1.35 upwards.
    m.rowHeight = (m.compact ? 38 : 42) * std::clamp(textScale, 1.0, 1.35);
    return m;
}

// The built-in labels take part on each form, so the column has a common minimum and extra labels
// can only widen it. Empty labels are skipped. The width is rounded up before 6 px of slack is
// added.
double AddSaleFormLayoutMetrics::maxLabelColumnWidth(const QStringList &extraLabels, double textScale,
                                                     double fontSize) {
    QStringList candidates{QStringLiteral("货品名称"), QStringLiteral("货品数量"), QStringLiteral("货品重量"),
                           QStringLiteral("货品总价"), QStringLiteral("卖货日期"), QStringLiteral("买货日期")};
    candidates += extraLabels;
    double widest = 0;
    for (const QString &label : candidates)
        if (!label.isEmpty())
            widest = std::max(widest, textWidth(label, fontSize * textScale, 700));
    return std::ceil(widest) + 6;
}

double AddSaleFormLayoutMetrics::maxOptionSlotWidth(bool wide, double fontSize) {
    // Padding and the 2.6 for the outline repeat the sums in AddSaleInlineOption::sizeHint and
    // have to change with them. At size 12 a text 24 wide needs 24 + 18 + 2.6 = 44.6, rounded up
    // to 45, which makes a slot of 51.
    const double pad = fontSize >= 12 ? 9 : 8;
    double widest = 0;
    for (const char *raw : {"按件计价", "毛重皮重", "反算单价", "抹零结清", "公斤"}) {
        const QString label = QString::fromUtf8(raw);
        const QString measured = wide ? label : inlineOptionLabelMeasureText(label);
        widest = std::max(widest, textWidth(measured, fontSize, 700) + 2 * pad + 2.6);
    }
    return std::ceil(widest) + 6;
}

// Rounded up, so a rectangle of this width is not a fraction too narrow for its text.
double AddSaleFormLayoutMetrics::measureUnitTextWidth(const QString &text, double fontSize) {
    return std::ceil(textWidth(text, fontSize, 600));
}

double AddSaleFormLayoutMetrics::singleUnitColumnWidth(double fontSize) {
    return measureUnitTextWidth(QStringLiteral("件"), fontSize);
}

// The column is reserved for the widest of these units, so the boxes do not move when a row
// changes from "元/斤" to "元/公斤".
double AddSaleFormLayoutMetrics::maxUnitReserveWidth(double fontSize) {
    double widest = singleUnitColumnWidth(fontSize);
    for (const char *raw : {"元/斤", "元/公斤", "元/件", "公斤"})
        widest = std::max(widest, measureUnitTextWidth(QString::fromUtf8(raw), fontSize));
    return widest + 4;
}

// The gap before the switches stays even when the form reserves no slot for them.
double AddSaleFormLayoutMetrics::trailingColumnWidth() const {
    return unitInputGap + unitReserveWidth + unitOptionGap + (reserveOptionsSlot ? optionSlotWidth : 0);
}

// "运费" becomes "+运费" or, for a deduction, "-运费". A name that already carries a sign is kept
// whatever isSubtract says, and an empty name stays empty instead of becoming a lone sign.
QString formatAdjustFieldLabel(const QString &name, bool isSubtract) {
    if (name.isEmpty())
        return name;
    if (name.startsWith(QLatin1Char('+')) || name.startsWith(QLatin1Char('-')))
        return name;
    return (isSubtract ? QStringLiteral("-") : QStringLiteral("+")) + name;
}

// Labels of exactly four characters are stacked in two pairs, "按件计价" as "按件" over "计价". Other
// lengths, such as "公斤", stay on one line.
QString formatInlineOptionLabel(const QString &label, bool singleLine) {
    if (singleLine || label.size() != 4)
        return label;
    return label.left(2) + QLatin1Char('\n') + label.right(2);
}

// The first pair stands for both lines of a stacked label, which works for Chinese characters of
// equal width.
QString inlineOptionLabelMeasureText(const QString &label) {
    return label.size() == 4 ? label.left(2) : label;
}

// ---- input filter ----

bool SaleDecimalTextInputFormatter::accepts(const QString &text, bool allowNegative) {
    if (text.isEmpty())
        return true;
    // Both patterns let unfinished input through, such as "12." or ".", and the signed one also a
    // lone "-", because they run on each edit. Accepted text is therefore not yet a number.
    // "1.2.3" fails on its second point.
    static const QRegularExpression signedRe(QStringLiteral("^-?\\d*\\.?\\d*$"));
    static const QRegularExpression plainRe(QStringLiteral("^\\d*\\.?\\d*$"));
    // \d would also take other scripts' digits; the amounts are ASCII.
    for (QChar c : text)
        if (c.isDigit() && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    return (allowNegative ? signedRe : plainRe).match(text).hasMatch();
}

// There is no intermediate state: unfinished text counts as acceptable, and an edit that breaks
// the pattern is refused by the line edit, which keeps its former text.
QValidator::State SaleDecimalTextInputFormatter::validate(QString &input, int &) const {
    return accepts(input, m_allowNegative) ? Acceptable : Invalid;
}

// ---- inline option ----

AddSaleInlineOption::AddSaleInlineOption(const QString &label, bool value, std::function<void(bool)> onChanged,
                                         double fontSize, bool singleLine, QWidget *parent)
    : QWidget(parent), m_label(label), m_value(value), m_onChanged(std::move(onChanged)), m_fontSize(fontSize),
      m_singleLine(singleLine) {
    // Tab reaches the switch but a click does not focus it, so clicking leaves the keyboard with
    // the input being typed in.
    setFocusPolicy(Qt::TabFocus);
    FocusRing::setRadius(this, FocusRing::kPill);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    // m_t is the painted degree of being on, from 0 to 1. It starts at its end value, so a new
    // switch does not animate.
    m_t = value ? 1.0 : 0.0;
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(140);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toDouble();
        update();
    });
}

// The callback is not run from here, so an owner can answer m_onChanged by calling this without
// starting a loop.
void AddSaleInlineOption::setValue(bool value) {
    if (m_value == value)
        return;
    m_value = value;
    m_anim->stop();
    // The fade starts from the degree painted now. A switch turned back while at 0.4 runs from 0.4
    // and does not jump.
    m_anim->setStartValue(m_t);
    m_anim->setEndValue(value ? 1.0 : 0.0);
    m_anim->start();
}

// Two lines of 24 px at size 12 give a width of 24 + 18 + 2.6, rounded up to 45, and a height of 2
// x 13.8 + 8 + 2 = 37.6, rounded up to 38. Bold is measured although the off state is lighter, so
// switching does not change the size.
QSize AddSaleInlineOption::sizeHint() const {
    const QString text = formatInlineOptionLabel(m_label, m_singleLine);
    const QFontMetricsF fm(KitMetrics::font(m_fontSize, 700));
    double w = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    const double padX = m_fontSize >= 12 ? 9 : 8;
    // A window that has no size yet counts as normal width, not as narrow.
    const double padY = KitMetrics::windowSize(this).width() >= 360 || KitMetrics::windowSize(this).isEmpty() ? 4 : 3;
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    return {int(std::ceil(w + 2 * padX + 2.6)), int(std::ceil(lines * lineBand() + 2 * padY + 2))};
}

qreal AddSaleInlineOption::lineBand() const {
    // Two stacked lines keep a gap between them without the font's own line spacing, which would
    // take them over the outline.
    return m_fontSize * (m_singleLine ? 1.0 : 1.15);
}

void AddSaleInlineOption::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    const QColor primary = KitTheme::current().primary;
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const qreal radius = r.height() / 2;
    // Fill and outline follow the fade through m_t, while the text weight and ink below change at
    // once with m_value.
    const QColor fill = KitColors::mix(pal.surface, withAlpha(primary, entityIsDark(this) ? 0.24 : 0.12), m_t);
    p.setBrush(fill);
    p.setPen(QPen(KitColors::mix(pal.outline, withAlpha(primary, 0.9), m_t), 1.0 + 0.3 * m_t));
    p.drawRoundedRect(r, radius, radius);
    p.setFont(KitMetrics::font(m_fontSize, m_value ? 700 : 600));
    // On, the label takes the brand's ink as it reads on the option's own tint.
    p.setPen(m_value ? KitInk::markInk(primary, fill, KitTheme::hardestSurface()) : pal.mutedText);
    const QStringList lines = formatInlineOptionLabel(m_label, m_singleLine).split(QLatin1Char('\n'));
    const qreal band = lineBand();
    // The block of lines is centred as a whole: two bands of 13.8 start 13.8 above the middle. A
    // band can be lower than the font's own line height, hence the drawing without clipping.
    const qreal top = r.center().y() - band * lines.size() / 2;
    for (qsizetype i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(r.left(), top + i * band, r.width(), band), Qt::AlignCenter | Qt::TextDontClip, lines[i]);
}

// A release outside the switch cancels the click. The wanted value is only reported; the switch
// keeps its state until the owner calls setValue.
void AddSaleInlineOption::mouseReleaseEvent(QMouseEvent *e) {
    if (rect().contains(e->position().toPoint()) && m_onChanged)
        m_onChanged(!m_value);
}

// Auto-repeat is ignored, so holding Space does not flip the switch back and forth. Other keys,
// Enter among them, go on to the base class.
void AddSaleInlineOption::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && e->modifiers() == Qt::NoModifier) {
        if (m_onChanged)
            m_onChanged(!m_value);
        return;
    }
    QWidget::keyPressEvent(e);
}

void AddSaleInlineOption::focusInEvent(QFocusEvent *e) {
    QWidget::focusInEvent(e);
    update();
}

void AddSaleInlineOption::focusOutEvent(QFocusEvent *e) {
    QWidget::focusOutEvent(e);
    update();
}

// ---- form field ----

AddSaleFormField::AddSaleFormField(Params params, QWidget *parent) : QWidget(parent), m_p(std::move(params)) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(m_p.label);
    // Either m_line or m_multi is created, and the other methods choose between them by testing
    // m_line. The line count therefore has to be settled before construction.
    if (m_p.maxLines == 1) {
        m_line = new QLineEdit(this);
        m_line->setFrame(false);
        m_line->setAccessibleName(m_p.label);
        m_line->installEventFilter(this);
        if (isSystemNumericInput()) {
            // The tare weight row, 皮重, is the one that accepts a minus sign.
            m_line->setValidator(new SaleDecimalTextInputFormatter(m_p.label == QStringLiteral("皮重"), m_line));
            m_line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        }
        // textEdited reports the user's typing but not setText, so text copied in from the
        // controller is not sent back as an edit.
        connect(m_line, &QLineEdit::textEdited, this, [this] { syncToController(); });
        // A picker's text arrives through setText, which textEdited does not report, and the width
        // of its box depends on that text. That is why this listens to textChanged.
        if (m_p.showPickerArrow)
            connect(m_line, &QLineEdit::textChanged, this, [this] {
                relayout();
                update();
            });
        connect(m_line, &QLineEdit::selectionChanged, this, [this] { syncToController(); });
        connect(m_line, &QLineEdit::cursorPositionChanged, this, [this] { syncToController(); });
    } else {
        m_multi = new QPlainTextEdit(this);
        m_multi->setFrameShape(QFrame::NoFrame);
        m_multi->setTabChangesFocus(true);
        m_multi->setAccessibleName(m_p.label);
        m_multi->installEventFilter(this);
        m_multi->viewport()->setAutoFillBackground(false);
        // This signal also fires for text set by the program; m_syncing stops that echo in
        // syncToController.
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] { syncToController(); });
    }
    QWidget *input = m_line ? static_cast<QWidget *>(m_line) : m_multi;
    input->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The row becomes the parent of its switches: it places them in relayout and they are
    // destroyed with it.
    for (QWidget *option : m_p.options)
        option->setParent(this);
    // With the row as context the connection ends when the row is destroyed, so the controller may
    // live longer than the row.
    if (m_p.controller)
        connect(m_p.controller, &SaleTextField::changed, this, [this] { syncFromController(); });
    if (!m_p.shortcut.isEmpty()) {
        auto *sc = new QShortcut(m_p.shortcut, this);
        sc->setContext(Qt::WindowShortcut);
        // The window's layer stack runs it only while the form's entry has the keys.
        connect(sc, &QShortcut::activated, this, [this] { handleTap(); });
    }
    // Hint size and the painted date text depend on the window's width and not on the row's, so
    // resizeEvent alone would miss a change.
    new WindowSizeFollower(this, [this] {
        refreshInputLook();
        relayout();
        update();
    });
    m_focusT = m_p.isFocus ? 1.0 : 0.0;
    m_focusAnim = new QVariantAnimation(this);
    m_focusAnim->setDuration(150);
    connect(m_focusAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_focusT = v.toDouble();
        // Just the box is repainted during the fade, widened by 2 px for its thicker outline.
        update(m_box.adjusted(-2, -2, 2, 2));
    });
    // The look comes first, as it decides read-only state and visibility; then the editor takes
    // its first text. Both need the editor made above.
    refreshInputLook();
    syncFromController();
}

// An amount row is marked by a combination: read-only, one line, a tap handler and no picker
// arrow. Such a row is typed into directly despite its read-only flag. The test uses the
// parameters alone, so the constructor can call it before the editor is set up.
bool AddSaleFormField::isSystemNumericInput() const {
    return m_p.readOnly && !m_p.showPickerArrow && bool(m_p.onTap) && m_p.maxLines == 1;
}

// True for picker rows and for computed rows; an amount row counts as editable.
bool AddSaleFormField::isEffectivelyReadOnly() const { return m_p.readOnly && !isSystemNumericInput(); }

// On narrow windows a date row hides its line edit and paintEvent draws the text instead. A window
// without a size yet keeps the line edit.
bool AddSaleFormField::showsDateText() const {
    const QSize win = KitMetrics::windowSize(this);
    return isDateLabel(m_p.label) && !win.isEmpty() && AddSaleAdaptiveLayout::tightenPhoneText(win.width());
}

// Equal metrics return early, so passing the same ones again costs no style sheet or layout work.
void AddSaleFormField::setMetrics(const AddSaleFormLayoutMetrics &metrics) {
    if (m_p.metrics == metrics)
        return;
    m_p.metrics = metrics;
    refreshInputLook();
    updateGeometry();
    relayout();
    update();
}

void AddSaleFormField::refreshInputLook() {
    const bool ro = isEffectivelyReadOnly();
    // The prompt 点击选择 is fixed at 12 on narrow windows. Otherwise the row's own hint size is used,
    // and without one the size from the metrics.
    const double hintPx =
        (AddSaleAdaptiveLayout::tightenPhoneText(KitMetrics::windowSize(this).width()) &&
         m_p.hintText.trimmed() == QStringLiteral("点击选择"))
            ? 12
            : m_p.hintFontSize.value_or(m_p.metrics.hintFontSize);
    QWidget *input = m_line ? static_cast<QWidget *>(m_line) : m_multi;
    input->setFont(KitMetrics::font(m_p.fontSize, m_p.fontWeight));
    QPalette pal = input->palette();
    const auto ep = entityPalette(this);
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, valueColor());
    pal.setColor(QPalette::PlaceholderText, ep.mutedText);
    input->setPalette(pal);
    // The row draws the box; the app's input style must not draw a second one inside it.
    const QColor value = valueColor();
    // Remembered so that paintEvent can tell a changed theme by comparing colours, without setting
    // a style sheet on each paint.
    m_lastValueColor = value;
    // The colour is written with its alpha, so a translucent text colour stays translucent.
    input->setStyleSheet(QStringLiteral("%1 { background: transparent; border: none; padding: 0px; margin: 0px; color: %2; }")
                             .arg(m_line ? QStringLiteral("QLineEdit") : QStringLiteral("QPlainTextEdit"),
                                  value.name(QColor::HexArgb)));
    m_hintPx = hintPx;
    // A picker's editor refuses focus, so the row itself becomes the Tab stop and keyPressEvent
    // can open the picker.
    setFocusPolicy(isPickerRow() ? Qt::TabFocus : Qt::NoFocus);
    if (m_line) {
        m_line->setReadOnly(ro);
        // Pickers and computed rows are reached by their taps or shortcuts, never by Tab.
        m_line->setFocusPolicy(ro ? Qt::NoFocus : Qt::StrongFocus);
        // Clicks on a read-only line fall through to the row, whose mouseReleaseEvent treats them
        // as a tap.
        m_line->setAttribute(Qt::WA_TransparentForMouseEvents, ro);
        m_line->setVisible(!showsDateText());
    } else {
        m_multi->setReadOnly(ro);
        m_multi->setFocusPolicy(ro ? Qt::NoFocus : Qt::StrongFocus);
    }
    // A computed row has nothing to tap.
    setCursor(!ro ? Qt::IBeamCursor : m_p.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// This separates the two read-only kinds: a picker has a tap handler, a computed row has none.
bool AddSaleFormField::isPickerRow() const { return isEffectivelyReadOnly() && bool(m_p.onTap); }

// Enter and Space open a focused picker as a tap does. Enter with Ctrl is passed on, as the form
// uses that combination for saving.
void AddSaleFormField::keyPressEvent(QKeyEvent *e) {
    const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::ControlModifier);
    if (isPickerRow() && hasFocus() && (enter || e->key() == Qt::Key_Space)) {
        handleTap();
        return;
    }
    QWidget::keyPressEvent(e);
}

QColor AddSaleFormField::valueColor() const {
    const QColor c = m_p.textColor;
    const auto pal = entityPalette(this);
    // These blacks mean that no colour of its own was chosen, so the theme's text colour is used
    // and the value stays legible on a dark theme. The last two both stand for 87% black: 0.87 x
    // 255 = 221.85, near 222, but QColor stores finer steps and would not find them equal.
    if (c == QColor(0, 0, 0) || c == QColor::fromRgbF(0, 0, 0, 0.87) || c == QColor(0, 0, 0, 222))
        return pal.strongText;
    // A value in its own colour (owed red, received green) reads on the field's box, or without
    // one on whatever holds the row.
    return m_p.showInputBorder ? KitInk::readable(c, pal.softBackground) : KitInk::anywhere(c);
}

void AddSaleFormField::setFocusRow(bool isFocus) {
    // Has to be read before m_p.isFocus is overwritten below. Just the change from unfocused to
    // focused asks for the keyboard; a repeated call with the same value refreshes the layout and
    // leaves focus alone.
    const bool rising = isFocus && !m_p.isFocus;
    if (isFocus != m_p.isFocus) {
        m_focusAnim->stop();
        m_focusAnim->setStartValue(m_focusT);
        m_focusAnim->setEndValue(isFocus ? 1.0 : 0.0);
        m_focusAnim->start();
    }
    m_p.isFocus = isFocus;
    updateGeometry();  // the guidance line comes and goes
    relayout();
    update();
    if (rising && isSystemNumericInput() && m_line) {
        // The row may be destroyed before the next frame, so the delayed call holds a guarded
        // pointer.
        QPointer<AddSaleFormField> self(this);
        FrameCallback::afterPaint(this, [self] {
            // Only while still the focused row: a stale call would take the keyboard back (also
            // from a switch the keyboard went on to).
            if (self && self->m_p.isFocus && self->isVisible() && self->m_line->isVisible() &&
                !self->m_line->hasFocus() && !qobject_cast<AddSaleInlineOption *>(QApplication::focusWidget()))
                self->m_line->setFocus(Qt::OtherFocusReason);
        });
    }
}

// Copies the controller's text and selection into the editor. While m_syncing is set, the signals
// this causes return at once from syncToController, so the two sides do not call each other in a
// loop.
void AddSaleFormField::syncFromController() {
    SaleTextField *c = m_p.controller;
    if (!c || m_syncing)
        return;
    m_syncing = true;
    if (m_line) {
        // Setting equal text would still move the caret and clear the undo history, so it is
        // skipped.
        if (m_line->text() != c->text())
            m_line->setText(c->text());
        // A selection may run backwards: start 5 and end 2 select 3 characters from position 2.
        // Equal ends place just the caret, and a negative start leaves it where it is.
        const int s = c->selectionStart(), e = c->selectionEnd();
        if (s >= 0 && e >= 0 && s != e)
            m_line->setSelection(std::min(s, e), std::abs(e - s));
        else if (s >= 0)
            m_line->setCursorPosition(s);
    } else if (m_multi->toPlainText() != c->text()) {
        // Multi-line rows exchange text alone; their caret and selection are not carried over.
        m_multi->setPlainText(c->text());
    }
    m_syncing = false;
    update();  // date text and placeholder follow the field
}

// The opposite direction, run on typing and, for a single line, on caret moves and selection
// changes too. A row without a controller keeps its text in the editor.
void AddSaleFormField::syncToController() {
    SaleTextField *c = m_p.controller;
    if (!c || m_syncing)
        return;
    m_syncing = true;
    if (m_line) {
        // Without a selection both ends are the caret. With "abc" selected from position 2 the
        // range is 2 to 5.
        int s = m_line->cursorPosition(), e = s;
        if (m_line->hasSelectedText()) {
            s = m_line->selectionStart();
            e = s + int(m_line->selectedText().size());
        }
        c->setValue(m_line->text(), s, e);
    } else {
        c->setText(m_multi->toPlainText());
    }
    m_syncing = false;
    update();
}

// Computed rows do nothing. Pickers just run their handler; editable rows run it if they have one
// and then take the keyboard, unless the editor is hidden.
void AddSaleFormField::handleTap() {
    if (m_p.readOnly && !m_p.onTap)
        return;
    if (m_p.onTap)
        m_p.onTap();
    if (!isEffectivelyReadOnly()) {
        QWidget *input = m_line ? static_cast<QWidget *>(m_line) : m_multi;
        if (input->isVisible())
            input->setFocus(Qt::MouseFocusReason);
    }
}

void AddSaleFormField::handleFocusIn(Qt::FocusReason reason) {
    // An amount row reports itself through onTap however the keyboard came to it, so reaching it
    // by Tab has the same effect as tapping it.
    if (isSystemNumericInput() && isVisible() && m_p.onTap)
        m_p.onTap();
    // Given back after the form built its rows again, or with its window coming back: the caret
    // and selection stay as they were.
    if (!m_line || m_line->text().isEmpty() || FocusKeeper::givingBack() || reason == Qt::ActiveWindowFocusReason)
        return;
    // After a click the press places the caret; selecting after the frame keeps the whole value
    // selected, so the next key replaces it.
    QPointer<AddSaleFormField> self(this);
    FrameCallback::afterPaint(this, [self] {
        if (self && self->m_line->hasFocus())
            self->m_line->selectAll();
    });
}

// Watches the editor from outside. True is returned in two cases, the shortened picker text and
// plain Enter; other events continue to the editor.
bool AddSaleFormField::eventFilter(QObject *watched, QEvent *event) {
    QWidget *input = m_line ? static_cast<QWidget *>(m_line) : m_multi;
    if (watched == input) {
        if (event->type() == QEvent::FocusIn) {
            handleFocusIn(static_cast<QFocusEvent *>(event)->reason());
        } else if (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn) {
            update();
        } else if (event->type() == QEvent::Paint && m_line && m_p.showPickerArrow && !m_line->hasFocus()) {
            // A picked name longer than its box shows its start and ends in "…", not a tail cut
            // off at the box's left edge.
            const QFontMetricsF fm(m_line->font());
            const QRect r = m_line->contentsRect().adjusted(2, 0, -2, 0);
            if (fm.horizontalAdvance(m_line->text()) > r.width()) {
                QPainter p(m_line);
                p.setFont(m_line->font());
                p.setPen(m_line->palette().color(QPalette::Text));
                p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(m_line->text(), Qt::ElideRight, r.width()));
                // Stops the line edit from painting its own, cut text over the shortened one.
                return true;
            }
        } else if (event->type() == QEvent::KeyPress && m_line) {
            auto *ke = static_cast<QKeyEvent *>(event);
            const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            // Enter with Ctrl is left alone, so the save shortcut can still receive it.
            if (enter && !(ke->modifiers() & Qt::ControlModifier)) {
                // Enter moves on like Tab in the entry forms, to the next input: past the
                // switches and picker rows, which Tab stops on.
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                // A real Tab event is sent, so the form's own tab order and focus policies decide
                // where the keyboard goes.
                QApplication::sendEvent(m_line, &tab);
                // The limit ends the search on a form where Tab keeps landing on switches and
                // pickers.
                for (int i = 0; i < 8; ++i) {
                    QWidget *now = QApplication::focusWidget();
                    auto *row = qobject_cast<AddSaleFormField *>(now);
                    // Without a focus widget both casts give null and the loop ends here, so no
                    // event is sent to a null target.
                    if (!qobject_cast<AddSaleInlineOption *>(now) && !(row && row->isPickerRow()))
                        break;
                    QKeyEvent again(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                    QApplication::sendEvent(now, &again);
                }
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Just the box reacts: a click on the label or the unit does nothing. Clicks on an editable line
// go to the line edit and do not arrive here.
void AddSaleFormField::mouseReleaseEvent(QMouseEvent *e) {
    if (m_box.contains(e->position().toPoint()))
        handleTap();
}

// The helper line counts while the row is focused: a normal row of 42 grows by 5 + 16.8 to 63.8,
// rounded up to 64. The box height has to follow the same rule as in relayout.
QSize AddSaleFormField::sizeHint() const {
    const auto &m = m_p.metrics;
    double boxH;
    if (m_p.maxLines == 1)
        boxH = std::max(m.rowHeight, m_p.minHeight.value_or(0));
    else
        boxH = m_p.minHeight.value_or(48);
    double h = boxH;
    if (m_p.isFocus && m_p.helperText && !m_p.helperText->isEmpty())
        h += (m.compact ? 4 : 5) + 12 * 1.4;
    return {int(m.labelColumnWidth + m.labelGap + 120 + m.trailingColumnWidth()), int(std::ceil(h))};
}

// A minimum width of 0 lets the layout narrow the row; relayout then takes the loss from the box.
QSize AddSaleFormField::minimumSizeHint() const { return {0, sizeHint().height()}; }

void AddSaleFormField::resizeEvent(QResizeEvent *) { relayout(); }

// On a normal row a name 100 px wide needs 100 + 20 + 22 + 6 = 148. relayout compares this with
// the box to decide whether the name would be cut.
int AddSaleFormField::pickedTextWidth() const {
    // The name, the line edit's own margins, the box's padding and the chevron beside it.
    const auto &m = m_p.metrics;
    const int padX = m.compact ? 8 : 10;
    const int chevron = (m.compact ? 18 : 20) + 2;
    return int(std::ceil(QFontMetricsF(m_line->font()).horizontalAdvance(m_line->text()))) + 2 * padX + chevron + 6;
}

// Computes the label, box, unit and switch rectangles that paintEvent and mouseReleaseEvent use
// later, then places the child widgets. It has to run again after a change of size, metrics or
// picked text.
void AddSaleFormField::relayout() {
    const auto &m = m_p.metrics;
    const int boxH = m_p.maxLines == 1 ? int(std::ceil(std::max(m.rowHeight, m_p.minHeight.value_or(0))))
                                       : int(std::ceil(m_p.minHeight.value_or(48)));
    const int labelW = int(std::ceil(m.labelColumnWidth));
    m_label = QRect(0, 0, labelW, boxH);
    const int x0 = labelW + int(std::round(m.labelGap));
    int boxW;
    // With a fixed box width the switches follow the unit's real text and not the reserved column:
    // label end 80, box 100 and a unit 14 wide put them at 80 + 100 + 6 + 14 + 8 = 208.
    if (m_p.inputMaxWidth) {
        boxW = int(*m_p.inputMaxWidth);
        int x = x0 + boxW;
        m_unit = m_p.suffixUnit ? QRect(x + 6, 0, int(m.unitReserveWidth), boxH) : QRect();
        if (m_p.suffixUnit)
            x += 6 + int(AddSaleFormLayoutMetrics::measureUnitTextWidth(*m_p.suffixUnit, m.unitFontSize));
        m_options = QRect(x + 8, 0, int(m.optionSlotWidth), boxH);
    } else {
        // A row with nothing after its box (a picker's choice, the note) gives the box the switch
        // slot, which it never fills: a chosen name is not cut while that space stays empty. The
        // unit column stays, so the boxes end with the units down the form.
        const bool trails = (m_p.suffixUnit && !m_p.suffixUnit->isEmpty()) || !m_p.options.isEmpty();
        int trailing = int(std::ceil(trails ? m.trailingColumnWidth() : m.unitInputGap + m.unitReserveWidth));
        // A chosen name that box would cut takes the empty unit column too (the row's whole end).
        if (!trails && m_p.showPickerArrow && m_line && !m_line->text().isEmpty() &&
            pickedTextWidth() > width() - x0 - trailing)
            trailing = 0;
        // The box takes what is left: 360 wide with 80 before it and 110 after it gives 170. Below
        // 40 it stops shrinking, and the columns after it move past the row's edge.
        boxW = std::max(40, width() - x0 - trailing);
        const int ux = x0 + boxW + int(m.unitInputGap);
        m_unit = QRect(ux, 0, int(m.unitReserveWidth), boxH);
        m_options = QRect(ux + int(m.unitReserveWidth + m.unitOptionGap), 0, int(m.optionSlotWidth), boxH);
    }
    m_box = QRect(x0, 0, boxW, boxH);
    // paintEvent uses the same horizontal padding for placeholder and date text, so they would
    // shift against typed text if just one place changed.
    const int padX = m.compact ? 8 : 10, padY = m.compact ? 2 : 3;
    QRect inner = m_box.adjusted(padX, padY, -padX, -padY);
    if (m_p.showPickerArrow)
        inner.setRight(inner.right() - (m.compact ? 18 : 20) - 2);
    if (m_line)
        m_line->setGeometry(inner);
    else
        m_multi->setGeometry(inner.adjusted(-4, 0, 0, -3));
    // Switches right-aligned in their slot.
    const int gap = m.compact ? 6 : 8;
    // Placed from the last switch back to the first. QRect::right() is the last pixel inside,
    // hence the + 1 below: with right 299 and a width of 45 the switch covers 255 to 299, and
    // after a gap of 8 the next one ends at 246.
    int right = m_options.right();
    for (qsizetype i = m_p.options.size() - 1; i >= 0; --i) {
        QWidget *o = m_p.options[i];
        const QSize hint = o->sizeHint();
        const int w = std::min(hint.width(), m_options.width());
        o->setGeometry(right - w + 1, (boxH - hint.height()) / 2, w, hint.height());
        right -= w + gap;
    }
}

void AddSaleFormField::paintEvent(QPaintEvent *) {
    // The refresh stores the new colour, so the repaint it causes finds both equal and does not
    // refresh again.
    if (valueColor() != m_lastValueColor)
        refreshInputLook();  // the theme changed
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    const auto &m = m_p.metrics;
    const QColor primary = KitTheme::current().primary;
    const bool single = m_p.maxLines == 1;
    // Label: right-aligned, shrunk to fit.
    const KitMetrics::FittedText label = KitMetrics::fitOneLine(KitMetrics::font(m.labelFontSize, 700), m_p.label, m_label.width());
    p.setFont(label.font);
    p.setPen(m_p.isFocus ? KitTheme::textTint(primary) : pal.bodyText);
    p.drawText(m_label, Qt::AlignRight | (single ? Qt::AlignVCenter : Qt::AlignTop), label.text);
    if (m_p.showInputBorder) {
        const QRectF box = QRectF(m_box).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setBrush(pal.softBackground);
        const QColor rest = withAlpha(pal.outline, entityIsDark(this) ? 0.9 : 0.7);
        // The border is mixed channel by channel, alpha included, from the resting outline to the
        // theme colour, while its width grows from 1 to 1.5.
        const double t = m_focusT;
        const QColor border = QColor::fromRgbF(rest.redF() + (primary.redF() - rest.redF()) * t,
                                               rest.greenF() + (primary.greenF() - rest.greenF()) * t,
                                               rest.blueF() + (primary.blueF() - rest.blueF()) * t,
                                               rest.alphaF() + (primary.alphaF() - rest.alphaF()) * t);
        p.setPen(QPen(border, 1.0 + 0.5 * t));
        p.drawRoundedRect(box, 10, 10);
    }
    if (m_p.showPickerArrow) {
        const int s = m.compact ? 18 : 20;
        // The arrow stands in the strip that relayout keeps free at the right of the box, so it
        // does not cover the text.
        const QRectF a(m_box.right() - 6 - s, m_box.center().y() - s / 2.0, s, s);
        p.setPen(QPen(pal.mutedText, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath chevron;
        chevron.moveTo(a.center().x() - s * 0.12, a.center().y() - s * 0.25);
        chevron.lineTo(a.center().x() + s * 0.13, a.center().y());
        chevron.lineTo(a.center().x() - s * 0.12, a.center().y() + s * 0.25);
        p.drawPath(chevron);
    }
    if (showsDateText()) {
        const QString text = m_p.controller ? m_p.controller->text() : QString();
        const double px = m.compact ? 12 : 13;
        // The text scale is held to 1.05 here, at most 13 x 1.05 = 13.65, so that a full date
        // still fits a narrow box.
        QFont f = KitMetrics::font(px * std::clamp(TextScaleScope::of(this), 1.0, 1.05), m_p.fontWeight);
        p.setFont(f);
        p.setPen(text.isEmpty() ? pal.mutedText : valueColor());
        const int padX = m.compact ? 8 : 10;
        p.drawText(m_box.adjusted(padX, 0, -padX - (m_p.showPickerArrow ? 22 : 0), 0), Qt::AlignVCenter | Qt::AlignLeft,
                   text.isEmpty() ? m_p.hintText : text);
    }
    // A row without a controller counts as empty and shows its hint. Date rows drawn above are
    // left out, as they have already painted theirs.
    const bool empty = m_p.controller ? m_p.controller->text().isEmpty() : true;
    if (empty && !m_p.hintText.isEmpty() && !showsDateText()) {
        // The placeholder has its own size (smaller on phone widths), so the row draws it.
        const int padX = m.compact ? 8 : 10;
        p.setFont(KitMetrics::font(m_hintPx, 400));
        p.setPen(pal.mutedText);
        p.drawText(m_box.adjusted(padX + 1, 0, -padX - (m_p.showPickerArrow ? 22 : 0), 0),
                   Qt::AlignLeft | (single ? Qt::AlignVCenter : Qt::AlignTop), m_p.hintText);
    }
    if (m_p.suffixUnit && !m_p.suffixUnit->isEmpty()) {
        const KitMetrics::FittedText unit = KitMetrics::fitOneLine(KitMetrics::font(m.unitFontSize, 600), *m_p.suffixUnit, m_unit.width());
        p.setFont(unit.font);
        p.setPen(pal.mutedText);
        p.drawText(m_unit, Qt::AlignLeft | Qt::AlignVCenter, unit.text);
    }
    // Drawn below the box in the extra height sizeHint adds for the focused row; the gap has to be
    // the same in both.
    if (m_p.isFocus && m_p.helperText && !m_p.helperText->isEmpty()) {
        const int gap = m.compact ? 4 : 5;
        p.setFont(KitMetrics::font(12, 600));
        p.setPen(KitTheme::textTint(primary));
        p.drawText(QRect(m_box.x(), m_box.bottom() + 1 + gap, width() - m_box.x(), height() - m_box.bottom() - gap),
                   Qt::AlignLeft | Qt::AlignTop, *m_p.helperText);
    }
}

// ---- shortcuts and focus scope ----

void AddSaleFormShortcuts::install(QWidget *form, int kind) {
    // Saving is signalled by raising a counter, for example from 3 to 4, so a second press is
    // again a change to its listeners. The container is looked up at the press, and without one
    // nothing happens.
    const auto raise = [kind] {
        if (StateContainer *c = StateContainer::instance()) {
            auto &saves = c->holder(SaleInputProviders::savableProvider(kind));
            saves.setState(saves.state() + 1);
        }
    };
    // Return and the keypad's Enter are different keys to Qt, so both need a sequence.
    for (const QKeySequence &seq : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
                                    QKeySequence(Qt::CTRL | Qt::Key_S)}) {
        auto *sc = new QShortcut(seq, form);
        // The shortcut works while the focus is inside this form, so two open forms do not both
        // answer it.
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(sc, &QShortcut::activated, form, raise);
    }
}

DetailRecordFocusScope::DetailRecordFocusScope(int kind, int fieldIndex, std::function<void(bool)> onChange,
                                               QObject *parent, AddSaleFormField *row)
    : QObject(parent), m_kind(kind), m_index(fieldIndex), m_onChange(std::move(onChange)) {
    // The row is watched as well as its editor, because a picker row holds the keyboard itself.
    if (row) {
        row->installEventFilter(this);
        if (QWidget *input = row->lineEdit() ? static_cast<QWidget *>(row->lineEdit()) : row->textEdit())
            input->installEventFilter(this);
        // The keys on one of its switches (given back there by a picker opened by a key) are in
        // the row too: it is drawn as the current one, not the row the picker was for.
        for (QWidget *option : row->params().options)
            option->installEventFilter(this);
    }
    // Without a container the scope stays inactive and the callback is not even given a first
    // value.
    StateContainer *c = StateContainer::instance();
    if (!c)
        return;
    auto &holder = c->holder(SaleInputProviders::focusIndexProvider(kind));
    // Taken before subscribing, so the first change is compared with the true starting state.
    m_focused = holder.state() == m_index;
    // The index is shared by the rows of one kind. When it goes from 2 to 5, the scope of row 2
    // reports false, that of row 5 reports true, and the others stay silent.
    m_subscriptions << holder.subscribe(this, [this](int focused) {
        const bool now = focused == m_index;
        if (now == m_focused)
            return;
        m_focused = now;
        if (m_onChange)
            m_onChange(now);
    });
    // This runs inside the constructor, so whatever the callback touches has to exist already.
    if (m_onChange)
        m_onChange(m_focused);
}

// Moving between a row's editor and its own switches stores the same index again, which leaves
// m_focused unchanged and triggers no callback.
bool DetailRecordFocusScope::eventFilter(QObject *, QEvent *event) {
    if (event->type() == QEvent::FocusIn)
        if (StateContainer *c = StateContainer::instance())
            c->holder(SaleInputProviders::focusIndexProvider(m_kind)).setState(m_index);
    // The scope just observes; the watched widget still handles its focus event.
    return false;
}
