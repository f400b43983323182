#pragma once

#include <QColor>
#include <QList>

// The colours pages write figures, links and secondary text in, by what they mean, and the
// grounds they sit on. One rule gives every such colour in both themes: the role's own colour
// (the light one, or the dark theme's own where it has one) when it reads at the role's ratio on
// its ground, else the nearest tint of the same hue that does (KitColors::readableOn). A page
// that writes a figure through a role cannot come out unreadable in either theme.
namespace KitInk {

enum class Role {
    muted,        // secondary text: dates, labels, meta, list ends, field hints
    debt,         // owing amounts in tables, headers and detail rows
    debtStrong,   // the debt of a card, selected sums
    owing,        // owing amounts of truck-load cards and documents, destructive actions
    paid,         // received and repaid amounts
    settled,      // settled states, repaid amounts of list cards
    loan,         // 借款: loan amounts and counts, wherever they show
    prepay,       // 预存: prepaid balances, 可用, 可抵扣, prepayment draws
    remaining,    // 剩余: what is left of a prepayment or loan; info accents
    drawn,        // 已取: what was drawn; filter accents
    amber,        // open loans' status, operation types
    brand,        // links and text buttons (导出 Excel, 全选)
    count,        // the number of roles
};

enum class Ground {
    page,    // the window's background
    card,    // cards, dialogs, sheets, table rows
    soft,    // fields, soft rows, table stripes
    header,  // table headers and header bands
    count,
};

// The role's colour for the light theme and, where it has one, for the dark theme (else the light
// one); what the rule starts from.
QColor base(Role role, bool dark);
// What the role must reach on its ground: 4.5:1, as body text.
double minRatio(Role role);
// The ground's colour in the current theme.
QColor ground(Ground g);
// The role on a ground of the current theme.
QColor color(Role role, Ground on = Ground::card);
// The role on any opaque colour (a tinted row, a marked cell).
QColor colorOn(Role role, const QColor &ground);
// A fill of `hue` that carries `text` at `ratio` (4.5:1; 3:1 for bold text from 18.7 px): the hue
// itself when it does, else its nearest shade that does. Buttons and badges keep their hue.
QColor fillUnder(const QColor &hue, const QColor &text = Qt::white, double ratio = 4.5);
// The rule itself, for a colour that comes with its data (a table cell's): `ink` on the opaque
// `ground`, lifted to 4.5:1 when it falls short.
QColor readable(const QColor &ink, const QColor &ground);

// What the label of a small mark reaches on its fill: a chip, a badge, an avatar letter, a text
// button on a field. 4.5:1 with a margin, so that a lifted colour does not sit on the line.
constexpr double kMarkRatio = 4.6;
// `ink` written on `fill` (its alpha laid over the opaque `ground`, a tint of the ink's hue or
// none): itself where it reads there at kMarkRatio, else its nearest tint that does (lighter on a
// dark fill, darker on a light one).
QColor markInk(const QColor &ink, const QColor &fill, const QColor &ground);

// What an icon, a check ring or a tick reaches on its fill: 3:1, as graphics a reader needs, with
// a margin.
constexpr double kIconRatio = 3.1;
// `ink` drawn as an icon on `fill` (its alpha laid over the opaque `ground`): itself where it shows
// there at kIconRatio, else its nearest tint that does.
QColor iconInk(const QColor &ink, const QColor &fill, const QColor &ground);
// `ink` as text where its ground is a surface of the theme but not known which (a part laid on a
// page, a card or a field): the tint that reads at 4.5:1 on all of them.
QColor anywhere(const QColor &ink);
QColor anywhere(Role role);

QList<Role> allRoles();
QList<Ground> allGrounds();
const char *name(Role role);
const char *name(Ground g);

}  // namespace KitInk
