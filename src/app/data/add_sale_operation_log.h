#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "common/json_value.h"
#include "data/add_sale_item.h"
#include "util/operation_log/operation_log_codec.h"

#include "data/sale_item.h"

// Operation-log lines of sale entry: "a" save attempt and result, "v" validation failure, "m"
// modify and "d" delete of a stored sale. `st` is the entry mode, or 4/5 for a stored detailed or
// quick sale.
class AddSaleOperationLog {
public:
    static inline const QString kSave = QStringLiteral("a");
    static inline const QString kValidation = QStringLiteral("v");
    static inline const QString kModify = QStringLiteral("m");
    static inline const QString kDelete = QStringLiteral("d");

    // The lines' JSON maps, which the attempt lines are read from.
    static QList<JsonValue> itemsPayload(const QList<AddSaleItem> &lines);

    // Fields of the lines, for callers that write them through a money request.
    static QList<OperationLogFields> saveAttemptFields(const QList<JsonValue> &items, int st);
    static OperationLogFields modifyAttemptFields(const JsonValue &logParams, const QString &id, int st);
    static OperationLogFields deleteAttemptFields(const std::optional<SaleItem> &original, const QString &id, int st);
    // st then id (when not blank): what every result line of a modify or delete starts with.
    static OperationLogFields stored(const QString &id, int st);

    static void saveAttempt(const QList<JsonValue> &items, int st);
    static void saveResult(int st, bool success, std::optional<qint64> code = std::nullopt,
                           const QString &msg = QString());
    static void validationFailed(const QString &reason, int st);
    static void modifySaleAttempt(const JsonValue &logParams, const QString &id, int st);
    static void modifySaleResult(const QString &id, int st, bool success, std::optional<qint64> code = std::nullopt,
                                 const QString &msg = QString());
    static void deleteSaleAttempt(const std::optional<SaleItem> &original, const QString &id, int st);
    static void deleteSaleResult(const QString &id, int st, bool success, std::optional<qint64> code = std::nullopt,
                                 const QString &msg = QString());

    // A copy of modify parameters in which a `content` text is decoded; a text that is not JSON
    // stays under `content` and is also kept under `content_raw`.
    static JsonValue normalizeModifyParams(const JsonValue &params);
    // `is_delete` is 1, "1" or true.
    static bool isDeleteParams(const JsonValue &params);
};
