/*
 * Evaluates typed arithmetic over Decimal, keeps a short list of results, and builds the keypad
 * and the dialog that shows both. A key, clicked or typed, goes through FloatingCalculator::press,
 * which edits the expression text, recounts it with CalcEvaluator and then calls back with the
 * key, a value and the expression. The dialog's callback passes "=" results to the CalcHistory it
 * shares with its owner and refreshes the list. Sizes come from CalcDialogLayout::of, which must
 * fill m_layout before the dialog places or paints its parts. The layout and the keypad both build
 * on FloatingCalculator::kMinHeight, so a change to the key metrics moves both.
 */
#include "home/page/add_sale/add_sale_calculator.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "util/font_scale_utils.h"
#include "widgets/app_list_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/text_scale_scope.h"

using KitMetrics::withAlpha;

// ---- evaluator ----

namespace {

const QString kDivZero = QStringLiteral("不能除以0");
const QString kIncomplete = QStringLiteral("算式不完整");
const QString kOverflow = QStringLiteral("结果超出范围");

// A recursive descent parser with one method per level of binding: expr (+ -), term (× ÷), unary
// (signs), postfix (%), primary (numbers and parentheses). All share pos, which only moves
// forward. An empty optional means failure, and each caller passes it straight up.
struct Parser {
    QString s;
    int pos = 0;
    QString error;

    // Skips blanks and so moves pos even though it takes no character. The null QChar it gives at
    // the end is what evaluate tests to see that the whole text was read.
    QChar peek() {
        while (pos < s.size() && s[pos].isSpace())
            ++pos;
        return pos < s.size() ? s[pos] : QChar();
    }
    static bool isPlus(QChar c) { return c == QLatin1Char('+'); }
    static bool isMinus(QChar c) { return c == QLatin1Char('-') || c == QChar(0x2212); }
    static bool isTimes(QChar c) { return c == QLatin1Char('*') || c == QChar(0x00D7) || c == QLatin1Char('x'); }
    static bool isDivide(QChar c) { return c == QLatin1Char('/') || c == QChar(0x00F7); }

    // Keeps the first reason given. Returning nullopt lets methods with different optional types
    // end with "return fail(...)".
    std::nullopt_t fail(const QString &why) {
        if (error.isEmpty())
            error = why;
        return std::nullopt;
    }

    // A number as read, with the number a trailing % was taken of ("10%": 0.1 of 10), so an
    // addend can be read as a share of what stands before it.
    struct Operand {
        Decimal value;
        std::optional<Decimal> percentOf;
    };

