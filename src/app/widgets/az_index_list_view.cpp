/*
 * Turns a flat list of item letters into rows: an optional block, a header per group and the
 * items. rebuildRows() derives m_rows, m_groupLetters and m_groupHeaderRow together, and painting,
 * hit testing, scrolling and the keyboard all read them, so they must be rebuilt before the base
 * list is told to reload. The bar at the edge turns a pointer position into a letter and emits
 * letterChosen, which scrolls the list and shows the bubble; dragEnded hides the bubble again.
 * After the base has painted the rows, paintEvent() draws the pinned header on top of them.
 */
#include "widgets/az_index_list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"

// The round letter hint in the middle of the list while the bar is dragged.
class AzIndexBubble : public QWidget {
public:
    // Mouse events pass through, so the bubble does not block the list beneath it. It starts
    // hidden and is shown by the first letterChosen.
    explicit AzIndexBubble(QWidget *parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    void setStyle(const AzIndexBubbleStyle &style) {
        m_style = style;
        // The shadow needs room outside the circle: the widest ring reaches 6 px out and is
        // shifted 4 px down, 10 px in all, and 32 extra gives 16 px on each side. A diameter of 56
        // makes a widget of 88, or of 56 without shadow.
        const int room = style.diameter + (style.shadow ? 32 : 0);
        setFixedSize(room, room);
        update();
    }
    void setLetter(const QString &l) {
        m_letter = l;
        update();
    }
    // m_letter survives hiding, so visibility decides whether it counts.
    QString letter() const { return isVisible() ? m_letter : QString(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal d = m_style.diameter;
        const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);
        if (m_style.shadow) {
            // A soft shadow: rings of falling alpha below the circle.
            for (int i = 12; i >= 1; i -= 2) {
                p.setPen(Qt::NoPen);
                // Rings are drawn from the largest to the smallest and overlap, so the darkness
                // adds up towards the circle. The alpha of one ring runs from 1 at i = 12 to 18 at
                // i = 2.
                p.setBrush(QColor(0, 0, 0, int(0.35 * 255 * (1.0 - i / 13.0) / 4)));
                p.drawEllipse(circle.translated(0, 4).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0));
            }
        }
        p.setPen(Qt::NoPen);
        p.setBrush(m_style.color);
        p.drawEllipse(circle);
        p.setPen(Qt::white);
        p.setFont(KitMetrics::font(m_style.fontPx, 700));
        p.drawText(circle, Qt::AlignCenter, m_letter);
    }

private:
    AzIndexBubbleStyle m_style;
    QString m_letter;
};

AzIndexListView::AzIndexListView(QWidget *parent) : AppListView(parent) {
    m_bar = new AzIndexBar(this);
    m_bubble = new AzIndexBubble(this);
    m_bubble->setStyle({});
    setViewportMargins(0, 0, AzIndexBar::kWidth, 0);
    // The bubble is a child of the view, not of the viewport, so the viewport's geometry is
    // already in its coordinates and scrolling does not carry it along.
    connect(m_bar, &AzIndexBar::letterChosen, this, [this](const QString &l) {
        jumpToGroup(l);
        m_bubble->setLetter(l);
        const QRect vp = viewport()->geometry();
        m_bubble->move(vp.center() - QPoint(m_bubble->width() / 2, m_bubble->height() / 2));
        m_bubble->show();
        m_bubble->raise();
    });
    connect(m_bar, &AzIndexBar::dragEnded, this, [this] { m_bubble->hide(); });
}

void AzIndexListView::setBubbleStyle(const AzIndexBubbleStyle &style) { m_bubble->setStyle(style); }

QString AzIndexListView::bubbleLetter() const { return m_bubble->letter(); }

void AzIndexListView::setHeaderExtent(int extent) {
    m_headerExtent = extent;
    reloadRows();
}

void AzIndexListView::setHeaderPainter(std::function<void(QPainter *, const QRect &, const QString &)> painter) {
    m_headerPainter = std::move(painter);
    viewport()->update();
}

void AzIndexListView::setItemLetters(const QStringList &letters) {
    m_itemLetters = letters;
    // rowCount() and the other row overrides answer from m_rows, so the rows have to be in place
    // before the base learns the new count.
    rebuildRows();
    setItemCount(int(letters.size()));
}

void AzIndexListView::setGrouped(bool grouped) {
    if (grouped == m_grouped) return;
    m_grouped = grouped;
    m_bar->setVisible(grouped);
    // The margins change before rebuildRows(), because that measures the block at the viewport's
    // width, which is wider by the bar when the list is plain.
    setViewportMargins(0, 0, grouped ? AzIndexBar::kWidth : 0, 0);
    m_bubble->hide();
    rebuildRows();
    reloadRows();
}

