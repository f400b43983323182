#pragma once

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

class QVariantAnimation;

// The first-run guide: three full-window pictures paged by dragging. A tap on the last one marks
// the guide as seen for good; the root then moves on.
class SplashPage : public QWidget {
public:
    explicit SplashPage(QWidget *parent = nullptr);

    // The picture set for a window width: tablet PNGs from 760, phone WebPs below.
    static QStringList guideImagePaths(int windowWidth);

    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    bool hintShown() const { return m_wide; }
    QStringList shownImagePaths() const { return m_paths; }
    // The size a page's picture was read at; empty until the page has shown.
    QSize pictureSize(int page) const;
    static QString hintText();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void choosePictures();
    const QImage &pageImage(int index);
    void settleTo(int page);
    void finish();

    QStringList m_paths;
    QList<QImage> m_images;
    QList<QSize> m_decodedFor;  // the page size (device pixels) each picture was read for
    bool m_wide = false;
    int m_page = 0;
    qreal m_offset = 0;  // current page's shift while dragging or settling
    bool m_pressed = false;
    QPointF m_pressPos;
    QVariantAnimation *m_settle;
};