    // Counts from left to right, so each share is of the running total: 50-20%-10% goes 50, then
    // 50-10 = 40, then 40-4 = 36. It stops without an error at a character it does not know, which
    // the caller has to check.
    std::optional<Decimal> expr() {
        auto first = term();
        if (!first)
            return std::nullopt;
        // The first term has nothing before it to be a share of, so its plain value counts: 10%+5
        // is 0.1+5 = 5.1.
        Decimal left = first->value;
        for (;;) {
            const QChar c = peek();
            if (!isPlus(c) && !isMinus(c))
                break;
            ++pos;
            auto right = term();
            if (!right)
                return std::nullopt;
            // A share: left × n / 100, multiplied first so the share of a decimal stays exact.
            const Decimal addend =
                right->percentOf ? left * *right->percentOf / Decimal::fromInt(100) : right->value;
            // The result is checked after every step, so a chain ends at the first value Decimal
            // cannot hold.
            left = isPlus(c) ? left + addend : left - addend;
            if (!left.isValid())
                return fail(kOverflow);
        }
        return left;
    }
    // A term that is a percentage alone ("10%", "-10%") keeps what the % was taken of.
    std::optional<Operand> term() {
        auto left = unary();
        if (!left)
            return std::nullopt;
        for (;;) {
            const QChar c = peek();
            if (!isTimes(c) && !isDivide(c))
                break;
            ++pos;
            auto right = unary();
            if (!right)
                return std::nullopt;
            // Tested before dividing so that the user is told of the zero and not of a range
            // error. The value after % and sign counts, so 5÷0% ends here too.
            if (isDivide(c) && right->value.isZero())
                return fail(kDivZero);
            // percentOf is dropped once a factor joins in, which makes the term a plain number: in
            // 200+10%×2 the term is 0.1×2 = 0.2 and the sum 200.2, not a share of 200.
            left = Operand{isTimes(c) ? left->value * right->value : left->value / right->value, std::nullopt};
            if (!left->value.isValid())
                return fail(kOverflow);
        }
        return left;
    }
    // Signs may be stacked, one call for each: --5 is 5. They bind more loosely than %, so -10% is
    // read as the negative of 10%.
    std::optional<Operand> unary() {
        const QChar c = peek();
        if (isMinus(c) || isPlus(c)) {
            ++pos;
            auto v = unary();
            if (!v || isPlus(c))
                return v;
            // Both numbers change sign, since expr uses percentOf and term uses value: 200+-10% is
            // 200 + 200×(-10)/100 = 180.
            return Operand{-v->value, v->percentOf ? std::optional(-*v->percentOf) : std::nullopt};
        }
        return postfix();
    }
    // Each further % works on the value so far. For 10%% the first gives 0.1 of 10 and the second
    // 0.001 of 0.1, so 200+10%% adds 200×0.1/100 = 0.2.
    std::optional<Operand> postfix() {
        auto v = primary();
        if (!v)
            return std::nullopt;
        Operand o{*v, std::nullopt};
        while (peek() == QLatin1Char('%')) {
            ++pos;
            o.percentOf = o.value;
            o.value = o.value / Decimal::fromInt(100);
        }
        return o;
    }
    // Returns a bare Decimal, so a percentage inside parentheses is no longer a share outside
    // them: 200+(10%) is 200.1, while 200+(10)% is 220 because the % stands outside.
    std::optional<Decimal> primary() {
        const QChar c = peek();
        if (c == QLatin1Char('(')) {
            ++pos;
            auto v = expr();
            if (!v)
                return std::nullopt;
            if (peek() == QLatin1Char(')'))
                ++pos;
            else if (pos < s.size())
                return fail(kIncomplete);
            // A missing ")" at the end closes itself, as on a pocket calculator.
            return v;
        }
        // peek has already skipped the blanks, so start is the first character of the number. The
        // run takes digits and points alike and leaves it to Decimal::parse to accept them; an
        // empty run means an operand is missing, as in "5+" or "()".
        const int start = pos;
        while (pos < s.size() && ((s[pos] >= QLatin1Char('0') && s[pos] <= QLatin1Char('9')) || s[pos] == QLatin1Char('.')))
            ++pos;
        if (start == pos)
            return fail(kIncomplete);
        const auto d = Decimal::parse(QStringView(s).mid(start, pos - start));
        if (!d)
            return fail(kIncomplete);
        return d;
    }
};

}  // namespace

// Succeeds only when expr has used up the text. For "2(3)" expr stops after 2 with no error of its
// own, and the "(" left over makes the result incomplete.
CalcEvaluator::Result CalcEvaluator::evaluate(const QString &expression) {
    Parser p{expression.trimmed()};
    if (p.s.isEmpty())
        return {std::nullopt, kIncomplete};
    auto v = p.expr();
    if (v && p.peek() != QChar())
        return {std::nullopt, p.error.isEmpty() ? kIncomplete : p.error};
    if (!v)
        return {std::nullopt, p.error.isEmpty() ? kIncomplete : p.error};
    return {v, {}};
}

