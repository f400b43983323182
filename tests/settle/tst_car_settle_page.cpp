/*
 * Opens the truck-load form as a live widget in a window and plays a user on it with keys, clicks
 * and pastes, then compares field texts, recorded requests and the state left in the container.
 * Small builders make the bought lines, setLines() puts them into the shared draft, and open()
 * pushes the route, so lines have to be in place before the page opens. From there a test acts on
 * the page, lets the fake API answer at once or holds the answer back, and waits for the outcome.
 * Time comes from a fixed clock, which makes dates and timestamps exact. init() and cleanup()
 * rebuild the environment, routes, window and sign-in around each test case and data row.
 */
#include <QtTest/QTest>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <memory>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/session_data_reset.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/debt_buyer_provider.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "home/page/statistic/truck_load_form_page.h"
#include "home/provider/home_provider.h"
#include "routers/mo_routes.h"
#include "routers/navigator.h"
#include "routers/path_router.h"
#include "routers/route_table.h"
#include "routers/route_navigator.h"
#include "pages/parts/settings_inline_field.h"
#include "support/net_fixture.h"
#include "support/test_fixture.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_text.h"
#include "widgets/my_app_bar.h"
#include "widgets/overlay_host.h"

namespace {

using Lines = QList<AddSaleItem>;

// A bought line as the buying list holds it: a seller, goods and its amounts.
AddSaleItem line(const QString &goods, const QString &should, const QString &real = {}, const QString &debt = {}) {
    // Amounts given as empty texts stay unset instead of becoming empty values, because the page
    // treats the two differently: line("a", "100", "40") has no debt of its own, so the page must
    // work out 60. total_amount is set in any case.
    AddSaleItem l;
    l.buyer_id = 31;
    l.goods_name = goods;
    // These defaults feed the expected totals further down: a line that keeps them adds 10 to the
    // prefilled weight.
    l.weight = QStringLiteral("10");
    l.unit = QStringLiteral("2");
    l.total_amount = should;
    if (!should.isEmpty())
        l.should_amount = should;
    if (!real.isEmpty())
        l.real_amount = real;
    if (!debt.isEmpty())
        l.debt = debt;
    // By weight and without round-off unless byPiece() or roundOff() turns the flag on afterwards.
    l.is_calculate_by_count = 0;
    l.is_mljq = 0;
    // The same sale type that setLines() gives the draft.
    l.type = 3;
    l.weight_unit = 1;
    return l;
}

// Unit 1 adds the weight as it stands and unit 2 adds it twice, so a weight of 10 prefills as 10
// or as 20.
AddSaleItem byWeight(const QString &weight, int unit = 1) {
    AddSaleItem l = line(QStringLiteral("白菜"), QStringLiteral("10"));
    l.weight = weight;
    l.weight_unit = unit;
    return l;
}

// A line by piece adds to the count total only. Its weight is there to show that it stays out of
// the weight total.
AddSaleItem byPiece(const QString &count, const QString &weight) {
    AddSaleItem l = line(QStringLiteral("土豆"), QStringLiteral("10"));
    l.is_calculate_by_count = 1;
    l.count = count;
    l.weight = weight;
    return l;
}

// For rows that are about the names alone; each such line still brings the weight of 10 from
// line().
AddSaleItem named(const QString &goods) { return line(goods, QStringLiteral("10")); }

// Works on a copy, so the line passed in keeps its own flag.
AddSaleItem roundOff(AddSaleItem l) {
    l.is_mljq = 1;
    return l;
}

// Clears the optional again after line() has filled it, which leaves total_amount as the only
// amount to fall back on.
AddSaleItem withoutShould(const QString &total) {
    AddSaleItem l = line(QStringLiteral("白菜"), total);
    l.should_amount.reset();
    return l;
}

}  // namespace

// The truck-load settlement page over a loopback server: what it opens with, what it shows as the
// lines change, what it sends and what each outcome leaves behind.
class TestCarSettlePage : public QObject {
    Q_OBJECT

    TestEnv env{{.store = true}, TestEnv::Deferred{}};
    // Owns the widget tree of the running test. cleanup() resets it before the environment is torn
    // down, so the widgets go while the container they read is still there.
    std::unique_ptr<QWidget> m_window;
    // Not an owner: the pointer turns null by itself when the navigator is destroyed.
    QPointer<Navigator> m_nav;
    std::unique_ptr<FixedClock> m_clock;

    // Asks the container on each call instead of keeping a reference, since env is set up anew for
    // each test.
    AddSaleNotifier &draft() { return env.container->notifier(AddSaleProvider::addSaleState); }

