#pragma once

#include <QString>

#include <functional>

#include "pages/frames/master_list_frame.h"

class KitText;
class QVBoxLayout;
class SearchTextField;

// The count line under the goods search: all goods on the left, favourites on the right, a thin
// divider between.
class SearchMetricLine : public QWidget {
public:
    explicit SearchMetricLine(QWidget *parent = nullptr);
    void setValues(int total, int favourites);
    void setWide(bool wide);
    int total() const { return m_total; }
    int favourites() const { return m_favourites; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_total = 0;
    int m_favourites = 0;
    bool m_wide = false;
};

// The search panel of the choice pages. Wide: a card with the title "快速筛选", a line of text,
// the search field (44 high) and, when given, the count line. Compact: the bare field (40 high),
// then the count line. The field reports its text 300 ms after the last change, its clear icon
// at once.
class MasterListSearchPanel : public MasterListPanel {
public:
    MasterListSearchPanel(const QString &text, const QString &hint, bool withMetrics,
                          std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);

    SearchTextField *field() const { return m_field; }
    SearchMetricLine *metrics() const { return m_metrics; }
    void setWide(bool wide) override;
    bool isWide() const { return m_wide; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVBoxLayout *m_col;
    KitText *m_title;
    KitText *m_text;
    QWidget *m_textGap;
    QWidget *m_fieldGap;
    SearchTextField *m_field;
    QWidget *m_metricsGap = nullptr;
    SearchMetricLine *m_metrics = nullptr;
    bool m_wide = true;
};
