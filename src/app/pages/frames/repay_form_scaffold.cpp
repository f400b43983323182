/*
 * Lays out a repayment form: a buyer header and a card of labelled rows in a scrolling column,
 * with a foot for pinned widgets. The constructor builds the frame, the caller then fills it
 * through addRow(), addBelowCard() and the pin methods, and the make methods supply ready contents
 * for the rows. Each resize runs relayout(), which picks the wide or compact form and applies
 * padding, text scale, label widths and row directions to the recorded rows. The note editor
 * included here limits its own text and grows from one line to two.
 */
#include "pages/frames/repay_form_scaffold.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "pages/parts/counted_note.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/parts/form_action_foot.h"
#include "pages/metrics/main_adaptive_layout.h"
#include "pages/metrics/prepay_adaptive_layout.h"
#include "widgets/capped_width_body.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/field_placeholder.h"
#include "widgets/kit_text.h"
#include "widgets/line_icon.h"
#include "widgets/my_app_bar.h"
#include "widgets/my_scroll_view.h"
#include "widgets/tap_area.h"
#include "widgets/text_scale_scope.h"
#include "util/font_scale_utils.h"
#include "util/string_extension.h"
#include "widgets/layer_stack.h"

namespace {

// The thin rule between two rows of the card.
class RowDivider : public QWidget {
public:
    RowDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        QColor c = entityPalette(this).outline;
        // Multiplies the palette's own alpha instead of replacing it, so an outline that is
        // already half transparent ends at 0.35.
        c.setAlphaF(c.alphaF() * 0.7);
        p.fillRect(rect(), c);
    }
};

// The date row's tap target: the date text and a calendar icon at the right end.
class DateTap : public TapArea {
public:
    explicit DateTap(std::function<void()> onTap) : TapArea(std::move(onTap)) {
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("日期"));
        LayerStack::markPickerField(this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // The stretch takes the spare width and so pushes the date and icon to the right end,
        // while the whole row stays tappable.
        row->addStretch();
        text = new KitText(QString(), 15, 600, [](const QWidget *w) { return entityPalette(w).strongText; }, this);
        TextScaleScope::setBasePixelSize(text, 15);
        row->addWidget(text);
        row->addWidget(new LineIcon(LineIcon::Kind::calendar, 18, [](const QWidget *w) { return entityPalette(w).mutedText; },
                                    this));
        setMinimumHeight(36);
    }
    KitText *text;
};

// The selector names the widget type, so the rule must be built with the type it is set on.
// HexArgb keeps the colour's alpha, which the plain name would drop.
QString lineEditSheet(const QColor &color, int weight, const char *type = "QLineEdit") {
    return QStringLiteral("%1{border:none;background:transparent;color:%2;font-weight:%3;}")
        .arg(QLatin1String(type))
        .arg(color.name(QColor::HexArgb))
        .arg(weight);
}

}  // namespace

RepayNoteEdit::RepayNoteEdit(int maxLength, QWidget *parent) : QPlainTextEdit(parent), m_maxLength(maxLength) {
    setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next field of the form instead of typing a tab into the note.
    setTabChangesFocus(true);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(2);
    viewport()->setAutoFillBackground(false);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Typed or pasted, the note keeps its first characters; a line break is no part of it. A
        // cut comes back here once more, with the kept text.
        if (!CountedNote::keepWithin(this, m_maxLength, true))
            fitHeight();
    });
    // The text has not changed yet at this point, so the first height has to be set by hand.
    fitHeight();
}

void RepayNoteEdit::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter adds no line break; ignoring the event lets the parent widgets handle the key.
        e->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void RepayNoteEdit::resizeEvent(QResizeEvent *e) {
    QPlainTextEdit::resizeEvent(e);
    // A new width wraps the text differently and may change the number of lines.
    fitHeight();
}

void RepayNoteEdit::changeEvent(QEvent *e) {
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        fitHeight();
}

