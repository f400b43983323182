#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

#include "common/book_info.h"
#include "common/decimal.h"
#include "data/add_sale_item.h"

// What the buying list shows of one pending purchase line: its amounts, whether it is complete,
// whether it counts as settled and the texts of its card. Pure rules, no widgets.
namespace BuyerRecordLine {

inline const QColor kSettledGreen{0x43, 0xA0, 0x47};
inline const QColor kOwedRed{0xF4, 0x43, 0x36};

// `should_amount` when filled, else `total_amount` ("0" when absent).
QString shouldText(const AddSaleItem &line);
// `real_amount`, empty when absent.
QString realText(const AddSaleItem &line);
// `debt` when filled, else should - real (unreadable or empty texts count 0).
QString debtText(const AddSaleItem &line);
// The round-off limit text of the book: its `ml_amount` trimmed, "100" when blank or no book.
QString mlText(const std::optional<BookInfo> &book);
// The limit as a number; a text that does not read stands for 100.
Decimal mlLimit(const QString &mlText);

// Counterparty, goods, the quantity of its pricing and a total (or an amount due).
bool isComplete(const AddSaleItem &line);
// Round-off on, a debt above 0, and settled by the server or within the limit.
bool isMljqSettled(const AddSaleItem &line, const QString &debtText, const QString &mlText);
bool isSettled(const AddSaleItem &line, const QString &mlText);

struct Status {
    QString text;
    QColor color;
};
// "抹零结清", "已结清", or the debt as amount text in red.
Status status(const AddSaleItem &line, const QString &mlText);

// "0" for an empty text, else the number (0 when unreadable) with at most two decimals.
QString amountText(const QString &text);
// "10箱/200斤 x 3元/斤 = 600元", the line's own total text, or "待完善明细".
QString detailText(const AddSaleItem &line);
// Local month and day without leading zeros ("3-7"); today's for a date of 0 or below.
QString saleDateText(qint64 seconds);

int incompleteCount(const QList<AddSaleItem> &lines);
// Why the lines cannot be settled yet; none when they can.
std::optional<QString> settleRefusal(const QList<AddSaleItem> &lines);
QString deleteMessage(const AddSaleItem &line);

}  // namespace BuyerRecordLine
