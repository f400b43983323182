#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// What a painted chip shows; unset colours take the chip's defaults.
struct EntityChipLook {
    QString label;
    std::optional<QColor> foreground;
    std::optional<QColor> background;
};

// A small pill with a label.
class EntityMetaChip : public QWidget {
public:
    explicit EntityMetaChip(const QString &label, std::optional<QColor> foreground = {},
                            std::optional<QColor> background = {}, QWidget *parent = nullptr);
    QColor foregroundColor() const;
    QColor backgroundColor() const;
    QSize sizeHint() const override;

    static QColor defaultForeground(const QWidget *context);
    // The dark default derives from the chip's actual foreground.
    static QColor defaultBackground(const QWidget *context, const QColor &foreground);
    static QSizeF chipSize(const QString &label, double scale = 1.0);
    // The colours a chip is painted in on `ground` (what lies under it; invalid: the card): its
    // fill, and its label in the tint that reads on that fill (KitInk::markInk).
    struct Colors {
        QColor fill;
        QColor label;
    };
    static Colors colorsFor(const EntityChipLook &chip, const QWidget *context, const QColor &ground = {});
    // The painter form: the pill at `topLeft`, over `ground` (invalid: the card).
    static void paintChip(QPainter *p, const QPointF &topLeft, const EntityChipLook &chip, const QWidget *context,
                          double scale = 1.0, const QColor &ground = {});

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
    std::optional<QColor> m_fg;
    std::optional<QColor> m_bg;
};
