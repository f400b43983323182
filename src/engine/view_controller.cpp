/*
 * Turns a data folder into paths and, from these, a running engine with its root view. The
 * constructor resolves the entry from the app library unless the caller passed one, creates the
 * engine, fills its context and then calls the entry. A failed step stores its message in m_error
 * and returns without throwing, so callers have to check view().
 */
#include "engine/view_controller.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QWidget>

#include "engine/api/startup_trace.h"

namespace engine {

EngineProject EngineProject::fromDataFolder(const QString &dataFolder) {
    QString folder = dataFolder;
    if (QDir::isRelativePath(folder))
        folder = QDir(QCoreApplication::applicationDirPath()).filePath(folder);
    EngineProject project;
    const QDir dir(folder);
    project.assetsPath = dir.filePath(QStringLiteral("assets"));
    project.icuDataPath = dir.filePath(QStringLiteral("icudtl.dat"));
    // QLibrary adds the platform's prefix and suffix (libapp.so, app.dll).
    project.appLibraryPath = dir.filePath(QStringLiteral("app"));
    return project;
}

// Without a usable entry no engine is created; when the entry returns null, the engine stays but
// view() is null.
ViewController::ViewController(int width, int height, const EngineProject &project, AppEntry entry) {
    if (!entry) {
        m_library = std::make_unique<QLibrary>(project.appLibraryPath);
        if (!m_library->load()) {
            m_error = m_library->errorString();
            qWarning().noquote() << "Cannot load the app library:" << m_error;
            return;
        }
        startup_trace::mark("app-library");
        entry = reinterpret_cast<AppEntry>(m_library->resolve(kAppEntrySymbol));
        if (!entry) {
            m_error = QStringLiteral("The app library has no entry %1").arg(QLatin1String(kAppEntrySymbol));
            qWarning().noquote() << m_error;
            return;
        }
    }
    m_engine = std::make_unique<Engine>();
    // Set before the call, because the entry receives this context and may read it while building
    // the view.
    m_engine->context()->arguments = project.entryArguments;
    m_engine->context()->assetsPath = project.assetsPath;
    QWidget *root = entry(&m_engine->context()->arguments, m_engine->context());
    startup_trace::mark("app-entry");
    if (!root) {
        m_error = QStringLiteral("The app made no view");
        qWarning().noquote() << m_error;
        return;
    }
    root->resize(width, height);
    // From here the engine owns the root widget and deletes it in its destructor.
    m_engine->setView(root);
}

ViewController::~ViewController() {
    // The engine deletes the view, whose code lives in the library: both go before the unload.
    m_engine.reset();
    // Never unloaded: Qt may keep metadata of the library's classes until exit.
    m_library.reset();
}

// The engine tracks the widget with a QPointer, so this also turns null once the view is destroyed
// elsewhere.
QWidget *ViewController::view() const { return m_engine ? m_engine->view() : nullptr; }

}  // namespace engine
