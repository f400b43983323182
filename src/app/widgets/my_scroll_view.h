#pragma once

#include <QScrollArea>

class QAbstractScrollArea;

// The kit's thin vertical scroll bar: a rounded handle without arrow buttons over a clear track.
void useThinScrollBar(QAbstractScrollArea *area);

// A column of controls that fills the space it is given and scrolls when it is longer.
class MyScrollView : public QScrollArea {
public:
    explicit MyScrollView(const QList<QWidget *> &children, QWidget *parent = nullptr);
    QWidget *column() const { return widget(); }
};
