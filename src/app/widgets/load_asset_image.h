#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

class QImageReader;

// A picture from the app's image assets ("assets/images/<name>.<ext>"), optionally tinted.
class LoadAssetImage : public QWidget {
public:
    enum class Format { png, jpg, gif, webp };

    LoadAssetImage(const QString &image, std::optional<int> width = {}, std::optional<int> height = {},
                   Format format = Format::png, std::optional<QColor> color = {},
                   Qt::AspectRatioMode fit = Qt::KeepAspectRatio, QWidget *parent = nullptr);

    static QString assetPath(const QString &image, Format format);
    // Points `reader` at the asset `file`, read in the format its name gives: a reader left to find
    // the format itself loads every image-format plugin to ask each of them.
    static void open(QImageReader &reader, const QString &file);
    static QImage read(const QString &file);
    QString path() const { return m_path; }
    bool isLoaded() const { return !m_image.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_path;
    QImage m_image;
    std::optional<QColor> m_color;
    Qt::AspectRatioMode m_fit;
    QSize m_hint;
};
