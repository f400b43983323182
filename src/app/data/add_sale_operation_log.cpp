/*
 * Builds and writes the log lines for saving, modifying and deleting sales. An attempt line
 * carries s = 0 and the sale's fields; a result line carries the outcome made by resultFields.
 * Both carry st, and for modify and delete also the id, so the two can be matched. The functions
 * ending in Fields only build lines, while the attempt and result functions pass them to
 * OperationLog::event. Sale data goes through saleFields as JSON, so new lines, modify parameters
 * and stored sales are logged by the same rules.
 */
#include "data/add_sale_operation_log.h"

#include "data/sale_item.h"
#include "util/operation_log/operation_log.h"

namespace {

OperationLogFields withSt(int st) { return OperationLogFields{{QStringLiteral("st"), QString::number(st)}}; }

// For st 3 the line begins with s = 0, then st = 3; the caller appends the rest.
OperationLogFields attemptHead(int st) {
    OperationLogFields out{{QStringLiteral("s"), QStringLiteral("0")}};
    out.append(withSt(st));
    return out;
}

OperationLogFields resultLine(OperationLogFields head, bool success, std::optional<qint64> code, const QString &msg) {
    head.append(OperationLogCodec::resultFields(success, code, msg));
    return head;
}

// Uses the same keys as AddSaleItem::toJson for the fields both have, so saleFields can treat a
// stored sale like a new line; id and buyer_name exist only here.
JsonValue storedSaleMap(const SaleItem &sale) {
    return JsonValue{{QStringLiteral("id"), sale.id},
                     {QStringLiteral("buyer_id"), sale.buyer_id},
                     {QStringLiteral("buyer_name"), sale.buyer_name},
                     {QStringLiteral("goods_name"), sale.goods_name},
                     {QStringLiteral("count"), sale.count},
                     {QStringLiteral("weight"), sale.weight},
                     {QStringLiteral("total_amount"), sale.total_amount},
                     {QStringLiteral("should_amount"), sale.should_amount},
                     {QStringLiteral("real_amount"), sale.real_amount},
                     {QStringLiteral("debt"), sale.debt},
                     {QStringLiteral("note"), sale.note},
                     {QStringLiteral("sale_date"), sale.sale_date}};
}

}  // namespace

// Takes a snapshot: later changes to the sale lines do not alter what is logged.
QList<JsonValue> AddSaleOperationLog::itemsPayload(const QList<AddSaleItem> &lines) {
    QList<JsonValue> out;
    out.reserve(lines.size());
    for (const AddSaleItem &line : lines)
        out.append(line.toJson());
    return out;
}

// Makes one log line per item, all with the same st. Three items give three attempt events but
// saveResult writes a single one; an empty list gives no attempt event at all.
QList<OperationLogFields> AddSaleOperationLog::saveAttemptFields(const QList<JsonValue> &items, int st) {
    QList<OperationLogFields> out;
    out.reserve(items.size());
    for (const JsonValue &item : items) {
        OperationLogFields line = attemptHead(st);
        line.append(OperationLogCodec::saleFields(item));
        out.append(line);
    }
    return out;
}

// Head of the modify and delete result lines. It has no s = 0, which belongs to attempts.
OperationLogFields AddSaleOperationLog::stored(const QString &id, int st) {
    OperationLogFields out = withSt(st);
    OperationLogCodec::put(out, QStringLiteral("id"), id);
    return out;
}

OperationLogFields AddSaleOperationLog::modifyAttemptFields(const JsonValue &logParams, const QString &id, int st) {
    OperationLogFields out = attemptHead(st);
    OperationLogCodec::put(out, QStringLiteral("id"), id);
    const JsonValue content = logParams.value(QStringLiteral("content"));
    // The first element of a parsed content list holds the sale. When content is missing, still a
    // text or an empty list, the fields are read from the parameters themselves. Elements after
    // the first are not logged.
    const bool lineInContent = content.isArray() && content.size() > 0 && content.at(0).isObject();
    out.append(OperationLogCodec::saleFields(lineInContent ? content.at(0) : logParams));
    return out;
}

