#pragma once

// Drives the running program the way a user does: keys go to the widget that has the keyboard
// focus, and what the screen shows is read back from the widgets (texts, placeholders,
// accessible names) and from what they paint. Widgets of the app library are reached only
// through Qt's own interfaces, never through the app's classes: the test links its own copy of
// the app code, and a cast to one of those classes would not match the library's objects.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QTextItem>
#include <QWidget>
#include <QtTest/QTest>

#include "support/patient_waits.h"
#include "support/text_only_paint_engine.h"

#include <functional>

namespace e2e {

// One run of text a widget painted: items drawn side by side on one baseline are joined.
struct DrawnText {
    QString text;
    QPointF at;
};

namespace detail {

// Keeps the texts a paint draws and ignores everything else.
class TextRecordingEngine : public TextOnlyPaintEngine {
public:
    void drawTextItem(const QPointF &p, const QTextItem &item) override {
        const QPointF at = m_transform.map(p);
        const QString text = item.text();
        if (text.isEmpty())
            return;
        // A line of mixed scripts or fonts arrives as several items; join the ones that touch.
        if (!texts.isEmpty() && qAbs(texts.last().at.y() - at.y()) < 0.5 && qAbs(m_lastEnd - at.x()) < 1.0)
            texts.last().text += text;
        else
            texts.append({text, at});
        m_lastEnd = at.x() + item.width() * m_transform.m11();
    }

    QList<DrawnText> texts;

private:
    qreal m_lastEnd = 0;
};

class TextRecordingDevice : public QPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : m_size(size) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<DrawnText> texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    mutable TextRecordingEngine m_engine;
};

inline bool showing(const QWidget *w) { return w && w->isVisible() && w->window()->isVisible(); }

}  // namespace detail

// The texts `widget` paints itself, or with its children. A graphics effect would turn the
// paint into a picture, so it is switched off while recording.
inline QList<DrawnText> drawnTexts(QWidget *widget, bool withChildren = false) {
    detail::TextRecordingDevice device(widget->size().expandedTo(QSize(1, 1)));
    QGraphicsEffect *effect = widget->graphicsEffect();
    const bool effectOn = effect && effect->isEnabled();
    if (effectOn)
        effect->setEnabled(false);
    widget->render(&device, QPoint(), QRegion(),
                   withChildren ? QWidget::DrawChildren : QWidget::RenderFlags());
    if (effectOn)
        effect->setEnabled(true);
    return device.texts();
}

inline QStringList drawnStrings(QWidget *widget, bool withChildren = false) {
    QStringList result;
    for (const DrawnText &t : drawnTexts(widget, withChildren))
        result << t.text;
    return result;
}

// The texts a widget shows through Qt's own properties: label and button text, a field's
// text and placeholder, and its accessible name.
inline QStringList propertyTexts(const QWidget *w) {
    QStringList result;
    for (const char *name : {"text", "placeholderText"}) {
        const QVariant v = w->property(name);
        if (v.canConvert<QString>() && !v.toString().isEmpty())
            result << v.toString();
    }
    if (!w->accessibleName().isEmpty())
        result << w->accessibleName();
    return result;
}

class Driver {
public:
    explicit Driver(QWidget *window = nullptr) : m_window(window) {}

