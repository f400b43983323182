// The one exported entry of the app library; the runner resolves it by name.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT int mirolta_app_main(int argc, char **argv, void *engineContext) {
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    Q_UNUSED(engineContext);
    return 0;
}
