#include "support/bench_helpers.h"

#include <QFile>

#include <QKeyEvent>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "common/book_providers.h"
#include "common/user_providers.h"
#include "state/state_container.h"

namespace bench {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double worst(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

qint64 peakRssKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void quietDebugMessages() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
}

BookInfo book(bool penny) {
    BookInfo b;
    b.id = 8;
    b.is_penny = penny ? 1 : 0;
    return b;
}

void signInSeller(StateContainer &c, const BookInfo &book) {
    UserInfo user;
    user.id = 21;
    user.user_type = 1;
    user.token = QStringLiteral("tok");
    c.notifier(UserProviders::userInfo).loginSuccess(user);
    c.notifier(BookProviders::bookInfo).onSuccess(book);
}

QVBoxLayout *showColumnWindow(QWidget &window, QSize size) {
    window.resize(size);
    auto *lay = new QVBoxLayout(&window);
    window.show();
    QApplication::processEvents();
    return lay;
}

bool PaintCounter::eventFilter(QObject *, QEvent *e) {
    if (e->type() == QEvent::Paint)
        ++paints;
    return false;
}

KeyFigures typeSevensAndBackspaces(QWidget *editor, int keys, const std::function<int()> &paints) {
    KeyFigures f;
    for (int i = 0; i < keys; ++i) {
        const bool digit = i % 2 == 0;
        const int before = paints();
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, digit ? Qt::Key_7 : Qt::Key_Backspace, Qt::NoModifier,
                        digit ? QStringLiteral("7") : QString());
        QApplication::sendEvent(editor, &press);
        QApplication::processEvents();
        f.ms.push_back(t.nsecsElapsed() / 1e6);
        if (paints() == before)
            ++f.unpainted;
    }
    return f;
}

double wheelStep(QWidget *target) {
    QElapsedTimer t;
    t.start();
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace bench
