#pragma once

#include <QColor>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "provider/paged_list_binding.h"
#include "widgets/kit_metrics.h"

class CappedWidthBody;
class KitText;
class MyAppBar;
class QBoxLayout;
class QScrollArea;

// A side panel of the master-list pages: a wide form beside the list (tablet layout) and a
// compact form above it.
class MasterListPanel : public QWidget {
public:
    using QWidget::QWidget;
    virtual void setWide(bool wide) = 0;
};

// The frame of the buyer and goods list and choice pages: app bar with "新增", a body on the
// entity page background whose layout follows the width the body gets: the tablet layout (width
// at least 760, shortest window side at least 600, landscape) puts the panel in a scrolling column
// 300 wide (from 1180) or 272 beside the content, 12 apart; otherwise the panel stands above the
// content. Page padding and text scale come from the settings rules of that width; the whole body
// sits in the page's adaptive body (at most 1120 wide, top centre).
class MasterListFrame : public QWidget {
    Q_OBJECT
public:
    struct Layout {
        int compactGap = 4;        // between panel and content in the compact layout
        bool compactThinPadding = true;  // compact layout: top and bottom padding 8
    };

    static constexpr int kWideSide = 300;
    static constexpr int kNarrowSide = 272;

    MasterListFrame(const QString &title, std::function<void()> onAdd, QWidget *parent = nullptr);

    // The delete question of the list pages: a dialog without title, not closed by a tap
    // outside, with "取消" and "确定"; "确定" calls `remove` with the closer of the dialog, which
    // the write runs on success (a failure leaves the dialog open). Gives the dialog's layer.
    static class OverlayLayer *confirmDelete(QWidget *context, const QString &message,
                                             std::function<void(std::function<void()> onDone)> remove);

    // The side column's width for a body width (the tablet layout).
    static int sideWidthFor(int width) { return KitMetrics::isExtraWide(width) ? kWideSide : kNarrowSide; }

    MyAppBar *appBar() const { return m_appBar; }
    bool isTabletLayout() const { return m_tablet; }
    int sideWidth() const;
    QMargins bodyPadding() const;
    double textScale() const { return m_scale; }
    MasterListPanel *panel() const { return m_panel; }
    QWidget *content() const { return m_content; }
    QScrollArea *sideScroll() const { return m_sideScroll; }

protected:
    void setBody(MasterListPanel *panel, QWidget *content, Layout layout,
                 const std::function<CappedWidthBody *(QWidget *)> &wrap);
    // After a layout switch or a change of text scale.
    virtual void layoutChanged() {}
    // Where the keyboard starts when the page opens; with a search field, Down or Enter in it
    // moves on to the list's first row.
    void setKeyboardStart(QWidget *first, class QLineEdit *search = nullptr, class QAbstractItemView *list = nullptr);

    void showEvent(QShowEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void relayout();

    MyAppBar *m_appBar;
    MasterListPanel *m_panel = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_inner = nullptr;
    QBoxLayout *m_box = nullptr;
    QScrollArea *m_sideScroll = nullptr;
    CappedWidthBody *m_body = nullptr;
    Layout m_layout;
    bool m_tablet = false;
    bool m_laidOut = false;
    double m_scale = 1.0;
    QMargins m_padding;
    QPointer<QWidget> m_first;
    QPointer<QLineEdit> m_searchEdit;
    QPointer<QAbstractItemView> m_keyList;
    bool m_shownOnce = false;
};

// The card round the choosers' lists, painted without a graphics effect: an effect would redraw
// the whole card on every scroll step of the list inside.
class ListCard : public QWidget {
public:
    explicit ListCard(QWidget *child, int padding = 8, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// One metric of an overview panel: a box in the accent at 10 % with the number and its label.
struct OverviewMetric {
    QString label;
    QColor accent;
    int value = 0;
};

// The overview card of the list pages: two metrics side by side. Wide: a title above, each
// metric's label (11 px, up to 4 lines) above its number (18 px), radius 14, 8 apart. Compact: no
// title, the number (15 px, shrunk to fit) and the label (10 px, up to 2 lines) on one line,
// radius 10, 6 apart.
class OverviewPanel : public MasterListPanel {
public:
    OverviewPanel(const QString &wideTitle, QList<OverviewMetric> metrics, QWidget *parent = nullptr);
    void setValues(const QList<int> &values);
    QList<int> values() const;
    void setWide(bool wide) override;
    bool isWide() const { return m_wide; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QRectF metricRect(int i, const QRectF &area) const;
    qreal metricHeight(qreal width) const;

    QString m_title;
    QList<OverviewMetric> m_metrics;
    bool m_wide = false;
};
