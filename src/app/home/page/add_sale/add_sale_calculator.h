#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "common/decimal.h"

class AppListView;
class KitText;
class StyledButton;

// The calculator's own evaluator over Decimal: numbers, + - × ÷ (also * /), postfix %,
// parentheses and signs. Never a script engine. % reads as on a desk calculator: a percentage
// that is a whole addend is a share of all that stands before it in its parentheses (200+10% is
// 220, 200-10% is 180, and in a chain each share is of the total so far: 200+10%+5% is 231);
// anywhere else it is a hundredth (200×10% is 20, 200÷10% is 2000, 50% is 0.5, 100+20×10% is 102).
namespace CalcEvaluator {
struct Result {
    std::optional<Decimal> value;
    QString error;  // "不能除以0", "算式不完整", "结果超出范围"
};
Result evaluate(const QString &expression);
}  // namespace CalcEvaluator

// "12" for whole numbers, else six decimals with trailing zeros (and point) dropped.
QString _formatCalcNumber(Decimal x);

struct CalcHistoryItem {
    QString expression;
    QString result;
    friend bool operator==(const CalcHistoryItem &, const CalcHistoryItem &) = default;
};

// The short history of the record tab's calculator: newest first, at most 10.
class CalcHistory {
public:
    static constexpr int kMax = 10;
    const QList<CalcHistoryItem> &items() const { return m_items; }
    void add(const QString &expression, std::optional<Decimal> value);
    void clear() { m_items.clear(); }

private:
    QList<CalcHistoryItem> m_items;
};

struct CalcDialogLayout {
    bool wide = false;
    bool sideBySide = false;
    int width = 0;
    int height = 0;
    int headerHeight = 44;
    int bodyHeight = 0;
    int calculatorHeight = 0;
    int historyHeight = 0;
    double textScale = 1.0;
    int radius = 18;
    // The least history worth showing, and the least margin above and below the dialog.
    static constexpr int kMinHistory = 96;
    static constexpr int kMinMargin = 8;
    static CalcDialogLayout of(const QSize &window, int bottomInset = 0, std::optional<double> fontOption = std::nullopt);
};

// The keypad calculator: an expression line over the value, keys below. Keyboard: digits,
// + - * / % ( ) . , Enter or = to evaluate, Backspace, Delete clears. The value follows every key;
// after "=" the line keeps what was counted, a digit starts anew, an operator or % goes on from
// the result and ⌫ takes the result's last digit.
class FloatingCalculator : public QWidget {
    Q_OBJECT
public:
    // Every key: its label, the value now (none after an error) and the expression text.
    using OnKey = std::function<void(const QString &key, std::optional<Decimal> value, const QString &expression)>;
    explicit FloatingCalculator(OnKey onKey, QWidget *parent = nullptr);

    // The least height that keeps the display and six rows of keys of kMinKey whole.
    static constexpr int kPad = 12;
    static constexpr int kGap = 8;
    static constexpr int kMinDisplay = 64;
    static constexpr int kMinKey = 36;
    static constexpr int kMinHeight = 2 * kPad + 6 * kGap + kMinDisplay + 6 * kMinKey;

    void press(const QString &key);
    QString expression() const { return m_expr; }
    QString displayText() const;
    QString errorText() const { return m_error; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void relayout();
    OnKey m_onKey;
    QString m_expr;
    Decimal m_value;
    bool m_evaluated = false;
    QString m_error;
    QList<StyledButton *> m_keys;
    QRect m_display;
};

// The calculator dialog of the record tab: header, calculator and the page's history.
class AddSaleCalculatorDialog : public QWidget {
    Q_OBJECT
public:
    AddSaleCalculatorDialog(CalcHistory *history, std::function<void()> onClose, QWidget *parent = nullptr);
    FloatingCalculator *calculator() const { return m_calc; }
    const CalcDialogLayout &layoutInUse() const { return m_layout; }
    QWidget *clearButton() const;
    QString emptyHistoryText() const;
    void applyWindow(const QSize &window);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void relayout();
    // The history panel is there: beside the keys, or under them while the window leaves it room.
    bool showsHistory() const;
    void refreshHistory();
    CalcHistory *m_history;
    CalcDialogLayout m_layout;
    FloatingCalculator *m_calc;
    AppListView *m_list;
    StyledButton *m_clear;
    StyledButton *m_close;
    KitText *m_title;
    KitText *m_historyTitle;
    KitText *m_empty;
    QRect m_historyRect;
};
