/*
 * Shows a form's photo slot and runs the actions on it: a tile that covers its square with the
 * picture, a "修改" button, and a bottom sheet that leads to picking, viewing, deleting and saving.
 * The slot's state is a preview image and the picked file, changed together by `take` and `drop`,
 * which neither notify nor repaint. Their callers therefore report to the owner through
 * `m_onChanged` where the file changed, and then call `refresh`. The owner's answer comes back
 * through `updateParams`, which compares it with the parameters of the previous call and acts on
 * differences only.
 */
#include "widgets/selected_image.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <stdexcept>

#include "common/asset_locator.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/line_icon.h"
#include "widgets/image_picker.h"
#include "widgets/kit_hooks.h"
#include "widgets/load_asset_image.h"
#include "widgets/overlay_host.h"
#include "widgets/photo_viewer_dialog.h"
#include "widgets/zoomable_image_view.h"

namespace {

// Returns a null image when the file cannot be read, and the callers test for that. Auto-transform
// has to be set before `read`, or a photo that stores its rotation as metadata would come out
// lying on its side.
QImage readImage(const QString &path, qreal ratio) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (!image.isNull()) image.setDevicePixelRatio(ratio);
    return image;
}

// The sheet of actions: full-width text buttons separated by dividers on a rounded card.
class ActionSheet : public QWidget {
public:
    ActionSheet() {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(16, 12, 16, 16);
        m_column->setSpacing(0);
    }
    // A divider goes in before every entry but the first, so there is none above the first or
    // below the last. The divider widgets only reserve one pixel of height; `paintEvent` fills
    // their places, so their colour follows the palette at each paint.
    void add(const QString &text, ButtonStyle style, std::function<void()> action) {
        if (m_column->count() > 0) {
            auto *line = new QWidget(this);
            line->setFixedHeight(1);
            line->setAutoFillBackground(false);
            line->setObjectName(QStringLiteral("divider"));
            m_column->addWidget(line);
            m_dividers << line;
        }
        style.minWidth = -1;
        // The caller's style may ask for a taller button, but never gets one lower than 40.
        style.minHeight = std::max(style.minHeight, 40);
        auto *button = new StyledButton(text, [style](const QWidget *) { return style; }, std::move(action), this);
        m_column->addWidget(button);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const EntityThemePalette pal = entityPalette(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r(rect());
        // The path runs 16 below the widget, as much as the corner radius, so only the top corners
        // look round. On a sheet 200 high the lower arcs begin at 200, just out of sight.
        path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, 16), 16, 16);
        paintDialogSurface(&p, path, this);
        for (QWidget *line : std::as_const(m_dividers)) p.fillRect(line->geometry(), pal.outline);
    }

private:
    QVBoxLayout *m_column;
    QList<QWidget *> m_dividers;
};

}  // namespace

PickedFile PickedFile::fromPath(const QString &path) { return {path, QFileInfo(path).fileName()}; }

// ---- SelectedImageTile

SelectedImageTile::SelectedImageTile(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("选择图片"));
    setAccessibleDescription(QStringLiteral("跳转相册选择图片"));
    // Read once here, because `paintEvent` needs the picture whenever there is no preview.
    m_placeholder = LoadAssetImage::read(AssetLocator::resolve(LoadAssetImage::assetPath(QStringLiteral("add_image"), LoadAssetImage::Format::png)));
    setFixedSize(m_side, m_side);
}

// The size is fixed, so a layout cannot stretch the tile out of its square.
void SelectedImageTile::setSide(int side) {
    m_side = side;
    setFixedSize(side, side);
}

void SelectedImageTile::setPreview(const QImage &preview) {
    m_preview = preview;
    update();
}

void SelectedImageTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 16, 16);
    p.setClipPath(clip);
    const QImage &img = m_preview.isNull() ? m_placeholder : m_preview;
    // The add-photo picture is drawn for a light page; in dark the empty slot is the dark field
    // fill with its outline and a "+" in the muted text colour.
    if (img.isNull() || (m_preview.isNull() && entityIsDark(this))) {
        const EntityThemePalette pal = entityPalette(this);
        // When even the add-photo picture could not be loaded, this fill is all that is painted;
        // the outline and the plus below need a loaded picture.
        p.fillPath(clip, pal.softBackground);
        if (!img.isNull()) {
            // Without this the clip would shave the edge of the outline, which runs along the same
            // rounded border.
            p.setClipping(false);
            p.setPen(QPen(pal.outline, 1));
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
            const qreal s = std::min(width(), height()) * 0.3;
            LineIcon::paint(&p, QRectF(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s), LineIcon::Kind::plus,
                            pal.mutedText);
        }
        return;
    }
    // Covering the square: the picture's middle part.
    const QSizeF s = img.size();
    // The larger ratio makes both sides reach the tile's edges. A 400 x 200 picture on a 108 tile
    // gets max(0.27, 0.54) = 0.54 and is drawn 216 x 108 starting at x = -54; the clip cuts off
    // what hangs over.
    const qreal k = std::max(width() / s.width(), height() / s.height());
    const QSizeF drawn = s * k;
    p.drawImage(QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), img);
}

