#include "widgets/kit_ink.h"

#include <QHash>

#include <iterator>

#include "widgets/entity_palette.h"
#include "widgets/kit_theme.h"

namespace KitInk {
namespace {

struct RoleInfo {
    const char *name;
    QRgb light;
    QRgb dark;  // 0: the light colour, lifted
};

// Light colours as the screens have always drawn them, but for those that fell short of 4.5:1 on
// white: the secondary grey, the oranges and the ambers are darker steps of their hue here.
constexpr RoleInfo kRoles[] = {
    {"muted", 0xFF5E6D66, 0xFF9AA9A2},
    {"debt", 0xFFC75146, 0},
    {"debtStrong", 0xFFC62828, 0},
    {"owing", 0xFFF44336, 0},
    {"paid", 0xFF2E7D32, 0},
    {"settled", 0xFF2E8B57, 0},
    {"loan", 0xFF1565C0, 0},
    {"prepay", 0xFFB35100, 0xFFFFB74D},
    {"remaining", 0xFF2F6C8F, 0},
    {"drawn", 0xFF8A5B00, 0},
    {"amber", 0xFF9B621B, 0},
    {"brand", 0xFF2E7D57, 0},
};
static_assert(std::size(kRoles) == size_t(Role::count));

const char *const kGrounds[] = {"page", "card", "soft", "header"};
static_assert(std::size(kGrounds) == size_t(Ground::count));

}  // namespace

QColor base(Role role, bool dark) {
    const RoleInfo &r = kRoles[int(role)];
    return QColor::fromRgba(dark && r.dark ? r.dark : r.light);
}

double minRatio(Role) { return 4.5; }

QColor ground(Ground g) {
    const EntityThemePalette pal = entityPalette();
    switch (g) {
    case Ground::page: return entityPageBackgroundColor();
    case Ground::card: return pal.surface;
    case Ground::soft: return pal.softBackground;
    case Ground::header: return pal.headerBackground;
    case Ground::count: break;
    }
    return pal.surface;
}

QColor readable(const QColor &ink, const QColor &ground) {
    // Painting asks for the same few pairs over and over; the rule's search is worth keeping.
    thread_local QHash<quint64, QRgb> cache;
    const quint64 key = (quint64(ground.rgba()) << 32) | ink.rgba();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return QColor::fromRgba(*it);
    const QColor c = KitColors::readableOn(ink, ground, 4.5);
    if (cache.size() > 4096)
        cache.clear();
    cache.insert(key, c.rgba());
    return c;
}

QColor fillUnder(const QColor &hue, const QColor &text, double ratio) {
    // The same search from the other side: the fill moves away from the text's lightness.
    return KitColors::readableOn(hue, text, ratio);
}

QColor markInk(const QColor &ink, const QColor &fill, const QColor &ground) {
    const QColor under = fill.alpha() == 0 ? ground : KitColors::over(fill, ground);
    // Aimed a little above: the fill blended on screen may come out a level off the computed one.
    return KitColors::readableOn(ink, under, kMarkRatio + 0.05);
}

QColor iconInk(const QColor &ink, const QColor &fill, const QColor &ground) {
    const QColor under = fill.alpha() == 0 ? ground : KitColors::over(fill, ground);
    return KitColors::readableOn(ink, under, kIconRatio);
}

QColor anywhere(const QColor &ink) { return readable(ink, KitTheme::hardestSurface()); }

QColor anywhere(Role role) { return anywhere(base(role, KitTheme::current().dark)); }

QColor colorOn(Role role, const QColor &ground) { return readable(base(role, KitTheme::current().dark), ground); }

QColor color(Role role, Ground on) { return colorOn(role, ground(on)); }

QList<Role> allRoles() {
    QList<Role> out;
    for (int i = 0; i < int(Role::count); ++i)
        out << Role(i);
    return out;
}

QList<Ground> allGrounds() {
    QList<Ground> out;
    for (int i = 0; i < int(Ground::count); ++i)
        out << Ground(i);
    return out;
}

const char *name(Role role) { return kRoles[int(role)].name; }
const char *name(Ground g) { return kGrounds[int(g)]; }

}  // namespace KitInk
