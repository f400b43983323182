#include "data/paged_list_state.h"

#include "util/other_utils.h"

namespace paged_list_detail {

void showFailure(const QString &msg, const char *fallback) {
    // A null message means the error carried none; an empty one is shown as nothing.
    other_utils::showToast(msg.isNull() ? QString::fromUtf8(fallback) : msg);
}

void ensureObject(JsonValue &params) {
    if (!params.isObject())
        params = JsonValue::makeObject();
}

JsonValue queryKey(const JsonValue &params) {
    JsonValue key = params;
    key.remove(QStringLiteral("page"));
    key.remove(QStringLiteral("count"));
    return key;
}

}  // namespace paged_list_detail
