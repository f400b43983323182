#pragma once

#include <QString>

// Finds the app's asset files ("assets/images/nodata.json", ...). The build ships them in
// data/assets beside the app library, where the engine says they are; MIROLTA_ASSETS_DIR names a
// folder explicitly. Without either, data/assets and then assets are looked up next to the
// program and in its parent folders (test programs, a source checkout).
namespace AssetLocator {

// The engine's asset folder; looked at first after MIROLTA_ASSETS_DIR. Empty: none.
void setAssetsDir(const QString &dir);

// Absolute path of `relative` (which starts with "assets/"), or an empty text when not found.
QString resolve(const QString &relative);

}  // namespace AssetLocator