    // The user's book_id and the id of the book set by setCostNames() are both 8 and have to stay
    // equal for the names to belong to this user's book. Without an argument no cost position has
    // a name.
    void signIn(const QStringList &costNames = {}) {
        UserInfo u;
        u.id = 3;
        u.name = QStringLiteral("李买家");
        u.user_type = 2;
        u.book_id = 8;
        u.token = QStringLiteral("tok");
        env.container->notifier(UserProviders::userInfo).loginSuccess(u);
        setCostNames(costNames);
    }
    // Position i + 1 gets costNames[i]; an empty text leaves it unnamed.
    void setCostNames(const QStringList &costNames) {
        // Starts from an empty book, so names from an earlier call do not survive: after {"",
        // "运费"} a call with {"过磅"} leaves position 2 unnamed.
        BookInfo b;
        b.id = 8;
        b.is_penny = 1;
        // Addresses of the six name members in position order, so that a list index can pick one.
        // Texts beyond the sixth are ignored.
        QString *slots[] = {&b.cg_name_1, &b.cg_name_2, &b.cg_name_3, &b.cg_name_4, &b.cg_name_5, &b.cg_name_6};
        for (int i = 0; i < costNames.size() && i < 6; ++i)
            *slots[i] = costNames[i];
        env.container->notifier(BookProviders::bookInfo).onSuccess(b);
    }
    // Call this before open(), because the page fills its fields from the lines just once. Calling
    // it later changes the summary but not the fields.
    void setLines(const Lines &lines) {
        draft().setSaleType(3);
        draft().replaceBatchSaleData(lines);
    }

    // Returns null if the route led to some other page, hence the QVERIFY after each call. A
    // transition that does not end in time only logs a warning, and the test goes on.
    TruckLoadFormPage *open() {
        NavigatorUtils::push(m_nav, QStringLiteral("/car_settle_save_page"));
        auto *page = qobject_cast<TruckLoadFormPage *>(m_nav->topPage());
        if (!QTest::qWaitFor([&] { return !m_nav->isAnimating(); }, kPatientWaitMs))
            qWarning("the route still moves");
        // Runs the event loop a little longer, so that events posted at the end of the transition
        // are handled before a test looks at focus or sizes.
        QTest::qWait(20);
        return page;
    }
    // The page over one line, the answer to its save held back.
    TruckLoadFormPage *openWithHeldSave() {
        // The hold is placed before the page exists, so the answer cannot slip through. It stays
        // back until the test calls release(), which leaves room to act between sending and
        // outcome.
        setLines({line("白菜", "100")});
        env.api->hold("add_car_goods");
        env.api->on("add_car_goods", FakeApi::ok());
        return open();
    }
    static QLineEdit *edit(SettingsInlineField *f) { return f->lineEdit(); }
    void pressEnterIn(QWidget *w) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
    }
    // Needs both flags: the home page and the sale repayments each have their own, and a
    // successful save has to raise the two together.
    bool flagsRaised() {
        return env.container->read(HomeProvider::shouldRefreshHomeProvider) &&
               env.container->read(DebtBuyerProvider::shouldRefreshSaleRepayProvider);
    }
    JsonValue sentBody() { return env.api->lastRequest().json(); }

