/*
 * Provides the building blocks of the management pages: cards, buttons, list tiles, chips and
 * loading, error and summary views. Cards, tiles and chips come in two forms, a live widget and a
 * static painter function that draws a similar look into a given box, so a list delegate needs no
 * widget per row. A painted tile draws its card first, then its trailing parts from right to left,
 * and gives the text what is left. The painter functions take their theme from a context widget,
 * and the size helpers are shared between measuring and painting, so both must change together.
 */
#include "home/page/common/entity_manage_widgets.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QPixmap>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "widgets/entity_control_styles.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/text_field_item.h"

using KitMetrics::withAlpha;

// ---- EntitySurfaceCard

EntitySurfaceCard::EntitySurfaceCard(QWidget *child, QMargins padding, std::optional<QColor> color,
                                     QWidget *parent)
    : QWidget(parent), m_color(color), m_shadow(new QGraphicsDropShadowEffect(this)) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(padding);
    lay->setSpacing(0);
    m_shadowDark = !entityIsDark(this);  // forces the first sync
    syncShadow();
    setGraphicsEffect(m_shadow);
    // Has to come after the layout is installed, because setChild() reaches it through layout().
    if (child) setChild(child);
}

// Swaps the card's content. The old child leaves the layout at once but is deleted only when
// control returns to the event loop, so pointers to it must not be kept. Null just empties the
// card. The new child must not be the one already held, since that one is scheduled for deletion.
void EntitySurfaceCard::setChild(QWidget *child) {
    if (m_child) {
        layout()->removeWidget(m_child);
        m_child->deleteLater();
    }
    m_child = child;
    if (child) layout()->addWidget(child);
}

void EntitySurfaceCard::setFillColorFn(std::function<QColor(const QWidget *)> fn) {
    m_colorFn = std::move(fn);
    update();
}

// The colour function wins over the fixed colour, and the palette's surface is used when neither
// is set.
QColor EntitySurfaceCard::fillColor() const {
    if (m_colorFn) return m_colorFn(this);
    return m_color.value_or(entityPalette(this).surface);
}

