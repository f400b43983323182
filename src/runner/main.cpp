#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QIcon>
#include <QWidget>

#include <cstdio>

#include "build_settings_values.h"
#include "run_program.h"
#ifdef _WIN32
#include "platform/platform_win32.h"
#else
#include "platform/platform_qt.h"
#endif

namespace {

// With MIROLTA_STARTUP_TRACE set, prints the wall-clock time of the first paint on screen
// (for the start-up benchmark).
class FirstPaintTrace : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window()->isVisible()) {
            std::fprintf(stderr, "first-paint-epoch-ms %lld\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stderr);
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

}  // namespace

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
