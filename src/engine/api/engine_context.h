#pragma once

#include <QStringList>

#include <functional>

#include "engine/api/message_channels.h"
#include "engine/api/plugin_registry.h"

class QWidget;

namespace engine {

// What the engine hands the app's entry. The engine owns it for the life of the view.
struct EngineContext {
    QStringList arguments;
    // The asset folder of the data folder (data/assets).
    QString assetsPath;
    PluginRegistry *registry = nullptr;
    MessageChannels *channels = nullptr;
    // Set by the app: asked when the window is about to close; false holds the close back
    // (e.g. while a confirmation is open). Unset means the close goes ahead.
    std::function<bool()> closeRequested;
    // Set by the engine: closes the window without asking closeRequested again.
    std::function<void()> closeWindow;
    // Set by the app: the system fonts were reloaded.
    std::function<void()> fontsChanged;
};

// The app library's one exported entry: given the entry arguments and the context, builds the
// root view for the engine, or returns null when it cannot.
using AppEntry = QWidget *(*)(const QStringList *arguments, EngineContext *context);
inline constexpr const char *kAppEntrySymbol = "mirolta_app_main";

}  // namespace engine
