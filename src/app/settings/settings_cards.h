#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_spinner.h"
#include "pages/parts/entity_surface_card.h"
#include "widgets/line_icon.h"
#include "widgets/tap_area.h"

class KitText;
class StyledButton;
class QVBoxLayout;

// The kit of the settings pages besides rows and fields: headings, cards and chips, drawn in the
// entity palette so they follow the theme. They show what they are given and send nothing.

// A section heading: the title and, when not empty, a smaller subtitle under it.
class SettingsSectionTitle : public QWidget {
public:
    SettingsSectionTitle(const QString &title, const QString &subtitle, QWidget *parent = nullptr);
    KitText *titleText() const { return m_title; }
    KitText *subtitleText() const { return m_subtitle; }  // null without a subtitle
    void setSubtitle(const QString &subtitle);

private:
    KitText *m_title;
    KitText *m_subtitle = nullptr;
};

// A surface card holding rows in a column, 12 px in from the sides and 4 px from top and bottom.
class SettingsSectionCard : public EntitySurfaceCard {
public:
    explicit SettingsSectionCard(const QList<QWidget *> &children, QWidget *parent = nullptr);
    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column;
};

// A small pill with a bold label; without a background the text colour tinted for the theme.
class SettingsValueChip : public QWidget {
public:
    SettingsValueChip(const QString &text, const QColor &color, std::optional<QColor> background = {},
                      QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColors(const QColor &color, std::optional<QColor> background = {});
    QColor textColor() const { return m_color; }
    QColor backgroundColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;

private:
    QFont chipFont() const;
    QString m_text;
    QColor m_color;
    std::optional<QColor> m_background;
};

// Chips in a row that wraps onto further lines (8 px apart) when the width runs out.
class SettingsChipFlow : public QWidget {
public:
    explicit SettingsChipFlow(const QList<SettingsValueChip *> &chips, QWidget *parent = nullptr);
    QList<SettingsValueChip *> chips() const { return m_chips; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return place(w, false); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    bool event(QEvent *e) override;

private:
    int place(int w, bool apply) const;
    QList<SettingsValueChip *> m_chips;
};

// A tile of one labelled value: accent icon, the label, the value (or a placeholder) and
// optionally a chip and a chevron when it can be tapped.
class SettingsInfoTile : public TapArea {
public:
    struct Options {
        QString label;
        QString value;
        std::optional<QString> placeholder;  // none: "Not set"
        LineIcon::Kind icon = LineIcon::Kind::info;
        QColor accentColor;
        std::function<void()> onTap;
        SettingsValueChip *chip = nullptr;  // the tile takes it over
    };
    explicit SettingsInfoTile(Options options, QWidget *parent = nullptr);
    // The value when it is not blank, else the placeholder.
    QString displayedText() const;
    void setValue(const QString &value);
    bool showsPlaceholder() const { return m_o.value.trimmed().isEmpty(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *) override;

private:
    double scale() const;
    Options m_o;
};

// The card at the head of a page: accent tile with an icon, the title with an optional badge and
// a description.
class SettingsHeroCard : public EntitySurfaceCard {
public:
    SettingsHeroCard(const QString &title, const QString &description, const QString &badge, LineIcon::Kind icon,
                     const QColor &color, QWidget *parent = nullptr);
    SettingsValueChip *badgeChip() const { return m_badge; }  // null without a badge

private:
    SettingsValueChip *m_badge = nullptr;
};

// A card for one destructive action: a red warning tile, the title and message, and a red text
// button.
class SettingsDangerCard : public EntitySurfaceCard {
public:
    SettingsDangerCard(const QString &title, const QString &message, const QString &actionLabel,
                       std::function<void()> onAction, QWidget *parent = nullptr);
    StyledButton *actionButton() const { return m_action; }

private:
    StyledButton *m_action;
};

// The square tile with an icon that leads the hero, danger and contact cards; a `background` given
// is its light theme's fill.
class SettingsIconTile : public QWidget {
public:
    SettingsIconTile(LineIcon::Kind icon, int size, int iconSize, qreal radius, const QColor &color,
                     std::optional<QColor> background = {}, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    LineIcon::Kind m_icon;
    int m_iconSize;
    qreal m_radius;
    QColor m_color;
    std::optional<QColor> m_background;
};

// A 1 px line in the palette's outline colour.
class SettingsDivider : public QWidget {
public:
    explicit SettingsDivider(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override;
};
