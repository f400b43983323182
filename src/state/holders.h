#pragma once

// The declarations a feature uses to define its holders, e.g.
//
//   class SaleProvider {
//   public:
//       static const NotifierHolder<SaleListStateNotifier> saleState;
//       static const DerivedHolder<bool> isLoading;
//   };
//   const NotifierHolder<SaleListStateNotifier> SaleProvider::saleState{{.group = "per-account"}};
//   const DerivedHolder<bool> SaleProvider::isLoading{
//       [](DerivedReader &r) { return r.watch(SaleProvider::saleState).isLoading; }};

#include "state/notifier.h"
#include "state/state_container.h"
#include "state/state_holder.h"

#include <QtGlobal>

#include <algorithm>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

template <class T> class ValueHolder;
template <class N> class NotifierHolder;
template <class T> class DerivedHolder;

// ---- plain value holders ---------------------------------------------------------------------

template <class T>
class ValueStateHolder final : public StateHolder<T> {
public:
    ValueStateHolder(StateContainer &container, const ValueHolder<T> &decl)
        : StateHolder<T>(container, decl), m_decl(decl), m_value(decl.initial()) {}

    const T &state() const override { return m_value; }

    // Notifies only when the value differs; ignored once disposed.
    void setState(T next) {
        if (this->isDisposed() || m_value == next)
            return;
        m_value = std::move(next);
        this->notifyChanged();
    }

private:
    void reset() override { setState(m_decl.initial()); }

    const ValueHolder<T> &m_decl;
    T m_value;
};

// A holder of a value that anyone may set (a search keyword, a refresh flag).
template <class T>
class ValueHolder : public HolderDecl {
public:
    using Value = T;
    using Holder = ValueStateHolder<T>;

    explicit ValueHolder(T initial, HolderOptions options = {})
        : HolderDecl(std::move(options)), m_initial(std::move(initial)) {}

    const T &initial() const { return m_initial; }

private:
    std::unique_ptr<HolderBase> createHolder(StateContainer &container) const override {
        return std::make_unique<Holder>(container, *this);
    }

    T m_initial;
};

// ---- notifier holders ------------------------------------------------------------------------

template <class N>
class NotifierStateHolder final : public StateHolder<typename N::State> {
public:
    using S = typename N::State;

    NotifierStateHolder(StateContainer &container, const NotifierHolder<N> &decl)
        : StateHolder<S>(container, decl), m_decl(decl) {
        attach(decl.create(container));
    }

    const S &state() const override { return m_notifier->state(); }
    N &notifier() const { return *m_notifier; }

private:
    void attach(std::unique_ptr<N> notifier) {
        Q_ASSERT(notifier);
        m_notifier = std::move(notifier);
        m_notifier->m_holder = this;
        m_notifier->m_container = &this->container();
    }

    void reset() override {
        const S before = m_notifier->state();
        std::unique_ptr<N> fresh = m_decl.create(this->container());
        std::unique_ptr<N> old = std::move(m_notifier);
        attach(std::move(fresh));
        old->m_holder = nullptr;
        static_cast<NotifierBase &>(*old).dispose();
        this->retireLater(std::shared_ptr<N>(std::move(old)));
        if (!(before == m_notifier->state()))
            this->notifyChanged();
    }

    void disposeHook() override { static_cast<NotifierBase &>(*m_notifier).dispose(); }

    const NotifierHolder<N> &m_decl;
    std::unique_ptr<N> m_notifier;
};

// A holder of one notifier N (a subclass of Notifier<S>); a reset builds a new notifier.
template <class N>
class NotifierHolder : public HolderDecl {
public:
    using Value = typename N::State;
    using Holder = NotifierStateHolder<N>;
    using Factory = std::function<std::unique_ptr<N>(StateContainer &)>;

    explicit NotifierHolder(HolderOptions options = {})
        requires std::default_initializable<N>
        : NotifierHolder([](StateContainer &) { return std::make_unique<N>(); }, std::move(options)) {}
    explicit NotifierHolder(Factory factory, HolderOptions options = {})
        : HolderDecl(std::move(options)), m_factory(std::move(factory)) {}

    std::unique_ptr<N> create(StateContainer &container) const { return m_factory(container); }

private:
    static_assert(std::is_base_of_v<Notifier<typename N::State>, N>);