void SelectedImageTile::mouseReleaseEvent(QMouseEvent *e) {
    // A press that is dragged off the tile before the release does not count as a tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT tapped();
}

// Gives the keyboard the same tap as the mouse. Other keys go to the base class, which leaves them
// to the parent widgets.
void SelectedImageTile::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) Q_EMIT tapped();
    else QWidget::keyPressEvent(e);
}

// ---- SelectedImage

SelectedImage::SelectedImage(int size, ChangedCallback onChanged, std::optional<PickedFile> file, bool clear,
                             QWidget *parent)
    : QWidget(parent), m_size(size), m_onChanged(std::move(onChanged)), m_lastFile(file), m_lastClear(clear) {
    // `m_lastFile` and `m_lastClear` start from the constructor's parameters, so a first
    // `updateParams` with the same values changes nothing.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_tile = new SelectedImageTile(this);
    m_tile->setSide(size);
    connect(m_tile, &SelectedImageTile::tapped, this, [this] { openActionSheet(); });
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    ButtonStyle modifyStyle = EntityControlStyles::sheetTextButton();
    modifyStyle.minWidth = 0;
    modifyStyle.padding = QMargins(8, 0, 8, 0);
    m_modify = new StyledButton(QStringLiteral("修改"), [modifyStyle](const QWidget *) { return modifyStyle; },
                                [this] { openActionSheet(); }, this);
    row->addWidget(m_modify, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // A form rebuilt around a file it already holds shows that file.
    if (file && !clear) {
        // The file is kept even if reading it gives no preview. `m_onChanged` is not called, since
        // the owner is the one who supplied it.
        m_picked = file;
        m_preview = readImage(file->path, devicePixelRatioF());
    }
    refresh();
}

// Has to follow every change of `m_preview`. "修改" is hidden while nothing is shown, which leaves
// the tile as the way to the sheet.
void SelectedImage::refresh() {
    m_tile->setPreview(m_preview);
    m_modify->setVisible(hasPreview());
}

// Reads first and stores only on success, so a file that cannot be read leaves the former photo
// and its path in place.
bool SelectedImage::take(const PickedFile &file) {
    QImage image = readImage(file.path, devicePixelRatioF());
    if (image.isNull()) return false;
    m_preview = image;
    m_picked = file;
    return true;
}

void SelectedImage::drop() {
    m_preview = QImage();
    m_picked.reset();
}

// `clear` acts on its step from false to true; left at true it does nothing more. Files are
// compared by path alone, and no file at all does not empty the slot. When both come in one call,
// the slot is emptied first and then takes the file, so the owner hears of both in that order.
void SelectedImage::updateParams(std::optional<PickedFile> file, bool clear) {
    const bool clearNow = clear && !m_lastClear;
    const std::optional<PickedFile> previous = m_lastFile;
    // Stored before the callbacks run: an owner that answers `m_onChanged` by calling this method
    // again with the same values finds no difference, and the exchange ends.
    m_lastClear = clear;
    m_lastFile = file;
    if (clearNow) {
        drop();
        if (m_onChanged) m_onChanged(std::nullopt);
        refresh();
    }
    if (file && (!previous || previous->path != file->path)) {
        if (!take(*file)) {
            // The owner's file is kept even when it cannot be shown.
            m_picked = file;
            m_preview = QImage();
        }
        if (m_onChanged) m_onChanged(m_picked);
        refresh();
    }
}

OverlayLayer *SelectedImage::openActionSheet() {
    auto *sheet = new ActionSheet;
    // The entries are built before the layer exists, so they share a slot that is filled once the
    // sheet is shown. It holds a QPointer and owns nothing; an entry finds null when the layer is
    // already gone.
    auto layerSlot = std::make_shared<QPointer<OverlayLayer>>();
    QPointer<SelectedImage> self(this);
    // Every entry closes the sheet first.
    auto entry = [layerSlot, self](std::function<void(SelectedImage *)> action) {
        return [layerSlot, self, action] {
            if (*layerSlot) (*layerSlot)->close();
            // An empty action, as "取消" passes, only closes the sheet.
            if (self && action) action(self);
        };
    };
    // Viewing and deleting are offered only if there is a preview at the moment the sheet opens.
    if (hasPreview()) sheet->add(QStringLiteral("查看图片"), EntityControlStyles::sheetTextButton(), entry([](SelectedImage *s) { s->viewImage(); }));
    sheet->add(QStringLiteral("选择图片"), EntityControlStyles::sheetTextButton(), entry([](SelectedImage *s) { s->pickImage(); }));
    if (hasPreview()) {
        sheet->add(QStringLiteral("删除图片"), EntityControlStyles::destructiveText(), entry([](SelectedImage *s) { s->deleteImage(); }));
        sheet->add(QStringLiteral("取消"), EntityControlStyles::dialogCancel(this), entry({}));
    } else {
        sheet->add(QStringLiteral("取消"), EntityControlStyles::sheetTextButton(), entry({}));
    }
    *layerSlot = OverlayHost::of(this)->showBottomSheet(sheet, true);
    return *layerSlot;
}

void SelectedImage::pickImage() {
    // The widget can be destroyed while the picker is open, so no member may be touched before
    // this pointer is checked.
    QPointer<SelectedImage> self(this);
    const ImagePicker::Result result = ImagePicker::pickImage();
    if (!self) return;  // the slot went away while the dialog was open
    switch (result.outcome) {
    case ImagePicker::Outcome::cancelled:
        return;  // the photo already in the slot stays, as the owner still holds it
    case ImagePicker::Outcome::failed:
        if (isVisible()) KitHooks::showToast(QStringLiteral("选择图片失败"));
        return;
    case ImagePicker::Outcome::picked:
        break;
    }
    // The owner hears of a new file only after it has been read; on failure neither the slot nor
    // the owner's file changes.
    if (!take(PickedFile::fromPath(result.path))) {
        if (isVisible()) KitHooks::showToast(QStringLiteral("选择图片失败"));
        return;
    }
    if (m_onChanged) m_onChanged(m_picked);
    refresh();
}

PhotoViewerDialog *SelectedImage::viewImage() {
    if (!hasPreview()) return nullptr;
    PhotoViewerDialog::Options options;
    options.margin = 10;
    QPointer<SelectedImage> self(this);
    // The save handler goes into the options before the dialog is made, so it reaches the dialog
    // through this shared slot. It closes the viewer first and then starts `saveCopy`, whose task
    // is not awaited: that coroutine reports its own outcome in toasts.
    auto dialogSlot = std::make_shared<QPointer<PhotoViewerDialog>>();
    options.onSave = [self, dialogSlot] {
        if (*dialogSlot) (*dialogSlot)->close();
        if (self) self->saveCopy();
    };
    auto *dialog = new PhotoViewerDialog(options);
    *dialogSlot = dialog;
    // From the fitted size up to twice the size that covers the dialog.
    dialog->view()->setLimits([](qreal fit, qreal cover) { return std::pair{fit, cover * 2}; });
    dialog->showOn(this);
    dialog->setImage(m_preview);
    return dialog;
}

// `m_lastFile` keeps its value, so an owner that still passes the deleted path does not bring the
// photo back.
void SelectedImage::deleteImage() {
    drop();
    if (m_onChanged) m_onChanged(std::nullopt);
    refresh();
}

// Copies the picked file itself, not the preview. After the `co_await` no member is used, so the
// wait for the save dialog does not depend on the slot still existing.
QCoro::Task<> SelectedImage::saveCopy() {
    const QString source = m_picked ? m_picked->path : QString();
    if (source.isEmpty()) {
        KitHooks::showToast(QStringLiteral("保存图片失败"));
        co_return;
    }
    // `m_picked` has a value here, since a missing one gave an empty source above.
    QString suggested = m_picked->name.trimmed().isEmpty() ? QFileInfo(source).fileName() : m_picked->name;
    // A source that ends in a backslash has nothing after its last separator and so no usable
    // name: "D:\photos\" is offered as "image.jpg".
    if (source.split(QLatin1Char('\\')).last().trimmed().isEmpty() || suggested.trimmed().isEmpty())
        suggested = QStringLiteral("image.jpg");
    bool copied = false;
    try {
        auto copying = KitHooks::saveCopyAs(source, suggested);
        copied = co_await std::move(copying);
    } catch (const std::exception &) {
        KitHooks::showToast(QStringLiteral("保存图片失败"));
        co_return;
    }
    // A cancelled save dialog says nothing.
    if (copied) KitHooks::showToast(QStringLiteral("图片已保存"));
}
