#pragma once

#include <QLibrary>

// Functions of a library opened by name at run time, resolved one by one; ok() is false once any
// is missing.
class LibraryFunctions {
public:
    explicit LibraryFunctions(QLibrary &library) : m_library(library) {}

    template <class F>
    void get(F &fn, const char *name) {
        fn = reinterpret_cast<F>(m_library.resolve(name));
        m_ok = m_ok && fn;
    }
    bool ok() const { return m_ok; }

private:
    QLibrary &m_library;
    bool m_ok = true;
};
