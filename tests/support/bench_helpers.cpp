/*
 * Gives benchmark programs their measuring tools and their test data. The figures come from sorted
 * timing samples, from the Linux files under /proc/self and from the thread's CPU clock. The
 * interaction helpers send one synthetic event straight to a widget, run the event loop and take
 * the elapsed time, so they belong on the GUI thread with a QApplication alive. The sample data is
 * computed from an index alone, so repeated runs measure the same work.
 */
#include "support/bench_helpers.h"

#include <QFile>

#include <QKeyEvent>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <cstdio>

#include "common/book_providers.h"
#include "common/user_providers.h"
#include "state/state_container.h"

namespace bench {

// Takes its own copy because it sorts. An even count gives the upper of the two middle values: 1,
// 2, 3, 4 yields v[2], which is 3. No samples give 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double worst(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// For 3, 1, 2 this gives "median 2.00 (1.00-3.00)"; without samples it gives "-".
QString range(std::vector<double> v) {
    if (v.empty())
        return QStringLiteral("-");
    std::sort(v.begin(), v.end());
    return QStringLiteral("median %1 (%2-%3)").arg(median(v), 0, 'f', 2).arg(v.front(), 0, 'f', 2).arg(v.back(), 0, 'f', 2);
}

namespace {
// The key includes its colon. A line such as "VmRSS:   1234 kB" loses the key, is trimmed to "1234
// kB" and yields 1234. A file that cannot be opened or a key that is not found gives 0.
qint64 statusKib(const QByteArray &key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}
}  // namespace

qint64 currentRssKib() { return statusKib("VmRSS:"); }

// Where the file cannot be opened nothing is reset, and peakRssKib() still covers the time before
// this call.
void resetPeakRss() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

qint64 peakRssKib() { return statusKib("VmHWM:"); }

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
    // The window owns the layout through the parent argument, so callers must not delete it.
    auto *lay = new QVBoxLayout(&window);
    window.show();
    // Handles the events of the first show here, so that they do not count in the first
    // measurement.
    QApplication::processEvents();
    return lay;
}

// Counts only for widgets it was installed on with installEventFilter(). Returning false lets the
// event go on, so the widget still paints.
bool PaintCounter::eventFilter(QObject *, QEvent *e) {
    if (e->type() == QEvent::Paint)
        ++paints;
    return false;
}

KeyFigures typeSevensAndBackspaces(QWidget *editor, int keys, const std::function<int()> &paints) {
    KeyFigures f;
    for (int i = 0; i < keys; ++i) {
        // Even steps type and odd steps delete, so an even number of keys pairs each "7" with a
        // Backspace and the text does not grow over a long run.
        const bool digit = i % 2 == 0;
        const int before = paints();
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, digit ? Qt::Key_7 : Qt::Key_Backspace, Qt::NoModifier,
                        digit ? QStringLiteral("7") : QString());
        QApplication::sendEvent(editor, &press);
        QApplication::processEvents();
        // The time is taken before paints() is asked again, so the cost of that callback stays out
        // of the figure.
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
    // An angle delta of 120 is one notch of a common wheel; the minus sign scrolls down.
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

QList<SaleItem> sampleSales(int n, int offset, bool cardExtras) {
    QList<SaleItem> out;
    out.reserve(n);
    const QStringList goods{"白菜", "土豆", "西红柿", "黄瓜", "大葱", "洋葱头"};
    const QStringList buyers{"张三", "李四", "王五", "赵六", "孙七老板", "周八"};
    for (int k = 0; k < n; ++k) {
        // All fields derive from this index, so calls with adjoining offsets join up: 10 sales
        // from offset 0 have ids 1 to 10, and from offset 10 ids 11 to 20.
        const int i = k + offset;
        SaleItem s;
        s.id = i + 1;
        // Index 7 gives the second buyer with "7" added. The pair repeats only after 582 sales,
        // the least common multiple of 6 and 97.
        s.buyer_name = buyers[i % buyers.size()] + QString::number(i % 97);
        s.goods_name = goods[i % goods.size()];
        s.count = QString::number(1 + i % 40);
        s.weight = QString::number(10 + i % 500);
        s.unit = QString::number(1 + i % 9) + QStringLiteral(".5");
        s.unit_name = QStringLiteral("件");
        s.is_calculate_by_count = i % 2;
        s.total_amount = QString::number(10 + i % 3000);
        s.should_amount = s.total_amount;
        s.real_amount = i % 3 == 0 ? QString() : QString::number(i % 100);
        s.debt = QString::number(i % 50);
        s.state = i % 5 == 0 ? 1 : 0;
        if (i % 4 == 0) {
            s.add_name_1 = QStringLiteral("运费");
            s.add_amount_1 = QString::number(i % 30);
        }
        if (i % 7 == 0)
            s.note = cardExtras ? QStringLiteral("早市第二车，下午三点前送到档口，现金结一半余下月底结清")
                                : QStringLiteral("早市第二车");
        if (cardExtras && i % 6 == 0) s.img_url = QStringLiteral("http://127.0.0.1:9/p.png");
        // Sales lie 60 apart in sale_date, so the dates rise with the id.
        s.sale_date = 1715000000 + i * 60;
        out << s;
    }
    return out;
}

}  // namespace bench
