#pragma once

// Waits in tests end when their outcome shows, so their limit only matters on a machine that is
// slow or loaded (a sanitizer build on two shared cores runs ten times slower than a desk). Qt's
// five seconds failed there; every QTRY_ check waits up to a minute instead. Part of the tests'
// precompiled header, so it comes after QtTest in every test file.
//
// Qt's own QTRY_ checks, once timed out, wait twice as long again only to say by how much the
// limit was missed: three minutes for a check that fails, with no word of why. These wait once,
// by the clock on the wall, and fail saying what was waited for, what the values were and what
// the screen showed then (see PatientWait::scene). QTRY_VERIFY2 builds its message only when it
// fails, so it may read the screen.
#include <QtTest/QTest>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <type_traits>

inline constexpr int kPatientWaitMs = 60000;

namespace PatientWait {

// What the user sees when a wait fails, for its message: the toasts, the requests, each window's
// page and question (TestEnv installs it for its lifetime). Empty: nothing is added.
inline std::function<QString()> &scene() {
    static std::function<QString()> describe;
    return describe;
}

inline bool testFailed() { return QTest::runningTest() && QTest::currentTestFailed(); }

// Once a wait of the run has timed out the run is red, and what broke tends to stall every wait
// after it the same way: those wait a few seconds, not a minute each, so the run still ends soon
// and reports every check it reaches. A run that passes never shortens a wait.
inline constexpr int kAfterATimeOutMs = 2000;
inline bool &timedOutBefore() {
    static bool timedOut = false;
    return timedOut;
}
// The limit of a patient wait now.
inline int limit() { return timedOutBefore() ? kAfterATimeOutMs : kPatientWaitMs; }
inline int limit(int asked) { return std::min(asked, limit()); }

// The time since a wait began, against its limit.
class Waited {
public:
    explicit Waited(int limitMs) : m_limitMs(limitMs) { m_timer.start(); }
    bool over() const { return m_timer.elapsed() >= m_limitMs; }
    // Qt's polling step, so what runs between two looks at the condition is as with Qt's checks.
    int step() const { return m_limitMs < 350 ? m_limitMs / 7 + 1 : 50; }
    QString seconds() const { return QString::number(double(m_timer.elapsed()) / 1000.0, 'f', 1); }

private:
    QElapsedTimer m_timer;
    int m_limitMs;
};

inline QString said(const char *message) { return QString::fromUtf8(message); }
inline QString said(const QString &message) { return message; }
inline QString said(const QByteArray &message) { return QString::fromUtf8(message); }

// What the screen shows now, on lines of its own for a failure's message; empty without a scene.
inline QString seenNow() {
    const QString seen = scene() ? scene()() : QString();
    return seen.isEmpty() ? QString() : QStringLiteral("\n   Seen then: ") + seen;
}

// `what` failed after the wait, with the caller's own words, and what the screen showed.
inline QByteArray failure(const QString &what, const Waited &waited, const QString &words = {}) {
    QString text = what + QStringLiteral(" after %1 s").arg(waited.seconds());
    if (timedOutBefore())
        text += QStringLiteral(" (cut short: an earlier wait timed out)");
    timedOutBefore() = true;
    if (!words.isEmpty())
        text += QStringLiteral(": ") + words;
    return (text + seenNow()).toUtf8();
}

// A value as a failure shows it: texts as they read, the rest as QCOMPARE prints them.
inline QString shown(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }
inline QString shown(const QStringList &l) {
    QStringList quoted;
    for (const QString &s : l)
        quoted << shown(s);
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}
inline QString shown(const char *s) { return shown(QString::fromUtf8(s)); }
template <class T>
QString shown(const T &v) {
    if constexpr (requires { QTest::toString(v); }) {
        char *text = QTest::toString(v);
        const QString out = text ? QString::fromUtf8(text) : QStringLiteral("(not printable)");
        delete[] text;
        return out;
    } else {
        return QStringLiteral("(not printable)");
    }
}

// Where QCOMPARE means more than == (nearness of reals, the text behind a char pointer), a timed-out
// check leaves the verdict to QCOMPARE itself.
template <class A, class B>
inline constexpr bool kComparedAsQCompareDoes =
    !std::is_floating_point_v<std::decay_t<A>> && !std::is_floating_point_v<std::decay_t<B>> &&
    !(std::is_pointer_v<std::decay_t<A>> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<std::decay_t<A>>>, char>);

}  // namespace PatientWait

// Runs events until `expr` holds, the limit has passed or the test has failed elsewhere; as Qt's
// loop does (a first pass of events, then steps), so passing checks see what they saw before.
#define PATIENT_WAIT_LOOP(expr, waited) \
    if (!(expr)) { \
        QTest::qWait(0); \
        while (!(expr) && !PatientWait::testFailed() && !(waited).over()) \
            QTest::qWait((waited).step()); \
    }

