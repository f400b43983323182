#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class SearchTextField;
class StyledButton;

// The repay tab's search, today filter and sort choice. List form: the search box (40 high)
// with "查看今日" beside it and a two-option sort bar under them. Grid form, on a panel: one
// row (the search box at most 260, the today button, the sort chips at the right edge) when the
// inner width is at least 920, else the chips on a second row, aligned right.
class SaleRepayToolbar : public QWidget {
public:
    struct Callbacks {
        std::function<void(const QString &)> onSearch;
        std::function<void()> onToday;
        std::function<void(int sortType)> onSort;
    };
    explicit SaleRepayToolbar(Callbacks callbacks, QWidget *parent = nullptr);

    void setGrid(bool grid);
    bool isGrid() const { return m_grid; }
    // The shown state of the filter and the sort choice.
    void sync(bool todayOn, int sortType);
    bool isSingleRow() const;

    SearchTextField *search() const { return m_search; }
    StyledButton *today() const { return m_today; }
    StyledButton *sort(int sortType) const { return m_sorts.value(sortType); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void place();

    SearchTextField *m_search;
    StyledButton *m_today;
    QList<StyledButton *> m_sorts;
    bool m_grid = false;
    bool m_todayOn = false;
    int m_sortType = 0;
};
