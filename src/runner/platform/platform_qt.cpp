#include "platform/platform_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

#include "command_line.h"

namespace runner::platform {

namespace {

Rect toRect(const QRect &r) { return {r.x(), r.y(), r.width(), r.height()}; }
QRect toQRect(const Rect &r) { return QRect(r.x, r.y, r.width, r.height); }

// The top-level window: turns widget events into window messages for its window procedure.
class HostWindow : public QWidget {
public:
    HostWindow(Platform &platform, WindowProc proc) : m_platform(platform), m_proc(proc) {
        // Fonts added to or removed from the font database: what WM_FONTCHANGE reports on Win32.
        connect(qApp, &QGuiApplication::fontDatabaseChanged, this, [this] {
            if (m_destroyed)
                return;
            WindowMessage message;
            message.kind = MessageKind::FontChange;
            deliver(message);
        });
    }

    MessageResult deliver(const WindowMessage &message) {
        ++m_depth;
        const MessageResult result = m_proc(m_platform, this, message);
        --m_depth;
        return result;
    }

    // Sends the destroy message once, then deletes the widget (later when inside its own event).
    void destroyNow() {
        if (m_destroyed)
            return;
        m_destroyed = true;
        WindowMessage message;
        message.kind = MessageKind::Destroy;
        deliver(message);
        hide();
        if (m_depth > 0)
            deleteLater();
        else
            delete this;
    }

    void *userData = nullptr;
    bool darkTitleBar = false;

protected:
    bool event(QEvent *e) override {
        if (m_destroyed)
            return QWidget::event(e);
        WindowMessage message;
        switch (e->type()) {
        case QEvent::Close: {
            // Default processing of Close destroys the window; the widget itself never closes.
            e->ignore();
            message.kind = MessageKind::Close;
            deliver(message);
            return true;
        }
        case QEvent::WindowStateChange:
        case QEvent::Resize: {
            const bool handled = QWidget::event(e);
            message.kind = MessageKind::Size;
            const Qt::WindowStates state = windowState();
            message.sizeType = state & Qt::WindowMinimized   ? SizeType::Minimized
                               : state & Qt::WindowMaximized ? SizeType::Maximized
                                                             : SizeType::Restored;
            deliver(message);
            return handled;
        }
        case QEvent::WindowActivate:
            message.kind = MessageKind::Activate;
            deliver(message);
            return QWidget::event(e);
        case QEvent::ThemeChange:
            message.kind = MessageKind::ColorizationChanged;
            deliver(message);
            return QWidget::event(e);
        case QEvent::ApplicationFontChange:
            message.kind = MessageKind::FontChange;
            deliver(message);
            return QWidget::event(e);
        default:
            return QWidget::event(e);
        }
    }

private:
    Platform &m_platform;
    WindowProc m_proc;
    int m_depth = 0;
    bool m_destroyed = false;
};

HostWindow *host(WindowHandle window) { return static_cast<HostWindow *>(window); }
QWidget *content(ContentHandle handle) { return static_cast<QWidget *>(handle); }

QString settingsKey(const std::string &key, const std::string &name) {
    QString path = QString::fromStdString(key);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path + QLatin1Char('/') + QString::fromStdString(name);
}

}  // namespace

QtPlatform::QtPlatform(QString registryFile) : m_registryFile(std::move(registryFile)) {
    if (m_registryFile.isEmpty()) {
        m_registryFile = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                             .filePath(QStringLiteral("registry.ini"));
    }
}

bool QtPlatform::attachParentConsole() {
    // A Linux process already shares its parent's terminal; "attached" when it has one.
    return ::isatty(STDERR_FILENO) || ::isatty(STDOUT_FILENO);
}

bool QtPlatform::debuggerPresent() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toInt() != 0;
    }
    return false;
}

