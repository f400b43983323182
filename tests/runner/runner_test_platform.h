/*
 * Lets a test steer the platform through public fields: the queries and the message loop use a
 * field the test has set and otherwise fall back to QtPlatform. Loop runs are counted and quit
 * codes listed on the way through. The two storage helpers open the registry's ini file directly,
 * so a test can plant a value or check what was written.
 */
#pragma once

#include <QDir>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <optional>

#include "platform/platform_qt.h"

// The Qt platform with its registry in a temporary folder, and with the screen facts, the command
// line and the message loop replaceable; it records the calls tests look for.
class TestPlatform : public runner::platform::QtPlatform {
public:
    explicit TestPlatform(const QString &registryFile) : QtPlatform(registryFile) {}

    std::optional<int> dpi;
    bool noWorkArea = false;
    std::optional<runner::platform::Rect> workArea;
    std::optional<std::u16string> line;
    // Tells an override apart from none: with lineSet true and line empty, commandLine() reports
    // no command line instead of asking QtPlatform.
    bool lineSet = false;
    std::function<int()> loop;
    int loopRuns = 0;
    QList<int> quits;

    int dpiNearestTo(runner::platform::Point p) override { return dpi ? *dpi : QtPlatform::dpiNearestTo(p); }
    std::optional<runner::platform::Rect> workAreaOf(runner::platform::WindowHandle w) override {
        // Checked first, because an empty workArea means asking QtPlatform and so cannot stand for
        // a missing one.
        if (noWorkArea)
            return std::nullopt;
        return workArea ? workArea : QtPlatform::workAreaOf(w);
    }
    std::optional<std::u16string> commandLine() override { return lineSet ? line : QtPlatform::commandLine(); }
    int runMessageLoop() override {
        ++loopRuns;
        return loop ? loop() : QtPlatform::runMessageLoop();
    }
    void postQuit(int code) override {
        quits << code;
        QtPlatform::postQuit(code);
    }

    // The raw registry text, as stored.
    QVariant storedValue(const QString &key, const QString &name) const {
        QSettings s(registryFile(), QSettings::IniFormat);
        QString path = key;
        // QSettings separates groups with '/', so key A\B and name c become A/B/c; store() builds
        // the same path.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return s.value(path + QLatin1Char('/') + name);
    }
    void store(const QString &key, const QString &name, const QVariant &value) {
        QSettings s(registryFile(), QSettings::IniFormat);
        QString path = key;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        s.setValue(path + QLatin1Char('/') + name, value);
    }
};

inline QWidget *hostOf(runner::platform::WindowHandle handle) { return static_cast<QWidget *>(handle); }