// An invalid number gives an empty text. Otherwise 2.5 becomes "2.500000" and loses its zeros down
// to "2.5"; the loop cannot pass the point, so zeros of the whole part stay.
QString _formatCalcNumber(Decimal x) {
    if (!x.isValid())
        return {};
    if (x.units() % Decimal::kScale == 0)
        return QString::number(x.units() / Decimal::kScale);
    QString t = x.toFixed(6);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

// Failed and blank calculations leave the list as it is, so callers may pass on every "="
// unchecked.
void CalcHistory::add(const QString &expression, std::optional<Decimal> value) {
    if (!value || !value->isValid())
        return;
    const QString text = expression.trimmed();
    if (text.isEmpty())
        return;
    const CalcHistoryItem item{text, _formatCalcNumber(*value)};
    // Only the newest entry is compared, so pressing "=" again adds nothing, but a calculation
    // repeated after a different one is listed again.
    if (!m_items.isEmpty() && m_items.first() == item)
        return;
    m_items.prepend(item);
    while (m_items.size() > kMax)
        m_items.removeLast();
}

CalcDialogLayout CalcDialogLayout::of(const QSize &window, int bottomInset, std::optional<double> fontOption) {
    CalcDialogLayout l;
    // Only h leaves out the inset. The tablet and landscape tests use the full window, so an inset
    // changes the height but not the arrangement.
    const int w = window.width(), h = window.height() - bottomInset;
    l.wide = KitMetrics::isTabletSize(window);
    // A landscape window wide enough puts the history beside the keys, however low it is.
    l.sideBySide = w > window.height() && w >= KitMetrics::kWideWidth;
    l.headerHeight = l.wide ? 52 : 44;
    const int mh = l.wide ? 72 : 16;
    // A window too small for the lower bound gets what room there is.
    const auto clampTo = [](int v, int lo, int hi) { return hi < lo ? std::max(0, hi) : std::clamp(v, lo, hi); };
    const int targetW = l.sideBySide ? 720 : l.wide ? 480 : w >= 420 ? 360 : w - 32;
    // std::clamp is undefined when the lower bound exceeds the upper, hence clampTo. With 16 at
    // each side a window 300 wide leaves 268, less than 280, and the dialog takes 268.
    l.width = clampTo(targetW, 280, w - 2 * mh);
    // Every key stays whole: the dialog grows past its usual height for them, and on a low window
    // the margins above and below give way before a key shrinks.
    const int keypad = l.headerHeight + FloatingCalculator::kMinHeight;
    int room = h - 2 * (l.wide ? 32 : 24);
    if (room < keypad)
        room = std::min(h - 2 * kMinMargin, keypad);
    const int historyMin = l.sideBySide ? 0 : kMinHistory;
    // Example for a narrow upright window 600 high without inset: the keypad needs 44+352 = 396
    // with the header, 492 with the least history, and 0.72×600 is only 432, so the target is 492.
    // The room is 600-48 = 552, so it stands.
    const int targetH = std::max(l.sideBySide ? 520 : l.wide ? 620 : int(0.72 * h), keypad + historyMin);
    l.height = clampTo(targetH, 320, room);
    l.bodyHeight = std::max(0, l.height - l.headerHeight);
    if (l.sideBySide) {
        l.calculatorHeight = l.historyHeight = l.bodyHeight;
    } else {
        // The history gives way first: it shrinks to its least, then goes.
        l.historyHeight = std::clamp(l.bodyHeight - FloatingCalculator::kMinHeight, 0, l.wide ? 168 : 148);
        // With the same layout, 600 high leaves 448-352 = 96 and the history just shows. At 500
        // high the dialog is 452 and the body 408; the 56 left over are too few, so the calculator
        // gets all 408.
        if (l.historyHeight < kMinHistory)
            l.historyHeight = 0;
        l.calculatorHeight = l.bodyHeight - l.historyHeight;
    }
    l.textScale = FontScaleUtils::combine(l.wide ? 1.04 : 1.0, fontOption);
    l.radius = l.wide ? 22 : 18;
    return l;
}

// ---- calculator ----

namespace {

// The labels are also what press receives and appends to the expression, so a label other than C
// and ⌫ has to be something the Parser reads. relayout counts on five rows of four in this order.
const QStringList kKeyRows[] = {
    {QStringLiteral("C"), QStringLiteral("("), QStringLiteral(")"), QStringLiteral("÷")},
    {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("×")},
    {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("-")},
    {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("+")},
    {QStringLiteral("%"), QStringLiteral("0"), QStringLiteral("."), QStringLiteral("⌫")},
};

// % is left out on purpose of valueSoFar: a trailing % completes a number, while a trailing
// operator still waits for one.
bool isOperatorKey(QStringView k) {
    return k == u"+" || k == u"-" || k == u"×" || k == u"÷";
}

}  // namespace

FloatingCalculator::FloatingCalculator(OnKey onKey, QWidget *parent) : QWidget(parent), m_onKey(std::move(onKey)) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("计算器"));
    const auto addKey = [this](const QString &label) {
        const bool op = isOperatorKey(label) || label == QStringLiteral("=");
        auto *b = new StyledButton(
            label,
            [op, label](const QWidget *self) {
                const auto pal = entityPalette(self);
                ButtonStyle s;
                const QColor primary = KitTheme::current().primary;
                s.background = label == QStringLiteral("=") ? primary : op ? withAlpha(primary, 0.12) : pal.softBackground;
                s.foreground = label == QStringLiteral("=") ? QColor(Qt::white) : op ? KitTheme::textTint(primary) : pal.strongText;
                s.radius = 12;
                s.fontPx = 20;
                s.fontWeight = 600;
                return s;
            },
            [this, label] { press(label); }, this);
        // Clicks leave the keyboard focus where it is, so typing can go on after a key is clicked.
        b->setFocusPolicy(Qt::NoFocus);
        m_keys << b;
    };
    for (const auto &row : kKeyRows)
        for (const QString &k : row)
            addKey(k);
    // Has to be added last: relayout gives the final entry of m_keys the full-width bottom row.
    addKey(QStringLiteral("="));
}

