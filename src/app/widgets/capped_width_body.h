#pragma once

#include <QWidget>

#include <functional>
#include <optional>

// Holds its child at the top centre, as wide as it is given but at most `maxWidth` (none:
// unbounded). `onWidth` runs with the width it is given before the child is laid out, so a page
// body can set the text scale that follows from it.
class CappedWidthBody : public QWidget {
public:
    CappedWidthBody(QWidget *child, std::optional<int> maxWidth, std::function<void(int)> onWidth = {},
                    QWidget *parent = nullptr);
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

private:
    void place();
    QWidget *m_child;
    std::optional<int> m_maxWidth;
    std::function<void(int)> m_onWidth;
};
