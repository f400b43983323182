#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>
#include <limits>
#include <optional>

#include "widgets/kit_metrics.h"

class QScrollArea;

// Sizes of the sale entry screens by the width they get (logical pixels). 720 is the first wide
// width, 1180 the wide desktop.
namespace AddSaleAdaptiveLayout {

constexpr int kWide = 720;
constexpr int kDesktop = KitMetrics::kExtraWideWidth;

// w / 375 clamped per width class, times the user's font option (0.72 .. 1.4).
double pageTextScale(double w, std::optional<double> fontOption = std::nullopt);
QMargins pagePadding(double w);
bool tightenPhoneText(double w);
double contentMaxWidth(double w);
double scrollContentBottomPadding(double w);
double scrollBottomInset(bool keyboardShown, double w);
// Greatest width and height of an overlay panel; a value that is not a positive finite number
// gives 0 (width) and 1 (height).
QSizeF overlayPanelConstraints(double maxHeight, double width);
double overlayPanelMaxHeight(double h);

}  // namespace AddSaleAdaptiveLayout

// Caps and centres page content on wide widths; below 720 the content takes the whole area.
class AddSaleAdaptiveBody : public QWidget {
    Q_OBJECT
public:
    static constexpr double kUnlimited = std::numeric_limits<double>::infinity();

    explicit AddSaleAdaptiveBody(QWidget *child, std::optional<double> maxWidth = std::nullopt,
                                 QWidget *parent = nullptr);
    void setMaxWidth(std::optional<double> maxWidth);
    QWidget *child() const { return m_child; }
    // Where the content stands in an area of `size`.
    static QRect contentRect(const QSize &size, std::optional<double> maxWidth);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *m_child;
    std::optional<double> m_maxWidth;
};

// A form with its on-screen keyboard under it, or beside it on very wide windows.
class AddSaleKeyboardViewport : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool keyboardVisible = false;
        std::optional<double> sidePanelWidth;  // none: 440
        bool allowSidePanel = false;
        std::optional<double> keyboardMaxWidth;  // none: 900 when wide, no cap below 720
    };
    struct Geometry {
        QRect main;
        QRect keyboard;  // empty when hidden
        bool side = false;
    };

    AddSaleKeyboardViewport(QWidget *child, QWidget *keyboard, Options options, QWidget *parent = nullptr);
    void setOptions(Options options);
    const Options &options() const { return m_options; }
    QWidget *child() const { return m_child; }
    QWidget *keyboard() const { return m_keyboard; }

    static Geometry compute(const QSize &area, const Options &options, const QSize &keyboardHint);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void relayout();
    QWidget *m_child;
    QWidget *m_keyboard;
    QWidget *m_sideCard = nullptr;
    Options m_options;
};

// One labelled field of a grid.
class AddSaleFieldSlot {
public:
    explicit AddSaleFieldSlot(QWidget *field) : field(field) {}
    QWidget *field;
};

// Two columns from 720 (12 apart, rows 10 apart), else one column with 4 between slots.
class AddSaleFieldGrid : public QWidget {
    Q_OBJECT
public:
    explicit AddSaleFieldGrid(QList<AddSaleFieldSlot> slots, QWidget *parent = nullptr);
    static QList<QRect> slotRects(int width, const QList<int> &heights);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QList<int> heights() const;
    QList<AddSaleFieldSlot> m_slots;
};

// The panel of an entry form opened over a list: a body and a footer of buttons. Above 184 px of
// greatest height the footer stays fixed under a scrolling body; else everything scrolls.
class AddSaleOverlaySheet : public QWidget {
    Q_OBJECT
public:
    AddSaleOverlaySheet(double width, double maxHeight, QMargins padding, QWidget *body, QWidget *footer,
                        QColor dividerColor, QWidget *parent = nullptr);
    static bool footerPinned(double maxHeight);
    bool isFooterPinned() const { return m_pinned; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QSizeF m_bounds;
    bool m_pinned;
    QMargins m_padding;
    QWidget *m_body;
    QWidget *m_footer;
    QColor m_divider;
    QScrollArea *m_scroll;
};

// The dimmed stage an overlaid entry panel stands on.
class AddSaleOverlayStage : public QWidget {
    Q_OBJECT
public:
    using PanelBuilder = std::function<QWidget *(double width, double maxHeight)>;
    struct Placement {
        double panelWidth = 0;
        double panelMaxHeight = 0;
        bool top = false;  // phone: at the top; desktop: at the bottom
        QMargins margins;
        double backdropAlpha = 0;
    };

    AddSaleOverlayStage(QWidget *keyboard, PanelBuilder panelBuilder, std::function<void()> onDismiss,
                        QWidget *parent = nullptr);
    static Placement placementFor(const QSize &size);
    QWidget *panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void rebuild();
    QWidget *m_keyboard;
    PanelBuilder m_builder;
    std::function<void()> m_onDismiss;
    QWidget *m_panel = nullptr;
    QSize m_builtFor;
};
