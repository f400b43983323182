#include "widgets/my_scroll_view.h"

#include <QVBoxLayout>

MyScrollView::MyScrollView(const QList<QWidget *> &children, QWidget *parent) : QScrollArea(parent) {
    setFocusPolicy(Qt::NoFocus);  // a frame, not a control: Tab passes it by
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (QWidget *c : children) col->addWidget(c);
    col->addStretch(1);
    setWidget(body);
    viewport()->setAutoFillBackground(false);
}