void AzIndexListView::setLeadingBlock(std::optional<AzLeadingBlock> block) {
    m_block = std::move(block);
    // Forgets the measured width and the focused button, which belonged to the previous block.
    // With -1 the next resize measures again even if rebuildRows() skipped the block because the
    // list is plain.
    m_blockWidth = -1;
    m_blockFocus = -1;
    rebuildRows();
    reloadRows();
}

void AzIndexListView::relayoutLeadingBlock() {
    if (!m_block) return;
    const int extent = m_block->extent ? m_block->extent(viewport()->width()) : 0;
    const int count = m_block->buttonCount ? m_block->buttonCount() : 0;
    // A focused button that no longer exists moves to the last one; with no buttons left this
    // gives -1, which means none.
    if (m_blockFocus >= count) m_blockFocus = count - 1;
    if (extent != m_blockExtent) {
        m_blockExtent = extent;
        m_blockWidth = viewport()->width();
        reloadRows();
    } else {
        viewport()->update();
    }
}

// Builds the rows from m_itemLetters. A new group opens whenever the letter differs from the one
// before, so equal letters must be adjacent: A, A, B gives header, item, item, header, item, while
// A, B, A gives three groups. The block, if present, is group 0 and its "header row" is row 0
// itself.
void AzIndexListView::rebuildRows() {
    m_rows.clear();
    m_groupHeaderRow.clear();
    m_groupLetters.clear();
    if (!m_grouped) {
        // Plain rows carry group -1, so m_groupLetters and m_groupHeaderRow must not be indexed
        // with it.
        for (int i = 0; i < m_itemLetters.size(); ++i) m_rows.push_back({i, -1});
        m_bar->setLetters({});
        return;
    }
    if (m_block) {
        m_groupLetters << m_block->tag;
        m_groupHeaderRow << 0;
        m_rows.push_back({-2, 0});
        m_blockExtent = m_block->extent ? m_block->extent(viewport()->width()) : 0;
        m_blockWidth = viewport()->width();
    }
    const int firstGroup = int(m_groupLetters.size());
    for (int i = 0; i < m_itemLetters.size(); ++i) {
        // The size test opens the first item's group even when its letter equals the block's tag,
        // which would otherwise swallow those items into the block's group.
        if (m_groupLetters.size() == firstGroup || m_groupLetters.last() != m_itemLetters[i]) {
            m_groupLetters << m_itemLetters[i];
            m_groupHeaderRow << int(m_rows.size());
            m_rows.push_back({-1, int(m_groupLetters.size()) - 1});
        }
        m_rows.push_back({i, int(m_groupLetters.size()) - 1});
    }
    m_bar->setLetters(m_groupLetters);
}

// The paging row comes last and has no entry in m_rows. Code that gets a row number from the model
// must therefore compare it with m_rows.size() before indexing.
int AzIndexListView::rowCount() const { return int(m_rows.size()) + (pagingEnabled() ? 1 : 0); }

bool AzIndexListView::isHeaderRow(int row) const {
    return row >= 0 && row < m_rows.size() && m_rows[row].item == -1;
}

int AzIndexListView::itemForRow(int row) const {
    if (row < 0 || row >= m_rows.size()) return -1;
    return m_rows[row].item < 0 ? -1 : m_rows[row].item;
}

int AzIndexListView::rowForItem(int item) const {
    if (item < 0 || item >= m_itemLetters.size()) return -1;
    // Each item is preceded by the block and the headers of its group and of all groups before it.
    if (!m_grouped) return item;
    const int lead = m_block ? 1 : 0;
    int groups = 0;
    for (int g = lead; g < m_groupHeaderRow.size(); ++g) {
        // Items before group g: its header row less the block and the headers of earlier groups.
        // With a block and letters A, A, B the headers are at rows 1 and 4, so B starts at item 4
        // - 1 - 1 = 2. Item 2 then has two headers and the block above it and is row 2 + 2 + 1 =
        // 5.
        const int itemsBefore = m_groupHeaderRow[g] - lead - (g - lead);
        if (itemsBefore > item) break;
        groups = g - lead + 1;
    }
    return item + groups + lead;
}

int AzIndexListView::rowExtent(int row) const {
    if (isBlockRow(row)) return m_blockExtent;
    if (isHeaderRow(row)) return m_headerExtent;
    return AppListView::rowExtent(row);
}

