/*
 * Holds the current book as notifier state that starts from the store. An edit is posted by a
 * coroutine, and its reply goes through onSuccess, which hands the book to the store before
 * publishing it as state.
 */
#include "common/book_providers.h"

#include <QDebug>

#include "common/mo_exception.h"
#include "common/mo_storage.h"
#include "net/net_utils.h"
#include "util/toast.h"

namespace {

// Before the store is initialised the state starts as none.
std::optional<BookInfo> storedBook() { return MoStorage::isInitialized() ? MoStorage::bookInfo() : std::nullopt; }

}  // namespace

BookInfoState::BookInfoState() : Notifier<std::optional<BookInfo>>(storedBook()) {}

QCoro::Task<BookInfo> BookInfoState::requestBookInfo() {
    auto request = NetUtils::requestData<BookInfo>(Method::Get, QStringLiteral("book_info"));
    const std::optional<BookInfo> book = co_await std::move(request);
    co_return *book;  // requestData throws when data is missing
}

void BookInfoState::onSuccess(const BookInfo &book) {
    MoStorage::setBookInfo(book);
    setState(book);
}

void BookInfoState::modifyBookInfo(const JsonValue &body, std::function<void()> success) {
    (void)runModify(this, livenessToken(), body, std::move(success));
}

// `self` may be gone after the await, so it is touched only once `alive` has been checked. The
// body and callback are held by value in the coroutine's frame and so outlast the caller.
QCoro::Task<> BookInfoState::runModify(BookInfoState *self, LivenessToken alive, JsonValue body,
                                       std::function<void()> success) {
    std::exception_ptr failure;
    std::optional<BookInfo> book;
    try {
        RequestArgs args;
        args.params = body;
        args.isShowLoading = true;
        auto request = NetUtils::requestData<BookInfo>(Method::Post, QStringLiteral("modify_book"), args);
        book = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // Comes before the liveness check, so a failure is shown even when the state has gone
    // meanwhile.
    if (failure) {
        const QString text = failureText(failure);
        qDebug().noquote() << QStringLiteral("modify book info request: ") + text;
        Toast::showFailure(text, QStringLiteral("操作失败"));
        co_return;
    }
    // A reply for a book that was reset meanwhile (logout, another account) is dropped.
    if (!alive)
        co_return;
    // The server has already answered here, so an exception from storing, publishing or the
    // callback is logged and not shown as a failed edit.
    try {
        self->onSuccess(*book);
        if (success)
            success();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("modify book info request: ") + QString::fromUtf8(e.what());
    }
}

const NotifierHolder<BookInfoState> BookProviders::bookInfo{
    perAccount(QStringLiteral("bookInfo"))};
