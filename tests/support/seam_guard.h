#pragma once

#include <type_traits>
#include <utility>

// Installs a value into one of the app's global seams (a presenter, handler or factory setter)
// for the guard's lifetime and resets the seam to its empty value when it ends, so a test that
// fails midway cannot leak its stand-in into the next test.
//   ScopedSeam toasts(&Toast::setPresenter, &recorder);
template <class Arg>
class ScopedSeam {
public:
    using Value = std::decay_t<Arg>;

    ScopedSeam(void (*setter)(Arg), Value value) : m_setter(setter) { m_setter(std::move(value)); }
    ~ScopedSeam() { m_setter(Value{}); }
    ScopedSeam(const ScopedSeam &) = delete;
    ScopedSeam &operator=(const ScopedSeam &) = delete;

private:
    void (*m_setter)(Arg);
};
