#pragma once

#include <QColor>
#include <QMargins>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_spinner.h"

class QPainter;
class QVBoxLayout;
class KitText;
class QGraphicsDropShadowEffect;
class StyledButton;

// Rounded card (radius 20) with an outline and one soft shadow; the child sits inside `padding`.
class EntitySurfaceCard : public QWidget {
public:
    explicit EntitySurfaceCard(QWidget *child = nullptr, QMargins padding = QMargins(14, 14, 14, 14),
                               std::optional<QColor> color = {}, QWidget *parent = nullptr);
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    QColor fillColor() const;
    void setFillColorFn(std::function<QColor(const QWidget *)> fn);
    // The painter form: the card's soft shadow, fill and outline in `box`.
    static void paintCard(QPainter *p, const QRectF &box, const QColor &fill, const QWidget *context);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void syncShadow();
    QWidget *m_child = nullptr;
    std::optional<QColor> m_color;
    std::function<QColor(const QWidget *)> m_colorFn;
    QGraphicsDropShadowEffect *m_shadow;
    bool m_shadowDark = false;
};

// Full-width primary button of the standard height; disabled without a callback.
class EntityPrimaryButton : public QWidget {
public:
    explicit EntityPrimaryButton(const QString &label, std::function<void()> onPressed = {},
                                 QWidget *parent = nullptr);
    StyledButton *button() const { return m_button; }

private:
    StyledButton *m_button;
};

// A card holding a titled column of controls.
class EntityFormSection : public EntitySurfaceCard {
public:
    EntityFormSection(const QString &title, const QString &subtitle, const QList<QWidget *> &children,
                      bool compact = false, bool showHeader = true, QWidget *parent = nullptr);
    bool headerShown() const { return m_headerShown; }
    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column;
    bool m_headerShown = false;
};

// What a painted chip shows; unset colours take the chip's defaults.
struct EntityChipLook {
    QString label;
    std::optional<QColor> foreground;
    std::optional<QColor> background;
};

// What a painted list tile shows. The trailing parts are painted too: a chip, then a box of
// `secondTrailingSize` drawn by `paintSecondTrailing` (a star, an arrow).
struct EntityTileLook {
    QString avatarText;
    QColor accentColor;
    QString title;
    QString subtitle;
    std::optional<EntityChipLook> trailing;
    QSizeF secondTrailingSize;
    std::function<void(QPainter *p, const QRectF &box)> paintSecondTrailing;
};

// A tappable row card: avatar letter, title, subtitle and up to two trailing controls.
class EntityListTile : public QWidget {
public:
    // The tile's height at a text scale (its texts grow with it, the avatar does not).
    static int tileHeight(double scale = 1.0);
    // The painter form for list delegates: the card and its row inside `box` (the whole tile).
    // Gives the second trailing part's box, for hit tests.
    static QRectF paintTile(QPainter *p, const QRectF &box, const EntityTileLook &look, const QWidget *context,
                            double scale = 1.0, bool pressed = false);
    // Where the second trailing part lands in a tile `box` (empty when there is none).
    static QRectF secondTrailingRect(const QRectF &box, const EntityTileLook &look, double scale = 1.0);

    EntityListTile(const QString &avatarText, const QColor &accentColor, const QString &title,
                   const QString &subtitle, QWidget *trailing = nullptr, QWidget *secondTrailing = nullptr,
                   std::function<void()> onTap = {}, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    std::function<void()> m_onTap;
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
    // The painter form: the pill at `topLeft`.
    static void paintChip(QPainter *p, const QPointF &topLeft, const EntityChipLook &chip, const QWidget *context,
                          double scale = 1.0);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
    std::optional<QColor> m_fg;
    std::optional<QColor> m_bg;
};

// Centred spinner and message.
class EntityLoadingView : public QWidget {
public:
    explicit EntityLoadingView(const QString &message = QStringLiteral("正在加载中"), QWidget *parent = nullptr);
};

// Centred error icon, message and an optional "重新加载" button.
class EntityErrorView : public QWidget {
public:
    EntityErrorView(const QString &message, std::function<void()> onRetry = {}, QWidget *parent = nullptr);
    StyledButton *retryButton() const { return m_retry; }

private:
    StyledButton *m_retry = nullptr;
};

// The header card of the printer settings page.
class EntitySummaryCard : public QWidget {
public:
    EntitySummaryCard(const QString &title, const QString &subtitle, const QString &statusText,
                      const QIcon &icon, const QColor &accentColor, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_title, m_subtitle, m_status;
    QIcon m_icon;
    QColor m_accent;
};

