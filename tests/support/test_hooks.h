#pragma once

#include <initializer_list>
#include <type_traits>
#include <utility>

// The tests' one way into what an app class keeps for them. A class keeps its test hooks private
// and opens them with `template <class> friend struct TestHooks;`; a test then writes
//   hooks(page)._onSave();                         // through an object, pointer or smart pointer
//   TestHooks<MoStorage>::_themeModeName(mode);    // a static hook
// Production code never includes this file, so it cannot reach a hook by accident.
//
// A forwarder takes anything the hook takes; a braced list as the first argument is passed on as
// a std::initializer_list (`hooks(goods)._setData({cabbage}, false)`).

#define TEST_HOOKS_MEMBER(name)                                                                   \
    template <class... A>                                                                         \
    decltype(auto) name(A &&...a) const {                                                         \
        return o.name(std::forward<A>(a)...);                                                     \
    }                                                                                             \
    template <class E, class... A>                                                                \
    decltype(auto) name(std::initializer_list<E> first, A &&...a) const {                         \
        return o.name(first, std::forward<A>(a)...);                                              \
    }

#define TEST_HOOKS_STATIC(name)                                                                   \
    template <class... A>                                                                         \
    static decltype(auto) name(A &&...a) {                                                        \
        return C::name(std::forward<A>(a)...);                                                    \
    }                                                                                             \
    template <class E, class... A>                                                                \
    static decltype(auto) name(std::initializer_list<E> first, A &&...a) {                        \
        return C::name(first, std::forward<A>(a)...);                                             \
    }

template <class C>
struct TestHooks {
    C &o;

    // -- forwarders: one line per hook name that tests call, sorted --
    TEST_HOOKS_STATIC(_addSaleLastSaleTypeKey)
    TEST_HOOKS_MEMBER(_canSubmit)
    TEST_HOOKS_STATIC(_clampToValues)
    TEST_HOOKS_MEMBER(_clearBuyer)
    TEST_HOOKS_MEMBER(_clearGoods)
    TEST_HOOKS_MEMBER(_confirmDeleteEntry)
    TEST_HOOKS_MEMBER(_exportExcel)
    TEST_HOOKS_MEMBER(_handleTimeFilterChanged)
    TEST_HOOKS_STATIC(_isOhosWatchdogAnr)
    TEST_HOOKS_STATIC(_isTablet)
    TEST_HOOKS_MEMBER(_login)
    TEST_HOOKS_STATIC(_monthDay)
    TEST_HOOKS_MEMBER(_onSave)
    TEST_HOOKS_MEMBER(_onUsePrepayChanged)
    TEST_HOOKS_MEMBER(_openPayDialog)
    TEST_HOOKS_MEMBER(_openProjectSettingDialog)
    TEST_HOOKS_MEMBER(_openRegisterDialog)
    TEST_HOOKS_MEMBER(_pickBuyer)
    TEST_HOOKS_MEMBER(_pickDate)
    TEST_HOOKS_MEMBER(_register)
    TEST_HOOKS_STATIC(_resolveTransition)
    TEST_HOOKS_STATIC(_safeFileName)
    TEST_HOOKS_MEMBER(_selectBuyer)
    TEST_HOOKS_STATIC(_selectableYears)
    TEST_HOOKS_MEMBER(_setData)
    TEST_HOOKS_MEMBER(_setIsMljq)
    TEST_HOOKS_STATIC(_shouldReport)
    TEST_HOOKS_MEMBER(_showDeleteDialog)
    TEST_HOOKS_MEMBER(_showDetailDialog)
    TEST_HOOKS_MEMBER(_showSaleDetail)
    TEST_HOOKS_MEMBER(_submit)
    TEST_HOOKS_MEMBER(_submitRepay)
    TEST_HOOKS_STATIC(_themeModeName)
    TEST_HOOKS_MEMBER(_toggle)
    TEST_HOOKS_MEMBER(_upsertBuyer)
    // -- end of forwarders --
};

#undef TEST_HOOKS_MEMBER
#undef TEST_HOOKS_STATIC

// The hooks of what `target` is or points to (a pointer, QPointer, std::unique_ptr...).
template <class T>
auto hooks(T &&target) {
    using Plain = std::remove_reference_t<T>;
    if constexpr (std::is_pointer_v<std::remove_cv_t<Plain>>) {
        return TestHooks<std::remove_pointer_t<std::remove_cv_t<Plain>>>{*target};
    } else if constexpr (requires { target.operator->(); }) {
        return hooks(target.operator->());
    } else {
        return TestHooks<Plain>{target};
    }
}
