/*
 * Gets a registrar from the engine's registry under each plugin's name and passes it to that
 * plugin's register function, which does the actual hookup.
 */
#include "plugin_registrant.h"

#include <QLatin1String>

#include "engine/api/plugin_registry.h"
#include "plugins/audio_player/audio_player_plugin.h"
#include "plugins/crash_reporter/crash_reporter_plugin.h"
#include "plugins/file_selector/file_selector_plugin.h"
#include "plugins/permission_handler/permission_handler_plugin.h"
#include "plugins/url_launcher/url_launcher_plugin.h"

namespace runner {

void RegisterPlugins(engine::PluginRegistry *registry) {
    AudioPlayerPluginRegisterWithRegistrar(registry->registrarForPlugin(QLatin1String(kAudioPlayerPluginName)));
    FileSelectorPluginRegisterWithRegistrar(registry->registrarForPlugin(QLatin1String(kFileSelectorPluginName)));
    PermissionHandlerPluginRegisterWithRegistrar(
        registry->registrarForPlugin(QLatin1String(kPermissionHandlerPluginName)));
    // No register function follows for this plugin: asking the registry for its registrar is the
    // whole step, so the returned value is not kept.
    registry->registrarForPlugin(QLatin1String(kCrashReporterPluginName));
    UrlLauncherPluginRegisterWithRegistrar(registry->registrarForPlugin(QLatin1String(kUrlLauncherPluginName)));
}

}  // namespace runner
