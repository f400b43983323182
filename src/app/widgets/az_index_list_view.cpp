#include "widgets/az_index_list_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"

AzIndexListView::AzIndexListView(QWidget *parent) : AppListView(parent) {
    m_bar = new AzIndexBar(this);
    setViewportMargins(0, 0, AzIndexBar::kWidth, 0);
    connect(m_bar, &AzIndexBar::letterChosen, this, [this](const QString &l) { jumpToGroup(l); });
}

void AzIndexListView::setItemLetters(const QStringList &letters) {
    m_itemLetters = letters;
    m_rows.clear();
    m_groupHeaderRow.clear();
    m_groupLetters.clear();
    for (int i = 0; i < letters.size(); ++i) {
        if (m_groupLetters.isEmpty() || m_groupLetters.last() != letters[i]) {
            m_groupLetters << letters[i];
            m_groupHeaderRow << int(m_rows.size());
            m_rows.push_back({-1, int(m_groupLetters.size()) - 1});
        }
        m_rows.push_back({i, int(m_groupLetters.size()) - 1});
    }
    m_bar->setLetters(m_groupLetters);
    setItemCount(int(letters.size()));
}

int AzIndexListView::rowCount() const { return int(m_rows.size()) + (pagingEnabled() ? 1 : 0); }

bool AzIndexListView::isHeaderRow(int row) const {
    return row >= 0 && row < m_rows.size() && m_rows[row].item < 0;
}

int AzIndexListView::itemForRow(int row) const {
    if (row < 0 || row >= m_rows.size()) return -1;
    return m_rows[row].item;
}

int AzIndexListView::rowForItem(int item) const {
    if (item < 0 || item >= m_itemLetters.size()) return -1;
    // Each item is preceded by the headers of its group and of all groups before it.
    int groups = 0;
    for (int g = 0; g < m_groupHeaderRow.size(); ++g) {
        const int headerRow = m_groupHeaderRow[g];
        if (headerRow - g > item) break;
        groups = g + 1;
    }
    return item + groups;
}

int AzIndexListView::rowExtent(int row) const {
    if (isHeaderRow(row)) return kHeaderExtent;
    return AppListView::rowExtent(row);
}

void AzIndexListView::paintRow(QPainter *p, const QRect &rect, int row, const RowState &state) {
    if (isHeaderRow(row)) {
        EntitySectionHeader::paintHeader(p, QRectF(rect.adjusted(12, 0, -12, -8)), m_groupLetters[m_rows[row].group], this);
        return;
    }
    AppListView::paintRow(p, rect, row, state);
}

QString AzIndexListView::stickyGroup() const {
    const QModelIndex top = indexAt(QPoint(1, 0));
    if (!top.isValid() || top.row() >= m_rows.size()) return {};
    return m_groupLetters.value(m_rows[top.row()].group);
}

bool AzIndexListView::jumpToGroup(const QString &letter) {
    const int g = int(m_groupLetters.indexOf(letter));
    if (g < 0) return false;
    scrollTo(model()->index(m_groupHeaderRow[g], 0), QAbstractItemView::PositionAtTop);
    return true;
}

void AzIndexListView::paintEvent(QPaintEvent *e) {
    AppListView::paintEvent(e);
    const QModelIndex top = indexAt(QPoint(1, 0));
    if (!top.isValid() || top.row() >= m_rows.size()) return;
    const int g = m_rows[top.row()].group;
    const QRect topRect = visualRect(top);
    if (isHeaderRow(top.row()) && topRect.top() >= 0) return;  // its own header is fully in place
    // The next group's header pushes the pinned one up as it arrives.
    int y = 0;
    if (g + 1 < m_groupHeaderRow.size()) {
        const QRect next = visualRect(model()->index(m_groupHeaderRow[g + 1], 0));
        if (next.isValid() && next.top() < kHeaderExtent) y = next.top() - kHeaderExtent;
    }
    QPainter p(viewport());
    const QRect box(0, y, viewport()->width(), kHeaderExtent);
    p.fillRect(QRect(box.left(), box.top(), box.width(), kHeaderExtent - 8), entityPageBackgroundColor(this));
    EntitySectionHeader::paintHeader(&p, QRectF(box.adjusted(12, 0, -12, -8)), m_groupLetters[g], this);
}

void AzIndexListView::resizeEvent(QResizeEvent *e) {
    AppListView::resizeEvent(e);
    const QRect vp = viewport()->geometry();
    m_bar->setGeometry(vp.right() + 1, vp.top(), AzIndexBar::kWidth, vp.height());
}

// ---- AzIndexBar

AzIndexBar::AzIndexBar(QWidget *parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void AzIndexBar::setLetters(const QStringList &letters) {
    m_letters = letters;
    update();
}

QRect AzIndexBar::letterRect(int i) const {
    const int step = 18;
    const int total = int(m_letters.size()) * step;
    const int top = std::max(0, (height() - total) / 2);
    return QRect(0, top + i * step, width(), step);
}

QString AzIndexBar::letterAt(const QPoint &pos) const {
    for (int i = 0; i < m_letters.size(); ++i)
        if (letterRect(i).contains(QPoint(width() / 2, pos.y()))) return m_letters[i];
    return {};
}

void AzIndexBar::choose(const QPoint &pos) {
    const QString l = letterAt(pos);
    if (l.isEmpty() || l == m_active) return;
    m_active = l;
    update();
    Q_EMIT letterChosen(l);
}

void AzIndexBar::mousePressEvent(QMouseEvent *e) { choose(e->position().toPoint()); }

void AzIndexBar::mouseMoveEvent(QMouseEvent *e) {
    if (e->buttons() & Qt::LeftButton) choose(e->position().toPoint());
}

void AzIndexBar::mouseReleaseEvent(QMouseEvent *) {
    m_active.clear();
    update();
}

void AzIndexBar::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(KitMetrics::font(11, 700));
    for (int i = 0; i < m_letters.size(); ++i) {
        const QRect r = letterRect(i);
        if (m_letters[i] == m_active) {
            p.setPen(Qt::NoPen);
            p.setBrush(KitTheme::current().primary);
            p.drawEllipse(QRectF(r.center().x() - 8, r.center().y() - 8, 16, 16));
            p.setPen(Qt::white);
        } else {
            p.setPen(pal.mutedText);
        }
        p.drawText(r, Qt::AlignCenter, m_letters[i]);
    }
}
