/*
 * Draws the photo pill, either as a button or straight into another widget's painter, and opens
 * the photo dialog. Both forms share `chipSize` and `paintChip`, so they look the same. A click
 * goes to `showSaleImageDialog`, which puts up the dialog in its loading state and then starts
 * `loadInto`; that coroutine delivers the image, or a null one on failure.
 */
#include "widgets/sale_image_button.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "widgets/entity_palette.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/photo_viewer_dialog.h"

namespace {

// The parameters are taken by value because the coroutine outlives its caller; references could
// dangle after the first suspension. The `QPointer` turns null if the dialog is destroyed during
// the load, and the result is then dropped.
QCoro::Task<> loadInto(QPointer<PhotoViewerDialog> dialog, QString url) {
    QImage image;
    try {
        auto loading = KitHooks::loadNetworkImage(url);
        image = co_await std::move(loading);
    } catch (...) {
        image = QImage();
    }
    if (dialog) dialog->setImage(image);  // a null image shows the failure
}

}  // namespace

SaleImageButton::SaleImageButton(const QString &imageUrl, bool compact, QWidget *parent)
    : QAbstractButton(parent), m_url(imageUrl), m_compact(compact) {
    setText(QStringLiteral("查看图片"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { showSaleImageDialog(this, m_url); });
}

QColor SaleImageButton::accentColor() const { return accentFor(this); }

QColor SaleImageButton::accentFor(const QWidget *context) {
    return entityIsDark(context) ? QColor(0x7F, 0xCF, 0xA3) : QColor(0x2E, 0x7D, 0x57);
}

QSize SaleImageButton::sizeHint() const { return chipSize(m_compact).toSize(); }

// A compact chip at scale 1 is 22 high and 32 plus the text wide: 16 padding, 12 icon, 4 gap. The
// normal one is 26 high and 38 plus the text. Rounding the width up keeps the label from being
// cut.
QSizeF SaleImageButton::chipSize(bool compact, double scale) {
    const QFontMetricsF fm(KitMetrics::font(12 * scale, 700));
    const qreal icon = (compact ? 12 : 14) * scale;
    const qreal padX = (compact ? 8 : 10) * scale;
    return {std::ceil(padX * 2 + icon + 4 * scale + fm.horizontalAdvance(QStringLiteral("查看图片"))),
            (compact ? 22 : 26) * scale};
}

void SaleImageButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintChip(&p, QRectF(rect()), m_compact, isDown(), this);
}

void SaleImageButton::paintChip(QPainter *p, const QRectF &box, bool compact, bool pressed, const QWidget *context,
                                double scale) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentFor(context);
    const QRectF r = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath pill;
    pill.addRoundedRect(r, r.height() / 2, r.height() / 2);
    const QColor fill = KitMetrics::withAlpha(accent, pressed ? 0.24 : (entityIsDark(context) ? 0.18 : 0.10));
    p->fillPath(pill, fill);

    // These sizes repeat those in `chipSize`; if they differ, the label no longer fits its chip.
    const qreal icon = (compact ? 12 : 14) * scale;
    const qreal padX = (compact ? 8 : 10) * scale;
    // A small photo mark: a frame with a hill and a sun.
    const QRectF frame(box.left() + padX, box.top() + (box.height() - icon) / 2.0, icon, icon * 0.82);
    p->setPen(QPen(accent, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(frame, 2, 2);
    QPainterPath hill;
    hill.moveTo(frame.left() + 1.5, frame.bottom() - 1.5);
    hill.lineTo(frame.left() + frame.width() * 0.42, frame.top() + frame.height() * 0.48);
    hill.lineTo(frame.right() - 1.5, frame.bottom() - 1.5);
    p->drawPath(hill);
    p->drawEllipse(QPointF(frame.right() - frame.width() * 0.28, frame.top() + frame.height() * 0.3), 1.2, 1.2);

    p->setFont(KitMetrics::font(12 * scale, 700));
    // On a table's stripe or a card: the label reads on the softer of them.
    p->setPen(KitInk::markInk(accent, fill, entityPalette(context).softBackground));
    p->drawText(QRectF(box.left() + padX + icon + 4 * scale, box.top(), box.width() - padX * 2 - icon - 4 * scale,
                       box.height()),
                Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("查看图片"));
    p->restore();
}

PhotoViewerDialog *showSaleImageDialog(QWidget *context, const QString &url) {
    // An address of nothing but spaces counts as empty, so callers must expect null.
    if (!context || url.trimmed().isEmpty()) return nullptr;
    PhotoViewerDialog::Options options;
    options.margin = 16;
    options.fittedBox = true;
    options.cornerRadius = 12;
    options.barrierAlpha = 0.87;
    options.barrierDismissible = true;
    auto *dialog = new PhotoViewerDialog(options);
    dialog->showOn(context);
    // A QCoro task starts at once and runs on when the returned task is dropped, so nothing waits
    // here and the dialog may be returned still loading.
    loadInto(dialog, url);
    return dialog;
}
