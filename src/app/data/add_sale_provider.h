#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "common/decimal.h"
#include "common/json_value.h"
#include "common/mo_exception.h"
#include "data/add_sale_state.h"
#include "data/money_write.h"
#include "data/sale_item.h"
#include "net/error_handle.h"
#include "state/holders.h"

// What clearDraft keeps and drops; saleItem always goes, options and entry mode always stay. The
// batch's buyer goes with the batch lines.
struct ClearDraftOptions {
    bool keepBuyerSelection = false;
    bool keepGoodsSelection = false;
    bool clearBatchData = false;
};

// The one writer of the sale draft; also the sale arithmetic every entry screen shares and the
// three sale writes. Amount arguments are the texts of the form fields, read leniently.
class AddSaleNotifier : public Notifier<AddSaleState> {
public:
    static constexpr int kBusyCode = MoneyWrite::kBusyCode;
    static inline const QString kIncompleteSale = QStringLiteral("销售数据不完整");
    static inline const QString kIncompleteLoad = QStringLiteral("扎账数据不完整");
    static inline const QString kEmptyLoad = QStringLiteral("请先添加记账");

    // ---- draft changes ----
    void setSaleType(int type);
    void setSaleTypeWithoutLog(int type);
    void setGoodsItem(const std::optional<GoodsItem> &goods);  // none clears
    void setBuyerItem(const std::optional<BuyerItem> &buyer);  // none clears
    void setBatchBuyerItem(const std::optional<BuyerItem> &buyer);  // none clears
    // A flag given as none leaves the option as it was.
    void setPriceByCount(std::optional<bool> flag);
    void setCalcPriceConverse(std::optional<bool> flag);
    void setMljq(std::optional<bool> flag);
    void setWeightByKg(std::optional<bool> flag);
    void setGrossTareMode(std::optional<bool> flag);
    void addSaleItem(const AddSaleItem &line);
    void addSaleData(const AddSaleItem &line);
    void updateSaleDataAt(qsizetype index, const AddSaleItem &line);  // out of range: nothing
    void removeSaleData(qsizetype index);                              // out of range: nothing
    void replaceBatchSaleData(const QList<AddSaleItem> &lines);
    // Every batch line gets the buyer's id and the sale date (epoch seconds).
    void updateSaleData(qint64 saleDate, const BuyerItem &buyer);
    // Also ends the retry session of the last save.
    void clearDraft(const ClearDraftOptions &options = {});

    // ---- arithmetic; a result too large to hold is an invalid Decimal ----
    // price x count when pricing by pieces, else price x weight.
    Decimal calcTotalPrice(const QString &price, const QString &count, const QString &weight) const;
    // total / count (by pieces) or total / weight; 0 when that is 0.
    Decimal calcUnitPrice(const QString &total, const QString &weight, const QString &count) const;
    static Decimal calcShouldAmount(const QString &total, const QString &add1, const QString &add2,
                                    const QString &sub1, const QString &sub2);
    // due - received as text; negative when more was received.
    static QString calcDebt(const QString &due, const QString &received);
    // 1 settled, 0 owing. `limit` is the round-off limit text (not a number: 100).
    static int isSettle(const QString &due, const QString &received, const QString &limit, bool roundOff);
    static std::optional<QString> mljqOverLimitMessage(const QString &received, bool roundOff, const QString &limit,
                                                       const QString &due);
    // The open debt of saleData; round-off lines within the limit or settled are written off.
    Decimal getDebtAmount(const QString &limit) const;

    // ---- writes ----
    // POST add_sale with the lines of the current mode. Throws MoException: kBusyCode with no
    // text while a write runs, -1 with the text of a failed check, else the request's code and
    // text. With `afterSuccess` the data part of a success (applySaveSuccess) runs here, also when
    // the page that asked is gone by then; not when the draft was reset meanwhile.
    QCoro::Task<> saveSale(std::optional<ClearDraftOptions> afterSuccess = std::nullopt);
    // saveSale() with its failure as the result instead of thrown (any other exception becomes -1
    // with its text); none on success.
    QCoro::Task<std::optional<MoException>> trySaveSale(std::optional<ClearDraftOptions> afterSuccess = std::nullopt);
    // A failed save the user is not told of: another save was running, or the transfer was cancelled.
    static bool isQuietSaveFailure(const MoException &e) { return e.code() == kBusyCode || isCancelledSave(e); }
    // The cancel alone, for the edit pages: their busy refusal comes from another write of the
    // draft (their own second press cannot reach it) and is shown.
    static bool isCancelledSave(const MoException &e) { return e.code() == ExceptionHandle::Codes::kCancel; }
    // POST add_car_goods: the buying list as one truck load. Names and amounts are keyed by cost
    // item 1..6; the other texts come trimmed.
    QCoro::Task<> saveCarGoods(const QString &category, const QString &count, const QMap<int, QString> &amounts,
                               const QMap<int, QString> &names, qint64 date, const QString &note,
                               const QString &shouldPay, const QString &weight,
                               std::optional<ClearDraftOptions> afterSuccess = std::nullopt);
    // POST modify_sale with `params` as given: an edit (id, content) or a delete (id, is_delete).
    // Exactly one callback runs later; while a write runs, onError(kBusyCode, "请勿重复提交") at
    // once. `kind` is 4 for a detailed sale, 5 for a quick one; `original` is the sale deleted.
    void modifySaleData(const JsonValue &params, std::function<void(const JsonValue &data)> onSuccess,
                        MoneyWrite::Failure onError, int kind, const std::optional<SaleItem> &original = std::nullopt);

    // The data part of a successful save: clears what was saved and raises the refresh flags of
    // the dashboard and the repayment tab.
    void applySaveSuccess(const ClearDraftOptions &options);

    bool isSaving() const { return m_gate.isBusy(); }
    // The session header of the current save; empty when none.
    const QString &saleSession() const { return m_saleSession; }

private:
    void update(const AddSaleState::Changes &changes) { setState(state().copyWith(changes)); }
    static std::optional<QString> storageMessage(const QList<AddSaleItem> &lines);
    // Throws, with its log line, what a save refuses before anything is sent: a save already
    // running, no lines, an amount that cannot be stored.
    void refuseUnsendable(int st, const QList<AddSaleItem> &lines, const QString &emptyReason,
                          const QString &emptyMessage) const;
    QCoro::Task<> send(QString path, JsonValue body, QList<AddSaleItem> lines, int st,
                       std::optional<ClearDraftOptions> afterSuccess);
    QString sessionFor(const QString &path, const JsonValue &body);
    void dropSession();

    MoneyWriteGate m_gate;
    QString m_saleSession;
    QByteArray m_sessionDigest;     // endpoint and body the session was made for
    bool m_sessionRetryable = false;  // the last use ended in a transport failure
};

class AddSaleProvider {
public:
    // Global and never disposed with screens; reset with the account.
    static const NotifierHolder<AddSaleNotifier> addSaleState;
    static const DerivedHolder<int> saleType;
    static const DerivedHolder<bool> isPriceByCount;
    static const DerivedHolder<bool> isCalcPriceConverse;
    static const DerivedHolder<bool> isMljq;
    static const DerivedHolder<bool> isWeightByKg;
    static const DerivedHolder<bool> isGrossTareMode;
    // An empty buyer / goods (id 0) when none is chosen.
    static const DerivedHolder<BuyerItem> buyerItem;
    static const DerivedHolder<GoodsItem> goodsItem;
};
