#pragma once

#include <QWidget>

#include <functional>
#include <optional>

// Holds its child at the top centre, as wide as it is given but at most `maxWidth` (none:
// unbounded). With a `scaleRule` the body is a text-scale scope whose scale follows the width it
// is given, set before the child is laid out.
class CappedWidthBody : public QWidget {
public:
    using ScaleRule = std::function<double(const QWidget *body, int width)>;
    CappedWidthBody(QWidget *child, std::optional<int> maxWidth, ScaleRule scaleRule = {}, QWidget *parent = nullptr);
    double appliedScale() const { return m_scale; }
    void setMaxWidth(std::optional<int> maxWidth);
    std::optional<int> maxWidth() const { return m_maxWidth; }
    QWidget *child() const { return m_child; }
    int childWidth(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QWidget *m_child;
    std::optional<int> m_maxWidth;
    ScaleRule m_scaleRule;
    double m_scale = 1.0;
};
