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

// What the add and edit pages of an operator share: the three permission switches.
namespace OperatorForms {

// The request keys of the switches, in the order the rows stand.
inline const std::array<const char *, 3> kPermissionKeys{"can_sale", "can_modify", "can_repay"};

// "权限设置" with `subtitle`, then a card of the switches "允许记账", "允许修改", "允许还款" with
// `rowSubtitles`; `changed(index, on)` follows every flip. The rows are handed back in `rows`.
QList<QWidget *> permissionSection(const QString &subtitle, const QStringList &rowSubtitles,
                                   const std::array<bool, 3> &initial, std::function<void(int, bool)> changed,
                                   QList<SettingItem *> *rows);

}  // namespace OperatorForms