void AzIndexListView::paintHeaderRow(QPainter *p, const QRect &rect, const QString &label) {
    if (m_headerPainter) m_headerPainter(p, rect, label);
    else EntitySectionHeader::paintHeader(p, QRectF(rect.adjusted(12, 0, -12, -8)), label, this);
}

void AzIndexListView::paintRow(QPainter *p, const QRect &rect, int row, const RowState &state) {
    if (isBlockRow(row)) {
        if (m_block->paint && m_blockExtent > 0)
            m_block->paint(p, rect, hasFocus() && currentIndex().row() == 0 ? m_blockFocus : -1);
        return;
    }
    if (isHeaderRow(row)) {
        paintHeaderRow(p, rect, m_groupLetters[m_rows[row].group]);
        return;
    }
    AppListView::paintRow(p, rect, row, state);
}

QString AzIndexListView::stickyGroup() const {
    // The row at the viewport's top edge tells the current group, whether it is a header or an
    // item.
    const QModelIndex top = indexAt(QPoint(1, 0));
    if (!top.isValid() || top.row() >= m_rows.size()) return {};
    return m_groupLetters.value(m_rows[top.row()].group);  // none in a plain list
}

bool AzIndexListView::jumpToGroup(const QString &letter) {
    // indexOf() finds the first match, so a letter that occurs in several groups, or equals the
    // block's tag, leads to the earliest of them.
    const int g = int(m_groupLetters.indexOf(letter));
    if (g < 0) return false;
    const int row = m_groupHeaderRow[g];
    if (row == 0) verticalScrollBar()->setValue(0);
    else scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtTop);
    return true;
}

void AzIndexListView::keyboardSearch(const QString &search) {
    const QString l = search.left(1).toUpper();
    if (jumpToGroup(l)) {
        const int g = int(m_groupLetters.indexOf(l));
        // The current row becomes the first item below the header, since headers take no keys; the
        // block is its own target.
        const int row = m_groupHeaderRow[g] + (isBlockRow(m_groupHeaderRow[g]) ? 0 : 1);
        if (row < m_rows.size()) setCurrentIndex(model()->index(row, 0));
    }
}

void AzIndexListView::paintEvent(QPaintEvent *e) {
    AppListView::paintEvent(e);
    const QModelIndex top = indexAt(QPoint(1, 0));
    // m_grouped is tested before the group is used as an index, because plain rows hold -1 there.
    if (!m_grouped || !top.isValid() || top.row() >= m_rows.size()) return;
    const int g = m_rows[top.row()].group;
    if (isBlockRow(m_groupHeaderRow[g])) return;  // the block has no header to pin
    const QRect topRect = visualRect(top);
    if (isHeaderRow(top.row()) && topRect.top() >= 0) return;  // its own header is fully in place
    // The next group's header pushes the pinned one up as it arrives.
    int y = 0;
    if (g + 1 < m_groupHeaderRow.size()) {
        const QRect next = visualRect(model()->index(m_groupHeaderRow[g + 1], 0));
        // Once the next header is nearer than one header height, the pinned one moves up by the
        // overlap. With an extent of 40 and the next header at 25, y is -15, so the pinned one
        // ends exactly at 25.
        if (next.isValid() && next.top() < m_headerExtent) y = next.top() - m_headerExtent;
    }
    QPainter p(viewport());
    const QRect box(0, y, viewport()->width(), m_headerExtent);
    // The background stops 8 px short, like the default header's painted area, so rows show
    // through the gap below the pinned header.
    p.fillRect(QRect(box.left(), box.top(), box.width(), m_headerExtent - 8), entityPageBackgroundColor(this));
    paintHeaderRow(&p, box, m_groupLetters[g]);
}

void AzIndexListView::resizeEvent(QResizeEvent *e) {
    AppListView::resizeEvent(e);
    const QRect vp = viewport()->geometry();
    // QRect::right() is the last pixel inside the viewport, so the bar starts one further, in the
    // margin kept free for it.
    m_bar->setGeometry(vp.right() + 1, vp.top(), AzIndexBar::kWidth, vp.height());
    if (m_bubble->isVisible()) m_bubble->move(vp.center() - QPoint(m_bubble->width() / 2, m_bubble->height() / 2));
    // Only a new width can change the block's extent here, so a change of height alone does not
    // measure it again.
    if (m_block && viewport()->width() != m_blockWidth) {
        m_blockWidth = viewport()->width();
        const int extent = m_block->extent ? m_block->extent(m_blockWidth) : 0;
        if (extent != m_blockExtent) {
            m_blockExtent = extent;
            reloadRows();
        }
    }
}

