#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <memory>

#include "engine/api/engine_context.h"
#include "engine/engine.h"

class QWidget;

namespace engine {

// Where the engine finds what it runs: the data folder with its asset folder, the ICU data file
// and the app library, and the arguments for the app's entry.
struct EngineProject {
    QString assetsPath;
    QString icuDataPath;
    QString appLibraryPath;
    QStringList entryArguments;

    // A relative folder is taken from the program's folder, not from the working directory.
    static EngineProject fromDataFolder(const QString &dataFolder);
};

// Owns one engine and its view: loads the app library, runs its entry and keeps the root widget
// it returns. engine() or view() is null when that failed.
class ViewController {
public:
    // `entry` replaces loading the library (tests hand in their own app).
    ViewController(int width, int height, const EngineProject &project, AppEntry entry = nullptr);
    ~ViewController();

    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    Engine *engine() const { return m_engine.get(); }
    QWidget *view() const;
    QString errorString() const { return m_error; }

private:
    std::unique_ptr<QLibrary> m_library;
    std::unique_ptr<Engine> m_engine;
    QString m_error;
};

}  // namespace engine
