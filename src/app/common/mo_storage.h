#pragma once

#include <QLocale>
#include <QString>

#include <optional>
#include <stdexcept>

#include "common/book_info.h"
#include "common/user_info.h"

class QSettings;

enum class ThemeMode { system, light, dark };

// Thrown by the raising accessors when the store has not been opened yet.
class MoStorageStateError : public std::logic_error {
public:
    MoStorageStateError();
};

// Typed access to the local preferences store (an INI file in the per-user app-data folder).
// "userinfo" and "token" are kept protected (SecretProtector); the accessors see plain values.
// UI thread only. Writes update the in-memory values at once; the file is written later.
class MoStorage {
public:
    // Opens the store until close(); a second call keeps the open store.
    static void init();
    static bool isInitialized();
    // Flushes the pending writes and lets go of the file (a start of the app has ended); the next
    // init() reads the file again. Secrets kept for this run only are dropped.
    static void close();
    // The same, for tests that start from "not open".
    static void closeForTesting() { close(); }
    // The open store itself, for the screens that keep keys of their own.
    static QSettings &sp();

    static std::optional<UserInfo> userinfo();
    static void setUserinfo(const std::optional<UserInfo> &user);
    static std::optional<qint64> userId();
    static std::optional<QString> token();
    static bool isLogin();

    static std::optional<BookInfo> bookInfo();
    static void setBookInfo(const std::optional<BookInfo> &book);
    static qint64 bookId();
    static void setBookId(qint64 id);

    static QString phone();
    static void setPhone(const QString &phone);

    static bool hasShowGuide();
    static void setHasShowGuide();

    static ThemeMode themeMode();
    static void setThemeMode(ThemeMode mode);

    static std::optional<QLocale> locale();

    static double fontScale();
    static void setFontScale(double scale);

    // First-use hints: the setters always record "shown".
    static bool hasShownSellerAddSaleGuide();
    static void setHasShownSellerAddSaleGuide();
    static bool hasShownBuyerAddSaleGuide();
    static void setHasShownBuyerAddSaleGuide();
    static bool hasShownBuyerListSwipeHint();
    static void setHasShownBuyerListSwipeHint();
    static bool hasShownGoodsListOftenHint();
    static void setHasShownGoodsListOftenHint();
    static bool hasShownGoodsListSwipeHint();
    static void setHasShownGoodsListSwipeHint();
    static bool hasShownMainScrollHint();
    static void setHasShownMainScrollHint();
    static bool hasShownTapCardDetailHint();
    static void setHasShownTapCardDetailHint();
    static bool hasShownTapTableRowDetailHint();
    static void setHasShownTapTableRowDetailHint();

    // Quiet accessors: before init they read their default and write nothing.
    static QString dismissedAppUpgradeVersion();
    static void setDismissedAppUpgradeVersion(const QString &version);  // empty removes the key
    static bool hideHomeDebtAmount();
    static void setHideHomeDebtAmount(bool hide);
    static bool batchExcelSheet();
    static void setBatchExcelSheet(bool sheet);
    static qint64 lastAddLocationUserId();
    static void setLastAddLocationUserId(qint64 userId);
    static qint64 lastAddLocationAt();
    static void setLastAddLocationAt(qint64 msSinceEpoch);
    static std::optional<int> lastAddSaleType(qint64 bookId, qint64 accountId);
    static void setLastAddSaleType(qint64 bookId, int saleType, qint64 accountId);

    // Where the store file lives (inside the app-data folder).
    static QString filePath();

private:
    // Test hooks, reached through TestHooks only.
    template <class> friend struct TestHooks;
    static QString _themeModeName(ThemeMode mode);
    static QString _addSaleLastSaleTypeKey(qint64 accountId, qint64 bookId);
};
