#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class MoAccountApp;
class QWidget;
class StateContainer;

namespace engine {
struct EngineContext;
}

// The start-up sequence: store, operation log, network, object storage, WeChat, the state
// container, the routes, then the root view.
namespace AppMain {
// Builds the root view (showing the loading screen) and runs the sequence behind it once that
// screen has been painted. Refuses to start (no view, nothing sent) when the base URL is refused:
// the reason goes to standard error and into a message box.
MoAccountApp *start(engine::EngineContext *context);
// How a refused start is shown besides standard error; tests record it instead of a modal box.
void setStartRefusalPresenter(std::function<void(const QString &message)> present);
// The sequence itself, under the crash-report client; awaited by tests.
QCoro::Task<> run(MoAccountApp *root, engine::EngineContext *context);
// Hands the engine's registry and channels to the app for as long as `root` lives, and routes the
// engine's close request through the root's confirmation.
void bindEngine(MoAccountApp *root, engine::EngineContext *context);
// Installs the interceptors on the shared HTTP client.
void initNet();
// Connects the background services to the session and the UI kit to the root's layers.
void wireServices(StateContainer &container);
}  // namespace AppMain
