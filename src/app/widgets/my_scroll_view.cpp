#include "widgets/my_scroll_view.h"

#include <QScrollBar>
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

void useThinScrollBar(QAbstractScrollArea *area) {
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{width:6px;background:transparent;margin:0px;}"
        "QScrollBar::handle:vertical{background:rgba(128,140,134,0.55);border-radius:3px;min-height:28px;}"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"));
}
