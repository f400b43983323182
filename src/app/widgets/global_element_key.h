#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// A handle that marks one element of the interface so another part (a spotlight guide) can find
// and measure it. Copies share the mark. The element is a widget, or a region of a widget for
// custom-painted rows; the latest attach wins and a destroyed widget drops the mark by itself.
class GlobalElementKey {
public:
    using AreaFn = std::function<std::optional<QRect>()>;

    GlobalElementKey();

    // `area`, when given, is the element's rectangle in `widget`'s coordinates (none: not laid out).
    void attach(QWidget *widget, AreaFn area = {});
    // Drops the mark only when `widget` is the one carrying it.
    void detach(const QWidget *widget);

    QWidget *currentWidget() const;
    // The element's rectangle in its widget's coordinates; none when nothing carries the key or
    // the element has not been laid out (no size).
    std::optional<QRect> currentArea() const;

    bool operator==(const GlobalElementKey &other) const { return m_state == other.m_state; }

private:
    struct State {
        QPointer<QWidget> widget;
        AreaFn area;
    };
    std::shared_ptr<State> m_state;
};

// A container that adds nothing but the key: it holds `child` edge to edge and carries `key`
// while it lives.
class KeyedSubtree : public QWidget {
public:
    KeyedSubtree(const GlobalElementKey &key, QWidget *child, QWidget *parent = nullptr);
    ~KeyedSubtree() override;

    QWidget *child() const { return m_child; }
    const GlobalElementKey &key() const { return m_key; }

private:
    GlobalElementKey m_key;
    QWidget *m_child;
};
