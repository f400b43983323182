#include "console.h"

namespace runner {

ConsoleOutcome SetUpConsole(platform::Platform &platform) {
    if (platform.attachParentConsole())
        return ConsoleOutcome::Attached;
    if (!platform.debuggerPresent() || !platform.allocateConsole())
        return ConsoleOutcome::None;
    // A stream that cannot be reopened keeps its old target; the other one still moves.
    platform.reopenOnConsole(platform::StdStream::Output);
    platform.reopenOnConsole(platform::StdStream::Error);
    platform.resyncStandardStreams();
    return ConsoleOutcome::Allocated;
}

}  // namespace runner