bool QtPlatform::allocateConsole() {
    // No console of its own can be opened here; the controlling terminal, when there is one, is it.
    const int fd = ::open("/dev/tty", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool QtPlatform::reopenOnConsole(StdStream stream) {
    return std::freopen("/dev/tty", "w", stream == StdStream::Output ? stdout : stderr) != nullptr;
}

void QtPlatform::resyncStandardStreams() {
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
}

void QtPlatform::initializeComApartment() {}

void QtPlatform::uninitializeCom() {}

std::optional<std::u16string> QtPlatform::commandLine() {
    // The arguments arrive split already; they are joined back into one Windows-style line so
    // the runner takes them apart by the same rules everywhere.
    const QStringList args = QCoreApplication::arguments();
    if (args.isEmpty())
        return std::nullopt;
    std::u16string line;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const std::u16string arg = args[i].toStdU16String();
        if (i == 0) {
            // The program part ends at the next quote, so it cannot carry one.
            std::u16string program = arg;
            std::erase(program, u'"');
            line += u'"' + program + u'"';
        } else {
            line += u' ' + QuoteArgument(arg);
        }
    }
    return line;
}

RegistryValue QtPlatform::readRegistryValue(const std::string &key, const std::string &name) {
    QSettings settings(m_registryFile, QSettings::IniFormat);
    const QVariant stored = settings.value(settingsKey(key, name));
    if (!stored.isValid())
        return {};
    const QString text = stored.toString();
    static const QLatin1String prefix("dword:");
    if (stored.typeId() == QMetaType::QString && text.startsWith(prefix) && text.size() == prefix.size() + 8) {
        bool ok = false;
        const uint value = text.mid(prefix.size()).toUInt(&ok, 16);
        if (ok)
            return {RegistryType::Dword, value};
    }
    return {RegistryType::Other, 0};
}

bool QtPlatform::writeRegistryDword(const std::string &key, const std::string &name, std::uint32_t value) {
    const QFileInfo info(m_registryFile);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSettings settings(m_registryFile, QSettings::IniFormat);
    if (!settings.isWritable())
        return false;
    settings.setValue(settingsKey(key, name), dwordText(value));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

QString QtPlatform::dwordText(std::uint32_t value) {
    return QStringLiteral("dword:%1").arg(value, 8, 16, QLatin1Char('0'));
}

int QtPlatform::dpiNearestTo(Point point) {
    QScreen *screen = QGuiApplication::screenAt(QPoint(point.x, point.y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? int(std::lround(screen->logicalDotsPerInch())) : 96;
}

std::optional<Rect> QtPlatform::workAreaOf(WindowHandle window) {
    QScreen *screen = nullptr;
    if (window)
        screen = QGuiApplication::screenAt(host(window)->frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return toRect(screen->availableGeometry());
}

bool QtPlatform::registerWindowClass(const std::string &className, WindowProc proc) {
    m_classes.insert(QString::fromStdString(className), proc);
    return true;
}

void QtPlatform::unregisterWindowClass(const std::string &className) {
    m_classes.remove(QString::fromStdString(className));
}

WindowHandle QtPlatform::createWindow(const std::string &className, const std::string &title,
                                      const Rect &outer, void *createParam) {
    const WindowProc proc = m_classes.value(QString::fromStdString(className));
    if (!proc || !qApp)
        return nullptr;
    auto *window = new HostWindow(*this, proc);
    window->setWindowTitle(QString::fromStdString(title));
    // The window manager adds the frame outside this rectangle.
    window->setGeometry(toQRect(outer));
    WindowMessage create;
    create.kind = MessageKind::NonClientCreate;
    create.createParam = createParam;
    window->deliver(create);
    return window;
}

void QtPlatform::destroyWindow(WindowHandle window) {
    if (window)
        host(window)->destroyNow();
}

bool QtPlatform::showWindow(WindowHandle window, bool maximized) {
    if (!window)
        return false;
    const bool wasVisible = host(window)->isVisible();
    if (maximized)
        host(window)->showMaximized();
    else
        host(window)->showNormal();
    return wasVisible;
}

std::optional<Rect> QtPlatform::windowRect(WindowHandle window) {
    if (!window)
        return std::nullopt;
    return toRect(host(window)->frameGeometry());
}

Rect QtPlatform::clientRect(WindowHandle window) {
    return window ? toRect(host(window)->rect()) : Rect{};
}

bool QtPlatform::isZoomed(WindowHandle window) { return window && host(window)->isMaximized(); }

bool QtPlatform::moveWindow(WindowHandle window, Point origin) {
    if (!window)
        return false;
    host(window)->move(origin.x, origin.y);
    return true;
}

void QtPlatform::setWindowRect(WindowHandle window, const Rect &outer) {
    if (window)
        host(window)->setGeometry(toQRect(outer));
}

void QtPlatform::setUserData(WindowHandle window, void *data) {
    if (window)
        host(window)->userData = data;
}

void *QtPlatform::userData(WindowHandle window) { return window ? host(window)->userData : nullptr; }

void QtPlatform::enableNonClientDpiScaling(WindowHandle) {
    // Qt scales the whole window, frame included, by itself.
}

void QtPlatform::setDarkTitleBar(WindowHandle window, bool dark) {
    if (!window)
        return;
    // The frame belongs to the window manager here; the choice is kept on the window for it.
    host(window)->darkTitleBar = dark;
    host(window)->setProperty("darkTitleBar", dark);
}

void QtPlatform::setContentParent(ContentHandle handle, WindowHandle parent) {
    if (!handle || !parent)
        return;
    content(handle)->setParent(host(parent));
    content(handle)->show();
}

void QtPlatform::setContentBounds(ContentHandle handle, const Rect &bounds) {
    if (handle) {
        content(handle)->setGeometry(toQRect(bounds));
        content(handle)->update();
    }
}

void QtPlatform::focusContent(ContentHandle handle) {
    if (!handle)
        return;
    // As SetFocus on a child window, which leaves the focus inside that window alone: the control
    // inside the content that had the keys when the window went inactive gets them back, caret and
    // selection as they were; the content itself takes them only when nothing inside it holds them.
    QWidget *view = content(handle);
    QWidget *inner = view->window()->focusWidget();
    if (!inner || !view->isAncestorOf(inner) || !inner->isVisible() || !inner->isEnabled())
        inner = view;
    inner->setFocus(Qt::ActiveWindowFocusReason);
}

void QtPlatform::requestClose(WindowHandle window) {
    if (!window)
        return;
    QPointer<QWidget> target = host(window);
    // Posted, like WM_CLOSE: the caller may be inside the window's own event handling.
    QTimer::singleShot(0, target, [target] {
        if (target)
            target->close();
    });
}

MessageResult QtPlatform::defaultProcessing(WindowHandle window, const WindowMessage &message) {
    if (message.kind == MessageKind::Close)
        destroyWindow(window);
    return 0;
}

int QtPlatform::runMessageLoop() {
    QApplication::setQuitOnLastWindowClosed(false);
    return QApplication::exec();
}

void QtPlatform::postQuit(int exitCode) {
    // Queued like WM_QUIT, so a quit posted before the loop runs still ends it.
    QMetaObject::invokeMethod(
        qApp, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

}  // namespace runner::platform
