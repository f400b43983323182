#pragma once

class StateContainer;

// Discards everything that belongs to the signed-in account: the holders of the per-account
// group, the in-memory account and the crash-report user.
class SessionDataReset {
public:
    // Every holder whose data belongs to one account declares this group.
    static constexpr const char *kGroup = "per-account";

    // Returns how many live holders of the group were reset.
    static int clear(StateContainer &container);
    // Clears the app's container; without one only the crash-report user is cleared.
    static void clearIfPossible();

private:
    static StateContainer *_readContainer();
};
