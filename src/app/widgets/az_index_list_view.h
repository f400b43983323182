#pragma once

#include <QColor>
#include <QPointer>

#include <functional>
#include <optional>

#include "widgets/app_list_view.h"

class AzIndexBar;
class AzIndexBubble;

// The round hint shown over the list while the index bar is dragged.
struct AzIndexBubbleStyle {
    int diameter = 56;
    QColor color = QColor(0x2E, 0x7D, 0x57, qRound(0.9 * 255));
    qreal fontPx = 26;
    bool shadow = false;  // black at 35 %, offset (0, 4), blur 12
};

// A block of its own height before the first group, reached by its own index entry (e.g. "★"),
// holding painted buttons. An extent of 0 leaves it empty; its entry stays on the bar.
struct AzLeadingBlock {
    QString tag;
    std::function<int(int width)> extent;
    // `focused` is the button the keyboard is on, -1 when none.
    std::function<void(QPainter *p, const QRect &rect, int focused)> paint;
    std::function<int()> buttonCount;
    std::function<QRect(const QRect &rect, int button)> buttonRect;
    std::function<void(int button)> onButton;
};

// A list grouped by index letter ("A".."Z", "#") with a header row per group, the current group's
// header pinned to the top while its rows scroll under it, and a letter bar at the right edge that
// jumps to a group. Items come already sorted and grouped; only their letters are given here.
// Typing a letter jumps to its group too.
class AzIndexListView : public AppListView {
    Q_OBJECT
public:
    static constexpr int kHeaderExtent = 40;

    explicit AzIndexListView(QWidget *parent = nullptr);

    void setItemLetters(const QStringList &letters);
    // Off: a plain list of the items, without headers, block or index bar (a search's matches).
    void setGrouped(bool grouped);
    bool isGrouped() const { return m_grouped; }
    QStringList groups() const { return m_groupLetters; }
    // The group whose header is pinned at the top now, empty when none.
    QString stickyGroup() const;
    // Scrolls so that the header of `letter` (or the leading block) is at the top; false when
    // there is no such group.
    bool jumpToGroup(const QString &letter);
    AzIndexBar *indexBar() const { return m_bar; }
    void setHeaderExtent(int extent);
    // How a header is painted into its row (the default: the entity section header); `rect` is
    // the whole row.
    void setHeaderPainter(std::function<void(QPainter *p, const QRect &rect, const QString &label)> painter);
    void setHeaderPainterIfUnset(std::function<void(QPainter *p, const QRect &rect, const QString &label)> painter) {
        if (!m_headerPainter) setHeaderPainter(std::move(painter));
    }

    void setBubbleStyle(const AzIndexBubbleStyle &style);
    // The letter shown by the drag bubble, empty while it is hidden.
    QString bubbleLetter() const;

    void setLeadingBlock(std::optional<AzLeadingBlock> block);
    bool hasLeadingBlock() const { return m_block.has_value(); }
    // Reads the block's extent again (its content changed).
    void relayoutLeadingBlock();
    int focusedBlockButton() const { return m_blockFocus; }

    int itemForRow(int row) const override;
    int rowForItem(int item) const override;
    int rowExtent(int row) const override;
    void paintRow(QPainter *p, const QRect &rect, int row, const RowState &state) override;
    int rowCount() const override;
    bool uniformRows() const override { return false; }
    bool isHeaderRow(int row) const;
    bool isBlockRow(int row) const { return m_grouped && m_block && row == 0; }
    void keyboardSearch(const QString &search) override;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    // Headers and an empty block are passed over: the keyboard stops on rows it can act on.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    bool takesKeys(int row) const;
    void rebuildRows();
    void paintHeaderRow(QPainter *p, const QRect &rect, const QString &label);

    struct Row {
        int item;   // -1 for a header, -2 for the leading block
        int group;  // index into m_groupLetters
    };
    QList<Row> m_rows;
    QList<int> m_groupHeaderRow;  // -1 for the block's group
    QStringList m_groupLetters;
    QStringList m_itemLetters;
    AzIndexBar *m_bar;
    AzIndexBubble *m_bubble;
    int m_headerExtent = kHeaderExtent;
    std::function<void(QPainter *, const QRect &, const QString &)> m_headerPainter;
    std::optional<AzLeadingBlock> m_block;
    int m_blockExtent = 0;
    int m_blockWidth = -1;
    int m_blockFocus = -1;
    bool m_grouped = true;
};

// The letter column at the right edge of the A-Z list.
class AzIndexBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 22;
    explicit AzIndexBar(QWidget *parent = nullptr);
    void setLetters(const QStringList &letters);
    QStringList letters() const { return m_letters; }
    QString letterAt(const QPoint &pos) const;
    QRect letterRect(int i) const;
    void setItemHeight(int h);
    bool isDragging() const { return m_dragging; }

Q_SIGNALS:
    void letterChosen(const QString &letter);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void choose(const QPoint &pos);
    QStringList m_letters;
    QString m_active;
    int m_step = 18;
    bool m_dragging = false;
};
