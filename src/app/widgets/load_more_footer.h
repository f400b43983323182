#pragma once

#include <QWidget>

// The last row of a paged list: "正在加载更多" with a small activity indicator while more pages
// exist, else "已经到底了". 50 high.
class LoadMoreFooter : public QWidget {
public:
    static constexpr int kHeight = 50;

    explicit LoadMoreFooter(bool hasMore, QWidget *parent = nullptr);
    void setHasMore(bool hasMore);
    bool hasMore() const { return m_hasMore; }
    QString text() const;
    static QString textFor(bool hasMore);
    static void paintFooter(QPainter *p, const QRect &rect, bool hasMore, const QWidget *context, int phase);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void timerEvent(QTimerEvent *) override;

private:
    bool m_hasMore;
    int m_phase = 0;
    int m_timer = 0;
};
