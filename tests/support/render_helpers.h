#pragma once

#include <QString>

#include "state/state_container.h"
#include "support/test_env.h"

// The start every render program shares, after its QApplication: the CJK font at 14 px and the
// output folder (the first argument, else `fallback`), created.
QString startRender(int argc, char **argv, const QString &fallback);

// One theme pass of a render program: a wiped store opened with the theme, and a fresh state
// container installed with the theme provider. `suffix` ends the names of its shots.
class RenderThemePass {
public:
    explicit RenderThemePass(bool dark);
    StateContainer &container() { return m_container; }
    QString suffix() const { return m_suffix; }

private:
    TestStore m_store;
    StateContainer m_container;
    QString m_suffix;
};
