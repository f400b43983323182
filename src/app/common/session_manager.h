#pragma once

#include <QString>

// Signs the user out when the server reports that the session has expired.
class SessionManager {
public:
    // Routes the request layer's expiry codes here; called once at start-up.
    static void install();
    static void handleSessionExpired(int code, const QString &msg);
};
