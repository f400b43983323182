#pragma once

#include <QString>
#include <QWidget>

// The debtor list without rows: an inbox, "暂无数据" and the line that says why.
class DebtBuyerEmptyView : public QWidget {
public:
    explicit DebtBuyerEmptyView(const QString &text = {}, QWidget *parent = nullptr);

    QString title() const;
    QString shownText() const { return m_text; }
    void setText(const QString &text);
    void setTextScale(double scale);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    double m_scale = 1.0;
};

// The debtor list's first load: a green spinner in the middle.
class DebtBuyerLoadingView : public QWidget {
public:
    explicit DebtBuyerLoadingView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};