QString FloatingCalculator::displayText() const {
    if (!m_error.isEmpty())
        return m_error;
    return _formatCalcNumber(m_value);
}

namespace {

// The value of an expression as typed so far: a trailing operator or "(" waits for what follows,
// so "12+" is worth 12 and nothing at all 0. None while it cannot be counted ("5÷0", ".").
std::optional<Decimal> valueSoFar(QString expr) {
    // Takes off as many waiting characters as there are: "12+(" becomes "12+", then "12". The
    // parameter is a copy, so the expression itself stays whole.
    while (!expr.isEmpty() && (isOperatorKey(QStringView(expr).right(1)) || expr.endsWith(QLatin1Char('('))))
        expr.chop(1);
    if (expr.isEmpty())
        return Decimal();
    return CalcEvaluator::evaluate(expr).value;
}

}  // namespace

// The one way to change the calculator's state, for buttons and keyboard alike. The text in m_expr
// is the source, and m_value follows from it; m_evaluated marks that the last successful step was
// "=", which changes what the next key does.
void FloatingCalculator::press(const QString &key) {
    std::optional<Decimal> reported = m_value;
    if (key == QStringLiteral("C")) {
        m_expr.clear();
        m_value = Decimal();
        m_error.clear();
        m_evaluated = false;
    } else if (key == QStringLiteral("=")) {
        const auto r = CalcEvaluator::evaluate(m_expr);
        if (r.value) {
            m_value = *r.value;
            m_error.clear();
            // m_expr is not replaced by the result here, so the callback can still hand the full
            // calculation to the history.
            m_evaluated = true;
            reported = m_value;
        } else {
            // The expression stays for the user to correct.
            m_error = m_expr.trimmed().isEmpty() ? QString() : r.error;
            // A failed "=" reports no value, which CalcHistory::add then drops. On a blank
            // expression the error stays empty and the display keeps showing m_value.
            reported = std::nullopt;
        }
    } else {
        m_error.clear();
        const bool backspace = key == QStringLiteral("⌫");
        if (m_evaluated) {
            // After "=" the keys act on the result shown: ⌫ takes its last digit (and a point or
            // sign left bare), an operator or % goes on from it, anything else starts anew.
            m_evaluated = false;
            if (backspace) {
                // Works on the text as shown: "12.5" loses its 5 and then the bare point, giving
                // "12"; "-5" ends up empty, which valueSoFar counts as 0.
                m_expr = _formatCalcNumber(m_value);
                m_expr.chop(1);
                while (m_expr.endsWith(QLatin1Char('.')) || m_expr.endsWith(QLatin1Char('-')))
                    m_expr.chop(1);
            } else if (isOperatorKey(key) || key == QStringLiteral("%")) {
                // Goes on from the formatted result, so at most six decimals are carried into the
                // next calculation.
                m_expr = _formatCalcNumber(m_value);
            } else {
                m_expr.clear();
                m_value = Decimal();
            }
        } else if (backspace) {
            m_expr.chop(1);
        }
        if (!backspace)
            m_expr += key;
        // Without a value the last one stays and no error appears before "=". While 5÷0.5 is
        // typed, "5÷0" cannot be counted and the display stays at 5.
        if (const auto v = valueSoFar(m_expr))
            m_value = *v;
        reported = m_value;
    }
    // The callback comes last, when expression, value and error already agree, so a handler may
    // read them back.
    update();
    if (m_onKey)
        m_onKey(key, reported, m_expr);
}

