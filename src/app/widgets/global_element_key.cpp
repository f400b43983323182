/*
 * Keeps the mark in a state shared by all copies of a key, so a widget attached through one copy
 * is found through the others. KeyedSubtree ties this to a lifetime: it attaches itself when built
 * and detaches when destroyed.
 */
#include "widgets/global_element_key.h"

#include <QVBoxLayout>

GlobalElementKey::GlobalElementKey() : m_state(std::make_shared<State>()) {}

void GlobalElementKey::attach(QWidget *widget, AreaFn area) {
    m_state->widget = widget;
    m_state->area = widget ? std::move(area) : AreaFn{};
}

void GlobalElementKey::detach(const QWidget *widget) {
    // A replacement may attach before the old widget is destroyed; the old one's late detach must
    // not wipe the newer mark.
    if (m_state->widget != widget) return;
    m_state->widget = nullptr;
    m_state->area = {};
}

QWidget *GlobalElementKey::currentWidget() const { return m_state->widget.data(); }

std::optional<QRect> GlobalElementKey::currentArea() const {
    QWidget *w = m_state->widget.data();
    if (!w) return std::nullopt;
    std::optional<QRect> r = m_state->area ? m_state->area() : std::optional<QRect>(w->rect());
    if (!r || r->isEmpty()) return std::nullopt;
    return r;
}

KeyedSubtree::KeyedSubtree(const GlobalElementKey &key, QWidget *child, QWidget *parent)
    : QWidget(parent), m_key(key), m_child(child) {
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    if (child) box->addWidget(child);
    m_key.attach(this);
}

KeyedSubtree::~KeyedSubtree() { m_key.detach(this); }