// Measures the text as wrapped to the viewport and fixes the height for one or two lines. With a
// line spacing of 18 and the margin of 2, two lines give 36 + 4 + 4 = 44, and one gives 26, which
// is raised to the minimum of 32.
void RepayNoteEdit::fitHeight() {
    const QFontMetricsF fm(font());
    const qreal margin = document()->documentMargin();
    // Kept at 1 or more, because the viewport can be narrower than its margins before the first
    // layout.
    const int avail = std::max(1, int(viewport()->width() - 2 * margin));
    // An empty note is measured as a single space.
    const QString text = toPlainText().isEmpty() ? QStringLiteral(" ") : toPlainText();
    const qreal textH = fm.boundingRect(QRectF(0, 0, avail, 1e6), Qt::TextWrapAnywhere, text).height();
    const int lines = std::clamp(int(std::round(textH / fm.lineSpacing())), 1, 2);
    m_lines = lines;
    const int h = int(std::ceil(lines * fm.lineSpacing() + 2 * margin)) + 4;
    if (height() != h || minimumHeight() != h)
        setFixedHeight(std::max(h, 32));
}

QString RepayFormScaffold::titleFor(const QString &buyerName, const QString &action) {
    // An empty name still leaves the dash in front: the action "X" alone gives "-X".
    return (buyerName.isEmpty() ? QString() : StringExtension::isolated(buyerName)) + u'-' + action;
}