void EntitySurfaceCard::paintCard(QPainter *p, const QRectF &box, const QColor &fill, const QWidget *context) {
    const EntityThemePalette pal = entityPalette(context);
    // These two opacities match the ones in syncShadow(), which keeps painted cards close to the
    // widget cards.
    const QColor shadow = withAlpha(pal.shadow, entityIsDark(context) ? 0.22 : 0.08);
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    // Rows of a list share one size: the card is drawn once into a picture and copied after.
    constexpr int kRoom = 4;  // the shadow's reach beyond the box
    const QSize size = box.size().toSize();
    // The key has to name everything that changes the picture. A new visual input that is left out
    // would make cards with different looks share one stale picture.
    const QString key = QStringLiteral("%1x%2@%3:%4:%5:%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dpr)
                            .arg(fill.rgba())
                            .arg(pal.outline.rgba())
                            .arg(shadow.rgba());
    // One cache serves every caller and has no lock, so painting must stay on a single thread.
    static QHash<QString, QPixmap> cache;
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        // Each new size adds an entry, for instance while a window is resized, so the cache is
        // emptied before an insert once it holds more than 64 pictures. It can therefore reach 65
        // entries but no more.
        if (cache.size() > 64) cache.clear();
        // The picture is sized in device pixels: a 300x66 box at ratio 2 needs (300 + 8) * 2 by
        // (66 + 8) * 2, which is 616x148. Setting the ratio next lets the drawing below use
        // logical coordinates.
        QPixmap pm(QSize(size.width() + 2 * kRoom, size.height() + 2 * kRoom) * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter q(&pm);
        q.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1 px outline on pixel centres, so it stays sharp instead
        // of smearing over two rows.
        const QRectF card = QRectF(kRoom, kRoom, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The shadow as a few widening veils below the card (a blur per painted row would cost too much).
        for (int i = 0; i < 3; ++i) {
            // Each pass sits 1 px lower, is wider on both sides and is fainter: the offsets are 2,
            // 3 and 4 px, the widening 0, 1 and 2 px, and the alpha a half, a third and a quarter
            // of the shadow's.
            QPainterPath sp;
            sp.addRoundedRect(card.translated(0, 2 + i).adjusted(-i, 0, i, i), 20 + i, 20 + i);
            q.fillPath(sp, withAlpha(shadow, shadow.alphaF() / (i + 2)));
        }
        QPainterPath path;
        path.addRoundedRect(card, 20, 20);
        // Drawn after the veils, so an opaque fill hides them except where they stick out past the
        // card.
        q.fillPath(path, fill);
        q.setPen(QPen(pal.outline, 1));
        q.drawPath(path);
        q.end();
        it = cache.insert(key, pm);
    }
    // Shifted back by the margin, so that the card inside the picture lands exactly on the box.
    p->drawPixmap(QPointF(box.left() - kRoom, box.top() - kRoom), *it);
}

// Updates the effect only when the theme has flipped since the last call. Repeated calls are
// therefore cheap and do not trigger needless repaints.
void EntitySurfaceCard::syncShadow() {
    const bool dark = entityIsDark(this);
    if (dark == m_shadowDark) return;
    m_shadowDark = dark;
    const EntityThemePalette pal = entityPalette(this);
    m_shadow->setColor(withAlpha(pal.shadow, dark ? 0.22 : 0.08));
    m_shadow->setOffset(0, 6);
    m_shadow->setBlurRadius(dark ? 18 : 14);
}

void EntitySurfaceCard::paintEvent(QPaintEvent *) {
    // The change waits for the event loop because altering the effect asks for a repaint, which
    // should not happen while this one is running. With the card as context object, the call is
    // dropped if the card is destroyed first, and several queued calls do no harm because
    // syncShadow() returns early.
    if (entityIsDark(this) != m_shadowDark) QTimer::singleShot(0, this, [this] { syncShadow(); });
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 20, 20);
    p.fillPath(path, fillColor());
    p.setPen(QPen(entityPalette(this).outline, 1));
    p.drawPath(path);
}

// ---- EntityPrimaryButton

EntityPrimaryButton::EntityPrimaryButton(const QString &label, std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent) {
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_button = new StyledButton(
        label,
        [](const QWidget *self) {
            ButtonStyle s = EntityControlStyles::primaryElevated(self);
            s.minWidth = -1;
            return s;
        },
        std::move(onPressed), this);
    lay->addWidget(m_button);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// ---- EntityFormSection

EntityFormSection::EntityFormSection(const QString &title, const QString &subtitle,
                                     const QList<QWidget *> &children, bool compact, bool showHeader,
                                     QWidget *parent)
    : EntitySurfaceCard(nullptr, compact ? QMargins(10, 10, 10, 10) : QMargins(14, 14, 14, 14), {}, parent) {
    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_headerShown = showHeader && !title.isEmpty();
    // A card of labelled fields lines everything up with the fields' own side inset: the header,
    // the buttons and any row that does not bring that inset itself.
    const auto sideInset = [](const QWidget *w) { return w->layout() ? w->layout()->contentsMargins().left() : 0; };
    // The widest left margin among the text fields becomes the common inset. It stays 0 in a card
    // without text fields, and then nothing is wrapped.
    int fieldInset = 0;
    for (QWidget *c : children)
        if (dynamic_cast<TextFieldItem *>(c)) fieldInset = std::max(fieldInset, sideInset(c));
    // Puts a widget that lacks the inset into a box that supplies it. With fields inset by 12, a
    // plain button has no layout and counts as 0, so it gets a box with 12 on each side, while a
    // field already at 12 is returned unchanged. The column may thus hold the box rather than the
    // widget itself.
    const auto inset = [fieldInset, sideInset](QWidget *w) -> QWidget * {
        if (fieldInset <= 0 || sideInset(w) >= fieldInset) return w;
        auto *box = new QWidget;
        auto *lay = new QVBoxLayout(box);
        lay->setContentsMargins(fieldInset, 0, fieldInset, 0);
        lay->setSpacing(0);
        lay->addWidget(w);
        return box;
    };
    if (m_headerShown) {
        auto *t = new KitText(title, compact ? 14 : 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
        t->setObjectName(QStringLiteral("sectionTitle"));
        m_column->addWidget(inset(t));
        if (!subtitle.isEmpty()) {
            m_column->addSpacing(compact ? 2 : 4);
            auto *st = new KitText(subtitle, compact ? 10 : 12, 400,
                                   [](const QWidget *w) { return entityPalette(w).mutedText; });
            st->setObjectName(QStringLiteral("sectionSubtitle"));
            m_column->addWidget(inset(st));
        }
        m_column->addSpacing(compact ? 5 : 8);
    }
    for (QWidget *c : children) m_column->addWidget(inset(c));
    // Hands the finished body to the base card, whose layout becomes its owner.
    setChild(body);
}

// ---- EntityListTile

EntityListTile::EntityListTile(const QString &avatarText, const QColor &accentColor, const QString &title,
                               const QString &subtitle, QWidget *trailing, QWidget *secondTrailing,
                               std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *rowHost = new QWidget;
    auto *row = new QHBoxLayout(rowHost);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The accent is captured by value because the lambda outlives the constructor's reference
    // argument.
    auto *avatar = new KitText(avatarText, 15, 700, [accentColor](const QWidget *) { return accentColor; });
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(42, 42);
    avatar->setAutoFillBackground(false);
    // The avatar square is painted by a tiny wrapper so the letter keeps its own widget.
    struct AvatarBox : QWidget {
        QColor accent;
        using QWidget::QWidget;
        void paintEvent(QPaintEvent *) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 14, 14);
            p.fillPath(path, withAlpha(accent, 0.12));
        }
    };
    auto *box = new AvatarBox;
    box->accent = accentColor;
    box->setFixedSize(42, 42);
    // No layout is needed here: letter and box are both 42 px square, so placing the letter at the
    // origin covers the box and centres the text.
    avatar->setParent(box);
    avatar->move(0, 0);
    row->addWidget(box, 0, Qt::AlignVCenter);
    row->addSpacing(12);

    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    auto *t = new KitText(title, 15, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    col->addWidget(t);
    col->addSpacing(4);
    auto *st = new KitText(subtitle, 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    st->setMaxLines(2);
    col->addWidget(st);
    // The stretch gives the texts all spare width and so pushes the trailing controls to the right
    // edge.
    row->addLayout(col, 1);
    if (trailing) {
        row->addSpacing(8);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    if (secondTrailing) {
        row->addSpacing(8);
        row->addWidget(secondTrailing, 0, Qt::AlignVCenter);
    }
    auto *card = new EntitySurfaceCard(rowHost, QMargins(12, 12, 12, 12));
    // paintTile() picks the same pair of fills, so a change here belongs there too.
    card->setFillColorFn([](const QWidget *w) {
        const EntityThemePalette pal = entityPalette(w);
        return entityIsDark(w) ? pal.softBackground : pal.surface;
    });
    outer->addWidget(card);
    if (m_onTap) setCursor(Qt::PointingHandCursor);
}

namespace {

constexpr qreal kTilePad = 12;
constexpr qreal kAvatar = 42;

// Line heights are rounded up to whole pixels: at scale 1 the title takes 19.5, so 20, and the
// subtitle 16.8, so 17.
qreal titleLine(double scale) { return std::ceil(15 * scale * 1.3); }
qreal subtitleLine(double scale) { return std::ceil(12 * scale * 1.4); }

}  // namespace

// The taller of avatar and text block decides. At scale 1 the texts need 20 + 4 + 17 = 41, less
// than the avatar's 42, which gives 24 + 42 = 66. At scale 1.5 they need 30 + 4 + 26 = 60, which
// gives 84.
int EntityListTile::tileHeight(double scale) {
    const qreal text = titleLine(scale) + 4 + subtitleLine(scale);
    return int(std::ceil(2 * kTilePad + std::max(kAvatar, text)));
}

// Right-aligned inside the padding and centred vertically: in a 300x66 box at the origin, a 24x24
// part lands at (264, 21). The scale has no effect, so the size in the look must already be the
// final one. paintTile() places the part through this method, which keeps hit tests and drawing in
// agreement.
QRectF EntityListTile::secondTrailingRect(const QRectF &box, const EntityTileLook &look, double) {
    if (!look.paintSecondTrailing || look.secondTrailingSize.isEmpty()) return {};
    const QSizeF sz = look.secondTrailingSize;
    return QRectF(box.right() - kTilePad - sz.width(), box.center().y() - sz.height() / 2, sz.width(), sz.height());
}

QRectF EntityListTile::paintTile(QPainter *p, const QRectF &box, const EntityTileLook &look, const QWidget *context,
                                 double scale, bool pressed) {
    const EntityThemePalette pal = entityPalette(context);
    const bool dark = entityIsDark(context);
    EntitySurfaceCard::paintCard(p, box, dark ? pal.softBackground : pal.surface, context);
    // The pen, font and render hint set below are undone by the matching restore, so the delegate
    // gets its painter back as it was.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (pressed) {
        QPainterPath path;
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
        p->fillPath(path, withAlpha(look.accentColor, 0.08));
    }

    const QRectF inner = box.adjusted(kTilePad, kTilePad, -kTilePad, -kTilePad);
    const QRectF avatar(inner.left(), box.center().y() - kAvatar / 2, kAvatar, kAvatar);
    QPainterPath ap;
    ap.addRoundedRect(avatar, 14, 14);
    p->fillPath(ap, withAlpha(look.accentColor, 0.12));
    p->setPen(look.accentColor);
    // The letter ignores the scale because its square keeps a fixed size.
    p->setFont(KitMetrics::font(15, 700));
    p->drawText(avatar, Qt::AlignCenter, look.avatarText);

    // Marks the right edge still free and moves left as parts are placed. In a 300 px box, a 24 px
    // second part starts at 264 and leaves 256; a 50 px chip then starts at 206 and leaves 198.
    // With the text starting at 66, 132 px remain for it.
    qreal right = inner.right();
    QRectF second;
    if (look.paintSecondTrailing && !look.secondTrailingSize.isEmpty()) {
        second = secondTrailingRect(box, look, scale);
        look.paintSecondTrailing(p, second);
        right = second.left() - 8;
    }
    if (look.trailing) {
        const QSizeF cs = EntityMetaChip::chipSize(look.trailing->label, scale);
        const QPointF at(right - cs.width(), box.center().y() - cs.height() / 2);
        EntityMetaChip::paintChip(p, at, *look.trailing, context, scale);
        right = at.x() - 8;
    }
    const qreal textX = avatar.right() + 12;
    // In a narrow tile the trailing parts can reach past the text's start; the clamp keeps the
    // width from going negative.
    const qreal textW = std::max<qreal>(0, right - textX);
    const qreal tH = titleLine(scale), sH = subtitleLine(scale);
    qreal y = box.center().y() - (tH + 4 + sH) / 2;
    const QFont tf = KitMetrics::font(15 * scale, 700);
    p->setFont(tf);
    p->setPen(pal.strongText);
    p->drawText(QRectF(textX, y, textW, tH), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(tf).elidedText(look.title, Qt::ElideRight, textW));
    y += tH + 4;
    const QFont sf = KitMetrics::font(12 * scale);
    p->setFont(sf);
    p->setPen(pal.mutedText);
    p->drawText(QRectF(textX, y, textW, sH), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(sf).elidedText(look.subtitle, Qt::ElideRight, textW));
    p->restore();
    return second;
}

void EntityListTile::mouseReleaseEvent(QMouseEvent *e) {
    // A release can arrive after the pointer was dragged off the tile, and the position check
    // keeps that from counting as a tap.
    if (m_onTap && rect().contains(e->position().toPoint())) m_onTap();
}

// ---- EntityMetaChip

EntityMetaChip::EntityMetaChip(const QString &label, std::optional<QColor> fg, std::optional<QColor> bg,
                               QWidget *parent)
    : QWidget(parent), m_label(label), m_fg(fg), m_bg(bg) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor EntityMetaChip::defaultForeground(const QWidget *context) {
    return entityIsDark(context) ? QColor(0xA7, 0xD5, 0xB8) : QColor(0x31, 0x52, 0x42);
}

// Only the dark theme uses the foreground; the light one has a fixed background.
QColor EntityMetaChip::defaultBackground(const QWidget *context, const QColor &foreground) {
    return entityIsDark(context) ? entityTintedBackground(context, foreground, 0.2) : QColor(0xEA, 0xF2, 0xEC);
}

QColor EntityMetaChip::foregroundColor() const { return m_fg.value_or(defaultForeground(this)); }

QColor EntityMetaChip::backgroundColor() const {
    if (m_bg) return *m_bg;
    return defaultBackground(this, foregroundColor());
}

// Adds 8 px on each side and 4 px above and below the text. An advance of 30.2 and a height of
// 14.5 give 47x23. Tile layout, chip painting and the size hint all measure here, with the same
// font as the drawing.
QSizeF EntityMetaChip::chipSize(const QString &label, double scale) {
    const QFontMetricsF fm(KitMetrics::font(11 * scale, 700));
    return QSizeF(std::ceil(fm.horizontalAdvance(label)) + 16, std::ceil(fm.height()) + 8);
}

void EntityMetaChip::paintChip(QPainter *p, const QPointF &topLeft, const EntityChipLook &chip, const QWidget *context,
                               double scale) {
    QColor fg = chip.foreground.value_or(defaultForeground(context));
    QColor bg = chip.background.value_or(defaultBackground(context, fg));
    // A chip given light-theme colours takes the dark chip form in dark: its colour as a tint
    // behind a lighter shade of it, not a light blot on the dark card.
    if (entityIsDark(context) && KitColors::luminance(bg) > 0.4) {
        // The tint must be made from the original foreground, which the next line replaces. That
        // line judges readability against the tint laid over the card's surface, not against the
        // tint alone.
        bg = entityTintedBackground(context, fg, 0.22);
        fg = KitColors::readableOn(fg, KitColors::over(bg, entityPalette(context).surface));
    }
    const QRectF box(topLeft, chipSize(chip.label, scale));
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p->fillPath(path, bg);
    p->setFont(KitMetrics::font(11 * scale, 700));
    p->setPen(fg);
    p->drawText(box, Qt::AlignCenter, chip.label);
    p->restore();
}

// Both dimensions are already whole numbers, so the conversion cannot round the pill smaller than
// its label.
QSize EntityMetaChip::sizeHint() const { return chipSize(m_label).toSize(); }

void EntityMetaChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.fillPath(path, backgroundColor());
    p.setFont(KitMetrics::font(11, 700));
    p.setPen(foregroundColor());
    p.drawText(rect(), Qt::AlignCenter, m_label);
}

// ---- EntityLoadingView

EntityLoadingView::EntityLoadingView(const QString &message, QWidget *parent) : QWidget(parent) {
    auto *lay = new QVBoxLayout(this);
    lay->addStretch(1);
    auto *spin = new KitSpinner(36, 3.5);
    lay->addWidget(spin, 0, Qt::AlignHCenter);
    lay->addSpacing(12);
    auto *t = new KitText(message, 14, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    t->setAlignment(Qt::AlignCenter);
    lay->addWidget(t, 0, Qt::AlignHCenter);
    lay->addStretch(1);
}

// ---- EntityErrorView

namespace {

class ErrorIcon : public QWidget {
public:
    ErrorIcon() { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = entityPalette(this).mutedText;
        p.setPen(QPen(c, 3));
        p.drawEllipse(QRectF(4.5, 4.5, 27, 27));
        // The round cap makes the point under the stroke a round dot.
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 11), QPointF(18, 20));
        p.drawPoint(QPointF(18, 25.5));
    }
};

}  // namespace

EntityErrorView::EntityErrorView(const QString &message, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 0, 24, 0);
    lay->addStretch(1);
    lay->addWidget(new ErrorIcon, 0, Qt::AlignHCenter);
    lay->addSpacing(12);
    auto *t = new KitText(message, 14, 400, [](const QWidget *w) { return entityPalette(w).bodyText; });
    t->setAlignment(Qt::AlignCenter);
    t->setMaxLines(6);
    t->setLineHeight(1.4);
    t->setObjectName(QStringLiteral("errorMessage"));
    lay->addWidget(t);
    // Without a callback there is no button, and retryButton() returns null. The test has to come
    // before the callback is moved into the button.
    if (onRetry) {
        lay->addSpacing(16);
        m_retry = new StyledButton(
            QStringLiteral("重新加载"),
            [](const QWidget *self) {
                ButtonStyle s;
                s.background = entityTintedBackground(self, QColor::fromRgba(EntityControlStyles::kPrimary), 0.3, 0.16);
                s.foreground = entityIsDark(self) ? QColor(0xA7, 0xD5, 0xB8) : QColor(0x1F, 0x5C, 0x40);
                s.minHeight = 40;
                s.radius = 20;
                s.padding = QMargins(24, 8, 24, 8);
                s.fontPx = 14;
                s.fontWeight = 600;
                return s;
            },
            std::move(onRetry));
        lay->addWidget(m_retry, 0, Qt::AlignHCenter);
    }
    lay->addStretch(1);
}