OperationLogFields AddSaleOperationLog::deleteAttemptFields(const std::optional<SaleItem> &original, const QString &id, int st) {
    OperationLogFields out = attemptHead(st);
    OperationLogCodec::put(out, QStringLiteral("id"), id);
    // Without the original sale the line ends after the id, so the attempt is still logged.
    if (original)
        out.append(OperationLogCodec::saleFields(storedSaleMap(*original)));
    return out;
}

void AddSaleOperationLog::saveAttempt(const QList<JsonValue> &items, int st) {
    for (const OperationLogFields &line : saveAttemptFields(items, st))
        OperationLog::event(kSave, line);
}

void AddSaleOperationLog::saveResult(int st, bool success, std::optional<qint64> code, const QString &msg) {
    OperationLog::event(kSave, resultLine(withSt(st), success, code, msg));
}

void AddSaleOperationLog::validationFailed(const QString &reason, int st) {
    OperationLogFields out = withSt(st);
    OperationLogCodec::put(out, QStringLiteral("rs"), reason);
    OperationLog::event(kValidation, out);
}

void AddSaleOperationLog::modifySaleAttempt(const JsonValue &logParams, const QString &id, int st) {
    OperationLog::event(kModify, modifyAttemptFields(logParams, id, st));
}

void AddSaleOperationLog::modifySaleResult(const QString &id, int st, bool success, std::optional<qint64> code,
                                           const QString &msg) {
    OperationLog::event(kModify, resultLine(stored(id, st), success, code, msg));
}

void AddSaleOperationLog::deleteSaleAttempt(const std::optional<SaleItem> &original, const QString &id, int st) {
    OperationLog::event(kDelete, deleteAttemptFields(original, id, st));
}

void AddSaleOperationLog::deleteSaleResult(const QString &id, int st, bool success, std::optional<qint64> code,
                                           const QString &msg) {
    OperationLog::event(kDelete, resultLine(stored(id, st), success, code, msg));
}

// Prepares modify parameters for modifyAttemptFields, which needs content as a list, not as JSON
// text. It fills a new object, so the parameters of the request stay unchanged; anything but an
// object gives an empty one.
JsonValue AddSaleOperationLog::normalizeModifyParams(const JsonValue &params) {
    JsonValue out = JsonValue::makeObject();
    if (!params.isObject())
        return out;
    for (const auto &[key, value] : params.toObject())
        out.insert(key, value);
    const JsonValue content = params.value(QStringLiteral("content"));
    // A missing, blank or already parsed content needs no decoding and stays as copied.
    if (!content.isString() || content.toString().trimmed().isEmpty())
        return out;
    QString error;
    const JsonValue decoded = JsonValue::parse(content.toString(), &error);
    if (error.isEmpty()) {
        // The text [{"count":"5"}] is replaced by a list whose first element is an object, which
        // modifyAttemptFields can read.
        out.insert(QStringLiteral("content"), decoded);
    } else {
        // The unreadable text also stays under content from the copy above, so modifyAttemptFields
        // falls back to the outer parameters.
        out.insert(QStringLiteral("content_raw"), content);
    }
    return out;
}

// The flag may come as a boolean, a number or a text, so its kind is checked before it is read.
// true, 1, 1.0 and "1" mean delete; 2, "true" and a missing flag do not.
bool AddSaleOperationLog::isDeleteParams(const JsonValue &params) {
    const JsonValue flag = params.value(QStringLiteral("is_delete"));
    if (flag.isBool())
        return flag.toBool();
    if (flag.isInt())
        return flag.toInt() == 1;
    if (flag.isDouble())
        return flag.toDouble() == 1.0;
    return flag.isString() && flag.toString() == u"1";
}
