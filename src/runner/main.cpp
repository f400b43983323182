#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

#include "build_settings_values.h"
#include "engine/api/startup_trace.h"
#include "first_paint_trace.h"
#include "run_program.h"
#ifdef _WIN32
#include "platform/platform_win32.h"
#else
#include "platform/platform_qt.h"
#endif

int main(int argc, char **argv) {
    startup_trace::mark("main");
    QApplication app(argc, argv);
    startup_trace::mark("toolkit");
    QCoreApplication::setOrganizationName(QStringLiteral(MIROLTA_COMPANY_NAME));
    QCoreApplication::setApplicationName(QStringLiteral(MIROLTA_PRODUCT_NAME));
    // Read as PNG without sniffing: sniffing loads every image-format plugin before the first frame.
    QImageReader icon(QStringLiteral(":/runner/app_icon.png"), "png");
    icon.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));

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
