#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

#include <optional>

class KitText;
class QVBoxLayout;

// Width rules of the home area (breakpoints 760 and 1180).
class MainAdaptiveLayout {
public:
    // `fontOption`: the user's font-size option; by default the stored one.
    static double pageTextScale(int width, std::optional<double> fontOption = std::nullopt);
    // None: unbounded.
    static std::optional<int> contentMaxWidth(int width);
    static QMargins pagePadding(int width);
    static int sectionGap(int width);
};

// Shows its child at full width, at most `maxWidth` wide, centred horizontally at the top.
class MainAdaptiveBody : public QWidget {
public:
    MainAdaptiveBody(QWidget *child, std::optional<int> maxWidth, QWidget *parent = nullptr);
    void setMaxWidth(std::optional<int> maxWidth);
    std::optional<int> maxWidth() const { return m_maxWidth; }
    QWidget *child() const { return m_child; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_child->hasHeightForWidth(); }
    int heightForWidth(int w) const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    int childWidth(int w) const;
    QWidget *m_child;
    std::optional<int> m_maxWidth;
};

// The titled card that holds one dashboard section.
class MainDashboardSection : public QWidget {
public:
    MainDashboardSection(const QString &title, const QString &subtitle, QWidget *child,
                         QMargins padding = QMargins(14, 14, 14, 14), QWidget *parent = nullptr);
    bool titleShown() const { return m_titleShown; }
    bool subtitleShown() const { return m_subtitleShown; }

private:
    bool m_titleShown = false;
    bool m_subtitleShown = false;
};