    void setWindow(QWidget *window) { m_window = window; }
    QWidget *window() const { return m_window; }

    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = kPatientWaitMs) {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // Visible widgets of the window, parents before children.
    QList<QWidget *> visibleWidgets() const {
        QList<QWidget *> result;
        if (!m_window)
            return result;
        for (QWidget *w : m_window->findChildren<QWidget *>()) {
            if (detail::showing(w))
                result << w;
        }
        return result;
    }

    // The visible widget that shows `text` (whole), by its properties or else by its own paint.
    QWidget *find(const QString &text) const {
        const QList<QWidget *> widgets = visibleWidgets();
        for (QWidget *w : widgets) {
            if (propertyTexts(w).contains(text))
                return w;
        }
        for (QWidget *w : widgets) {
            if (drawnStrings(w).contains(text))
                return w;
        }
        return nullptr;
    }
    QWidget *waitForText(const QString &text, int timeoutMs = kPatientWaitMs) const {
        QWidget *found = nullptr;
        waitFor([&] { return (found = find(text)) != nullptr; }, timeoutMs);
        return found;
    }

    // Until no visible widget shows `text` (an overlay that has run its course).
    bool waitForNoText(const QString &text, int timeoutMs = kPatientWaitMs) const {
        return waitFor([&] { return find(text) == nullptr; }, timeoutMs);
    }

    QWidget *visibleNamed(const QString &objectName) const {
        for (QWidget *w : visibleWidgets()) {
            if (w->objectName() == objectName)
                return w;
        }
        return nullptr;
    }

    // The route on top of the root navigator ("/" holds the first screen), and its page.
    QWidget *topRoute() const {
        QWidget *navigator = m_window ? m_window->findChild<QWidget *>(QStringLiteral("rootNavigator")) : nullptr;
        if (!navigator)
            return nullptr;
        QWidget *top = nullptr;
        for (QObject *child : navigator->children()) {
            auto *w = qobject_cast<QWidget *>(child);
            if (w && w->isVisible() && w->property("routeName").isValid())
                top = w;  // children are kept in stacking order
        }
        return top;
    }
    QString currentRoute() const {
        QWidget *top = topRoute();
        return top ? top->property("routeName").toString() : QString();
    }
    bool waitForRoute(const QString &route, int timeoutMs = kPatientWaitMs) const {
        return waitFor([&] { return currentRoute() == route; }, timeoutMs);
    }

    // The page the user sees: the first widget named "...Page" in the top route (pages are named
    // after their class); the loading screen before the navigator exists.
    QString currentPage() const {
        QWidget *top = topRoute();
        if (!top)
            return visibleNamed(QStringLiteral("LoadingPage")) ? QStringLiteral("LoadingPage") : QString();
        QList<QWidget *> queue{top};
        while (!queue.isEmpty()) {
            QWidget *w = queue.takeFirst();
            if (w->objectName().endsWith(QLatin1String("Page")) && w->isVisible())
                return w->objectName();
            for (QObject *child : w->children()) {
                if (auto *cw = qobject_cast<QWidget *>(child))
                    queue << cw;
            }
        }
        return {};
    }
    bool waitForPage(const QString &page, int timeoutMs = kPatientWaitMs) const {
        return waitFor([&] { return currentPage() == page; }, timeoutMs);
    }

    QWidget *focused() const { return QApplication::focusWidget(); }

    // A key as the keyboard sends it: to the focused widget, else to the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QWidget *target = focused() ? focused() : m_window.data();
        QTest::keyClick(target, key, modifiers);
    }
    void type(const QString &text) const {
        for (const QChar c : text) {
            QWidget *target = focused() ? focused() : m_window.data();
            QTest::keyClicks(target, QString(c));
        }
    }

    // Presses Tab until the focused widget is one `matches` accepts; false after `maxTabs`.
    bool tabTo(const std::function<bool(QWidget *)> &matches, int maxTabs = 40) const {
        for (int i = 0; i <= maxTabs; ++i) {
            if (focused() && matches(focused()))
                return true;
            press(Qt::Key_Tab);
        }
        return false;
    }
    // The control whose text, placeholder or accessible name is `text`.
    bool tabTo(const QString &text, int maxTabs = 40) const {
        return tabTo([&](QWidget *w) { return propertyTexts(w).contains(text); }, maxTabs);
    }

    // With MIROLTA_E2E_SHOTS set to a folder, saves the window as <name>.png there for review.
    void shot(const QString &name) const {
        const QString folder = qEnvironmentVariable("MIROLTA_E2E_SHOTS");
        if (folder.isEmpty() || !m_window)
            return;
        QDir().mkpath(folder);
        m_window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    // The texts the focused widget shows, for messages of failed steps.
    QString describeFocus() const {
        QWidget *w = focused();
        if (!w)
            return QStringLiteral("(no focus)");
        return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() +
               QLatin1String(" [") + propertyTexts(w).join(QLatin1String(" | ")) + QLatin1Char(']');
    }

private:
    QPointer<QWidget> m_window;
};

}  // namespace e2e