void AzIndexListView::mouseReleaseEvent(QMouseEvent *e) {
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (m_block && e->button() == Qt::LeftButton && idx.isValid() && isBlockRow(idx.row()) && m_block->buttonRect) {
        const QRect rect = visualRect(idx);
        const int n = m_block->buttonCount ? m_block->buttonCount() : 0;
        for (int i = 0; i < n; ++i) {
            if (m_block->buttonRect(rect, i).contains(e->position().toPoint())) {
                // The base finishes handling the release before the button's callback runs, and
                // nothing follows the callback.
                AppListView::mouseReleaseEvent(e);
                if (m_block->onButton) m_block->onButton(i);
                return;
            }
        }
    }
    AppListView::mouseReleaseEvent(e);
}

bool AzIndexListView::takesKeys(int row) const {
    // Rows past m_rows, such as the paging row, are left to the base and count as able to take
    // keys.
    if (row < 0 || row >= m_rows.size()) return true;
    if (isBlockRow(row)) return m_blockExtent > 0 && m_block->buttonCount && m_block->buttonCount() > 0;
    return !isHeaderRow(row);
}

QModelIndex AzIndexListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex from = currentIndex();
    const QModelIndex to = AppListView::moveCursor(action, modifiers);
    if (!to.isValid() || takesKeys(to.row())) return to;
    // On past the header in the direction of the move; at the end, back the other way.
    const bool up = action == MoveEnd || (from.isValid() && to.row() < from.row());
    const int rows = model()->rowCount();
    for (const int step : {up ? -1 : 1, up ? 1 : -1})
        for (int r = to.row() + step; r >= 0 && r < rows; r += step)
            if (takesKeys(r)) return model()->index(r, 0);
    return from;
}

void AzIndexListView::keyPressEvent(QKeyEvent *e) {
    // On the block, Left and Right move between its buttons and Enter presses one.
    if (isBlockRow(currentIndex().row())) {
        const int n = m_block->buttonCount ? m_block->buttonCount() : 0;
        if (n > 0) {
            if (e->key() == Qt::Key_Right || e->key() == Qt::Key_Left) {
                const int step = e->key() == Qt::Key_Right ? 1 : -1;
                // The first arrow key only puts the focus on button 0; later ones move it and stop
                // at the ends without wrapping.
                m_blockFocus = std::clamp(m_blockFocus < 0 ? 0 : m_blockFocus + step, 0, n - 1);
                viewport()->update();
                return;
            }
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
                if (m_blockFocus < 0) m_blockFocus = 0;
                if (m_block->onButton) m_block->onButton(m_blockFocus);
                return;
            }
        }
    }
    AppListView::keyPressEvent(e);
}

// ---- AzIndexBar

AzIndexBar::AzIndexBar(QWidget *parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void AzIndexBar::setLetters(const QStringList &letters) {
    m_letters = letters;
    update();
}

// Sets the largest height of a letter; letterRect() uses less when the bar is short.
void AzIndexBar::setItemHeight(int h) {
    m_step = h;
    update();
}

QRect AzIndexBar::letterRect(int i) const {
    // Letters squeeze together when the bar is shorter than all of them.
    const int step = m_letters.isEmpty() ? m_step : std::min(m_step, std::max(10, height() / int(m_letters.size())));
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
    // Emits once per letter, not once per mouse move. Outside the letters the last choice stays.
    if (l.isEmpty() || l == m_active) return;
    m_active = l;
    update();
    Q_EMIT letterChosen(l);
}

void AzIndexBar::mousePressEvent(QMouseEvent *e) {
    m_dragging = true;
    choose(e->position().toPoint());
}

void AzIndexBar::mouseMoveEvent(QMouseEvent *e) {
    if (e->buttons() & Qt::LeftButton) choose(e->position().toPoint());
}

void AzIndexBar::mouseReleaseEvent(QMouseEvent *) {
    m_dragging = false;
    // Forgetting the letter lets the next press choose the same one again.
    m_active.clear();
    update();
    Q_EMIT dragEnded();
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
            // The dark theme's primary is light: its shade that carries the white letter.
            p.setBrush(KitInk::fillUnder(KitTheme::current().primary));
            p.drawEllipse(QRectF(r.center().x() - 8, r.center().y() - 8, 16, 16));
            p.setPen(Qt::white);
        } else {
            p.setPen(pal.mutedText);
        }
        p.drawText(r, Qt::AlignCenter, m_letters[i]);
    }
}
