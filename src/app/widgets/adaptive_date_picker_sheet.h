#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class KitText;
class OverlayLayer;
class StyledButton;
class WheelPicker;

// One wheel of the picker sheet. A column with `dependsOn` gets new values from `valuesBuilder`
// (given the selected value of every column) when one of the listed columns turns.
struct PickerColumnConfig {
    QList<int> values;
    int initialValue = 0;
    std::function<QString(int)> labelBuilder;
    QList<int> dependsOn;
    std::function<QList<int>(const QList<int> &selected)> valuesBuilder;
};

// The bottom sheet with a row of equal-width wheels, "取消", a title and "确定". Confirm closes
// its layer with `resultBuilder` of the chosen values (without one: the first value as an int);
// cancel closes it with no value. Turns are ignored until two frames after it appeared.
class AdaptiveDatePickerSheet : public QWidget {
    Q_OBJECT
public:
    using ResultBuilder = std::function<QVariant(const QList<int> &values)>;

    AdaptiveDatePickerSheet(const QString &title, QList<PickerColumnConfig> columns,
                            ResultBuilder resultBuilder = {}, QWidget *parent = nullptr);

    // Shows the sheet over `context`'s window.
    static OverlayLayer *present(QWidget *context, const QString &title, QList<PickerColumnConfig> columns,
                                 ResultBuilder resultBuilder = {});

    bool isReady() const { return _ready; }
    const QList<QList<int>> &columnValues() const { return _columnValues; }
    const QList<int> &selectedValues() const { return _selectedValues; }
    WheelPicker *wheel(int column) const { return _controllers.value(column); }
    StyledButton *confirmButton() const { return m_confirm; }
    StyledButton *cancelButton() const { return m_cancel; }
    QString title() const { return m_title; }

    // What "确定" closes with; invalid when a column has no values.
    QVariant currentResult() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool isWide() const;
    void applyMetrics();
    void rebuildDependents(int changed, bool all);
    void moveWheelAfterFrame(int column, int index);
    void onWheelChanged(int column, int index);
    void settleAfterFirstFrame();
    void confirm();
    void close(const QVariant &result);

    QString m_title;
    QList<PickerColumnConfig> m_columns;
    ResultBuilder m_resultBuilder;
    QList<QList<int>> _columnValues;
    QList<int> _selectedValues;
    QList<WheelPicker *> _controllers;
    bool _ready = false;

    KitText *m_titleText;
    StyledButton *m_cancel;
    StyledButton *m_confirm;
    QWidget *m_header;
    QWidget *m_wheelArea;
    int m_areaHeight = 232;
    int m_rowHeight = 40;
};
