#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class KitText;
class QGraphicsDropShadowEffect;
class StyledButton;

// The eight colours of the management screens, one set per brightness.
struct EntityThemePalette {
    QColor surface;
    QColor softBackground;
    QColor outline;
    QColor strongText;
    QColor bodyText;
    QColor mutedText;
    QColor headerBackground;
    QColor shadow;
};

EntityThemePalette entityPalette(const QWidget *context = nullptr);
bool entityIsDark(const QWidget *context = nullptr);
QColor entityPageBackgroundColor(const QWidget *context = nullptr);
QColor entityTintedBackground(const QWidget *context, const QColor &color, qreal darkAlpha = 0.24,
                              qreal lightAlpha = 0.12);

// Rounded card (radius 20) with an outline and one soft shadow; the child sits inside `padding`.
class EntitySurfaceCard : public QWidget {
public:
    explicit EntitySurfaceCard(QWidget *child = nullptr, QMargins padding = QMargins(14, 14, 14, 14),
                               std::optional<QColor> color = {}, QWidget *parent = nullptr);
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    QColor fillColor() const;
    void setFillColorFn(std::function<QColor(const QWidget *)> fn);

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

// A tappable row card: avatar letter, title, subtitle and up to two trailing controls.
class EntityListTile : public QWidget {
public:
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

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
    std::optional<QColor> m_fg;
    std::optional<QColor> m_bg;
};

// The A-Z group header of the buyer lists.
class EntitySectionHeader : public QWidget {
public:
    explicit EntitySectionHeader(const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // Paints a header into `box` (the box without the bottom margin); list delegates use it.
    static void paintHeader(QPainter *p, const QRectF &box, const QString &label, const QWidget *context);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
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

// A small spinning arc; the loading views and the list footers use it.
class KitSpinner : public QWidget {
public:
    explicit KitSpinner(int size, qreal lineWidth = 2.5, QWidget *parent = nullptr);
    void setColor(std::optional<QColor> c) { m_color = c; }
    static void paintArc(QPainter *p, const QRectF &box, qreal lineWidth, const QColor &color, int phase);

protected:
    void paintEvent(QPaintEvent *) override;
    void timerEvent(QTimerEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int m_size;
    qreal m_line;
    int m_phase = 0;
    int m_timer = 0;
    std::optional<QColor> m_color;
};
