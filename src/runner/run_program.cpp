/*
 * Brings the main window up step by step, then hands the thread to the message loop. The engine
 * project must have its arguments before the window is constructed, since the window receives it
 * there, and placement needs the handle that Create leaves behind.
 */
#include "run_program.h"

#include <QString>
#include <QStringList>

#include "command_line.h"
#include "console.h"

namespace runner {

int RunProgram(platform::Platform &platform, EngineWindow::ControllerFactory factory) {
    SetUpConsole(platform);
    platform.initializeComApartment();

    engine::EngineProject project = engine::EngineProject::fromDataFolder(QLatin1String(kDataFolder));
    for (const std::string &argument : EntryArguments(platform.commandLine()))
        project.entryArguments << QString::fromStdString(argument);

    auto window = std::make_unique<EngineWindow>(platform, project, std::move(factory));
    if (!window->Create(kMainWindowTitle, kMainWindowOrigin, kMainWindowSize)) {
        window.reset();
        platform.uninitializeCom();
        return 1;
    }
    CentreInWorkArea(platform, window->Handle());
    window->SetStartMaximized(ReadMaximizedFlag(platform));
    // With this set, closing the window posts the quit that ends the message loop.
    window->SetExitOnClose(true);

    platform.runMessageLoop();

    platform.uninitializeCom();
    window.reset();
    return 0;
}

}  // namespace runner
