#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "common/json_value.h"

// The server's reply envelope {code, msg, data} with `data` still as decoded JSON. Every request
// reads its reply through these functions, whatever type the caller wants.
struct Envelope {
    int code = -1;         // 0 is success; -1 when the key is missing or unreadable
    QString msg;
    std::optional<JsonValue> data;  // present (maybe null) when code is 0 and the key was sent
    // The service's own envelope: an object with a numeric `code`, under a 2xx or 4xx status. A
    // gateway's page, an empty body or a 5xx status is not, whatever it holds.
    bool fromService = false;

    static Envelope make(int code, const QString &msg);
    // Reads a decoded object with the lenient readers; never throws.
    static Envelope fromJson(const JsonValue &object);
};

// Converts a success's `data` to the caller's type; throws FormatError when it does not fit.
using DataReader = std::function<void(const JsonValue &data)>;

namespace envelope {

// For an HTTP status from 200 to 299 (or none) the reply's envelope counts as is.
bool isSuccessStatus(std::optional<int> status);

// The envelope of an empty body: success for 2xx, else the status with its text.
Envelope emptyBody(std::optional<int> status);
// The envelope of a body that cannot be read: for 2xx success without data when the caller
// allows none, else 1001; for other statuses the same as an empty body.
Envelope parseError(std::optional<int> status, bool allowsNone);
// A non-2xx status turns a success envelope into a failure with the status as its code.
Envelope withHttpStatus(Envelope entity, std::optional<int> status);

// Reads a decoded object: the envelope, `data` handed to `readData` (when given), the status
// rules. Never throws.
Envelope fromDecoded(const JsonValue &object, std::optional<int> status, bool allowsNone, const DataReader &readData);

// The whole road from a reply body to its envelope, decoding inline. Never throws, whatever the
// body holds.
Envelope fromBody(const QString &body, std::optional<int> status, bool allowsNone, const DataReader &readData = {});

}  // namespace envelope
