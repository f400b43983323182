#include "home/page/borrow/borrow_list_page.h"

#include <exception>

#include "data/borrow_provider.h"
#include "util/mo_date_utils.h"
#include "util/utils.h"

namespace {

BorrowPrepayListPage::Row rowOf(const BorrowItem &item) {
    BorrowPrepayListPage::Row r;
    r.id = item.id;
    r.name = item.buyer_name.trimmed().isEmpty() ? QStringLiteral("未命名买家") : item.buyer_name.trimmed();
    try {
        r.dateText = MoDateUtils::timestampToFormatedString(item.date);
    } catch (const std::exception &) {
        r.dateText = QString();  // not a date the server should send
    }
    // A text that is no number counts as 0.
    r.amount = Decimal::parse(item.amount).value_or(Decimal());
    r.remain = Decimal::parse(item.debt_amount).value_or(Decimal());
    r.settled = Decimal::parse(item.alreadyRepay()).value_or(Decimal());
    r.note = item.note;
    r.operatorName = item.operator_name.trimmed().isEmpty() ? QStringLiteral("-") : item.operator_name;
    r.closed = r.remain <= Decimal();
    return r;
}

BorrowPrepayListPage::Source borrowSource() {
    StateContainer *c = &StateContainer::required();
    const auto n = [c]() -> BorrowListStateNotifier & { return c->notifier(BorrowProvider::borrowListState); };
    BorrowPrepayListPage::Source s;
    s.subscribe = [c](QObject *context, std::function<void()> changed) {
        return c->subscribe(BorrowProvider::borrowListState, context, std::move(changed));
    };
    s.rows = [n] {
        QList<BorrowPrepayListPage::Row> rows;
        for (const BorrowItem &item : n().state().borrowInfo.data)
            rows << rowOf(item);
        return rows;
    };
    s.totals = [n] {
        const BorrowInfo &info = n().state().borrowInfo;
        return BorrowPrepayListPage::Totals{info.total_count, Decimal::parse(info.total_amount).value_or(Decimal())};
    };
    s.hasMore = [n] { return n().hasMore(); };
    s.isLoading = [n] { return n().state().isLoading; };
    s.loadFirst = [n](JsonValue &params) { return n().fetchBorrowList(params, true); };
    s.loadMore = [n](JsonValue &params) { n().fetchMoreData(params); };
    s.changeTime = [n](TimeFilterType t, qint64 a, qint64 b) { n().changeTime(t, a, b); };
    s.timeFilterType = [n] { return n().state().timeFilterType; };
    s.startDate = [n] { return n().state().startDate; };
    s.endDate = [n] { return n().state().endDate; };
    s.holderToken = [n] { return n().livenessToken(); };
    s.remove = [n](const JsonValue &body, std::function<void()> success, std::function<void(int, const QString &)> failure) {
        return n().removeBorrow(body, std::move(success), std::move(failure));
    };
    return s;
}

}  // namespace

BorrowListPage::BorrowListPage(const QVariant &argument, QWidget *parent)
    : BorrowPrepayListPage(false, borrowSource(), argument, parent) {
    setObjectName(QStringLiteral("BorrowListPage"));
}
