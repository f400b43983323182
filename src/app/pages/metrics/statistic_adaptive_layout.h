#pragma once

#include <QMargins>
#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

#include "widgets/capped_width_body.h"

class QBoxLayout;
class KeptShadowEffect;
class WindowSizeFollower;

// Layout rules shared by every report page.
class StatisticAdaptiveLayout {
public:
    // Strictly landscape with the shortest side under 600.
    static bool isLandscapePhone(const QSize &window);
    static bool isLandscapePhone(const QWidget *context);
    // Page insets for the width a page is given; on a landscape-phone window always 6/2.
    // `context` finds the window; without one the application's first window is read.
    static QMargins pagePadding(double width, const QWidget *context = nullptr);
    // The user's font option (1 while the store is not open): compact tablet headers follow it
    // alone, not the width scale.
    static double compactHeaderScale();
    static double compactHeaderHeight(double base = 36);
    // The body's text scale: the largest of the three, limited to 0.8..1.4.
    static double bodyTextScale(double pageScale, double ambientScale, double optionScale);
};

// The page content at the top centre, at most `maxWidth` wide (none: unbounded), with the body's
// text scale for the width it is given.
class StatisticAdaptiveBody : public CappedWidthBody {
public:
    StatisticAdaptiveBody(QWidget *child, std::optional<int> maxWidth, QWidget *parent = nullptr);
};

// A page's one vertically scrolling list: `column` at the top centre, at most `maxWidth` wide,
// inside the page insets of the list's width, with the body's text scale.
class StatisticScrollBody : public QScrollArea {
public:
    StatisticScrollBody(QWidget *column, int maxWidth, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The list is exactly as high as its blocks need at the width shown (at least the view), so
    // the space after the last block stays what the page gives it.
    void fitHeight();
    QWidget *m_padded;
};

// The desktop has no system insets: the page content edge to edge.
class StatisticPageSafeArea : public QWidget {
public:
    explicit StatisticPageSafeArea(QWidget *child, QWidget *parent = nullptr);
};

// Rounded surface card (radius 18) with an outline and a soft shadow.
class StatisticSurfaceCard : public QWidget {
public:
    StatisticSurfaceCard(QWidget *child, QMargins insets, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }
    void setInsets(QMargins insets);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void syncShadow();
    QWidget *m_child;
    KeptShadowEffect *m_shadow;
    int m_shadowDark = -1;
};

// A titled card of report tiles.
class StatisticSectionCard : public StatisticSurfaceCard {
public:
    // `childGap` apart: boxed children (tiles with a border of their own) would touch at 0.
    StatisticSectionCard(const QString &title, const QString &subtitle, const QList<QWidget *> &children,
                         QWidget *parent = nullptr, int childGap = 0);
};

// One report entry: badge, title, subtitle and a chevron; a tap target for mouse, Enter and Space.
class StatisticActionTile : public QWidget {
    Q_OBJECT
public:
    using IconPainter = std::function<void(QPainter *, const QRectF &, const QColor &)>;
    StatisticActionTile(IconPainter icon, QColor iconColor, QColor iconBackground, const QString &title,
                        const QString &subtitle, std::function<void()> onTap, bool showDivider,
                        QWidget *parent = nullptr);
    QString title() const { return m_title; }
    bool showsDivider() const { return m_divider; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    IconPainter m_icon;
    QColor m_iconColor, m_iconBackground;
    QString m_title, m_subtitle;
    std::function<void()> m_onTap;
    bool m_divider;
    bool m_pressed = false;
    bool m_hover = false;
    bool m_keyboardFocus = false;
};

// The filter rows of a report list. On a landscape phone `primary` and `secondary` share one row
// without a card and `extra` is hidden; otherwise a card holds them in a column.
class StatisticFilterCard : public QWidget {
public:
    StatisticFilterCard(QWidget *primary, QWidget *secondary, QWidget *extra = nullptr, QWidget *parent = nullptr);
    enum class Form { landscapePhoneRow, compactCard, card };
    Form form() const { return m_form; }
    QWidget *cardWidget() const;

private:
    void relayout();
    QWidget *m_primary, *m_secondary, *m_extra;
    QWidget *m_rowHost;
    StatisticSurfaceCard *m_card;
    QWidget *m_cardColumn;
    Form m_form = Form::card;
    bool m_built = false;
    WindowSizeFollower *m_follower;
};

// A report list page: summary, filter and content, side by side in two panes or stacked.
class StatisticAdaptiveListScaffold : public QWidget {
public:
    StatisticAdaptiveListScaffold(QWidget *summary, QWidget *filter, QWidget *content, bool twoPane, bool wide,
                                  QWidget *parent = nullptr);
    // Callers pass the tablet-table switch and whether the width is at least 1180 again on resize.
    void setPanes(bool twoPane, bool wide);
    bool summaryShown() const;
    int sidePanelWidth() const;  // 0 when there is no side panel
    enum class Form { landscapePhone, twoPane, stacked };
    Form form() const { return m_form; }

private:
    void relayout();
    QWidget *m_summary, *m_filter, *m_content;
    QScrollArea *m_side;
    QWidget *m_sideColumn;
    bool m_twoPane, m_wide;
    Form m_form = Form::stacked;
    bool m_built = false;
    WindowSizeFollower *m_follower;
};