    std::unique_ptr<HolderBase> createHolder(StateContainer &container) const override {
        return std::make_unique<Holder>(container, *this);
    }

    Factory m_factory;
};

// ---- derived holders -------------------------------------------------------------------------

// Handed to a derived holder's function: every holder it watches becomes a dependency.
class DerivedReader {
public:
    template <class D>
    typename D::Value watch(const D &decl) {
        auto &holder = m_container.holder(decl);
        m_dependencies.push_back(&holder);
        return holder.state();
    }

private:
    template <class T> friend class DerivedStateHolder;
    explicit DerivedReader(StateContainer &container) : m_container(container) {}

    StateContainer &m_container;
    std::vector<HolderBase *> m_dependencies;
};

template <class T>
class DerivedStateHolder final : public StateHolder<T> {
public:
    DerivedStateHolder(StateContainer &container, const DerivedHolder<T> &decl)
        : StateHolder<T>(container, decl), m_decl(decl) {}

    const T &state() const override { return *m_value; }

private:
    void start() override { recompute(false); }
    void reset() override { recompute(true); }

    void disposeHook() override { m_dependencies.release(); }

    void recompute(bool notify) {
        if (m_computing)
            qFatal("Derived holder '%s' depends on itself", qPrintable(this->decl().options().name));
        DerivedReader reader(this->container());
        m_computing = true;
        std::optional<T> next;
        try {
            next.emplace(m_decl.compute(reader));
        } catch (...) {
            m_computing = false;
            throw;
        }
        m_computing = false;
        if (this->isDisposed())
            return;
        m_dependencies.watchOnly(reader.m_dependencies, [this] { recompute(true); });
        if (m_value && *m_value == *next)
            return;
        m_value = std::move(next);
        if (notify)
            this->notifyChanged();
    }

    const DerivedHolder<T> &m_decl;
    std::optional<T> m_value;
    DerivedDependencies m_dependencies;
    bool m_computing = false;
};

// A value computed from other holders; recomputed when one of them changes, and its subscribers
// notified only when the computed value differs.
template <class T>
class DerivedHolder : public HolderDecl {
public:
    using Value = T;
    using Holder = DerivedStateHolder<T>;
    using Compute = std::function<T(DerivedReader &)>;

    explicit DerivedHolder(Compute compute, HolderOptions options = {})
        : HolderDecl(std::move(options)), m_compute(std::move(compute)) {}

    T compute(DerivedReader &reader) const { return m_compute(reader); }

private:
    std::unique_ptr<HolderBase> createHolder(StateContainer &container) const override {
        return std::make_unique<Holder>(container, *this);
    }

    Compute m_compute;
};

// One field of another holder's value, e.g.
//   const DerivedHolder<bool> SaleProvider::isLoading =
//       select(SaleProvider::saleState, &SaleListStateNotifier::State::isLoading, {.name = "..."});
// Subscribers hear of it only when that field changes. `decl` must be a static declaration.
template <class D, class S, class F>
DerivedHolder<F> select(const D &decl, F S::*field, HolderOptions options = {}) {
    static_assert(std::is_base_of_v<S, typename D::Value>, "the field must belong to the holder's value");
    return DerivedHolder<F>([&decl, field](DerivedReader &r) { return r.watch(decl).*field; }, std::move(options));
}

// ---- families --------------------------------------------------------------------------------

// One holder declaration per parameter value (Param needs operator<): family(param) is used like
// any other declaration. The family's options apply to every member.
template <class Param, class D>
class Family {
public:
    using Maker = std::function<D(const Param &)>;

    explicit Family(Maker maker, HolderOptions options = {})
        : m_maker(std::move(maker)), m_options(std::move(options)) {}

    const D &operator()(const Param &param) const {
        auto it = m_members.find(param);
        if (it == m_members.end()) {
            auto member = std::make_unique<D>(m_maker(param));
            static_cast<HolderDecl &>(*member).m_options = m_options;
            it = m_members.emplace(param, std::move(member)).first;
        }
        return *it->second;
    }

private:
    Maker m_maker;
    HolderOptions m_options;
    // Declarations are never removed: containers key their holders by their address.
    mutable std::map<Param, std::unique_ptr<D>> m_members;
};
