#pragma once

#include <QMargins>
#include <QWidget>

// The rounded card of the prepayment and loan list headers: radius 18, the palette's surface
// with its outline and one soft shadow 4 below; the child sits inside `padding`.
class BorrowPrepaySurfaceCard : public QWidget {
public:
    explicit BorrowPrepaySurfaceCard(QWidget *child, QMargins padding, QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *m_child;
};
