#pragma once

#include <QStringList>
#include <QWidget>

class QVariantAnimation;

// One spinning column of a wheel picker: the rows scroll under a fixed selection band and always
// come to rest on a whole row. Mouse wheel, drag and the arrow keys turn it; the selection
// changes (and `currentIndexChanged` fires) when a turn settles on a new row, not while dragging.
class WheelPicker : public QWidget {
    Q_OBJECT
public:
    explicit WheelPicker(QWidget *parent = nullptr);

    // Replaces the rows; the position is kept when it still exists, else moved to the last row.
    // Never fires currentIndexChanged.
    void setItems(const QStringList &items);
    QStringList items() const { return m_items; }

    int currentIndex() const { return m_index; }
    // Moves to `index` (clamped to the rows) without firing currentIndexChanged.
    void setCurrentIndex(int index, bool animated = false);

    void setRowHeight(int px);
    int rowHeight() const { return m_rowHeight; }
    void setTextPixelSize(qreal px);
    qreal textPixelSize() const { return m_textPx; }

    // Offset of the scroll in pixels from row 0 (fractional while dragging or settling).
    qreal scrollOffset() const { return m_offset; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void settleOn(int index, bool notify);
    void setOffset(qreal offset);
    int clampIndex(int index) const;

    QStringList m_items;
    int m_index = 0;
    qreal m_offset = 0;
    int m_rowHeight = 40;
    qreal m_textPx = 16;
    int m_wheelRemainder = 0;
    bool m_dragging = false;
    qreal m_dragStartY = 0;
    qreal m_dragStartOffset = 0;
    QVariantAnimation *m_snap;
};
