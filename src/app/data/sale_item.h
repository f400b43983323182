#pragma once

#include <QList>
#include <QString>

#include "common/decimal.h"
#include "common/json_value.h"

// The values a sale and a change-log snapshot of a sale have in common. Amounts, counts and
// weights stay the server's decimal texts; dates are Unix seconds.
struct SaleValues {
    // Out of line: its many strings make the copy and move long, and they are needed wherever
    // rows are kept.
    SaleValues();
    SaleValues(const SaleValues &other);
    SaleValues(SaleValues &&other) noexcept;
    SaleValues &operator=(const SaleValues &other);
    SaleValues &operator=(SaleValues &&other) noexcept;
    ~SaleValues();

    qint64 buyer_id = 0;
    QString goods_name;
    QString count;
    QString weight;
    QString unit;  // unit price: per piece when is_calculate_by_count is 1, else per weight unit
    QString unit_name;
    QString total_amount;
    QString should_amount;
    QString real_amount;
    QString debt;
    QString add_name_1;
    QString add_name_2;
    QString sub_name_1;
    QString sub_name_2;
    QString add_amount_1;
    QString add_amount_2;
    QString sub_amount_1;
    QString sub_amount_2;
    qint64 type = 0;  // 2: quick entry, only an amount owed
    QString note;
    qint64 is_calculate_by_count = 0;
    qint64 state = 0;  // 1: settled
    qint64 sale_date = 0;
    qint64 is_mljq = 0;  // 1: settled with a round-off write-off
    qint64 repay_date = 0;
    QString buyer_name;
    qint64 weight_unit = 1;  // 1: 斤, 2: 公斤
    QString gross_weight = QStringLiteral("0");
    QString tare_weight = QStringLiteral("0");

    friend bool operator==(const SaleValues &, const SaleValues &);

protected:
    void readValues(const JsonValue &json);
};
// The models of this file hold only Qt strings and lists, numbers, colours and optionals of
// these, which may be moved in memory as they are: their lists grow and shift by memmove.
Q_DECLARE_TYPEINFO(SaleValues, Q_RELOCATABLE_TYPE);

// Receives a composed text piece by piece, so a table's width pass can measure the pieces without
// building the text; the text is the pieces in order.
class SaleTextPieces {
public:
    virtual void text(QStringView piece) = 0;
    // Shown as StringExtension::formatDouble(stored).
    virtual void amount(const QString &stored) = 0;

protected:
    ~SaleTextPieces() = default;
};

// The pieces joined into the text.
class SaleTextJoined final : public SaleTextPieces {
public:
    QString joined;
    void text(QStringView piece) override { joined += piece; }
    void amount(const QString &stored) override;
};

// One stored sale as every sale list returns it.
struct SaleItem : SaleValues {
    qint64 id = 0;
    qint64 operate_date = 0;
    QString img_url;
    QString operator_name;

    static SaleItem fromJson(const JsonValue &json);

    QString weightUnitText() const;  // "公斤" or "斤"
    bool hasOpenDebt() const;
    QString settlementStatusValue() const;
    QString settlementStatusLabel() const;
    QString getSaleDateFromTimestamp() const;  // empty for no date
    QString getDateFromTimestamp() const;      // empty for no date
    QString displayDetailStr() const;
    bool hasGrossTare() const;
    QString weightPartStr() const;
    QString totalAmountStr() const;  // e.g. "3件/50斤 x 2.5元/斤 = 125元"
    QString shouldAmountStr() const; // e.g. "+ 5(装卸费) + 2(运费)"
    // The pieces of totalAmountStr, shouldAmountStr and settlementStatusValue.
    void totalAmountPieces(SaleTextPieces &out) const;
    void shouldAmountPieces(SaleTextPieces &out) const;
    void settlementStatusPieces(SaleTextPieces &out) const;

    friend bool operator==(const SaleItem &, const SaleItem &);

protected:
    void readFrom(const JsonValue &json);
};
Q_DECLARE_TYPEINFO(SaleItem, Q_RELOCATABLE_TYPE);

// A sale as one repayment lists it.
struct RepayDetailItem : SaleItem {
    QString repay_amount;
    QString debt_before_repay;

    static RepayDetailItem fromJson(const JsonValue &json);

    friend bool operator==(const RepayDetailItem &, const RepayDetailItem &);
};
Q_DECLARE_TYPEINFO(RepayDetailItem, Q_RELOCATABLE_TYPE);

// One page of sales.
struct SaleInfo {
    qint64 last_page = 0;
    qint64 cur_page = 1;
    QList<SaleItem> data;

    static SaleInfo fromJson(const JsonValue &json);
    // The empty list before any load: page 1 of 1.
    static SaleInfo defaultInfo();
    SaleInfo copyWith(qint64 curPage, const QList<SaleItem> &records, qint64 lastPage) const;

    friend bool operator==(const SaleInfo &, const SaleInfo &) = default;
};

namespace sale_item_detail {

// An amount text read exactly; a text that is not a plain decimal counts as 0.
Decimal amountOf(const QString &text);

// "公斤" for 2, "斤" for anything else.
QString weightUnitWord(qint64 weightUnit);
// Gross or tare weight reads as a number other than 0 (a text that is not a number counts 0).
bool hasGrossTare(const QString &gross, const QString &tare);
// "(60斤(毛重)-10斤(皮重)=50斤)", the weights as stored.
QString grossTareText(const QString &gross, const QString &tare, const QString &weight, const QString &unitWord);


}  // namespace sale_item_detail
