#pragma once

#include <QAbstractButton>
#include <QRectF>
#include <QSizeF>
#include <QString>

class PhotoViewerDialog;
class QPainter;
class QWidget;

// The pill "查看图片" on a stored sale that has a photo; a tap opens the sale photo dialog.
class SaleImageButton : public QAbstractButton {
    Q_OBJECT
public:
    SaleImageButton(const QString &imageUrl, bool compact, QWidget *parent = nullptr);

    QString imageUrl() const { return m_url; }
    bool isCompact() const { return m_compact; }
    QColor accentColor() const;
    static QColor accentFor(const QWidget *context);
    // The painter form for painted cards: the pill in `box` (the chip's size), no widget.
    static QSizeF chipSize(bool compact, double scale = 1.0);
    static void paintChip(QPainter *p, const QRectF &box, bool compact, bool pressed, const QWidget *context,
                          double scale = 1.0);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_url;
    bool m_compact;
};

// The photo of a stored sale over a black barrier, loaded through the disk image cache; a tap on
// the barrier or the close button closes it. Nothing opens for an empty address.
PhotoViewerDialog *showSaleImageDialog(QWidget *context, const QString &url);
