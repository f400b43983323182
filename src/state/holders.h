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

// Member bodies of the holder templates stand outside their classes (not inline): the value types
// most holders share are then compiled once (see the end of this file) instead of in every file
// that declares such a holder.
template <class T>
class ValueStateHolder final : public StateHolder<T> {
public:
    ValueStateHolder(StateContainer &container, const ValueHolder<T> &decl);
    ~ValueStateHolder() override;

    const T &state() const override;

    // Notifies only when the value differs; ignored once disposed.
    void setState(T next);

private:
    void reset() override;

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
    ~ValueHolder() override;

    const T &initial() const { return m_initial; }

private:
    std::unique_ptr<HolderBase> createHolder(StateContainer &container) const override;

    T m_initial;
};

template <class T>
ValueStateHolder<T>::ValueStateHolder(StateContainer &container, const ValueHolder<T> &decl)
    : StateHolder<T>(container, decl), m_decl(decl), m_value(decl.initial()) {}

template <class T>
ValueStateHolder<T>::~ValueStateHolder() = default;

template <class T>
ValueHolder<T>::~ValueHolder() = default;

template <class T>
const T &ValueStateHolder<T>::state() const {
    return m_value;
}

template <class T>
void ValueStateHolder<T>::setState(T next) {
    if (this->isDisposed() || m_value == next)
        return;
    m_value = std::move(next);
    this->notifyChanged();
}

template <class T>
void ValueStateHolder<T>::reset() {
    setState(m_decl.initial());
}

template <class T>
std::unique_ptr<HolderBase> ValueHolder<T>::createHolder(StateContainer &container) const {
    return std::make_unique<Holder>(container, *this);
}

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
        return watchValue<typename D::Value>(decl);
    }

    // The same without a copy: the holder's own value, valid while the computation runs. `decl`
    // is any declaration whose value type is V.
    template <class V>
    const V &watchValue(const HolderDecl &decl) {
        auto &holder = static_cast<StateHolder<V> &>(holderOf(decl));
        m_dependencies.push_back(&holder);
        return holder.state();
    }

private:
    template <class T> friend class DerivedStateHolder;
    friend class DerivedDependencies;
    explicit DerivedReader(StateContainer &container) : m_container(container) {}
    HolderBase &holderOf(const HolderDecl &decl);

    StateContainer &m_container;
    std::vector<HolderBase *> m_dependencies;
};

template <class T>
class DerivedStateHolder final : public StateHolder<T> {
public:
    DerivedStateHolder(StateContainer &container, const DerivedHolder<T> &decl);
    ~DerivedStateHolder() override;

    const T &state() const override;

private:
    void start() override;
    void reset() override;
    void disposeHook() override;
    void recompute(bool notify);
    // Runs the declaration's function for recompute(); `job` is its (this, result) pair.
    static void computeInto(void *job, DerivedReader &reader);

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
    ~DerivedHolder() override;

    T compute(DerivedReader &reader) const;

private:
    std::unique_ptr<HolderBase> createHolder(StateContainer &container) const override;

    Compute m_compute;
};

template <class T>
DerivedStateHolder<T>::DerivedStateHolder(StateContainer &container, const DerivedHolder<T> &decl)
    : StateHolder<T>(container, decl), m_decl(decl) {}

template <class T>
DerivedStateHolder<T>::~DerivedStateHolder() = default;

template <class T>
DerivedHolder<T>::~DerivedHolder() = default;

template <class T>
const T &DerivedStateHolder<T>::state() const {
    return *m_value;
}

template <class T>
void DerivedStateHolder<T>::start() {
    recompute(false);
}

template <class T>
void DerivedStateHolder<T>::reset() {
    recompute(true);
}

template <class T>
void DerivedStateHolder<T>::disposeHook() {
    m_dependencies.release();
}

template <class T>
void DerivedStateHolder<T>::recompute(bool notify) {
    std::optional<T> next;
    std::pair<const DerivedStateHolder *, std::optional<T> *> job{this, &next};
    if (!DerivedDependencies::recompute(*this, m_dependencies, m_computing, &DerivedStateHolder::computeInto, &job))
        return;
    if (m_value && *m_value == *next)
        return;
    m_value = std::move(next);
    if (notify)
        this->notifyChanged();
}

template <class T>
void DerivedStateHolder<T>::computeInto(void *job, DerivedReader &reader) {
    auto &[self, next] = *static_cast<std::pair<const DerivedStateHolder *, std::optional<T> *> *>(job);
    next->emplace(self->m_decl.compute(reader));
}

template <class T>
T DerivedHolder<T>::compute(DerivedReader &reader) const {
    return m_compute(reader);
}

template <class T>
std::unique_ptr<HolderBase> DerivedHolder<T>::createHolder(StateContainer &container) const {
    return std::make_unique<Holder>(container, *this);
}

namespace state_detail {

// The computation of a select: one type per value and field type, whichever holder it reads.
template <class V, class F>
struct SelectField {
    const HolderDecl *decl;
    F V::*field;
    F operator()(DerivedReader &r) const { return r.watchValue<V>(*decl).*field; }
};

}  // namespace state_detail

// One field of another holder's value, e.g.
//   const DerivedHolder<bool> SaleProvider::isLoading =
//       select(SaleProvider::saleState, &SaleListStateNotifier::State::isLoading, {.name = "..."});
// Subscribers hear of it only when that field changes. `decl` must be a static declaration.
template <class D, class S, class F>
DerivedHolder<F> select(const D &decl, F S::*field, HolderOptions options = {}) {
    using V = typename D::Value;
    static_assert(std::is_base_of_v<S, V>, "the field must belong to the holder's value");
    return DerivedHolder<F>(state_detail::SelectField<V, F>{&decl, static_cast<F V::*>(field)}, std::move(options));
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

// The value types most holders share, compiled once (holders.cpp).
extern template class StateHolder<bool>;
extern template class StateHolder<int>;
extern template class StateHolder<qint64>;
extern template class StateHolder<QString>;
extern template class ValueStateHolder<bool>;
extern template class ValueStateHolder<int>;
extern template class ValueStateHolder<QString>;
extern template class ValueHolder<bool>;
extern template class ValueHolder<int>;
extern template class ValueHolder<QString>;
extern template class DerivedStateHolder<bool>;
extern template class DerivedStateHolder<int>;
extern template class DerivedStateHolder<qint64>;
extern template class DerivedStateHolder<QString>;
extern template class DerivedHolder<bool>;
extern template class DerivedHolder<int>;
extern template class DerivedHolder<qint64>;
extern template class DerivedHolder<QString>;
