#pragma once

#include <QWidget>

// The neutral card shown while the start-up configuration loads; the root replaces it.
class LoadingPage : public QWidget {
public:
    explicit LoadingPage(QWidget *parent = nullptr);

    static int cardWidthFor(int windowWidth);
    QWidget *card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *m_card;
};
