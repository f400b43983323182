/*
 * Draws the closing row of a paged list and animates it while more pages exist. The constructor
 * and setHasMore() keep a 50 ms timer running only in that state; a tick advances m_phase and asks
 * for a repaint. paintEvent() passes the state on to the static paintFooter(), so code without a
 * LoadMoreFooter instance can draw the same row.
 */
#include "widgets/load_more_footer.h"

#include <QFontMetricsF>
#include <QPainter>

#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_spinner.h"
#include "widgets/kit_theme.h"

LoadMoreFooter::LoadMoreFooter(bool hasMore, QWidget *parent) : QWidget(parent), m_hasMore(hasMore) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_hasMore) m_timer = startTimer(50);
}

void LoadMoreFooter::setHasMore(bool hasMore) {
    m_hasMore = hasMore;
    // m_timer is 0 while none runs. Without this test a repeated `true` would start a second timer
    // and lose the id needed to kill the first.
    if (m_hasMore && !m_timer) m_timer = startTimer(50);
    if (!m_hasMore && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
    update();
}

QString LoadMoreFooter::textFor(bool hasMore) {
    return hasMore ? QStringLiteral("正在加载更多") : QStringLiteral("已经到底了");
}

QString LoadMoreFooter::text() const { return textFor(m_hasMore); }

QSize LoadMoreFooter::sizeHint() const { return QSize(200, kHeight); }

void LoadMoreFooter::paintFooter(QPainter *p, const QRect &rect, bool hasMore, const QWidget *context, int phase) {
    const QString text = textFor(hasMore);
    const QFont f = KitMetrics::font(12);
    const QFontMetricsF fm(f);
    const qreal tw = fm.horizontalAdvance(text);
    // Text, gap (10) and spinner (12) are centred as one group: a 60 wide text in a 200 wide row
    // gives total 82, x 59 and a spinner from 129 to 141.
    const qreal total = tw + (hasMore ? 10 + 12 : 0);
    const qreal x = rect.left() + (rect.width() - total) / 2;
    p->save();
    p->setFont(f);
    p->setPen(entityPalette(context).mutedText);
    p->drawText(QRectF(x, rect.top(), tw + 1, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    if (hasMore) {
        const QRectF box(x + tw + 10, rect.top() + (rect.height() - 12) / 2.0, 12, 12);
        KitSpinner::paintArc(p, box, 1.6, entityPalette(context).mutedText, phase);
    }
    p->restore();
}

void LoadMoreFooter::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintFooter(&p, rect(), m_hasMore, this, m_phase);
}

void LoadMoreFooter::timerEvent(QTimerEvent *) {
    // 30 steps of 50 ms: the phase repeats after 1.5 s.
    m_phase = (m_phase + 1) % 30;
    update();
}
