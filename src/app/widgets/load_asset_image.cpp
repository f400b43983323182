/*
 * Loads a picture from the image assets once, on construction, and paints it centred and scaled to
 * the widget. A tint is applied to a copy at each paint, so the loaded picture stays untouched. A
 * picture that is not found or not readable leaves the widget blank.
 */
#include "widgets/load_asset_image.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "common/asset_locator.h"

QString LoadAssetImage::assetPath(const QString &image, Format format) {
    // Indexed by the Format value, so the order must match the enum.
    static const char *ext[] = {"png", "jpg", "gif", "webp"};
    return QStringLiteral("assets/images/") + image + QLatin1Char('.') + QLatin1String(ext[int(format)]);
}

void LoadAssetImage::open(QImageReader &reader, const QString &file) {
    reader.setFileName(file);
    // The suffix alone decides: "A.PNG" is read as png.
    reader.setFormat(QFileInfo(file).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
}

QImage LoadAssetImage::read(const QString &file) {
    QImageReader reader;
    open(reader, file);
    return reader.read();
}

LoadAssetImage::LoadAssetImage(const QString &image, std::optional<int> width, std::optional<int> height,
                               Format format, std::optional<QColor> color, Qt::AspectRatioMode fit, QWidget *parent)
    : QWidget(parent), m_path(assetPath(image, format)), m_color(color), m_fit(fit) {
    const QString file = AssetLocator::resolve(m_path);
    if (!file.isEmpty()) {
        QImageReader reader;
        open(reader, file);
        // Vector and large pictures are decoded at twice the shown size, enough for HiDPI.
        if (width && height && reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(QSize(*width * 2, *height * 2));
        m_image = reader.read();
    }
    // Without a picture, a side not given counts as 24.
    m_hint = QSize(width.value_or(m_image.isNull() ? 24 : m_image.width()),
                   height.value_or(m_image.isNull() ? 24 : m_image.height()));
    if (width && height) setFixedSize(*width, *height);
}

QSize LoadAssetImage::sizeHint() const { return m_hint; }

void LoadAssetImage::paintEvent(QPaintEvent *) {
    if (m_image.isNull()) return;
    QImage img = m_image;
    if (m_color) {
        img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter t(&img);
        // Keeps the picture's transparency and replaces its colours with the tint.
        t.setCompositionMode(QPainter::CompositionMode_SourceIn);
        t.fillRect(img.rect(), *m_color);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the aspect ratio kept, a picture of 100 by 50 in a widget of 40 by 40 becomes 40 by 20,
    // drawn at y = 10.
    const QSize s = img.size().scaled(size(), m_fit);
    const QRect r(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    p.drawImage(r, img);
}