RepayFormScaffold::RepayFormScaffold(const QString &title, const BodyFactory &body, QWidget *parent) : QWidget(parent) {
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_appBar = new MyAppBar(title);
    page->addWidget(m_appBar);

    m_column = new QWidget;
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);

    m_header = new QWidget;
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(4, 4, 4, 10);
    header->setSpacing(10);
    m_buyerLabel = new KitText(QString(), 14, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    m_buyerName = new KitText(QString(), 18, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    TextScaleScope::setBasePixelSize(m_buyerLabel, 14);
    TextScaleScope::setBasePixelSize(m_buyerName, 18);
    // relayout() addresses this stretch by index 0. At 1 it balances the last stretch and centres
    // label and name; at 0 they start at the left. Nothing may be inserted before it without
    // changing that index.
    header->addStretch(0);
    header->addWidget(m_buyerLabel);
    header->addWidget(m_buyerName);
    header->addStretch(1);
    m_columnLayout->addWidget(m_header);

    auto *rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_card = new EntitySurfaceCard(rows, QMargins(14, 4, 14, 4));
    m_columnLayout->addWidget(m_card);

    // The factory wraps the column in a width-capped body, whose maximum relayout() sets later.
    m_body = body(m_column);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(m_body);
    // Takes up the spare height, so a short form stays at the top of the viewport.
    contentLayout->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    TextScaleScope::makeTransparent(m_scroll);
    useThinScrollBar(m_scroll);
    // As wide as the card: the column reaches past it by its room for the card's shadow.
    m_foot = new FormActionFoot(m_scroll, m_card);
    page->addWidget(FormActionFoot::stack(m_scroll, m_foot), 1);
    setBuyerName(QString());
}

QString RepayFormScaffold::buyerLabelText() const { return m_buyerLabel->text(); }
QString RepayFormScaffold::buyerNameText() const { return m_buyerName->text(); }

void RepayFormScaffold::setBuyerName(const QString &name) {
    // The name is kept as given; the dash for an empty one exists only in the label.
    m_name = name;
    m_buyerName->setText(name.isEmpty() ? QStringLiteral("—") : name);
}

// Adds a labelled row to the card, with a divider above it unless it is the first. The content
// goes into the row's layout, which makes the row its parent. The returned row is the handle that
// setRowShown() expects.
QWidget *RepayFormScaffold::addRow(const QString &label, QWidget *content, bool stackOnCompact) {
    QWidget *divider = nullptr;
    if (!m_rows.isEmpty()) {
        divider = new RowDivider;
        m_rowsLayout->addWidget(divider);
    }
    auto *row = new QWidget;
    auto *box = new QBoxLayout(QBoxLayout::LeftToRight, row);
    box->setContentsMargins(0, 8, 0, 8);
    box->setSpacing(8);
    auto *text = new KitText(label, 14, 500, [](const QWidget *w) { return entityPalette(w).bodyText; });
    TextScaleScope::setBasePixelSize(text, 14);
    box->addWidget(text, 0, Qt::AlignVCenter);
    box->addWidget(content, 1);
    // A switch row carries its own label across the whole row.
    if (label.isEmpty())
        text->hide();
    m_rowsLayout->addWidget(row);
    // The divider is recorded with its row so that both can be hidden together. A hidden label is
    // recorded too, since relayout() sets the label width of each row without a null test.
    m_rows.append({row, divider, text, box, stackOnCompact});
    // Before the first layout the coming resize covers this row. Afterwards nothing else might
    // trigger it, so the label width and direction are applied now.
    if (m_laidOut)
        relayout();
    return row;
}

void RepayFormScaffold::setRowShown(QWidget *row, bool shown) {
    for (const Row &r : m_rows) {
        // A widget that is not one of the rows matches nothing, and the call has no effect.
        if (r.row != row)
            continue;
        r.row->setVisible(shown);
        if (r.divider)
            r.divider->setVisible(shown);
    }
}

void RepayFormScaffold::addBelowCard(QWidget *w, int gapAbove) {
    m_columnLayout->addSpacing(gapAbove);
    m_columnLayout->addWidget(w);
}

void RepayFormScaffold::pinUnder(QWidget *w) { m_foot->add(w); }

FormSentLine *RepayFormScaffold::sentLine() const { return m_foot->sentLine(); }

void RepayFormScaffold::pinWarning(QWidget *w) { m_foot->add(w, m_columnLayout); }

RepayFormScaffold::DateRow RepayFormScaffold::makeDateRow(std::function<void()> onTap) {
    auto *tap = new DateTap(std::move(onTap));
    // The text label is a child of the tap area, so it lives only as long as that does.
    return {tap, tap->text};
}

// Builds the fill button, the currency sign and the amount field in one box. The box has no parent
// yet: the caller owns it until it is put into a layout, for instance by addRow().
RepayFormScaffold::AmountRow RepayFormScaffold::makeAmountRow(const QString &fillText, KitInk::Role tone,
                                                              std::function<void()> onFill) {
    AmountRow out;
    out.box = new QWidget;
    auto *row = new QHBoxLayout(out.box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    out.fill = new StyledButton(
        fillText,
        [tone](const QWidget *w) {
            ButtonStyle s = EntityControlStyles::secondaryOutlined(w, 28, 14);
            s.foreground = KitInk::color(tone);
            // The border follows the tone just set, replacing the one from the shared outlined
            // style.
            s.border = s.foreground;
            s.fontPx = 12;
            s.padding = QMargins(10, 0, 10, 0);
            return s;
        },
        std::move(onFill));
    out.fill->setAccessibleName(fillText);
    row->addWidget(out.fill, 0, Qt::AlignVCenter);
    auto *yuan = new KitText(QStringLiteral("¥"), 18, 700, [tone](const QWidget *) { return KitInk::color(tone); });
    TextScaleScope::setBasePixelSize(yuan, 18);
    row->addWidget(yuan, 0, Qt::AlignVCenter);
    out.edit = new QLineEdit;
    out.edit->setPlaceholderText(QStringLiteral("请输入金额"));
    out.edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only a hint for the input method, such as which on-screen keyboard to offer; it does not
    // filter the text.
    out.edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    out.edit->setStyleSheet(lineEditSheet(KitInk::color(tone), 700));
    FieldPlaceholder::keepReadable(out.edit);
    out.edit->setMinimumHeight(36);
    TextScaleScope::setBasePixelSize(out.edit, 20);
    row->addWidget(out.edit, 1);
    return out;
}

RepayFormScaffold::NoteRow RepayFormScaffold::makeNoteRow() {
    NoteRow out;
    out.edit = new RepayNoteEdit(kNoteMax);
    // The counter is given the same limit as the editor; with different values it would show a
    // maximum that the editor does not keep.
    const CountedNote note = CountedNote::build(out.edit, kNoteMax, QStringLiteral("备注信息（最多15字）"),
                                                lineEditSheet(entityPalette(this).strongText, 400, "QPlainTextEdit"));
    out.box = note.box;
    out.counter = note.counter;
    return out;
}

KitText *RepayFormScaffold::makeValueText(KitInk::Role color) {
    auto *t = new KitText(QString(), 18, 700, [color](const QWidget *) { return KitInk::color(color); });
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TextScaleScope::setBasePixelSize(t, 18);
    t->setMinimumHeight(32);
    return t;
}

void RepayFormScaffold::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

void RepayFormScaffold::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}

void RepayFormScaffold::relayout() {
    // The viewport has no width until it is laid out, so the scaffold's own width stands in. Wide
    // or compact is decided by the scaffold's width alone.
    const int w = m_scroll->viewport()->width() > 0 ? m_scroll->viewport()->width() : width();
    const bool wide = width() >= kWideFrom;
    // The first run counts as a switch, so scale and signal are also applied to a form that opens
    // compact.
    const bool switched = !m_laidOut || wide != m_wide;
    m_wide = wide;
    m_laidOut = true;
    const QMargins pad = wide ? PrepayAdaptiveLayout::pagePadding(width()) : QMargins(10, 8, 10, 8);
    // The column clips its cards' shadows: it leaves them the room they reach, at the sides out of
    // the page's padding, so that the cards keep their place and width.
    const QMargins reach = EntitySurfaceCard::shadowReach();
    // Never more than the padding, so the subtraction below cannot go negative. With a shadow
    // reach of 12 and a padding of 10, side is 10: the content margin falls to 0 and the column
    // adds the 10 back, leaving the card where it was.
    const int side = std::min({reach.left(), reach.right(), pad.left(), pad.right()});
    m_columnLayout->setContentsMargins(side, 0, side, reach.bottom());
    m_scroll->widget()->layout()->setContentsMargins(pad.left() - side, pad.top(), pad.right() - side,
                                                     std::max(0, pad.bottom() - reach.bottom()));
    // The cap applies to the column with its side margins, so both are added; otherwise the cards
    // would be 2 * side narrower than the limit.
    m_body->setMaxWidth((wide ? kWideColumn : kCompactMax) + 2 * side);
    // Wide forms are drawn without the width's text scale, in somewhat larger type; the user's
    // font-size option applies at every width.
    const double scale = wide ? FontScaleUtils::combine(1.08) : MainAdaptiveLayout::pageTextScale(w);
    // Resizes come in quick succession, so the scale is set again only when it differs or the form
    // has switched.
    if (TextScaleScope::of(m_column) != scale || switched)
        TextScaleScope::setScale(m_column, scale);
    m_buyerLabel->setText(wide ? QStringLiteral("买家") : QStringLiteral("买 家"));
    // Centred on wide layouts, from the start on compact ones.
    static_cast<QHBoxLayout *>(m_header->layout())->setStretch(0, wide ? 1 : 0);
    for (const Row &r : m_rows) {
        r.label->setFixedWidth(wide ? 96 : 72);
        // Only rows that asked for it are stacked, and only in the compact form; the others keep
        // the label beside the content.
        r.box->setDirection(r.stack && !wide ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    }
    // Sent last, so that receivers find margins, scale and row directions already in place.
    if (switched)
        Q_EMIT layoutSwitched(wide);
}
