#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QWidget;
class SettingItem;
class SettingsSectionCard;
class SettingsSectionTitle;

// What the add and edit pages of an operator share: the three permission switches and the
// outcome of a save.
namespace OperatorForms {

// The request keys of the switches, in the order the rows stand.
inline const std::array<const char *, 3> kPermissionKeys{"can_sale", "can_modify", "can_repay"};

// "权限设置" with `subtitle`, then a card of the switches "允许记账", "允许修改", "允许还款" with
// `rowSubtitles`; `changed(index, on)` follows every flip. The rows are handed back in `rows`.
QList<QWidget *> permissionSection(const QString &subtitle, const QStringList &rowSubtitles,
                                   const std::array<bool, 3> &initial, std::function<void(int, bool)> changed,
                                   QList<SettingItem *> *rows);

struct SaveOutcome {
    std::function<void()> done;
    std::function<void()> failed;
};

// A save of `page` starts: `*saving` is set and `refresh` run (the save button goes disabled).
// `done` toasts `doneText` and closes the page with true; `failed` clears the flag and refreshes
// again so the page can be saved once more. Both do nothing to a page that has gone.
SaveOutcome beginSave(QWidget *page, bool *saving, std::function<void()> refresh, const QString &doneText);

}  // namespace OperatorForms