#define PATIENT_WAIT_FAILED(message) \
    do { \
        QTest::qFail(message, __FILE__, __LINE__); \
        return; \
    } while (false)

// QVERIFY2 for a result already waited for (a wait that also ends on what a broken flow does
// instead): `words` and the screen are read only when it fails, after `statement`.
#define VERIFY_SEEN(statement, words) \
    do { \
        if (!(statement)) \
            PATIENT_WAIT_FAILED((QStringLiteral("'" #statement "' is false: ") + PatientWait::said(words) + \
                                 PatientWait::seenNow()) \
                                    .toUtf8() \
                                    .constData()); \
    } while (false)

#undef QTRY_VERIFY_WITH_TIMEOUT
#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout) \
    do { \
        const PatientWait::Waited qt_waited(PatientWait::limit(timeout)); \
        PATIENT_WAIT_LOOP(expr, qt_waited) \
        if (!(expr)) { \
            if (PatientWait::testFailed()) \
                return; \
            PATIENT_WAIT_FAILED(PatientWait::failure(QStringLiteral("'" #expr "' still false"), qt_waited).constData()); \
        } \
    } while (false)

#undef QTRY_VERIFY2_WITH_TIMEOUT
#define QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, timeout) \
    do { \
        const PatientWait::Waited qt_waited(PatientWait::limit(timeout)); \
        PATIENT_WAIT_LOOP(expr, qt_waited) \
        if (!(expr)) { \
            if (PatientWait::testFailed()) \
                return; \
            PATIENT_WAIT_FAILED(PatientWait::failure(QStringLiteral("'" #expr "' still false"), qt_waited, \
                                                     PatientWait::said(messageExpression)) \
                                    .constData()); \
        } \
    } while (false)

#undef QTRY_COMPARE_WITH_TIMEOUT
#define QTRY_COMPARE_WITH_TIMEOUT(expr, expected, timeout) \
    do { \
        const PatientWait::Waited qt_waited(PatientWait::limit(timeout)); \
        PATIENT_WAIT_LOOP((expr) == (expected), qt_waited) \
        if (!((expr) == (expected))) { \
            if (PatientWait::testFailed()) \
                return; \
            if constexpr (!PatientWait::kComparedAsQCompareDoes<decltype(expr), decltype(expected)>) { \
                QCOMPARE(expr, expected); \
                break; \
            } \
            PATIENT_WAIT_FAILED(PatientWait::failure(QStringLiteral("'" #expr "' is ") + PatientWait::shown(expr) + \
                                                         QStringLiteral(", not ") + PatientWait::shown(expected) + \
                                                         QStringLiteral(" ('" #expected "'),"), \
                                                     qt_waited) \
                                    .constData()); \
        } \
    } while (false)

#define PATIENT_TRY_COMPARE_OP(left, right, op, timeout) \
    do { \
        const PatientWait::Waited qt_waited(PatientWait::limit(timeout)); \
        PATIENT_WAIT_LOOP((left) op (right), qt_waited) \
        if (!((left) op (right))) { \
            if (PatientWait::testFailed()) \
                return; \
            PATIENT_WAIT_FAILED(PatientWait::failure(QStringLiteral("'" #left " " #op " " #right "' still false (") + \
                                                         PatientWait::shown(left) + QStringLiteral(" against ") + \
                                                         PatientWait::shown(right) + QStringLiteral("),"), \
                                                     qt_waited) \
                                    .constData()); \
        } \
    } while (false)

#undef QTRY_COMPARE_EQ_WITH_TIMEOUT
#define QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, timeout) PATIENT_TRY_COMPARE_OP(left, right, ==, timeout)
#undef QTRY_COMPARE_NE_WITH_TIMEOUT
#define QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, timeout) PATIENT_TRY_COMPARE_OP(left, right, !=, timeout)
#undef QTRY_COMPARE_LT_WITH_TIMEOUT
#define QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, timeout) PATIENT_TRY_COMPARE_OP(left, right, <, timeout)
#undef QTRY_COMPARE_LE_WITH_TIMEOUT
#define QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, timeout) PATIENT_TRY_COMPARE_OP(left, right, <=, timeout)
#undef QTRY_COMPARE_GT_WITH_TIMEOUT
#define QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, timeout) PATIENT_TRY_COMPARE_OP(left, right, >, timeout)
#undef QTRY_COMPARE_GE_WITH_TIMEOUT
#define QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, timeout) PATIENT_TRY_COMPARE_OP(left, right, >=, timeout)

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, kPatientWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, kPatientWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, kPatientWaitMs)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(left, right) QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, kPatientWaitMs)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(left, right) QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, kPatientWaitMs)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(left, right) QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, kPatientWaitMs)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(left, right) QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, kPatientWaitMs)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(left, right) QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, kPatientWaitMs)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(left, right) QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, kPatientWaitMs)
