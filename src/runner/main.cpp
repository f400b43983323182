#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QIcon>
#include <QWidget>

#include <cstdio>

#include "build_settings_values.h"
#include "first_paint_trace.h"
#include "run_program.h"
#ifdef _WIN32
#include "platform/platform_win32.h"
#else
#include "platform/platform_qt.h"
#endif

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral(MIROLTA_COMPANY_NAME));
    QCoreApplication::setApplicationName(QStringLiteral(MIROLTA_PRODUCT_NAME));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/runner/app_icon.png")));

    FirstPaintTrace trace;
    if (qEnvironmentVariableIsSet("MIROLTA_STARTUP_TRACE"))
        app.installEventFilter(&trace);

#ifdef _WIN32
    runner::platform::Win32Platform platform;
#else
    runner::platform::QtPlatform platform;
#endif
    return runner::RunProgram(platform);
}