void FloatingCalculator::keyPressEvent(QKeyEvent *e) {
    const QString t = e->text();
    // Characters that go to press unchanged; * and / are turned into the keypad's labels below.
    // The length test that goes with it matters, because QString::contains is true for an empty
    // text and keys such as the arrows would otherwise count as input.
    static const QString direct = QStringLiteral("0123456789.()%+-");
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || t == QStringLiteral("=")) {
        press(QStringLiteral("="));
    } else if (e->key() == Qt::Key_Backspace) {
        press(QStringLiteral("⌫"));
    } else if (e->key() == Qt::Key_Delete) {
        press(QStringLiteral("C"));
    } else if (t == QStringLiteral("*")) {
        press(QStringLiteral("×"));
    } else if (t == QStringLiteral("/")) {
        press(QStringLiteral("÷"));
    } else if (t.size() == 1 && direct.contains(t)) {
        press(t);
    } else {
        e->ignore();  // Esc and the rest go to the dialog layer
        return;
    }
    e->accept();
}

void FloatingCalculator::resizeEvent(QResizeEvent *) { relayout(); }

void FloatingCalculator::relayout() {
    // Six rows of keys under the display: the display gives up height before a key does, and a
    // key shrinks only when the calculator is lower than its least height.
    const int pad = kPad, gap = kGap;
    const int rows = 6;
    // At the least height of 352 the room is 352-24-48 = 280. The display would like 88, which
    // leaves keys of 32, so it drops to 280-216 = 64 and the keys get their 36. At 300 the room is
    // 228, the display stops at 64 and the keys shrink to 27.
    const int room = std::max(0, height() - 2 * pad - gap * rows);
    int displayH = std::max(kMinDisplay, height() / 4);
    if ((room - displayH) / rows < kMinKey)
        displayH = std::clamp(room - rows * kMinKey, std::min(kMinDisplay, room / 3), displayH);
    const int keyH = std::max(1, (room - displayH) / rows);
    m_display = QRect(pad, pad, width() - 2 * pad, displayH);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1.
    const int top = m_display.bottom() + 1 + gap;
    const int keyW = (width() - 2 * pad - gap * 3) / 4;
    int i = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            m_keys[i++]->setGeometry(pad + c * (keyW + gap), top + r * (keyH + gap), keyW, keyH);
    // i is 20 here, the "=" key added after the 5×4 grid.
    m_keys[i]->setGeometry(pad, top + 5 * (keyH + gap), width() - 2 * pad, keyH);
}

void FloatingCalculator::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.softBackground);
    p.drawRoundedRect(m_display, 14, 14);
    if (hasFocus()) {
        p.setPen(QPen(KitTheme::current().primary, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(m_display).adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
    }
    const QRect inner = m_display.adjusted(14, 8, -14, -8);
    p.setPen(pal.mutedText);
    p.setFont(KitMetrics::font(14, 500));
    // Cut on the left, so the end of the expression, where typing happens, stays in view.
    p.drawText(QRect(inner.left(), inner.top(), inner.width(), inner.height() / 2), Qt::AlignRight | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(m_expr.isEmpty() ? QStringLiteral("0") : m_expr, Qt::ElideLeft,
                                                 inner.width()));
    // At most 10 digits on the display; longer values shrink to fit.
    QString shown = displayText();
    QFont f = KitMetrics::font(m_error.isEmpty() ? 30 : 20, 700);
    // Sign and point are not counted. 15 digits give 30×10/15 = 20 pixels; the size does not go
    // below 12.
    const int digits = int(std::count_if(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); }));
    if (digits > 10)
        f.setPixelSize(std::max(12, 30 * 10 / digits));
    p.setFont(f);
    p.setPen(m_error.isEmpty() ? pal.strongText : QColor(0xC75146));
    p.drawText(QRect(inner.left(), inner.top() + inner.height() / 2, inner.width(), inner.height() / 2),
               Qt::AlignRight | Qt::AlignVCenter, shown);
}

// ---- dialog ----

