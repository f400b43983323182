#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "common/book_info.h"
#include "common/json_value.h"
#include "state/holders.h"

// The current ledger book of the signed-in account, or none.
class BookInfoState : public Notifier<std::optional<BookInfo>> {
public:
    BookInfoState();  // starts from the stored book

    // GET "book_info"; does not touch the state (callers pass the result to onSuccess).
    static QCoro::Task<BookInfo> requestBookInfo();
    // Sets the book as the state and stores it (with its id).
    void onSuccess(const BookInfo &book);
    // POST "modify_book" with the loading overlay; the reply becomes the state and is stored,
    // then `success` runs. A failure is shown as a toast and changes nothing.
    void modifyBookInfo(const JsonValue &body, std::function<void()> success);

private:
    static QCoro::Task<> runModify(BookInfoState *self, LivenessToken alive, JsonValue body,
                                   std::function<void()> success);
};

class BookProviders {
public:
    static const NotifierHolder<BookInfoState> bookInfo;  // first holder of the per-account group
};
