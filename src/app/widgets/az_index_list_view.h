#pragma once

#include "widgets/app_list_view.h"

class AzIndexBar;

// A list grouped by index letter ("A".."Z", "#") with a header row per group, the current group's
// header pinned to the top while its rows scroll under it, and a letter bar at the right edge that
// jumps to a group. Items come already sorted and grouped; only their letters are given here.
class AzIndexListView : public AppListView {
    Q_OBJECT
public:
    static constexpr int kHeaderExtent = 40;

    explicit AzIndexListView(QWidget *parent = nullptr);

    void setItemLetters(const QStringList &letters);
    QStringList groups() const { return m_groupLetters; }
    // The group whose header is pinned at the top now, empty when none.
    QString stickyGroup() const;
    // Scrolls so that the header of `letter` is at the top; false when there is no such group.
    bool jumpToGroup(const QString &letter);
    AzIndexBar *indexBar() const { return m_bar; }

    int itemForRow(int row) const override;
    int rowForItem(int item) const override;
    int rowExtent(int row) const override;
    void paintRow(QPainter *p, const QRect &rect, int row, const RowState &state) override;
    int rowCount() const override;
    bool uniformRows() const override { return false; }
    bool isHeaderRow(int row) const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    struct Row {
        int item;        // -1 for a header
        int group;
    };
    QList<Row> m_rows;
    QList<int> m_groupHeaderRow;
    QStringList m_groupLetters;
    QStringList m_itemLetters;
    AzIndexBar *m_bar;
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

Q_SIGNALS:
    void letterChosen(const QString &letter);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void choose(const QPoint &pos);
    QStringList m_letters;
    QString m_active;
};
