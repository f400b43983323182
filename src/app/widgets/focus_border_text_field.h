#pragma once

#include <QWidget>

#include <functional>

// A labelled tap-to-pick field: label box, a read-only value box and a chevron. A tap anywhere
// runs the tap callback (which opens a picker); the value is never typed.
class FocusBorderTextField : public QWidget {
public:
    struct Options {
        QString label;
        QString hintText;
        qreal labelWidth = 64;
        qreal fontSize = 14;
        Qt::Alignment labelAlign = Qt::AlignLeft;
        bool compactLabel = false;
        qreal valueOffsetY = 0;
    };

    FocusBorderTextField(Options options, std::function<void()> onTap, QWidget *parent = nullptr);

    void setValue(const QString &value);
    // Label, hint and label column change in place (a layout crossing a breakpoint).
    void setOptions(Options options);
    const Options &options() const { return m_o; }
    QString value() const { return m_value; }

    bool isNarrow() const;              // window narrower than 430
    bool usesPlainDateText() const;     // date labels in windows narrower than 720
    qreal labelBoxWidth() const;
    QRectF valueBoxRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    Options m_o;
    std::function<void()> m_onTap;
    QString m_value;
};
