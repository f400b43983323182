#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <utility>

#include "build_settings_values.h"
#include "engine/api/startup_trace.h"
#include "first_paint_trace.h"
#include "first_window_event.h"
#include "font_warmup.h"
#include "run_program.h"
#ifdef _WIN32
#include "platform/platform_win32.h"
#else
#include "platform/platform_qt.h"
#endif

namespace {

// The program icon, decoded when a platform first asks for a picture of it: the offscreen and
// some other platforms never do. Read as PNG
// without sniffing, which would load every image-format plugin.
class LazyPngIconEngine : public QIconEngine {
public:
    explicit LazyPngIconEngine(QString path) : m_path(std::move(path)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override {
        painter->drawImage(rect, image());
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        const QImage &source = image();
        if (source.isNull())
            return {};
        return QPixmap::fromImage(source.scaled(actualSize(size, mode, state), Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation));
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override {
        const QSize full = image().size();
        return full.width() <= size.width() && full.height() <= size.height()
                   ? full
                   : full.scaled(size, Qt::KeepAspectRatio);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {image().size()}; }
    QIconEngine *clone() const override { return new LazyPngIconEngine(*this); }

private:
    const QImage &image() {
        if (m_image.isNull()) {
            QImageReader reader(m_path, "png");
            reader.setAutoDetectImageFormat(false);
            m_image = reader.read();
        }
        return m_image;
    }

    QString m_path;
    QImage m_image;
};

}  // namespace

int main(int argc, char **argv) {
    startup_trace::mark("main");
    QApplication app(argc, argv);
    startup_trace::mark("toolkit");
    QCoreApplication::setOrganizationName(QStringLiteral(MIROLTA_COMPANY_NAME));
    QCoreApplication::setApplicationName(QStringLiteral(MIROLTA_PRODUCT_NAME));

    // The first screen lays itself out without fonts or pictures. The font list is read on a
    // worker once the window is on its way to the screen; the icon once the window has painted
    // (reading an image first scans every image-format plugin).
    FontWarmup fonts;
    const auto setIcon = [] {
        QApplication::setWindowIcon(QIcon(new LazyPngIconEngine(QStringLiteral(":/runner/app_icon.png"))));
    };
    FirstWindowEvents firstEvents([&fonts] { fonts.start(); }, [setIcon] { QTimer::singleShot(0, qApp, setIcon); });

    FirstPaintTrace trace;
    if (qEnvironmentVariableIsSet("MIROLTA_STARTUP_TRACE"))
        app.installEventFilter(&trace);

#ifdef _WIN32
    runner::platform::Win32Platform platform;
#else
    runner::platform::QtPlatform platform;
#endif
    const int code = runner::RunProgram(platform);
    fonts.finish();  // before the application object goes
    return code;
}
