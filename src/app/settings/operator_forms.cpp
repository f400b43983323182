/*
 * Builds the permission card and the save callbacks that operator pages share. Nothing is kept
 * between calls: the pages own the values, the saving flag and the row list, and get changes back
 * through callbacks.
 */
#include "settings/operator_forms.h"

#include <QPointer>

#include "routers/route_navigator.h"
#include "settings/setting_item.h"
#include "settings/settings_cards.h"
#include "util/toast.h"

namespace OperatorForms {

// Index i ties title, icon, key, initial value and callback together, so reordering one array
// means reordering all. A subtitle list shorter than three leaves the later rows with an empty
// value.
QList<QWidget *> permissionSection(const QString &subtitle, const QStringList &rowSubtitles,
                                   const std::array<bool, 3> &initial, std::function<void(int, bool)> changed,
                                   QList<SettingItem *> *rows) {
    static const std::array<const char *, 3> titles{"允许记账", "允许修改", "允许还款"};
    static const std::array<LineIcon::Kind, 3> icons{LineIcon::Kind::bill, LineIcon::Kind::editNote,
                                                     LineIcon::Kind::wallet};
    QList<QWidget *> items;
    for (int i = 0; i < 3; ++i) {
        auto *item = new SettingItem({.title = QString::fromUtf8(titles[size_t(i)]),
                                      .value = rowSubtitles.value(i),
                                      .hideDivider = i == 2,
                                      .isSwitch = true,
                                      .switchValue = initial[size_t(i)],
                                      .icon = icons[size_t(i)]});
        // The row shows the flip itself; the page only keeps the value.
        item->switchControl()->setOnChanged([item, changed, i](bool on) {
            item->setSwitchValue(on);
            if (changed)
                changed(i, on);
        });
        item->setObjectName(QString::fromLatin1(kPermissionKeys[size_t(i)]));
        items << item;
        // Rows are appended without clearing the list first; a null `rows` skips this.
        if (rows)
            *rows << item;
    }
    return {new SettingsSectionTitle(QStringLiteral("权限设置"), subtitle), new SettingsSectionCard(items)};
}

SaveOutcome beginSave(QWidget *page, bool *saving, std::function<void()> refresh, const QString &doneText) {
    *saving = true;
    refresh();
    // `saving` is a raw pointer that may point into the page, so `failed` checks this guard before
    // writing through it. `done` toasts even when the page is gone and only skips the pop.
    QPointer<QWidget> self(page);
    return {[self, doneText] {
                Toast::show(doneText);
                if (self)
                    NavigatorUtils::pop(self, true);
            },
            [self, saving, refresh] {
                if (!self)
                    return;
                *saving = false;
                refresh();
            }};
}

}  // namespace OperatorForms