AddSaleCalculatorDialog::AddSaleCalculatorDialog(CalcHistory *history, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_history(history) {
    // The history is borrowed: the dialog keeps the bare pointer, so it has to outlive the dialog.
    // It may be null, in which case the list stays empty.
    setAccessibleName(QStringLiteral("计算器"));
    const auto muted = [](const QWidget *w) { return entityPalette(w).mutedText; };
    const auto strong = [](const QWidget *w) { return entityPalette(w).strongText; };
    m_title = new KitText(QStringLiteral("计算器"), 17, 700, strong, this);
    m_close = new StyledButton(
        QStringLiteral("✕"),
        [](const QWidget *w) {
            ButtonStyle s;
            s.foreground = entityPalette(w).mutedText;
            s.fontPx = 18;
            s.radius = 16;
            return s;
        },
        std::move(onClose), this);
    m_close->setAccessibleName(QStringLiteral("关闭"));
    m_close->setFocusPolicy(Qt::TabFocus);
    m_calc = new FloatingCalculator(
        [this](const QString &key, std::optional<Decimal> value, const QString &expression) {
            if (key == QStringLiteral("=") && m_history) {
                m_history->add(expression, value);
                refreshHistory();
            }
        },
        this);
    m_historyTitle = new KitText(QStringLiteral("最近计算"), 14, 700, strong, this);
    m_clear = new StyledButton(
        QStringLiteral("清空"),
        [](const QWidget *w) {
            ButtonStyle s = EntityControlStyles::sheetTextButton();
            s.foreground = KitTheme::textTint(KitTheme::current().primary);
            s.fontPx = 13;
            Q_UNUSED(w);
            return s;
        },
        [this] {
            if (m_history)
                m_history->clear();
            refreshHistory();
            // refreshHistory has just hidden the clear button, so the focus goes back to the
            // keypad for typing to continue.
            m_calc->setFocus();
        },
        this);
    m_clear->setFocusPolicy(Qt::TabFocus);
    m_empty = new KitText(emptyHistoryText(), 13, 500, muted, this);
    m_empty->setMaxLines(3);
    m_empty->setAlignment(Qt::AlignCenter);
    m_list = new AppListView(this);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setItemExtent(44);
    TextScaleScope::makeTransparent(m_list);
    m_list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &) {
        if (!m_history || item >= m_history->items().size())
            return;
        const auto &entry = m_history->items().at(item);
        const auto pal = entityPalette(m_list);
        p->save();
        const QRect r = rect.adjusted(12, 0, -12, 0);
        p->setPen(pal.bodyText);
        p->setFont(KitMetrics::font(13, 500));
        const QString result = QStringLiteral("= ") + entry.result;
        QFont bold = KitMetrics::font(15, 700);
        // The result takes at most half the row and the expression is shortened to fit what is
        // left, so the two do not overlap.
        const int rw = std::min(r.width() / 2, QFontMetrics(bold).horizontalAdvance(result) + 4);
        p->drawText(QRect(r.left(), r.top(), r.width() - rw - 8, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(entry.expression, Qt::ElideRight, r.width() - rw - 8));
        p->setFont(bold);
        p->setPen(KitTheme::textTint(KitTheme::current().primary));
        p->drawText(QRect(r.right() - rw, r.top(), rw, r.height()), Qt::AlignRight | Qt::AlignVCenter, result);
        p->setPen(withAlpha(pal.outline, 0.5));
        p->drawLine(r.left(), rect.bottom(), r.right(), rect.bottom());
        p->restore();
    });
    // Focusing the dialog focuses the keypad, so typed keys work without a click first.
    setFocusProxy(m_calc);
    // Comes after all the widgets are made, because applyWindow places and updates them. Until it
    // has run, m_layout holds its defaults, under which showsHistory is false.
    new WindowSizeFollower(this, [this] { applyWindow(KitMetrics::windowSize(this)); });
    refreshHistory();
}

QWidget *AddSaleCalculatorDialog::clearButton() const { return m_clear; }

QString AddSaleCalculatorDialog::emptyHistoryText() const {
    if (m_history && !m_history->items().isEmpty())
        return {};
    // The 10 in the text is CalcHistory::kMax written out, so the two have to change together.
    return QStringLiteral("按 = 后会在这里显示最近 10 条结果");
}