// ---- EntitySummaryCard

EntitySummaryCard::EntitySummaryCard(const QString &title, const QString &subtitle, const QString &statusText,
                                     const QIcon &icon, const QColor &accentColor, QWidget *parent)
    : QWidget(parent), m_title(title), m_subtitle(subtitle), m_status(statusText), m_icon(icon), m_accent(accentColor) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The height of 80 is the 48 px icon box with 16 px above and below; the width is only a
// preference, as the size policy lets the card expand.
QSize EntitySummaryCard::sizeHint() const { return QSize(320, 16 + 48 + 16); }

void EntitySummaryCard::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 24, 24);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, withAlpha(m_accent, 0.16));
    g.setColorAt(1, pal.surface);
    // The gradient starts almost transparent, so the solid surface goes underneath to keep the
    // parent from showing through.
    p.fillPath(path, pal.surface);
    p.fillPath(path, g);
    p.setPen(QPen(withAlpha(m_accent, 0.2), 1));
    p.drawPath(path);

    const QRectF iconBox(16, (height() - 48) / 2.0, 48, 48);
    QPainterPath ib;
    ib.addRoundedRect(iconBox, 16, 16);
    p.fillPath(ib, withAlpha(m_accent, 0.14));
    if (!m_icon.isNull()) {
        QPixmap pm = m_icon.pixmap(24, 24);
        QPainter tint(&pm);
        // This mode keeps the icon's alpha and replaces its colours, so any icon turns into a
        // silhouette in the accent colour.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pm.rect(), m_accent);
        // Painting on the pixmap has to end before it is drawn onto the card.
        tint.end();
        p.drawPixmap(QPointF(iconBox.x() + 12, iconBox.y() + 12), pm);
    }
    // Status pill at the right.
    const QFont pillFont = KitMetrics::font(11, 700);
    const QFontMetricsF pfm(pillFont);
    // The pill is measured before the texts because they get only the space it leaves; it adds 10
    // px on each side and 6 px above and below.
    const qreal pillW = pfm.horizontalAdvance(m_status) + 20;
    const qreal pillH = pfm.height() + 12;
    const QRectF pill(width() - 16 - pillW, (height() - pillH) / 2, pillW, pillH);
    QPainterPath pp;
    pp.addRoundedRect(pill, pillH / 2, pillH / 2);
    p.fillPath(pp, withAlpha(pal.surface, 0.9));
    p.setFont(pillFont);
    p.setPen(m_accent);
    p.drawText(pill, Qt::AlignCenter, m_status);

    const qreal textX = iconBox.right() + 12;
    // At a card width of 320, a 60 px pill starts at 244 and the text at 76, which leaves 244 - 8
    // - 76 = 160 px before the texts are elided.
    const qreal textW = pill.left() - 8 - textX;
    const QFont tf = KitMetrics::font(16, 700);
    const QFont sf = KitMetrics::font(12, 400);
    const QFontMetricsF tfm(tf), sfm(sf);
    const qreal blockH = tfm.height() + 4 + sfm.height();
    qreal y = (height() - blockH) / 2;
    p.setFont(tf);
    p.setPen(pal.strongText);
    p.drawText(QRectF(textX, y, textW, tfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tfm.elidedText(m_title, Qt::ElideRight, textW));
    y += tfm.height() + 4;
    p.setFont(sf);
    p.setPen(pal.mutedText);
    p.drawText(QRectF(textX, y, textW, sfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sfm.elidedText(m_subtitle, Qt::ElideRight, textW));
}
