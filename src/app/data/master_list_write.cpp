/*
 * Builds the JSON body a delete request posts.
 */
#include "data/master_list_write.h"

JsonValue MasterListWrite::deleteBody(qint64 id) {
    JsonValue body = JsonValue::makeObject();
    // The id goes as decimal text, the flag as a number.
    body.insert(QStringLiteral("id"), QString::number(id));
    body.insert(QStringLiteral("is_delete"), 1);
    return body;
}
