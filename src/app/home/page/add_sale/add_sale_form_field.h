#pragma once

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QValidator>
#include <QWidget>

#include <functional>
#include <optional>

#include "state/subscription_scope.h"
#include "widgets/focus_ring.h"

class QLineEdit;
class QPlainTextEdit;
class SaleTextField;
class StateContainer;

// Column widths and font sizes shared by all rows of one form, measured once per layout.
struct AddSaleFormLayoutMetrics {
    bool compact = false;
    double labelColumnWidth = 0;
    double labelGap = 4;
    double unitInputGap = 1;
    double unitReserveWidth = 0;
    double unitOptionGap = 0;
    double fieldFontSize = 17;
    double hintFontSize = 16;
    double labelFontSize = 13;
    double unitFontSize = 14;
    double rowHeight = 42;
    bool reserveOptionsSlot = true;
    double optionFontSize = 12;
    double optionSlotWidth = 0;
    bool wide = false;

    // `extraLabels`: the book's custom add/subtract labels (through formatAdjustFieldLabel);
    // `textScale`: the screen's text scale; `maxWidth`: the width of one form column.
    static AddSaleFormLayoutMetrics fromMaxWidth(const QStringList &extraLabels, bool wide, double textScale,
                                                 double maxWidth, bool reserveOptionsSlot = true,
                                                 std::optional<double> unitColumnWidth = std::nullopt,
                                                 std::optional<double> unitInputGap = std::nullopt);
    static double maxLabelColumnWidth(const QStringList &extraLabels, double textScale, double fontSize);
    static double maxOptionSlotWidth(bool wide, double fontSize);
    static double maxUnitReserveWidth(double fontSize);
    static double measureUnitTextWidth(const QString &text, double fontSize);
    static double singleUnitColumnWidth(double fontSize);
    // Width of the unit-and-switch column of a row without a fixed input width.
    double trailingColumnWidth() const;

    friend bool operator==(const AddSaleFormLayoutMetrics &, const AddSaleFormLayoutMetrics &) = default;
};

QString formatAdjustFieldLabel(const QString &name, bool isSubtract);
QString formatInlineOptionLabel(const QString &label, bool singleLine);
QString inlineOptionLabelMeasureText(const QString &label);

// Numbers as they are typed: digits with at most one point; a leading minus only when allowed.
class SaleDecimalTextInputFormatter : public QValidator {
    Q_OBJECT
public:
    explicit SaleDecimalTextInputFormatter(bool allowNegative, QObject *parent = nullptr)
        : QValidator(parent), m_allowNegative(allowNegative) {}
    State validate(QString &input, int &pos) const override;
    static bool accepts(const QString &text, bool allowNegative);

private:
    bool m_allowNegative;
};

// The pill switch of a row's switch slot (按件计价, 毛重皮重, 公斤 ...). It keeps no state: a tap
// hands the negated value to `onChanged`. A Tab stop of its form (a click leaves the focus where
// it was); Space switches it.
class AddSaleInlineOption : public QWidget {
    Q_OBJECT
public:
    AddSaleInlineOption(const QString &label, bool value, std::function<void(bool)> onChanged, double fontSize,
                        bool singleLine, QWidget *parent = nullptr);
    void setValue(bool value);
    bool value() const { return m_value; }
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    // The height each line of the label takes.
    qreal lineBand() const;

    QString m_label;
    bool m_value;
    std::function<void(bool)> m_onChanged;
    double m_fontSize;
    bool m_singleLine;
    double m_t = 0;  // 0 off .. 1 on, animated
    class QVariantAnimation *m_anim;
};

// One labelled row of a sale form: label, input box, unit and switches, and a guidance line
// while focused. Keypad rows (read-only with a tap handler, one line) are also real numeric
// inputs: typing, Tab and the keypad edit the same field, and keyboard focus runs `onTap`.
class AddSaleFormField : public QWidget, public FocusRingShape {
    Q_OBJECT
public:
    struct Params {
        AddSaleFormLayoutMetrics metrics;
        QString label;
        QString hintText;
        SaleTextField *controller = nullptr;
        bool readOnly = true;
        bool isFocus = false;
        std::function<void()> onTap;
        std::optional<QString> suffixUnit;
        QList<QWidget *> options;
        QColor textColor = QColor(0, 0, 0);
        double fontSize = 17;
        int fontWeight = 500;
        int maxLines = 1;
        std::optional<double> minHeight;
        std::optional<QString> helperText;
        bool showInputBorder = true;
        std::optional<double> hintFontSize;
        bool showPickerArrow = false;
        std::optional<double> inputMaxWidth;
        // Runs the row's tap from anywhere in its window (pickers: F2, F3, F4).
        QKeySequence shortcut;
    };

    explicit AddSaleFormField(Params params, QWidget *parent = nullptr);

    const Params &params() const { return m_p; }
    // What the form pushes on every change of its focused row.
    void setFocusRow(bool isFocus);
    void setMetrics(const AddSaleFormLayoutMetrics &metrics);
    bool isSystemNumericInput() const;
    bool isEffectivelyReadOnly() const;
    // The row shows its date as plain text (date rows in windows narrower than 720).
    bool showsDateText() const;
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_multi; }
    QRect inputBoxRect() const { return m_box; }

    // A picker row: a read-only row whose tap opens a picker. The row itself is the Tab stop
    // (Enter or Space opens it); Enter in an input goes on past it.
    bool isPickerRow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QRectF focusRingRect() const override { return QRectF(m_box); }
    qreal focusRingRadius() const override { return 10; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleTap();
    void handleFocusIn(Qt::FocusReason reason);
    void syncFromController();
    void syncToController();
    // The width a picker row's box needs to show its chosen text whole.
    int pickedTextWidth() const;
    void relayout();
    void refreshInputLook();
    QColor valueColor() const;

    Params m_p;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    QRect m_box;
    QRect m_label;
    QRect m_unit;
    QRect m_options;
    bool m_syncing = false;
    QColor m_lastValueColor;
    double m_hintPx = 16;
    double m_focusT = 0;  // the focused box, animated
    class QVariantAnimation *m_focusAnim = nullptr;
};

// Ctrl+Enter and Ctrl+S anywhere inside `form` raise the save counter of `kind`.
namespace AddSaleFormShortcuts {
void install(QWidget *form, int kind);
}

// Calls `onChange(isFocused)` whenever `fieldIndex` becomes or stops being the focused field of
// `kind`, and once at once; a focus move elsewhere costs the row nothing. With `row`, the keyboard
// coming to the row (a picker row) or to its input makes the field the focused one, as a tap does:
// the form's focused field is where the keys are, also when the rows are built again.
class DetailRecordFocusScope : public QObject {
    Q_OBJECT
public:
    DetailRecordFocusScope(int kind, int fieldIndex, std::function<void(bool)> onChange, QObject *parent,
                           AddSaleFormField *row = nullptr);
    bool isFocused() const { return m_focused; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_kind;
    int m_index;
    bool m_focused = false;
    std::function<void(bool)> m_onChange;
    SubscriptionScope m_subscriptions;
};
