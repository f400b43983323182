/*
 * Holds the type-independent part of derived holders, so the templates only supply a compute
 * callback and compare results. A recompute runs the callback with a fresh reader, then watches
 * the holders it read.
 */
#include "state/holders.h"

HolderBase &DerivedReader::holderOf(const HolderDecl &decl) {
    return m_container.holderFor(decl);
}

bool DerivedDependencies::recompute(HolderBase &holder, DerivedDependencies &dependencies, bool &computing,
                                    void (*compute)(void *job, DerivedReader &reader), void *job) {
    // Still true only if the callback led back to this same holder.
    if (computing)
        qFatal("Derived holder '%s' depends on itself", qPrintable(holder.decl().options().name));
    DerivedReader reader(holder.container());
    computing = true;
    try {
        compute(job, reader);
    } catch (...) {
        // Cleared on failure too, or the next recompute would be taken for a cycle.
        computing = false;
        throw;
    }
    computing = false;
    // The callback may have disposed the holder; it must then not start watching again.
    if (holder.isDisposed())
        return false;
    dependencies.watchOnly(reader.m_dependencies, [&holder] { holder.reset(); });
    return true;
}

// These lists must match the header's extern declarations, or linking fails.
template class StateHolder<bool>;
template class StateHolder<int>;
template class StateHolder<qint64>;
template class StateHolder<QString>;
template class ValueStateHolder<bool>;
template class ValueStateHolder<int>;
template class ValueStateHolder<QString>;
template class ValueHolder<bool>;
template class ValueHolder<int>;
template class ValueHolder<QString>;
template class DerivedStateHolder<bool>;
template class DerivedStateHolder<int>;
template class DerivedStateHolder<qint64>;
template class DerivedStateHolder<QString>;
template class DerivedHolder<bool>;
template class DerivedHolder<int>;
template class DerivedHolder<qint64>;
template class DerivedHolder<QString>;
