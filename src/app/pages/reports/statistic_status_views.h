#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class EmptyView;
class QScrollArea;
class QStackedLayout;
class QVariantAnimation;
class StatisticAdaptiveBody;

// The pulsing placeholder of a list that has not been loaded: cards on phones, table rows on
// tablets.
class StatisticListLoadingView : public QWidget {
public:
    static constexpr int kPulseMs = 1100;

    StatisticListLoadingView(const QString &text, bool compact, QWidget *parent = nullptr);
    ~StatisticListLoadingView() override;

    // Inside a column that grows with its content the height counts as unbounded.
    void setHeightUnbounded(bool unbounded);

    bool isTabletSkeleton() const;
    bool isCompactSkeleton() const;
    int itemCount() const;  // cards, or table rows
    bool showsWaitLine() const;
    double pulse() const { return m_pulse; }
    void setPulseForTest(double p);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    int headingHeight() const;
    void paintHeading(QPainter &p, bool tablet, bool compact);
    QString m_text;
    bool m_compact;
    bool m_unbounded = false;
    double m_pulse = 0;
    QVariantAnimation *m_anim = nullptr;
};

// Content, empty view or skeleton: the content whenever there are records (also while reloading)
// or when a load failed without any (the content then shows its error view), the empty view once
// a load finished with none, the skeleton otherwise.
class StatisticQueryStatusView : public QWidget {
public:
    enum class Shown { content, empty, loading };

    StatisticQueryStatusView(QWidget *child, const QString &loadingText, bool compact = false, QWidget *parent = nullptr);
    void setStatus(bool isLoaded, bool isLoading, bool isEmpty, bool failed = false);
    Shown shown() const { return m_shown; }
    EmptyView *emptyView() const { return m_empty; }
    StatisticListLoadingView *loadingView() const { return m_loading; }
    QWidget *child() const { return m_child; }

private:
    QWidget *m_child;
    QString m_loadingText;
    bool m_compact;
    QStackedLayout *m_stack;
    EmptyView *m_empty = nullptr;
    QPointer<StatisticListLoadingView> m_loading;
    Shown m_shown = Shown::content;
    bool m_set = false;
};

// A detail body: a summary beside the content on tablets, above it otherwise (a low window too:
// the summary says what the record is).
class StatisticDetailSplitView : public QWidget {
public:
    enum class Form { sideBySide, stacked };

    StatisticDetailSplitView(QWidget *summary, QWidget *content, QWidget *parent = nullptr);
    Form form() const { return m_form; }
    int summaryWidth() const;
    int summaryHeight() const;
    // The stacked summary's height cap for an area `height` high (none: unbounded).
    static int stackedSummaryCap(std::optional<int> height);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void relayout();
    QWidget *m_summary;
    QWidget *m_content;
    QScrollArea *m_summaryScroll;
    Form m_form = Form::stacked;
};

// A detail page frame: page insets around a body at most 1180 wide that fills the height.
class StatisticDetailScaffold : public QWidget {
public:
    explicit StatisticDetailScaffold(StatisticDetailSplitView *body, QWidget *parent = nullptr);
    StatisticDetailSplitView *body() const { return m_split; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    StatisticDetailSplitView *m_split;
    StatisticAdaptiveBody *m_body;
};

// The label-and-value chip of list summaries: boxed from a 760-wide window or when compact, bare
// below.
class StatisticMetricChip : public QWidget {
public:
    StatisticMetricChip(const QString &label, const QString &value, std::optional<QColor> valueColor = {},
                        std::optional<QColor> backgroundColor = {}, bool compact = false, QWidget *parent = nullptr);
    void setValue(const QString &value);
    bool isBoxed() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label, m_value;
    std::optional<QColor> m_valueColor, m_background;
    bool m_compact;
};

// The numbered record card of phone lists, painted by the list's row painter (no widget per card).
struct StatisticRecordCardLine {
    QString text;
    std::optional<QColor> color;
    qreal px = 12;
    int weight = 400;
};

struct StatisticRecordCardData {
    int index = 1;
    QString title;
    QString subtitle;
    std::optional<StatisticRecordCardLine> trailing;
    bool tappable = false;
    bool showArrow = false;
    QList<StatisticRecordCardLine> details;
};

class StatisticRecordCard {
public:
    // The user's font option limited to 0.8..1.32: the card's text follows it alone.
    static double textScale();
    // Narrow: a window under 760 wide.
    static bool isNarrow(const QWidget *context);
    // Height of the card for `width`, the space below it included.
    static qreal height(const StatisticRecordCardData &data, qreal width, bool narrow);
    static qreal spaceBelow(bool narrow) { return narrow ? 7 : 10; }
    // Inner padding, and where the detail lines begin below the card's top: a card that paints
    // its own body there adds its height to detailsTop() + padding() + spaceBelow().
    static qreal padding(bool narrow) { return narrow ? 9 : 12; }
    static qreal detailsTop(const StatisticRecordCardData &data, bool narrow);
    // Paints into `box` (the card without the space below).
    static void paint(QPainter *p, const QRectF &box, const StatisticRecordCardData &data, const QWidget *context,
                      bool narrow, bool hovered = false);
};

// The icon tile of detail summaries.
class StatisticDetailMetaTile : public QWidget {
public:
    using IconPainter = std::function<void(QPainter *, const QRectF &, const QColor &)>;
    StatisticDetailMetaTile(IconPainter icon, const QString &label, const QString &value, QColor color,
                            QWidget *parent = nullptr);
    QString shownValue() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    IconPainter m_icon;
    QString m_label, m_value;
    QColor m_color;
};
