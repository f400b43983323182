#pragma once

#include <QString>

// Finds the app's asset files ("assets/images/nodata.json", ...). The folder is looked up next to
// the program and in its parent folders, so the build tree and an installed copy both work;
// MIROLTA_ASSETS_DIR names it explicitly.
namespace AssetLocator {

// Absolute path of `relative` (which starts with "assets/"), or an empty text when not found.
QString resolve(const QString &relative);

}  // namespace AssetLocator
