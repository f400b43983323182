#include "shell/loading_page.h"

#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QtMath>

#include "widgets/entity_palette.h"
#include "common/asset_locator.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/load_asset_image.h"

namespace {

constexpr int kShadowMargin = 8;  // room around the card for its shadow

// Read as PNG without sniffing: sniffing loads every image-format plugin, and this screen is
// the program's first frame.
QImage readPng(const QString &path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The logo at 150 × 150 with corners of 32, shipped at that size (and twice it for HiDPI screens)
// with its corners cut: drawn unscaled, without a clip.
class RoundedLogo : public QWidget {
public:
    explicit RoundedLogo(QWidget *parent) : QWidget(parent) { setFixedSize(150, 150); }

protected:
    void paintEvent(QPaintEvent *) override {
        const qreal dpr = devicePixelRatioF();
        if (m_image.isNull() || m_imageDpr != dpr) {
            m_imageDpr = dpr;
            const QString name = dpr > 1 ? QStringLiteral("loading_logo@2x") : QStringLiteral("loading_logo");
            m_image = readPng(AssetLocator::resolve(LoadAssetImage::assetPath(name, LoadAssetImage::Format::png)));
            m_image.setDevicePixelRatio(dpr > 1 ? 2.0 : 1.0);
        }
        if (m_image.isNull())
            return;
        QPainter p(this);
        if (dpr != m_image.devicePixelRatio())
            p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, 150, 150), m_image);
    }

private:
    QImage m_image;
    qreal m_imageDpr = 0;
};

// The card's one line of text. Its row has a fixed height, so laying the card out needs no font:
// the window maps without waiting for the font configuration, which is read by the time it paints.
class LoadingTitle : public QWidget {
public:
    static constexpr qreal kPx = 16;
    static constexpr int kWeight = 700;

    explicit LoadingTitle(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("loadingText"));
        setFixedHeight(qCeil(kPx * 1.5));
    }
    QString text() const { return QStringLiteral("正在进入账本"); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont f = KitMetrics::font(kPx, kWeight);
        p.setFont(f);
        p.setPen(entityPalette(this).strongText);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                   QFontMetricsF(f).elidedText(text(), Qt::ElideRight, width()));
    }
};

class LoadingCard : public QWidget {
public:
    explicit LoadingCard(QWidget *parent) : QWidget(parent) {
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(24 + kShadowMargin, 24 + kShadowMargin, 24 + kShadowMargin, 24 + kShadowMargin);
        col->setSpacing(12);
        col->addWidget(new RoundedLogo(this), 0, Qt::AlignHCenter);
        col->addWidget(new LoadingTitle(this));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
        const EntityThemePalette pal = entityPalette(this);
        p.setPen(Qt::NoPen);
        for (int i = 1; i <= 6; ++i) {
            QColor c = pal.shadow;
            c.setAlphaF(0.02 * (7 - i));
            p.setBrush(c);
            p.drawRoundedRect(box.adjusted(-i, -i + 4, i, i + 4), 24 + i, 24 + i);
        }
        p.setBrush(KitTheme::current().surface);
        p.setPen(QPen(pal.outline, 1));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    }
};

}  // namespace

LoadingPage::LoadingPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LoadingPage"));
    m_card = new LoadingCard(this);
    m_card->setObjectName(QStringLiteral("loadingCard"));
    auto *lay = new QVBoxLayout(this);
    lay->addStretch(1);
    lay->addWidget(m_card, 0, Qt::AlignHCenter);
    lay->addStretch(1);
    m_card->setFixedWidth(cardWidthFor(width()) + 2 * kShadowMargin);
}

int LoadingPage::cardWidthFor(int windowWidth) {
    return KitMetrics::isWide(windowWidth) ? 320 : 220;
}

void LoadingPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    m_card->setFixedWidth(cardWidthFor(e->size().width()) + 2 * kShadowMargin);
}

void LoadingPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
