#include "support/render_helpers.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <QStringList>

#include "common/book_providers.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "provider/theme_provider.h"
#include "support/widget_helpers.h"
#include "widgets/entity_palette.h"
#include "widgets/toast_layer.h"

QString startRender(int argc, char **argv, const QString &fallback) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(14);
    QApplication::setFont(font);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : fallback;
    QDir().mkpath(out);
    return out;
}

QList<QSize> renderSizes(const QList<QSize> &defaults) {
    const QString given = qEnvironmentVariable("MIROLTA_RENDER_SIZES");
    QList<QSize> sizes;
    for (const QString &part : given.split(u',', Qt::SkipEmptyParts)) {
        const QStringList wh = part.trimmed().split(u'x');
        const int w = wh.value(0).toInt();
        const int h = wh.value(1).toInt();
        if (w > 0 && h > 0) sizes << QSize(w, h);
    }
    return sizes.isEmpty() ? defaults : sizes;
}

RenderThemePass::RenderThemePass(bool dark) : m_suffix(dark ? QStringLiteral("_dark") : QStringLiteral("_light")) {
    MoStorage::init();
    MoStorage::setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
    m_container.installAsInstance();
    ThemeProvider::install(m_container);
}

void RenderBackdrop::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}

QSize renderSize(QSize size) {
    // MIROLTA_RENDER_SIZE=900x500 puts every page of a run in a window of that size, so one
    // program reviews its pages at a size it does not list (one output folder per size).
    const QByteArray forced = qgetenv("MIROLTA_RENDER_SIZE");
    const QList<QByteArray> parts = forced.split('x');
    if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
        return QSize(parts[0].toInt(), parts[1].toInt());
    return size;
}

RenderWindow::RenderWindow(QSize size, QWidget *home, const QString &homeRoute) {
    nav = navigatorIn(&window, renderSize(size), home, homeRoute);
}

void RenderWindow::show(int ms, bool toasts) {
    window.show();
    if (toasts)
        ToastLayer::install(&window);
    pumpEvents(ms);
}

UserInfo renderUser(qint64 type, qint64 admin) {
    UserInfo u;
    u.id = 21;
    u.name = QStringLiteral("王五");
    u.user_type = type;
    u.is_admin = admin;
    u.token = QStringLiteral("tok");
    return u;
}

BookInfo renderBook(bool penny) {
    BookInfo b;
    b.id = 8;
    b.is_penny = penny ? 1 : 0;
    return b;
}

void signInAs(StateContainer &c, const UserInfo &user, const BookInfo &book) {
    c.notifier(UserProviders::userInfo).loginSuccess(user);
    c.notifier(BookProviders::bookInfo).onSuccess(book);
}
