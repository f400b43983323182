#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class OverlayLayer;
class PhotoViewerDialog;
class StyledButton;

// A file the user picked: its path and its own name.
struct PickedFile {
    QString path;
    QString name;

    static PickedFile fromPath(const QString &path);
    friend bool operator==(const PickedFile &, const PickedFile &) = default;
};

// The square of the photo slot; paints the preview covering it, or the add-photo picture.
class SelectedImageTile : public QWidget {
    Q_OBJECT
public:
    explicit SelectedImageTile(QWidget *parent = nullptr);
    void setSide(int side);
    void setPreview(const QImage &preview);
    QSize sizeHint() const override { return {m_side, m_side}; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    int m_side = 108;
    QImage m_preview;
    QImage m_placeholder;
};

// The voucher-photo slot of a sale form: pick a picture, look at it, save a copy, remove it.
// The owner keeps the file it hears of through `onChanged` and hands it back with updateParams.
class SelectedImage : public QWidget {
    Q_OBJECT
public:
    using ChangedCallback = std::function<void(const std::optional<PickedFile> &file)>;

    SelectedImage(int size, ChangedCallback onChanged, std::optional<PickedFile> file = std::nullopt,
                  bool clear = false, QWidget *parent = nullptr);

    // New parameters from the owner: a `clear` that turns true empties the slot once; a `file`
    // with another path than before is taken over.
    void updateParams(std::optional<PickedFile> file, bool clear);

    bool hasPreview() const { return !m_preview.isNull(); }
    QImage preview() const { return m_preview; }
    std::optional<PickedFile> pickedFile() const { return m_picked; }
    StyledButton *modifyButton() const { return m_modify; }
    SelectedImageTile *tile() const { return m_tile; }

    // What a tap on the tile or "修改" opens: the list of actions in a bottom sheet.
    OverlayLayer *openActionSheet();
    void pickImage();
    PhotoViewerDialog *viewImage();
    void deleteImage();
    QCoro::Task<> saveCopy();

private:
    bool take(const PickedFile &file);
    void drop();
    void refresh();

    int m_size;
    ChangedCallback m_onChanged;
    std::optional<PickedFile> m_lastFile;
    bool m_lastClear;
    QImage m_preview;
    std::optional<PickedFile> m_picked;
    SelectedImageTile *m_tile;
    StyledButton *m_modify;
};