private Q_SLOTS:
    // Puts the success overlay on a clock that tests move with advance(), so it does not vanish on
    // its own while sendsTheLoadAndCloses() reads it.
    void initTestCase() { SaleSaveSuccessOverlay::setManualClock(true); }

    void init() {
        // Set before any page opens, since the form takes its default date from it: 2026-03-05
        // 09:07:03 local time.
        m_clock = std::make_unique<FixedClock>(localTime(2026, 3, 5, 9, 7, 3));
        env.setUp();
        // The router is shared by all tests in the process. Clearing it first drops routes a test
        // defined for itself, such as the one in settingsOpensOverThePage().
        MoRoutes::router().clear();
        MoRoutes::initRoutes();
        m_window = std::make_unique<QWidget>();
        // Stands for the page below the form. Tests recognise it by its object name once the form
        // has closed, and the focus policy lets it take the keyboard.
        auto *list = new QWidget;
        list->setObjectName(QStringLiteral("buyingList"));
        list->setFocusPolicy(Qt::StrongFocus);
        m_nav = navigatorIn(m_window.get(), QSize(1280, 800), list, QStringLiteral("/add_sale_page"));
        // Code that navigates through the global key must reach this test's navigator and not that
        // of the test before.
        NavigatorProvider::instance().navigatorKey().attach(m_nav);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Qt reports a focus widget only in the active window, and keyboardAlone() depends on
        // QApplication::focusWidget().
        QApplication::setActiveWindow(m_window.get());
        signIn();
    }
    void cleanup() {
        // The active overlay is reached through a static function, so one still showing is run
        // forward here to keep it out of the next test.
        if (SaleSaveSuccessOverlay *shown = SaleSaveSuccessOverlay::active())
            shown->advance(5000);
        // Reverse order of init(): widgets first, then the container and server, and the clock
        // last.
        m_window.reset();
        env.tearDown();
        m_clock.reset();
    }

    // ---- what the page opens with and shows ----

    void prefill_data() {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("weight");
        QTest::addColumn<QString>("category");
        // reset() makes the count truly absent, which must add nothing and must not spoil the
        // total of the other lines.
        AddSaleItem noCount = byWeight(QStringLiteral("10"));
        noCount.count.reset();
        // Weight is 10 + 5.5 = 15.5, with the piece line's 2 left out. Count is 3 from that line
        // alone, and the names 白菜, 白菜 and 土豆 make two categories.
        QTest::newRow("two by weight, one by piece")
            << Lines{noCount, byWeight(QStringLiteral("5.5")), byPiece(QStringLiteral("3"), QStringLiteral("2"))}
            << "3" << "15.5" << "2";
        // The field shows 斤, and one 公斤 is two 斤, so 10 becomes 20.
        QTest::newRow("公斤 counts twice") << Lines{byWeight(QStringLiteral("10"), 2)} << "0" << "20" << "1";
        // Converted line by line before adding: 10 × 2 + 0.25 = 20.25.
        QTest::newRow("斤 and 公斤 together")
            << Lines{byWeight(QStringLiteral("10"), 2), byWeight(QStringLiteral("0.25"))} << "0" << "20.25" << "1";
        // An empty and a blank name count as no name, yet the category total does not fall below
        // 1. Weight is 10 + 10.
        QTest::newRow("no goods names") << Lines{named(QString()), named(QStringLiteral("  "))} << "0" << "20" << "1";
        // Spaces around a name do not make a new category and the nameless line adds none, so four
        // lines give 2. All four still add their weight: 4 × 10 = 40.
        QTest::newRow("distinct trimmed names")
            << Lines{named(QStringLiteral("白菜")), named(QStringLiteral(" 白菜 ")), named(QStringLiteral("土豆")),
                     named(QString())}
            << "0" << "40" << "2";
        // Adding these as binary doubles would give 0.30000000000000004; the text has to be 0.3.
        QTest::newRow("exact decimal sums")
            << Lines{byPiece(QStringLiteral("0.1"), QStringLiteral("1")), byPiece(QStringLiteral("0.2"), QStringLiteral("1"))}
            << "0.3" << "0" << "1";
        // A text that is no number, or an empty one, adds 0 instead of failing. The two goods
        // names still count.
        QTest::newRow("unreadable counts 0")
            << Lines{byPiece(QStringLiteral("abc"), QString()), byWeight(QString())} << "0" << "0" << "2";
    }
    void prefill() {
        QFETCH(Lines, lines);
        QFETCH(QString, count);
        QFETCH(QString, weight);
        QFETCH(QString, category);
        // The calculation is checked by itself first, so a failure here points to the sums and one
        // further down to the widgets.
        QCOMPARE(TruckLoadFormPage::prefill(lines), (TruckLoadFormPage::Prefill{count, weight, category}));
        // The page opens with the same texts in its fields.
        setLines(lines);
        TruckLoadFormPage *page = open();
        QVERIFY(page);
        QCOMPARE(page->countField()->text(), count);
        QCOMPARE(edit(page->weightField())->text(), weight);
        QCOMPARE(edit(page->categoryField())->text(), category);
        // The unit is fixed, whatever units the lines use, because the total has already been
        // converted.
        QCOMPARE(page->weightField()->suffixText()->text(), QStringLiteral("斤"));
    }

    void summary_data() {
        // Each list holds the number of lines and then the amount text. summary() puts the card's
        // title in front.
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<QStringList>("owing");
        QTest::addColumn<QStringList>("settled");
        QTest::newRow("paid in full")
            << Lines{line("a", "100", "100")} << QStringList{"1", "应付 100"} << QStringList{"0", "0 元"}
            << QStringList{"1", "100 元"};
        // As texts "100.00" and "100" differ; compared that way the line would wrongly count as
        // owing. The shown sum also drops the trailing zeros.
        QTest::newRow("paid as decimals compare as numbers")
            << Lines{line("a", "100.00", "100")} << QStringList{"1", "应付 100"} << QStringList{"0", "0 元"}
            << QStringList{"1", "100 元"};
        // No debt is held, so it is 100 - 40 = 60.
        QTest::newRow("partly paid, debt derived")
            << Lines{line("a", "100", "40")} << QStringList{"1", "应付 100"} << QStringList{"1", "60 元"}
            << QStringList{"0", "0 元"};
        // A debt stored in the line wins over the difference, so 55 is shown and not 60.
        QTest::newRow("partly paid, debt as held")
            << Lines{line("a", "100", "40", "55")} << QStringList{"1", "应付 100"} << QStringList{"1", "55 元"}
            << QStringList{"0", "0 元"};
        // The flag moves the line to the paid side with the 40 really paid. The 60 held as debt
        // appears nowhere, while the amount due stays 100.
        QTest::newRow("round-off counts as paid whatever its debt")
            << Lines{roundOff(line("a", "100", "40", "60"))} << QStringList{"1", "应付 100"}
            << QStringList{"0", "0 元"} << QStringList{"1", "40 元"};
        // With no should_amount the total of 80 is what is due, and as nothing was paid all of it
        // is owed.
        QTest::newRow("total stands in for an empty should")
            << Lines{withoutShould("80")} << QStringList{"1", "应付 80"} << QStringList{"1", "80 元"}
            << QStringList{"0", "0 元"};
        // 120 paid against 100 is neither owing nor settled, so the line shows up only in the
        // first group.
        QTest::newRow("overpaid is in no amount")
            << Lines{line("a", "100", "120")} << QStringList{"1", "应付 100"} << QStringList{"0", "0 元"}
            << QStringList{"0", "0 元"};
        // Due is 0.1 + 0.2 + 100 + 50 = 150.3. Only b owes, 0.2. Lines a, c and d are settled, but
        // d has no paid amount, so their sum is 0.1 + 100 = 100.1.
        QTest::newRow("mixed, exact cents")
            << Lines{line("a", "0.1", "0.1"), line("b", "0.2"), line("c", "100", "100"), roundOff(line("d", "50"))}
            << QStringList{"4", "应付 150.3"} << QStringList{"1", "0.2 元"} << QStringList{"3", "100.1 元"};
    }
    void summary() {
        QFETCH(Lines, lines);
        QFETCH(QStringList, all);
        QFETCH(QStringList, owing);
        QFETCH(QStringList, settled);
        setLines(lines);
        TruckLoadFormPage *page = open();
        QVERIFY(page);
        QCOMPARE(page->summaryTexts(0), QStringList{"当前扎账"} + all);
        QCOMPARE(page->summaryTexts(1), QStringList{"欠账"} + owing);
        QCOMPARE(page->summaryTexts(2), QStringList{"已付"} + settled);
    }

    // The fields are filled once; the card follows the lines while the page is open.
    void prefillOnceSummaryFollows() {
        // Due at opening is 100 + 10, the 10 being what byPiece() puts on its line.
        setLines({line("白菜", "100", "40"), byPiece("3", "2")});
        TruckLoadFormPage *page = open();
        QVERIFY(page);
        QCOMPARE(page->countField()->text(), QStringLiteral("3"));
        QCOMPARE(page->summaryTexts(0).mid(1), (QStringList{"2", "应付 110"}));
        // Takes out the only line by piece, so a count field that followed the lines would drop to
        // 0; it must stay at 3. The new line makes the sums 100 + 30 due, 100 - 40 = 60 owed and
        // 30 paid. The checks come without a wait, so the card has to update within these calls.
        draft().removeSaleData(1);
        draft().addSaleData(line("萝卜", "30", "30"));
        QCOMPARE(page->countField()->text(), QStringLiteral("3"));
        QCOMPARE(page->categoryField()->text(), QStringLiteral("2"));
        QCOMPARE(page->summaryTexts(0).mid(1), (QStringList{"2", "应付 130"}));
        QCOMPARE(page->summaryTexts(1).mid(1), (QStringList{"1", "60 元"}));
        QCOMPARE(page->summaryTexts(2).mid(1), (QStringList{"1", "30 元"}));
        QCOMPARE(page->dateField()->text(), QStringLiteral("2026-03-05"));
        QCOMPARE(page->dateField()->label(), QStringLiteral("扎账日期"));
        QCOMPARE(page->appBar()->title(), QStringLiteral("扎帐保存"));
    }

    // New names in the book relabel the cost fields at once; each position keeps its amount.
    void costFieldsFollowTheBook() {
        // Only positions 2 and 5 have a name, so only their fields may be visible. The other four
        // exist but are hidden.
        setCostNames({"", "运费", "", "", "装卸", ""});
        setLines({line("白菜", "100")});
        // Guarded because a save that succeeds destroys the page, which the wait near the end
        // allows for.
        QPointer<TruckLoadFormPage> page = open();
        QVERIFY(page);
        QStringList shown;
        for (int i = 1; i <= 6; ++i)
            if (page->costField(i)->isVisible())
                shown << page->costField(i)->label();
        QCOMPARE(shown, (QStringList{"运费", "装卸"}));
        edit(page->costField(2))->setFocus();
        typeText(edit(page->costField(2)), QStringLiteral("30"));
        edit(page->costField(5))->setFocus();
        typeText(edit(page->costField(5)), QStringLiteral("12.5"));

        // Position 1 gains a name, 2 gets another one and 5 loses its own. The 30 must stay with
        // position 2 under the new label and not move along with the old name.
        setCostNames({"过磅", "路费", "", "", "", ""});
        QVERIFY(page->costField(1)->isVisible());
        QCOMPARE(page->costField(2)->label(), QStringLiteral("路费"));
        QCOMPARE(edit(page->costField(2))->text(), QStringLiteral("30"));
        QVERIFY(!page->costField(5)->isVisible());
        QCOMPARE(edit(page->costField(1))->text(), QString());

        // Naming position 5 again brings back the 12.5 typed earlier: hiding a field does not
        // clear it.
        setCostNames({"", "运费", "", "", "装卸", ""});
        QCOMPARE(edit(page->costField(5))->text(), QStringLiteral("12.5"));
        pressEnterIn(edit(page->costField(5)));
        QVERIFY(env.api->waitForRequests(1));
        // Either outcome ends the wait. The null check has to come first, as the page may already
        // be gone.
        QTRY_VERIFY(!page || !page->isSaving());
        const JsonValue body = sentBody();
        QCOMPARE(body.value("cg_name_2").toString(), QStringLiteral("运费"));
        QCOMPARE(body.value("cg_amount_2").toString(), QStringLiteral("30"));
        QCOMPARE(body.value("cg_amount_5").toString(), QStringLiteral("12.5"));
        // A position without a name is left out of the body altogether, not sent empty.
        QVERIFY(!body.contains("cg_name_1"));
    }

    // ---- the request and its outcomes ----

    void sendsTheLoadAndCloses() {
        setCostNames({"", "运费", "", "", "装卸", ""});
        // The paid amounts differ on purpose: should_pay is the full 100 + 60 = 160, whatever has
        // been paid.
        const Lines lines{line("白菜", "100", "40"), line("土豆", "60", "60")};
        setLines(lines);
        env.api->on("add_car_goods", FakeApi::ok());
        QPointer<TruckLoadFormPage> page = open();
        QVERIFY(page);
        edit(page->costField(5))->setFocus();
        typeText(edit(page->costField(5)), QStringLiteral("12"));
        page->noteField()->textEdit()->setFocus();
        // The spaces around the note are there to be trimmed; the expected body has the bare text.
        typeText(page->noteField()->textEdit(), QStringLiteral(" 第3车 "));
        pressEnterIn(page->noteField()->textEdit());  // Enter saves; it starts no new line
        QVERIFY(env.api->waitForRequests(1));
        // The page going away marks the end of the save. The checks on the draft, flags and
        // overlay rely on it having finished.
        QTRY_VERIFY(!page);

        const FakeApiRequest sent = env.api->lastRequest();
        QCOMPARE(sent.relativePath, QStringLiteral("add_car_goods"));
        // Position 2 has a name but no amount and goes out as "0", while unnamed positions have no
        // keys at all. Numbers from fields travel as texts, and only the date is a number, in
        // seconds since the epoch with the time of day kept.
        const JsonValue expected{{"content", AddSaleItem::contentText(lines)},
                                 {"count", "0"},
                                 {"weight", "20"},
                                 {"category", "2"},
                                 {"date", localTime(2026, 3, 5, 9, 7, 3).toSecsSinceEpoch()},
                                 {"note", "第3车"},
                                 {"should_pay", "160"},
                                 {"cg_name_2", "运费"},
                                 {"cg_amount_2", "0"},
                                 {"cg_name_5", "装卸"},
                                 {"cg_amount_5", "12"}};
        QCOMPARE(sent.body, expected.toJson());  // key order and texts, byte for byte
        QVERIFY(!sent.header("session").isEmpty());

        QVERIFY(draft().state().saleData.isEmpty());
        QVERIFY(flagsRaised());
        QCOMPARE(m_nav->topPage()->objectName(), QStringLiteral("buyingList"));
        SaleSaveSuccessOverlay *overlay = SaleSaveSuccessOverlay::active();
        QVERIFY(overlay);
        QCOMPARE(overlay->info().title, QStringLiteral("扎帐成功"));
        // The overlay repeats the amount due and the number of lines, not the goods count of 0 in
        // the form.
        QCOMPARE(overlay->info().amount, Decimal::fromInt(160));
        QCOMPARE(overlay->info().count, 2);
        QVERIFY(env.toast.shown.isEmpty());
    }

    // Picking today keeps the current time; another day goes out as its local midnight.
    void pickedDateIsSent_data() {
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<QDateTime>("sent");
        QTest::addColumn<QString>("shown");
        // Holds the opening time; the test adds the 60 seconds by which it moves the clock, so
        // 09:08:03 is expected.
        QTest::newRow("today") << 0 << localTime(2026, 3, 5, 9, 7, 3) << "2026-03-05";
        QTest::newRow("yesterday") << 1 << localTime(2026, 3, 4) << "2026-03-04";
    }
    void pickedDateIsSent() {
        QFETCH(int, daysBack);
        QFETCH(QDateTime, sent);
        QFETCH(QString, shown);
        setLines({line("白菜", "100")});
        env.api->on("add_car_goods", FakeApi::ok());
        TruckLoadFormPage *page = open();
        QVERIFY(page);
        m_clock->advanceSecs(60);  // the picker's "now" is later than the page's opening
        if (daysBack == 0)
            sent = sent.addSecs(60);
        QLineEdit *date = edit(page->dateField());
        date->setFocus();
        QTest::keyClick(date, Qt::Key_Return);  // a picker row opens by keyboard
        // The picker is a layer inside the same window and not a window of its own, so it is found
        // through the overlay host.
        OverlayLayer *layer = OverlayHost::of(m_window.get())->topLayer();
        QVERIFY(layer);
        auto *dialog = qobject_cast<DatePickerDialog *>(layer->content());
        QVERIFY(dialog);
        // One press of Left moves the selection back a day, so no press at all confirms today.
        for (int i = 0; i < daysBack; ++i)
            QTest::keyClick(dialog->monthView(), Qt::Key_Left);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // Checked before saving, so that the request cannot go out with the old date.
        QTRY_COMPARE(page->settleDate(), sent);
        QCOMPARE(page->dateField()->text(), shown);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(env.api->waitForRequests(1));
        QCOMPARE(env.api->lastRequest().json().value("date").toInt(), sent.toSecsSinceEpoch());
    }

    void failureKeepsEverything_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("toast");
        QTest::newRow("server message") << 100500 << "该车货已结算" << "该车货已结算";
        // An empty message from the server must not lead to an empty toast, so the page's own text
        // takes its place.
        QTest::newRow("server code without text") << 100500 << "" << "保存失败";
        QTest::newRow("transport failure") << 1003 << "服务器异常，请稍后重试" << "服务器异常，请稍后重试";
    }
    void failureKeepsEverything() {
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(QString, toast);
        setCostNames({"运费"});
        const Lines lines{line("白菜", "100")};
        setLines(lines);
        env.api->on("add_car_goods", FakeApi::error(code, msg));
        TruckLoadFormPage *page = open();
        QVERIFY(page);
        edit(page->countField())->setFocus();
        // The count field already holds a prefilled 0; with all of it selected, the typed 7
        // replaces it.
        edit(page->countField())->selectAll();
        typeText(edit(page->countField()), QStringLiteral("7"));
        typeText(edit(page->costField(1)), QStringLiteral("5"));
        page->noteField()->textEdit()->setPlainText(QStringLiteral("夜班"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // Compares the whole list, so a second toast for the same failure would fail the test as
        // well.
        QTRY_COMPARE(env.toast.shown, QStringList{toast});
        QTRY_VERIFY(page->saveButton()->isEnabled());
        QVERIFY(!page->isSaving());
        QCOMPARE(m_nav->topPage(), page);
        // The lines must outlive a failed save, as the next press sends them again.
        QCOMPARE(draft().state().saleData, lines);
        QCOMPARE(page->countField()->text(), QStringLiteral("7"));
        QCOMPARE(page->costField(1)->text(), QStringLiteral("5"));
        QCOMPARE(page->noteField()->text(), QStringLiteral("夜班"));
        QVERIFY(!flagsRaised());

        // "保存" works again.
        env.api->on("add_car_goods", FakeApi::ok());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // The count includes the failed attempt, so 2 means one new request.
        QTRY_COMPARE(env.api->requestsTo("add_car_goods").size(), 2);
        QTRY_VERIFY(draft().state().saleData.isEmpty());
    }

    // Two presses send once; the button waits from the press to the outcome.
    void twoPressesSendOnce() {
        QPointer<TruckLoadFormPage> page = openWithHeldSave();
        QVERIFY(page);
        // Three tries follow by three ways: the button, Enter in a field, and the save handler
        // itself. The last one passes by the disabled button, so the page must also refuse by its
        // own state.
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(!page->saveButton()->isEnabled());
        pressEnterIn(edit(page->countField()));
        hooks(page)._onSave();
        QVERIFY(env.api->waitForHeld("add_car_goods"));
        QVERIFY(!page->saveButton()->isEnabled());
        env.api->release("add_car_goods");
        QTRY_VERIFY(!page);
        // Gives a stray second request time to arrive before the requests are counted.
        settleReplies();
        QCOMPARE(env.api->requestsTo("add_car_goods").size(), 1);
        QVERIFY(env.toast.shown.isEmpty());
    }

    // Another save of the draft is running: this one is refused in silence and can be pressed again.
    void busyDraftIsSilent() {
        setLines({line("白菜", "100")});
        env.api->hold("add_sale");
        env.api->on("add_sale", FakeApi::ok());
        env.api->on("add_car_goods", FakeApi::ok());
        TruckLoadFormPage *page = open();
        QVERIFY(page);
        // Started first and held at the server, so the draft is still busy when the page tries to
        // save. The task is kept and awaited at the end, because it must not run on into the
        // teardown.
        auto other = draft().saveSale();
        QVERIFY(env.api->waitForHeld("add_sale"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(page->saveButton()->isEnabled());
        QVERIFY(env.toast.shown.isEmpty());
        QCOMPARE(env.api->requestsTo("add_car_goods").size(), 0);
        // Has to come before waitTask(), which would otherwise wait for an answer that is still
        // held.
        env.api->release("add_sale");
        waitTask(std::move(other));
    }

    // A success that comes after the page has gone still clears the draft's lines and raises the
    // flags, but never in the draft of an account that signed in meanwhile.
    void lateSuccess_data() {
        QTest::addColumn<bool>("accountChanged");
        QTest::newRow("same account") << false;
        QTest::newRow("another account signed in") << true;
    }
    void lateSuccess() {
        QFETCH(bool, accountChanged);
        QPointer<TruckLoadFormPage> page = openWithHeldSave();
        QVERIFY(page);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QVERIFY(env.api->waitForHeld("add_car_goods"));
        // Leaves the form while its request is under way; the wait below makes sure the page is
        // destroyed before the answer comes.
        m_nav->pop();
        QTRY_VERIFY(!page);
        // Stays empty for the same account, where the late success has to clear the draft.
        Lines theirs;
        if (accountChanged) {
            // signIn() uses the same user id and token as before, so those cannot tell the two
            // sessions apart. The reset in between is what must keep the late answer away from the
            // new lines.
            SessionDataReset::clear(*env.container);
            signIn();
            theirs = {line("菠菜", "20")};
            setLines(theirs);
        }
        env.api->release("add_car_goods");
        settleReplies();
        QTRY_COMPARE(draft().state().saleData, theirs);
        QCOMPARE(flagsRaised(), !accountChanged);
        QCOMPARE(m_nav->topPage()->objectName(), QStringLiteral("buyingList"));
    }

    // After a time-out an unchanged resave is the same request again; a changed one is new.
    void retryReusesTheSession() {
        setLines({line("白菜", "100")});
        env.api->on("add_car_goods", FakeApi::error(1004, "连接超时，请稍后重试"));
        TruckLoadFormPage *page = open();
        QVERIFY(page);
        QList<QByteArray> sessions;
        // Rounds 1 and 2 send the same content and must share a session value. Round 3 changes the
        // note first and must get another.
        for (int n = 1; n <= 3; ++n) {
            if (n == 3)
                page->noteField()->textEdit()->setPlainText(QStringLiteral("改了"));
            QTest::mouseClick(page->saveButton(), Qt::LeftButton);
            QTRY_COMPARE(env.api->requestsTo("add_car_goods").size(), n);
            // A disabled button ignores clicks, so the next round may start only after this one
            // has ended.
            QTRY_VERIFY(page->saveButton()->isEnabled());
            sessions << env.api->lastRequest().header("session");
        }
        QCOMPARE(env.toast.shown.last(), QStringLiteral("连接超时，请稍后重试"));
        QCOMPARE(sessions[1], sessions[0]);
        QVERIFY(sessions[2] != sessions[0]);
    }

    // Only plain decimals reach the request: a pasted exponent or sign never gets in, and a text
    // that came in another way is refused before anything is sent.
    void numberFieldsTakePlainDecimals() {
        setCostNames({"运费"});
        setLines({line("白菜", "100")});
        TruckLoadFormPage *page = open();
        QVERIFY(page);
        for (SettingsInlineField *f : {page->countField(), page->weightField(), page->categoryField(), page->costField(1)}) {
            QLineEdit *e = edit(f);
            e->setFocus();
            e->clear();
            // Each of these must be refused whole, not cut to fit: "1.234" may not turn into
            // "1.23". 1000000.01 is just over the limit of 1000000.
            for (const QString &pasted : {QStringLiteral("1e3"), QStringLiteral("-5"), QStringLiteral("NaN"),
                                         QStringLiteral("1000000.01"), QStringLiteral("1.234")}) {
                QApplication::clipboard()->setText(pasted);
                e->paste();
                QCOMPARE(e->text(), QString());
            }
            QApplication::clipboard()->setText(QStringLiteral("12.5"));
            e->paste();
            QCOMPARE(f->text(), QStringLiteral("12.5"));
        }
        // setText() puts the text in directly, past the check that stopped the pastes, so the save
        // itself has to catch it.
        edit(page->weightField())->setText(QStringLiteral("-5"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QCOMPARE(env.toast.shown.last(), QStringLiteral("总重量只能填写数字，最多两位小数，不超过1000000"));
        // A request that should not happen cannot be waited for, so the test allows a short time
        // for one to show up.
        QTest::qWait(50);
        QCOMPARE(env.api->requestCount(), 0);
        QVERIFY(page->saveButton()->isEnabled());
    }

    void noLinesSendNothing() {
        TruckLoadFormPage *page = open();
        QVERIFY(page);
        // The draft is empty here, as nothing called setLines(). The sums are 0, but the category
        // still starts at its minimum of 1.
        QCOMPARE(page->summaryTexts(0).mid(1), (QStringList{"0", "应付 0"}));
        QCOMPARE(page->categoryField()->text(), QStringLiteral("1"));
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QCOMPARE(env.toast.shown, QStringList{"请先添加记账"});
        QTest::qWait(50);
        QCOMPARE(env.api->requestCount(), 0);
    }

    // ---- keyboard and window ----

    void keyboardAlone() {
        // With names at 2 and 5 only, the Tab order also shows that hidden cost fields are
        // skipped.
        setCostNames({"", "运费", "", "", "装卸", ""});
        setLines({line("白菜", "100")});
        TruckLoadFormPage *page = open();
        QVERIFY(page);
        QTRY_COMPARE(QApplication::focusWidget(), edit(page->countField()));
        QVERIFY(page->countField()->lineEdit()->hasSelectedText());  // typing replaces the prefilled total
        QList<QWidget *> order;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget();
        }
        const QList<QWidget *> expected{edit(page->weightField()), edit(page->categoryField()),
                                        edit(page->costField(2)),  edit(page->costField(5)),
                                        page->noteField()->textEdit(), page->saveButton()};
        QCOMPARE(order, expected);
        // Focus is on the save button after six Tabs; two steps back pass the note and reach cost
        // field 5.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), edit(page->costField(5)));
        // Back to the date: a picker row is reached by Tab like the others.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), edit(page->dateField()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(m_nav->topPage()->objectName(), QStringLiteral("buyingList"));
        QCOMPARE(draft().state().saleData.size(), 1);  // leaving keeps the lines
    }

    // "设置" opens the cost-name settings over the page, which stays underneath.
    void settingsOpensOverThePage() {
        // A plain widget stands in for the settings page, so the test covers the navigation alone.
        // init() clears the router again before the next test.
        RouteTable::define(MoRoutes::router(), QStringLiteral("/car_goods_setting"), [](const RouteArgs &) {
            auto *stand = new QWidget;
            stand->setObjectName(QStringLiteral("costNames"));
            return stand;
        });
        setLines({line("白菜", "100")});
        TruckLoadFormPage *page = open();
        QVERIFY(page);
        QCOMPARE(page->appBar()->actionButtons().size(), 1);
        QTest::mouseClick(page->appBar()->actionButtons().first(), Qt::LeftButton);
        // Three deep: the buying list, the form at index 1, and the settings on top.
        QTRY_COMPARE(m_nav->depth(), 3);
        QCOMPARE(m_nav->routeNames().last(), QStringLiteral("/car_goods_setting"));
        QCOMPARE(m_nav->pageAt(1), page);
    }

    // The body is at most 920 wide and follows the window both ways.
    void followsResizes() {
        setCostNames({"运费"});
        setLines({line("白菜", "100")});
        TruckLoadFormPage *page = open();
        QVERIFY(page);
        // Looks the form up on each call, so the width is read after the latest layout.
        auto formWidth = [&] { return page->findChild<QWidget *>(QStringLiteral("settleForm"))->width(); };
        for (int width : {1280, 500, 1280}) {
            m_window->resize(width, 800);
            QTest::qWait(30);
            // At 1280 the cap applies and gives 920 - 28 = 892; at 500 the window decides and
            // gives 472. The last 1280 checks that the form grows back.
            const int expected = std::min(width, TruckLoadFormPage::kMaxWidth) - 24 - 4;
            QCOMPARE(formWidth(), expected);
            QCOMPARE(page->countField()->width(), page->costField(1)->width());
            // Equal widths could still be shifted against each other, so the right edges of the
            // boxes are compared too.
            QCOMPARE(page->countField()->boxRect().right(), page->costField(1)->boxRect().right());
        }
    }
};

// Supplies main() with the QApplication that widgets and the clipboard need. As the class is
// declared in a source file, the .moc include below has to follow it to bring in its meta-object
// code.
QTEST_MAIN(TestCarSettlePage)
#include "tst_car_settle_page.moc"