void AddSaleCalculatorDialog::applyWindow(const QSize &window) {
    if (window.isEmpty())
        return;
    // Must come before the size is set, since the resize event lays out from m_layout.
    m_layout = CalcDialogLayout::of(window, 0);
    // Wide dialogs take their full height; narrow ones only what they need (the same here).
    setFixedSize(m_layout.width, m_layout.height);
    // The keys reach the card's lower corners: the focus ring round them follows the curve.
    FocusRing::setCardRadius(this, m_layout.radius);
    // Needed besides the resize event, which does not come when the new layout has the same size
    // as the old one.
    relayout();
    refreshHistory();
    update();
}

bool AddSaleCalculatorDialog::showsHistory() const { return m_layout.sideBySide || m_layout.historyHeight > 0; }

// To be called after every change to the history or the layout. The list and the hint share one
// place, and exactly one of them has something to show.
void AddSaleCalculatorDialog::refreshHistory() {
    const int n = m_history ? int(m_history->items().size()) : 0;
    const bool shown = showsHistory();
    m_list->setItemCount(n);
    // Once the history is full a new entry leaves the count at its maximum, so the rows have to be
    // repainted explicitly.
    m_list->viewport()->update();
    m_historyTitle->setVisible(shown);
    m_list->setVisible(shown);
    m_clear->setVisible(shown && n > 0);
    m_empty->setText(emptyHistoryText());
    m_empty->setVisible(shown && n == 0);
}

void AddSaleCalculatorDialog::resizeEvent(QResizeEvent *) { relayout(); }

void AddSaleCalculatorDialog::relayout() {
    const auto &l = m_layout;
    const int pad = 14;
    const double ts = l.textScale;
    m_title->setPixelSize(17 * ts);
    m_historyTitle->setPixelSize(14 * ts);
    m_empty->setPixelSize(13 * ts);
    // Starts 34 past the padding to clear the icon that paintEvent draws there, and ends before
    // the close button.
    m_title->setGeometry(pad + 34, 0, width() - 2 * pad - 34 - 40, l.headerHeight);
    m_close->setGeometry(width() - pad - 34, (l.headerHeight - 34) / 2, 34, 34);
    const int top = l.headerHeight;
    QRect calc, hist;
    if (l.sideBySide) {
        // Five ninths go to the keys: 400 of a dialog 720 wide, with 320 left for the history.
        const int cw = (width() * 5) / 9;
        calc = QRect(0, top, cw, height() - top);
        hist = QRect(cw, top, width() - cw, height() - top);
    } else {
        calc = QRect(0, top, width(), std::max(0, height() - top - l.historyHeight));
        // With no history height this rectangle is empty and the ones derived from it are
        // meaningless; refreshHistory hides their widgets and paintEvent skips the panel.
        hist = QRect(0, calc.bottom() + 1, width(), height() - calc.bottom() - 1);
    }
    m_calc->setGeometry(calc);
    m_historyRect = hist.adjusted(pad, 8, -pad, -pad);
    m_historyTitle->setGeometry(m_historyRect.left() + 4, m_historyRect.top(), 160, 32);
    m_clear->setGeometry(m_historyRect.right() - 60, m_historyRect.top(), 60, 32);
    const QRect listRect = m_historyRect.adjusted(0, 36, 0, 0);
    m_list->setGeometry(listRect);
    m_empty->setGeometry(listRect.adjusted(8, 0, -8, 0));
}

void AddSaleCalculatorDialog::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_layout.radius, m_layout.radius);
    paintDialogSurface(&p, card, this);
    p.setPen(Qt::NoPen);
    // Header icon: a small calculator.
    const QRectF icon(14, (m_layout.headerHeight - 24) / 2.0, 24, 24);
    p.setPen(QPen(KitTheme::current().primary, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(icon.adjusted(3, 1, -3, -1), 3, 3);
    p.drawLine(QPointF(icon.left() + 6, icon.top() + 7), QPointF(icon.right() - 6, icon.top() + 7));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawPoint(QPointF(icon.left() + 7.5 + c * 4.5, icon.top() + 12 + r * 5));
    p.setPen(withAlpha(pal.outline, 0.6));
    p.drawLine(QPointF(0, m_layout.headerHeight - 0.5), QPointF(width(), m_layout.headerHeight - 0.5));
    if (!showsHistory())
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(pal.softBackground, 0.7));
    p.drawRoundedRect(m_historyRect, 14, 14);
}
