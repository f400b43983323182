// The shipped program, in this process: the runner's window code on the Qt platform and the engine
// loading the app library that this build folder made, against FakeApi with a seeded ledger.
// Keys are pressed as a user presses them (they cannot reach another process offscreen); each
// screen that lands adds its step to the road.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

#include "app_main.h"
#include "common/build_settings.h"
#include "data/debt_buyer_info.h"
#include "routers/route_navigator.h"
#include "common/mo_storage.h"
#include "widgets/toast_layer.h"
#include "net/net_utils.h"
#include "settings/operator_page.h"
#include "e2e/e2e_driver.h"
#include "e2e/seeded_ledger.h"
#include "run_program.h"
#include "runner/runner_test_platform.h"
#include "support/test_env.h"
#include "support/widget_helpers.h"
#include "util/string_extension.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_text.h"

namespace {

const QString kDataDir = QStringLiteral(MIROLTA_APP_DATA_DIR);

// The program's own engine set-up, with the data folder of this build instead of one beside the
// test binary.
runner::EngineWindow::ControllerFactory buildFolderEngine() {
    return [](int width, int height, const engine::EngineProject &project) {
        engine::EngineProject built = engine::EngineProject::fromDataFolder(kDataDir);
        built.entryArguments = project.entryArguments;
        return std::make_unique<engine::ViewController>(width, height, built);
    };
}

}  // namespace

class TestE2eMainRoad : public QObject {
    Q_OBJECT

    std::optional<TestStore> m_store;
    std::unique_ptr<FakeApi> m_api;
    SeededLedger m_ledger;
    e2e::Driver m_driver;

    QWidget *programWindow() const {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowTitle() == QStringLiteral("岚舟记账") && w->isVisible())
                return w;
        }
        return nullptr;
    }

    // ---- the road, one step per screen ----

    // A first start shows the guide; its pages turn with the keys and Enter on the last one enters.
    void passesGuide() {
        QWidget *window = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (window = programWindow()) != nullptr; }, 15000),
                 "the program window never showed");
        m_driver.setWindow(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY2(m_driver.waitForPage(QStringLiteral("SplashPage"), 15000), qPrintable(m_driver.currentPage()));
        QCOMPARE(m_driver.currentRoute(), QStringLiteral("/"));
        m_driver.shot(QStringLiteral("01_guide"));
        QVERIFY2(m_driver.focused() && m_driver.focused()->objectName() == QStringLiteral("SplashPage"),
                 qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Right);
        m_driver.press(Qt::Key_PageDown);
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("LoginPage")), qPrintable(m_driver.currentPage()));
        m_driver.shot(QStringLiteral("02_login"));
    }

    // For a failure's message: where the program stands and what it last asked the server.
    QString pageAndRequests() const {
        QStringList paths;
        for (const FakeApiRequest &r : m_api->requests())
            paths << r.path;
        auto *toast = m_driver.window() ? m_driver.window()->findChild<ToastLayer *>() : nullptr;
        QStringList fields;
        for (QWidget *w : m_driver.visibleWidgets())
            if (w->inherits("QLineEdit") || w->inherits("QAbstractButton"))
                fields << e2e::propertyTexts(w).join(QLatin1Char('|')) + (w->isEnabled() ? "" : "(off)");
        return m_driver.currentPage() + QStringLiteral("; focus ") + m_driver.describeFocus() +
               QStringLiteral("; fields ") + fields.join(QLatin1Char(' ')) + QStringLiteral("; last toast ") +
               (toast ? toast->text() : QString()) +
               QStringLiteral("; requests ") + paths.mid(qMax(0, paths.size() - 8)).join(QLatin1Char(' '));
    }

    void signsInByKeyboard() {
        QVERIFY2(m_driver.tabTo(QStringLiteral("请输入 11 位手机号")), qPrintable(m_driver.describeFocus()));
        m_driver.type(m_ledger.phone);
        m_driver.press(Qt::Key_Tab);
        QVERIFY2(e2e::propertyTexts(m_driver.focused()).contains(QStringLiteral("请输入登录密码")),
                 qPrintable(m_driver.describeFocus()));
        m_driver.type(m_ledger.password);
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(pageAndRequests()));
        m_driver.shot(QStringLiteral("03_home"));

        const QList<FakeApiRequest> signIns = m_api->requestsTo(QStringLiteral("sign_in"));
        QCOMPARE(signIns.size(), 1);
        QVERIFY(signIns.first().signatureOk);
    }

    // The summary card shows the ledger's totals as the server sent them.
    void dashboardShowsTotals() {
        QWidget *card = nullptr;
        QVERIFY(m_driver.waitFor([&] { return (card = m_driver.visibleNamed(QStringLiteral("DebtSummaryCard"))); }));
        const QStringList expected = {
            QStringLiteral("陈老板，您好"),
            QStringLiteral("7笔"),
            QStringLiteral("3笔"),
            QStringLiteral("￥1500.5"),
            QStringLiteral("2笔"),
            QStringLiteral("￥300"),
        };
        auto shown = [&] { return e2e::drawnStrings(card); };
        const bool all = m_driver.waitFor([&] {
            const QStringList texts = shown();
            return std::all_of(expected.cbegin(), expected.cend(), [&](const QString &t) { return texts.contains(t); });
        });
        QVERIFY2(all, qPrintable(shown().join(QLatin1String(" | "))));

        // The open debt rolls up to its figure.
        QWidget *counter = card->findChild<QWidget *>(QStringLiteral("debtCounter"));
        QVERIFY(counter);
        QVERIFY2(m_driver.waitFor([&] { return e2e::drawnStrings(counter).join(QString()) == QStringLiteral("¥12345.67"); }),
                 qPrintable(e2e::drawnStrings(counter).join(QLatin1String(" | "))));
        QVERIFY(m_driver.find(QStringLiteral("¥12345.67")));
        m_driver.shot(QStringLiteral("04_dashboard_totals"));

        const QList<FakeApiRequest> totals = m_api->requestsTo(QStringLiteral("total_statistics"));
        QVERIFY(!totals.isEmpty());
        QCOMPARE(totals.last().header("token"), m_ledger.token.toUtf8());
    }

    // The shell's add button opens the record tab by keyboard; the first-use guide takes the
    // focus on its default button, Enter closes it, Ctrl+1..3 switch the modes and Esc goes back.
    void opensRecordTabByKeyboard() {
        QVERIFY2(m_driver.tabTo(QStringLiteral("新增记账")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("AddSalePage")), qPrintable(m_driver.currentPage()));
        QCOMPARE(m_driver.currentRoute(), QStringLiteral("/add_sale_page"));
        const auto guideFocused = [&] {
            return m_driver.focused() &&
                   e2e::propertyTexts(m_driver.focused()).contains(QStringLiteral("知道了，开始记账"));
        };
        QVERIFY2(m_driver.waitFor(guideFocused), qPrintable(m_driver.describeFocus()));
        QVERIFY(m_driver.find(QStringLiteral("新手引导")));
        m_driver.shot(QStringLiteral("05_record_guide"));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return !m_driver.find(QStringLiteral("新手引导")); }));

        for (const QString &mode : {QStringLiteral("明细记账"), QStringLiteral("快速记账"), QStringLiteral("批量记账")})
            QVERIFY2(m_driver.find(mode), qPrintable(mode));
        QVERIFY(m_driver.find(QStringLiteral("所有货品")));
        m_driver.press(Qt::Key_2, Qt::ControlModifier);
        m_driver.press(Qt::Key_1, Qt::ControlModifier);
        QVERIFY(m_driver.waitFor([&] {
            return !m_api->requestsTo(QStringLiteral("goods_list")).isEmpty() &&
                   !m_api->requestsTo(QStringLiteral("buyer_list")).isEmpty();
        }));
        QTest::qWait(300);  // the fade-in has ended for the picture
        m_driver.shot(QStringLiteral("06_record_tab"));
        const QString focusBeforeEsc = m_driver.describeFocus();
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(focusBeforeEsc));
    }

    // The dashboard's "买家管理" opens the buyer list, which lists the ledger's buyer.
    void opensBuyerList() {
        QVERIFY2(m_driver.tabTo(QStringLiteral("买家管理")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("BuyerListPage")), qPrintable(m_driver.currentPage()));
        QAbstractScrollArea *list = nullptr;
        QVERIFY(m_driver.waitFor(
            [&] { return (list = qobject_cast<QAbstractScrollArea *>(m_driver.visibleNamed(QStringLiteral("buyerList")))); }));
        auto rows = [&] { return e2e::drawnStrings(list->viewport()); };
        QVERIFY2(m_driver.waitFor([&] { return rows().contains(m_ledger.buyerName) && rows().contains(m_ledger.buyerMobile); }),
                 qPrintable(rows().join(QLatin1String(" | "))));
        m_driver.shot(QStringLiteral("10_buyer_list"));
        const QList<FakeApiRequest> loads = m_api->requestsTo(QStringLiteral("buyer_list"));
        QVERIFY(!loads.isEmpty());
        QCOMPARE(loads.last().header("token"), m_ledger.token.toUtf8());
    }

    static QString describeChip(QWidget *chip) {
        return QStringLiteral("chip %1 < %2").arg(chip->width()).arg(chip->sizeHint().width());
    }

    // The "我的" tab by keyboard: the font-size sheet picks "大" with the arrows and Enter, the
    // choice is stored and the tab's text grows at once; Esc closes the sheet unchanged.
    void changesFontSizeByKeyboard() {
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        QVERIFY2(m_driver.tabTo(QStringLiteral("我的")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        KitText *name = nullptr;
        QVERIFY(m_driver.waitFor(
            [&] { return (name = qobject_cast<KitText *>(m_driver.visibleNamed(QStringLiteral("profileName")))); }));
        const qreal before = name->pixelSize();
        QVERIFY2(m_driver.tabTo(QStringLiteral("字体大小")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->accessibleName() == QStringLiteral("标准"); }));
        m_driver.shot(QStringLiteral("20_font_sheet"));
        m_driver.press(Qt::Key_Down);
        QCOMPARE(m_driver.focused()->accessibleName(), QStringLiteral("大"));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return qFuzzyCompare(MoStorage::fontScale(), 1.12); }));
        // The keys are back on the row that opened the sheet.
        QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->accessibleName() == QStringLiteral("字体大小"); }),
                 qPrintable(m_driver.describeFocus()));
        QVERIFY2(m_driver.waitFor([&] { return name->pixelSize() > before; }), qPrintable(QString::number(name->pixelSize())));
        QVERIFY(m_driver.waitForNoText(QStringLiteral("调整全局文字显示大小，不改变页面布局结构")));
        for (QWidget *chip : m_driver.window()->findChildren<QWidget *>(QStringLiteral("settingsValueChip"))) {
            m_driver.waitFor([&] { return !chip->isVisible() || chip->width() >= chip->sizeHint().width(); }, 3000);
            QVERIFY2(!chip->isVisible() || chip->width() >= chip->sizeHint().width(), qPrintable(describeChip(chip)));
        }
        m_driver.shot(QStringLiteral("21_font_large"));

        QVERIFY2(m_driver.tabTo(QStringLiteral("字体大小")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->accessibleName() == QStringLiteral("大"); }));
        m_driver.press(Qt::Key_Escape);
        QVERIFY(m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->accessibleName() == QStringLiteral("字体大小"); }));
        QVERIFY(qFuzzyCompare(MoStorage::fontScale(), 1.12));
    }

    // "操作员管理" by keyboard: "新增", the four fields and "发送验证码", then save: one
    // `bind_operator` with the hashed password, and the new operator in the list.
    void addsOperatorByKeyboard() {
        // The server lists the operator once it was bound.
        const JsonValue added{{"id", 31},       {"name", "XiaoZhou"}, {"mobile", "13900000031"},
                              {"can_sale", 1},  {"can_repay", 1},     {"can_modify", 1}};
        auto bound = std::make_shared<std::atomic<bool>>(false);
        m_api->on(QStringLiteral("operator_list"), [bound, added](const FakeApiRequest &) {
            return FakeApi::ok(*bound ? JsonValue(JsonValue::Array{added}) : JsonValue(JsonValue::Array{}));
        });
        m_api->on(QStringLiteral("auth_code"), FakeApi::ok());
        m_api->on(QStringLiteral("bind_operator"), [bound, added](const FakeApiRequest &) {
            *bound = true;
            return FakeApi::ok(added);
        });
        const auto inField = [](const QString &name) {
            return [name](QWidget *w) {
                if (!qobject_cast<QLineEdit *>(w))
                    return false;
                for (QWidget *p = w; p; p = p->parentWidget())
                    if (p->objectName() == name)
                        return true;
                return false;
            };
        };
        QVERIFY2(m_driver.tabTo(QStringLiteral("操作员管理")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("OperatorPage")), qPrintable(m_driver.currentPage()));
        QVERIFY2(m_driver.tabTo(QStringLiteral("新增")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Space);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("AddOperatorPage")), qPrintable(m_driver.currentPage()));
        const QList<QPair<QString, QString>> entries{{QStringLiteral("name"), QStringLiteral("XiaoZhou")},
                                                     {QStringLiteral("mobile"), QStringLiteral("13900000031")},
                                                     {QStringLiteral("password"), QStringLiteral("zhou123")}};
        for (const auto &[field, text] : entries) {
            QVERIFY2(m_driver.tabTo(inField(field)), qPrintable(m_driver.describeFocus()));
            m_driver.type(text);
        }
        QVERIFY2(m_driver.tabTo([](QWidget *w) { return w->objectName() == QStringLiteral("codeButton"); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("auth_code")).size() == 1; }));
        QVERIFY2(m_driver.tabTo(inField(QStringLiteral("authCode"))), qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("2468"));
        m_driver.shot(QStringLiteral("30_add_operator"));
        QVERIFY2(m_driver.tabTo(QStringLiteral("保存操作员")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("OperatorPage")), qPrintable(m_driver.currentPage()));
        QCOMPARE(m_api->requestsTo(QStringLiteral("bind_operator")).size(), 1);
        const JsonValue expected{{"name", "XiaoZhou"},
                                 {"mobile", "13900000031"},
                                 {"password", net_utils::generateMd5(QStringLiteral("zhou123"))},
                                 {"auth_code", "2468"},
                                 {"can_sale", 1},
                                 {"can_modify", 1},
                                 {"can_repay", 1}};
        QCOMPARE(m_api->requestsTo(QStringLiteral("bind_operator")).first().json(), expected);
        auto *page = qobject_cast<OperatorPage *>(m_driver.visibleNamed(QStringLiteral("OperatorPage")));
        QVERIFY(page);
        QVERIFY(m_driver.waitFor([&] {
            return page->rows().size() == 1 && page->rows().first().name == QStringLiteral("XiaoZhou");
        }));
        m_driver.shot(QStringLiteral("31_operator_list"));
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
    }

    // The operator list by keys: Delete on the focused row asks what the swipe's "删除" asks, and
    // Enter confirms: one deletion is sent and the operator leaves the list.
    void deletesOperatorByDeleteKey() {
        // As a server would: the list holds the operator until its deletion arrived (the page
        // reloads the list after the write, and the reload must not bring the row back).
        const JsonValue bound{{"id", 31},       {"name", "XiaoZhou"}, {"mobile", "13900000031"},
                              {"can_sale", 1},  {"can_repay", 1},     {"can_modify", 1}};
        auto deleted = std::make_shared<std::atomic<bool>>(false);
        m_api->on(QStringLiteral("operator_list"), [deleted, bound](const FakeApiRequest &) {
            return FakeApi::ok(*deleted ? JsonValue(JsonValue::Array{}) : JsonValue(JsonValue::Array{bound}));
        });
        m_api->on(QStringLiteral("modify_operator"), [deleted](const FakeApiRequest &) {
            *deleted = true;
            return FakeApi::ok();
        });
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        QVERIFY2(m_driver.tabTo(QStringLiteral("操作员管理")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("OperatorPage")), qPrintable(m_driver.currentPage()));
        auto *page = qobject_cast<OperatorPage *>(m_driver.visibleNamed(QStringLiteral("OperatorPage")));
        QVERIFY(page);
        QVERIFY(m_driver.waitFor([&] { return page->rows().size() == 1; }));
        QVERIFY2(m_driver.tabTo([](QWidget *w) { return w->inherits("QAbstractItemView"); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Delete);
        QVERIFY(m_driver.waitForText(QStringLiteral("确定")));
        QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() && !page->isAncestorOf(m_driver.focused()); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.shot(QStringLiteral("32_delete_operator"));
        QVERIFY(m_api->requestsTo(QStringLiteral("modify_operator")).isEmpty());
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("modify_operator")).size() == 1; }));
        const JsonValue body = m_api->requestsTo(QStringLiteral("modify_operator")).first().json();
        QCOMPARE(body.value(QStringLiteral("id")).toText(), QStringLiteral("31"));
        QCOMPARE(body.value(QStringLiteral("is_delete")).toText(), QStringLiteral("1"));
        QVERIFY(m_driver.waitFor([&] { return page->rows().isEmpty(); }));
        // The deletion's loading overlay refuses Esc while it is up.
        QVERIFY(m_driver.waitFor([&] { return !m_driver.visibleNamed(QStringLiteral("loadingOverlay")); }));
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
    }

    // "账本设置" by keys: Enter on "抹零结清金额上限" opens its dialog with the caret in the field;
    // Enter there sends the new limit, and Space on "确定" sends the next one.
    void setsRoundOffLimitByKeyboard() {
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        QVERIFY2(m_driver.tabTo(QStringLiteral("我的")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.tabTo(QStringLiteral("账本设置")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("BookSettingPage")), qPrintable(m_driver.currentPage()));
        const auto inField = [&] { return m_driver.focused() && m_driver.focused()->objectName() == QStringLiteral("setting_input"); };
        const QList<std::pair<QString, bool>> changes{{QStringLiteral("50"), false}, {QStringLiteral("80.5"), true}};
        for (const auto &[limit, byButton] : changes) {
            QVERIFY2(m_driver.tabTo(QStringLiteral("抹零结清金额上限")), qPrintable(m_driver.describeFocus()));
            m_driver.press(Qt::Key_Return);
            QVERIFY2(m_driver.waitFor(inField), qPrintable(m_driver.describeFocus()));
            m_driver.press(Qt::Key_A, Qt::ControlModifier);
            m_driver.type(limit);
            const qsizetype sent = m_api->requestsTo(QStringLiteral("modify_book")).size();
            if (byButton) {
                QVERIFY2(m_driver.tabTo(QStringLiteral("确定")), qPrintable(m_driver.describeFocus()));
                m_driver.shot(QStringLiteral("33_limit_dialog"));
                m_driver.press(Qt::Key_Space);
            } else {
                m_driver.press(Qt::Key_Return);
            }
            QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("modify_book")).size() == sent + 1; }));
            QCOMPARE(m_api->requestsTo(QStringLiteral("modify_book")).last().json(), (JsonValue{{"ml_amount", limit}}));
            QVERIFY(m_driver.waitFor([&] { return !m_driver.visibleNamed(QStringLiteral("setting_input")); }));
            QVERIFY2(m_driver.waitForText(limit + QStringLiteral("元")), qPrintable(limit));
            QVERIFY(m_driver.waitFor([&] { return !m_driver.visibleNamed(QStringLiteral("loadingOverlay")); }));
        }
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
    }

    // "锁屏密码" on the settings tab by keys: Space on its switch opens the lock page, the code is
    // typed twice on the keyboard and stored with the account.
    void setsLockByKeyboard() {
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        QVERIFY2(m_driver.tabTo(QStringLiteral("我的")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.tabTo(QStringLiteral("锁屏密码")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Space);
        QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->objectName() == QStringLiteral("screenLockRoute"); }),
                 qPrintable(m_driver.describeFocus()));
        QVERIFY(m_driver.waitForText(QStringLiteral("设置锁屏密码")));
        m_driver.type(QStringLiteral("2580"));
        QVERIFY(m_driver.waitForText(QStringLiteral("请再次确认密码")));
        m_driver.shot(QStringLiteral("50_lock_create"));
        m_driver.type(QStringLiteral("2580"));
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("modify_user_info")).size() == 1; }));
        QCOMPARE(m_api->requestsTo(QStringLiteral("modify_user_info")).first().json(), (JsonValue{{"lock_pwd", "2580"}}));
        QVERIFY(m_driver.waitForText(QStringLiteral("设置成功")));
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        QVERIFY(m_driver.waitForText(QStringLiteral("锁屏已启用")));
    }

    // The program started again with a locked account opens on the unlock page; the code typed
    // on the keyboard opens the home shell.
    void unlocksAtStartByKeyboard() {
        QWidget *window = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (window = programWindow()) != nullptr; }, 15000),
                 "the program window never showed");
        m_driver.setWindow(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->objectName() == QStringLiteral("screenLockRoute"); },
                                  15000),
                 qPrintable(m_driver.describeFocus()));
        QVERIFY(m_driver.waitForText(QStringLiteral("请输入锁屏密码")));
        m_driver.shot(QStringLiteral("51_lock_at_start"));
        m_driver.press(Qt::Key_Escape);  // refused
        m_driver.type(QStringLiteral("25"));
        m_driver.press(Qt::Key_Backspace);
        m_driver.type(QStringLiteral("580"));
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        QVERIFY(!m_driver.find(QStringLiteral("请输入锁屏密码")));
        QVERIFY(m_driver.waitForText(QStringLiteral("陈老板，您好")));
    }

    // "重置登录密码" by keyboard: the new password, "获取验证码" and the code, then the button:
    // one `reset_pwd` with the bound mobile and the hash, and back on the tab still signed in.
    void resetsPasswordByKeyboard() {
        m_api->on(QStringLiteral("auth_code"), FakeApi::ok());
        m_api->on(QStringLiteral("reset_pwd"), FakeApi::ok());
        const auto edit = [](const QString &label) {
            return [label](QWidget *w) { return qobject_cast<QLineEdit *>(w) && w->accessibleName() == label; };
        };
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        QVERIFY2(m_driver.tabTo(QStringLiteral("我的")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.tabTo(QStringLiteral("重置登录密码")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("ModifyPwdPage")), qPrintable(m_driver.currentPage()));
        QVERIFY2(m_driver.tabTo(edit(QStringLiteral("新密码"))), qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("fresh-2026"));
        QVERIFY2(m_driver.tabTo([](QWidget *w) { return w->objectName() == QStringLiteral("codeButton"); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("auth_code")).size() == 1; }));
        QVERIFY2(m_driver.tabTo(edit(QStringLiteral("短信验证码"))), qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("1357"));
        m_driver.shot(QStringLiteral("40_reset_password"));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        QCOMPARE(m_api->requestsTo(QStringLiteral("reset_pwd")).size(), 1);
        const JsonValue expected{{"mobile", SeededLedger{}.phone},
                                 {"auth_code", "1357"},
                                 {"password", net_utils::generateMd5(QStringLiteral("fresh-2026"))}};
        QCOMPARE(m_api->requestsTo(QStringLiteral("reset_pwd")).first().json(), expected);
        QVERIFY(m_driver.waitForText(QStringLiteral("修改密码成功")));
    }

    // "设置推荐人" by keyboard: the number and Enter; one `recommend`, and the tab's row shows it.
    void setsReferrerByKeyboard() {
        m_api->on(QStringLiteral("recommend"), FakeApi::ok());
        QVERIFY2(m_driver.tabTo(QStringLiteral("设置推荐人")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("RecommondPage")), qPrintable(m_driver.currentPage()));
        QVERIFY2(m_driver.tabTo([](QWidget *w) {
                     return qobject_cast<QLineEdit *>(w) && w->accessibleName() == QStringLiteral("推荐人手机号");
                 }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("13700001111"));
        m_driver.shot(QStringLiteral("41_referrer"));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        QCOMPARE(m_api->requestsTo(QStringLiteral("recommend")).size(), 1);
        QCOMPARE(m_api->requestsTo(QStringLiteral("recommend")).first().json(), (JsonValue{{"mobile", "13700001111"}}));
        QVERIFY(m_driver.waitForText(QStringLiteral("13700001111")));
    }

    // The record tab's detailed form, typed without the mouse: goods by F2, the buyer by F3, the
    // numbers by Tab and Enter, saved by Ctrl+S.
    void recordsDetailedSaleByKeyboard() {
        QVERIFY2(m_driver.tabTo(QStringLiteral("新增记账")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/add_sale_page")), qPrintable(m_driver.currentRoute()));
        QVERIFY(m_driver.waitForText(QStringLiteral("货品数量")));
        const auto inOverlay = [&] {
            QWidget *f = m_driver.focused();
            return f && f->inherits("QLineEdit") && !m_driver.topRoute()->isAncestorOf(f);
        };
        m_driver.press(Qt::Key_F2);
        QVERIFY2(m_driver.waitFor(inOverlay), qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("bc"));  // by initials
        m_driver.press(Qt::Key_Return);
        // The goods' price is in 单价 and the keyboard is in 货品数量.
        QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->accessibleName() == QStringLiteral("货品数量"); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_F3);
        QVERIFY2(m_driver.waitFor(inOverlay), qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("zs"));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->accessibleName() == QStringLiteral("货品数量"); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Backspace);
        m_driver.type(QStringLiteral("4"));   // 货品数量; weight pricing next
        m_driver.press(Qt::Key_Tab);          // the 按件计价 switch is a Tab stop, left off
        QVERIFY2(m_driver.focused() && m_driver.focused()->accessibleName() == QStringLiteral("按件计价"),
                 qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Tab);
        m_driver.type(QStringLiteral("10"));  // 货品重量
        m_driver.press(Qt::Key_Return);       // 单价, the goods' 2.5 selected (Enter passes the switches)
        QVERIFY2(m_driver.tabTo([](QWidget *w) { return w->accessibleName() == QStringLiteral("已收"); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("5"));
        QVERIFY(m_driver.waitForText(QStringLiteral("25")));
        m_driver.shot(QStringLiteral("07_detailed_sale"));
        // The first answer is a dropped connection (1002): the keyboard is back in the form and
        // Ctrl+S again sends the retry with the same session, which records the sale once.
        auto answers = std::make_shared<std::atomic<int>>(0);
        m_api->on(QStringLiteral("add_sale"), [answers](const FakeApiRequest &) {
            return answers->fetch_add(1) == 0 ? FakeApi::error(1002, QStringLiteral("网络连接失败")) : FakeApi::ok();
        });
        m_driver.press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("add_sale")).size() == 1; }),
                 qPrintable(m_driver.describeFocus()));
        QVERIFY(m_driver.waitForText(QStringLiteral("网络连接失败")));
        QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->inherits("QLineEdit"); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("add_sale")).size() == 2; }));
        const QList<FakeApiRequest> sends = m_api->requestsTo(QStringLiteral("add_sale"));
        QCOMPARE(sends[1].header("session"), sends[0].header("session"));
        QVERIFY(!sends[0].header("session").isEmpty());
        const FakeApiRequest sent = sends.last();
        QVERIFY(sent.signatureOk);
        const QString content = sent.json().value(QStringLiteral("content")).toString();
        for (const char *part : {R"("buyer_id":12)", R"("goods_name":"白菜")", R"("weight":"10")", R"("unit":"2.5")",
                                 R"("total_amount":"25")", R"("real_amount":"5")", R"("debt":"20")"})
            QVERIFY2(content.contains(QString::fromUtf8(part)), qPrintable(content));
        QVERIFY(m_driver.waitForText(QStringLiteral("记账成功")));
        m_driver.shot(QStringLiteral("08_saved"));
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.describeFocus()));
    }

    // The batch mode, typed without the mouse: Ctrl+3 shows it, a submit without lines is refused,
    // the buyer comes by Enter on its field, two lines are typed into the grid (goods by F2, the
    // numbers by Tab and Enter) and Ctrl+S sends them as one sale.
    void recordsBatchByKeyboard() {
        QVERIFY(m_driver.waitFor([&] { return !m_driver.find(QStringLiteral("记账成功")); }));
        QVERIFY2(m_driver.tabTo(QStringLiteral("新增记账")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/add_sale_page")), qPrintable(m_driver.currentRoute()));
        m_driver.press(Qt::Key_3, Qt::ControlModifier);
        QVERIFY(m_driver.waitForText(QStringLiteral("提交批量记录")));
        const qsizetype salesBefore = m_api->requestsTo(QStringLiteral("add_sale")).size();
        QVERIFY2(m_driver.tabTo(QStringLiteral("买家")), qPrintable(m_driver.describeFocus()));
        QWidget *buyerField = m_driver.focused();
        m_driver.press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_driver.waitForText(QStringLiteral("请先添加批量记录")));
        QCOMPARE(m_api->requestsTo(QStringLiteral("add_sale")).size(), salesBefore);

        const auto inOverlay = [&] {
            QWidget *f = m_driver.focused();
            return f && f->inherits("QLineEdit") && !m_driver.topRoute()->isAncestorOf(f);
        };
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitFor(inOverlay), qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("ww"));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitFor([&] { return e2e::drawnStrings(buyerField).contains(m_ledger.buyerName); }),
                 qPrintable(e2e::drawnStrings(buyerField).join(QLatin1String(" | "))));
        QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() == buyerField; }), qPrintable(m_driver.describeFocus()));

        // Into the grid's draft row; each line: goods by F2, then count, Tab, weight.
        const auto inGrid = [&](QWidget *w) { return w->inherits("QLineEdit") && m_driver.topRoute()->isAncestorOf(w); };
        QVERIFY2(m_driver.tabTo(inGrid), qPrintable(m_driver.describeFocus()));
        const auto typeLine = [&](const QString &count, const QString &weight) {
            m_driver.press(Qt::Key_F2);
            QVERIFY2(m_driver.waitFor(inOverlay), qPrintable(m_driver.describeFocus()));
            m_driver.type(QStringLiteral("bc"));
            m_driver.press(Qt::Key_Return);
            QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() && inGrid(m_driver.focused()); }),
                     qPrintable(m_driver.describeFocus()));
            m_driver.type(count);
            m_driver.press(Qt::Key_Tab);
            m_driver.type(weight);
            m_driver.press(Qt::Key_Return);  // down to the draft row
        };
        typeLine(QStringLiteral("4"), QStringLiteral("10"));
        typeLine(QStringLiteral("2"), QStringLiteral("4"));
        QVERIFY(m_driver.waitForText(QStringLiteral("共 2 条")));
        m_driver.shot(QStringLiteral("09_batch_grid"));
        m_driver.press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("add_sale")).size() > salesBefore; }));
        const FakeApiRequest sent = m_api->requestsTo(QStringLiteral("add_sale")).last();
        QVERIFY(sent.signatureOk);
        const JsonValue lines = JsonValue::parse(sent.json().value(QStringLiteral("content")).toString());
        QCOMPARE(lines.size(), 2);
        const QStringList weights{QStringLiteral("10"), QStringLiteral("4")};
        const QStringList totals{QStringLiteral("25"), QStringLiteral("10")};
        for (int i = 0; i < 2; ++i) {
            const JsonValue &line = lines.at(i);
            QCOMPARE(line.value(QStringLiteral("buyer_id")).toInt(), qint64(31));
            QCOMPARE(line.value(QStringLiteral("goods_name")).toString(), QStringLiteral("白菜"));
            QCOMPARE(line.value(QStringLiteral("weight")).toString(), weights[i]);
            QCOMPARE(line.value(QStringLiteral("total_amount")).toString(), totals[i]);
            QVERIFY(line.value(QStringLiteral("sale_date")).toInt() > 0);
        }
        QCOMPARE(lines.at(0).value(QStringLiteral("sale_date")).toInt(), lines.at(1).value(QStringLiteral("sale_date")).toInt());
        QVERIFY(m_driver.waitForText(QStringLiteral("记账成功")));
        QVERIFY(m_driver.waitForText(StringExtension::isolated(m_ledger.buyerName) + QStringLiteral(" · 共2笔")));
        QVERIFY(m_driver.waitForText(QStringLiteral("共 0 条")));
        QVERIFY(m_driver.waitForNoText(QStringLiteral("记账成功")));  // the overlay has run its course
        m_driver.shot(QStringLiteral("09_batch_saved"));
    }

    // The batch page's list layout ("逐条"): "添加" opens the line form over the page, the line is
    // typed (goods by F2, count, Enter, weight), "确定" lists its card, and Ctrl+S sends it.
    void recordsBatchLineFormByKeyboard() {
        QVERIFY2(m_driver.tabTo(QStringLiteral("买家")), qPrintable(m_driver.describeFocus()));
        QWidget *buyerField = m_driver.focused();
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->inherits("QLineEdit"); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("ww"));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return e2e::drawnStrings(buyerField).contains(m_ledger.buyerName); }));
        QVERIFY2(m_driver.tabTo(QStringLiteral("录入方式")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Left);
        QVERIFY2(m_driver.tabTo(QStringLiteral("添加")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/batch_add_record_page")), qPrintable(m_driver.currentRoute()));
        QWidget *form = m_driver.topRoute();
        const auto inForm = [&] { return m_driver.focused() && form->isAncestorOf(m_driver.focused()); };
        QVERIFY2(m_driver.waitFor(inForm), qPrintable(m_driver.describeFocus()));
        // The form places the keyboard in its count once it has been painted.
        QVERIFY2(m_driver.waitFor([&] { return inForm() && m_driver.focused()->inherits("QLineEdit"); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_F2);
        QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->inherits("QLineEdit") && !inForm(); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("bc"));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->accessibleName() == QStringLiteral("货品数量"); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("3"));
        m_driver.press(Qt::Key_Return);      // past the 按件计价 switch
        m_driver.type(QStringLiteral("6"));  // 货品重量; 单价 is the goods' 2.5
        QVERIFY2(m_driver.tabTo(QStringLiteral("确定")), qPrintable(m_driver.describeFocus()));
        QVERIFY(inForm());  // Tab stays in the form over the page
        m_driver.shot(QStringLiteral("09_batch_line_form"));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/add_sale_page")), qPrintable(m_driver.currentRoute()));
        QAbstractScrollArea *cards = nullptr;
        QVERIFY(m_driver.waitFor(
            [&] { return (cards = qobject_cast<QAbstractScrollArea *>(m_driver.visibleNamed(QStringLiteral("batchDraftCardList")))); }));
        const auto shown = [&] { return e2e::drawnStrings(cards->viewport()); };
        QVERIFY2(m_driver.waitFor([&] { return shown().contains(QStringLiteral("3件/6斤 x 2.5元/斤 = 15元")); }),
                 qPrintable(shown().join(QLatin1String(" | "))));
        QVERIFY(m_driver.waitForText(QStringLiteral("共 1 条")));
        QTest::qWait(300);  // the form has faded out for the picture
        m_driver.shot(QStringLiteral("09_batch_line_listed"));

        const qsizetype before = m_api->requestsTo(QStringLiteral("add_sale")).size();
        m_driver.press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("add_sale")).size() == before + 1; }));
        const JsonValue lines =
            JsonValue::parse(m_api->requestsTo(QStringLiteral("add_sale")).last().json().value(QStringLiteral("content")).toString());
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.at(0).value(QStringLiteral("buyer_id")).toInt(), qint64(31));
        QCOMPARE(lines.at(0).value(QStringLiteral("goods_name")).toString(), QStringLiteral("白菜"));
        QCOMPARE(lines.at(0).value(QStringLiteral("count")).toString(), QStringLiteral("3"));
        QCOMPARE(lines.at(0).value(QStringLiteral("weight")).toString(), QStringLiteral("6"));
        QCOMPARE(lines.at(0).value(QStringLiteral("total_amount")).toString(), QStringLiteral("15"));
        QVERIFY(m_driver.waitForText(QStringLiteral("共 0 条")));
        QVERIFY(m_driver.waitForNoText(QStringLiteral("记账成功")));
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.describeFocus()));
    }

    // The record tab's quick form by keyboard: Ctrl+2, the goods by F2, the buyer by F3, the amount
    // owed typed, saved by Ctrl+S: one add_sale of a quick line and the success overlay.
    void recordsQuickSaleByKeyboard() {
        QVERIFY2(m_driver.tabTo(QStringLiteral("新增记账")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/add_sale_page")), qPrintable(m_driver.currentRoute()));
        QVERIFY(m_driver.waitFor([&] { return !m_driver.find(QStringLiteral("记账成功")); }));
        m_driver.press(Qt::Key_2, Qt::ControlModifier);
        QVERIFY(m_driver.waitForText(QStringLiteral("欠账")));
        const auto inOverlay = [&] {
            QWidget *f = m_driver.focused();
            return f && f->inherits("QLineEdit") && !m_driver.topRoute()->isAncestorOf(f);
        };
        const auto inForm = [&] {
            QWidget *f = m_driver.focused();
            return f && m_driver.topRoute()->isAncestorOf(f);
        };
        m_driver.press(Qt::Key_F2);
        QVERIFY2(m_driver.waitFor(inOverlay), qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("bc"));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitFor(inForm), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_F3);
        QVERIFY2(m_driver.waitFor(inOverlay), qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("zs"));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitFor(inForm), qPrintable(m_driver.describeFocus()));
        QVERIFY(m_driver.waitForText(QStringLiteral("张三")));
        QVERIFY2(m_driver.tabTo([](QWidget *w) { return w->accessibleName() == QStringLiteral("欠账"); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("30"));
        m_driver.shot(QStringLiteral("09_quick_sale"));
        const qsizetype before = m_api->requestsTo(QStringLiteral("add_sale")).size();
        m_driver.press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("add_sale")).size() == before + 1; }));
        const FakeApiRequest sent = m_api->requestsTo(QStringLiteral("add_sale")).last();
        QVERIFY(sent.signatureOk);
        const QString content = sent.json().value(QStringLiteral("content")).toString();
        for (const char *part : {R"("buyer_id":12)", R"("goods_name":"白菜")", R"("should_amount":"30")",
                                 R"("debt":"30")", R"("type":2)"})
            QVERIFY2(content.contains(QString::fromUtf8(part)), qPrintable(content));
        QVERIFY(m_driver.waitForText(QStringLiteral("记账成功")));
        QTest::qWait(400);  // the overlay has faded in for the picture
        m_driver.shot(QStringLiteral("09_quick_saved"));
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.describeFocus()));
    }

    // A buyer account's record tab shows the buying list; a goods tap in the rail opens the
    // detailed form over it, and the line it adds is listed there, not sent.
    void recordsBuyingLine() {
        QVERIFY2(m_driver.tabTo(QStringLiteral("新增记账")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/add_sale_page")), qPrintable(m_driver.currentRoute()));
        const auto guideFocused = [&] {
            return m_driver.focused() &&
                   e2e::propertyTexts(m_driver.focused()).contains(QStringLiteral("知道了，开始记账"));
        };
        QVERIFY2(m_driver.waitFor(guideFocused), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return !m_driver.find(QStringLiteral("新手引导")); }));
        QVERIFY(m_driver.find(QStringLiteral("记账")));
        QVERIFY(m_driver.waitForText(QStringLiteral("暂无记账")));
        QVERIFY(!m_driver.find(QStringLiteral("扎帐保存")));

        // The rail paints its goods; a tap on "白菜" opens the form over the list.
        QWidget *rail = nullptr;
        QPointF at;
        QVERIFY(m_driver.waitFor([&] {
            for (QWidget *w : m_driver.visibleWidgets()) {
                for (const e2e::DrawnText &t : e2e::drawnTexts(w)) {
                    if (t.text == QStringLiteral("白菜") && w->inherits("QAbstractScrollArea") == false &&
                        w->parentWidget() && w->parentWidget()->inherits("QAbstractScrollArea")) {
                        rail = w;
                        at = t.at;
                        return true;
                    }
                }
            }
            return false;
        }));
        QTest::mouseClick(rail, Qt::LeftButton, {}, (at + QPointF(6, -6)).toPoint());
        const auto focusedOn = [&](const QString &name) {
            return m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->accessibleName() == name; });
        };
        QVERIFY2(focusedOn(QStringLiteral("货品数量")), qPrintable(m_driver.describeFocus()));
        const auto inPicker = [&] {
            QWidget *f = m_driver.focused();
            return f && f->inherits("QLineEdit") && f->accessibleName() != QStringLiteral("货品数量");
        };
        m_driver.press(Qt::Key_F3);  // the seller
        QVERIFY2(m_driver.waitFor(inPicker), qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("zs"));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(focusedOn(QStringLiteral("货品数量")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Backspace);
        m_driver.type(QStringLiteral("4"));
        m_driver.press(Qt::Key_Return);       // past the 按件计价 switch
        m_driver.type(QStringLiteral("10"));  // 货品重量; 单价 is the goods' 2.5
        QVERIFY(m_driver.waitForText(QStringLiteral("25")));
        m_driver.shot(QStringLiteral("20_buying_line_form"));
        m_driver.press(Qt::Key_S, Qt::ControlModifier);

        QAbstractScrollArea *cards = nullptr;
        QVERIFY(m_driver.waitFor(
            [&] { return (cards = qobject_cast<QAbstractScrollArea *>(m_driver.visibleNamed(QStringLiteral("buyerRecordCards")))); }));
        auto shown = [&] { return e2e::drawnStrings(cards->viewport()); };
        const QStringList expected{QStringLiteral("白菜"), QStringLiteral("4件/10斤 x 2.5元/斤 = 25元"),
                                   QStringLiteral("应付"), QStringLiteral("25")};
        QVERIFY2(m_driver.waitFor([&] {
                     const QStringList texts = shown();
                     return std::all_of(expected.cbegin(), expected.cend(), [&](const QString &t) { return texts.contains(t); });
                 }),
                 qPrintable(shown().join(QLatin1String(" | "))));
        QVERIFY(m_driver.find(QStringLiteral("合计 1 笔")));
        QVERIFY(m_driver.find(QStringLiteral("扎帐保存")));
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/add_sale_page")), qPrintable(m_driver.currentRoute()));
        QTest::qWait(300);  // the form has faded out for the picture
        m_driver.shot(QStringLiteral("21_buying_list"));
        QVERIFY(m_api->requestsTo(QStringLiteral("add_sale")).isEmpty());
    }

    // "扎帐保存" opens the settlement with the load summed up; the book's cost is typed after the
    // totals, Enter settles the load, and the buying list is empty again.
    void settlesTruckLoadByKeyboard() {
        QVERIFY2(m_driver.tabTo(QStringLiteral("扎帐保存")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Space);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/car_settle_save_page")), qPrintable(m_driver.currentRoute()));
        QVERIFY2(m_driver.waitForPage(QStringLiteral("TruckLoadFormPage")), qPrintable(m_driver.currentPage()));
        const auto focusedOn = [&](const QString &name) {
            return m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->accessibleName() == name; });
        };
        const auto focusedText = [&] { return m_driver.focused()->property("text").toString(); };
        QVERIFY2(focusedOn(QStringLiteral("总件数")), qPrintable(m_driver.describeFocus()));
        QCOMPARE(focusedText(), QStringLiteral("4"));
        m_driver.press(Qt::Key_Tab);
        QVERIFY2(focusedOn(QStringLiteral("总重量")), qPrintable(m_driver.describeFocus()));
        QCOMPARE(focusedText(), QStringLiteral("10"));
        m_driver.press(Qt::Key_Tab);
        QVERIFY2(focusedOn(QStringLiteral("总样数")), qPrintable(m_driver.describeFocus()));
        QCOMPARE(focusedText(), QStringLiteral("1"));
        m_driver.press(Qt::Key_Tab);
        QVERIFY2(focusedOn(m_ledger.book().cg_name_1), qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("30"));
        QVERIFY(m_driver.waitForText(QStringLiteral("应付 25")));
        QTest::qWait(300);  // the page has slid in for the picture
        m_driver.shot(QStringLiteral("22_truck_settlement"));
        m_driver.press(Qt::Key_Return);

        QVERIFY(m_driver.waitFor([&] { return !m_api->requestsTo(QStringLiteral("add_car_goods")).isEmpty(); }));
        const FakeApiRequest sent = m_api->requestsTo(QStringLiteral("add_car_goods")).last();
        QVERIFY(sent.signatureOk);
        const JsonValue body = sent.json();
        QCOMPARE(body.keys(), (QStringList{"content", "count", "weight", "category", "date", "note", "should_pay",
                                           "cg_name_1", "cg_amount_1"}));
        QCOMPARE(body.value(QStringLiteral("should_pay")).toText(), QStringLiteral("25"));
        QCOMPARE(body.value(QStringLiteral("cg_amount_1")).toText(), QStringLiteral("30"));
        QVERIFY(body.value(QStringLiteral("content")).toString().contains(QStringLiteral(R"("goods_name":"白菜")")));
        QVERIFY(m_driver.waitForText(QStringLiteral("扎帐成功")));
        m_driver.shot(QStringLiteral("23_truck_settled"));
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/add_sale_page")), qPrintable(m_driver.currentRoute()));
        QVERIFY(m_driver.waitForText(QStringLiteral("暂无记账")));
    }

    // The truck loads (pushed by their route: a buyer account's home has no report tab in this
    // road), Enter on the settled load, "修改车货", 总件数 typed over and Enter: one
    // modify_car_goods; Esc back to the list, which loads page 1 again.
    void modifiesTruckLoadByKeyboard() {
        QVERIFY(m_driver.waitForNoText(QStringLiteral("扎帐成功")));
        m_api->clearRequests();
        NavigatorUtils::push(nullptr, QStringLiteral("/car_goods_list_page"));
        QVERIFY2(m_driver.waitForPage(QStringLiteral("CarGoodsListPage")), qPrintable(m_driver.currentPage()));
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("car_goods_list")).size() == 1; }));
        QCOMPARE(m_api->requestsTo(QStringLiteral("car_goods_list")).first().queryValue(QStringLiteral("count")),
                 QStringLiteral("40"));
        QVERIFY(m_driver.waitForText(QStringLiteral("陈老板")));
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/car_goods_list_page")), qPrintable(m_driver.currentRoute()));
        QVERIFY2(m_driver.tabTo(QStringLiteral("车货记录")), qPrintable(m_driver.describeFocus()));
        m_driver.shot(QStringLiteral("40_truck_loads"));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("CarGoodsDetailPage")), qPrintable(m_driver.currentPage()));
        QVERIFY(m_driver.waitFor([&] { return !m_api->requestsTo(QStringLiteral("car_goods_detail")).isEmpty(); }));
        QCOMPARE(m_api->requestsTo(QStringLiteral("car_goods_detail")).first().queryValue(QStringLiteral("car_goods_id")),
                 QStringLiteral("601"));
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/car_goods_detail_page")), qPrintable(m_driver.currentRoute()));
        // The load's own action shows once its reply is in.
        QVERIFY(m_driver.waitFor([&] {
            QWidget *modify = m_driver.find(QStringLiteral("修改车货"));
            return modify && modify->isVisible();
        }));
        QVERIFY2(m_driver.tabTo(QStringLiteral("修改车货")), qPrintable(m_driver.describeFocus()));
        m_driver.shot(QStringLiteral("41_truck_load_detail"));
        m_driver.press(Qt::Key_Space);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("TruckLoadFormPage")), qPrintable(m_driver.currentPage()));
        QVERIFY(m_driver.waitFor([&] { return m_driver.focused() && m_driver.focused()->accessibleName() == QStringLiteral("总件数"); }));
        m_driver.press(Qt::Key_A, Qt::ControlModifier);
        m_driver.type(QStringLiteral("6"));
        QTest::qWait(300);  // the page has slid in for the picture
        m_driver.shot(QStringLiteral("42_truck_load_modify"));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return !m_api->requestsTo(QStringLiteral("modify_car_goods")).isEmpty(); }));
        const FakeApiRequest sent = m_api->requestsTo(QStringLiteral("modify_car_goods")).first();
        QVERIFY(sent.signatureOk);
        const JsonValue body = sent.json();
        QCOMPARE(body.keys(), (QStringList{"car_goods_id", "count", "weight", "category", "note", "date", "cg_name_1",
                                           "cg_amount_1"}));
        QCOMPARE(body.value(QStringLiteral("count")).toText(), QStringLiteral("6"));
        QCOMPARE(body.value(QStringLiteral("date")).toInt(), qint64(1741000000));
        QVERIFY2(m_driver.waitForPage(QStringLiteral("CarGoodsDetailPage")), qPrintable(m_driver.currentPage()));
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("car_goods_detail")).size() == 2; }));
        const int loads = int(m_api->requestsTo(QStringLiteral("car_goods_list")).size());
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("CarGoodsListPage")), qPrintable(m_driver.currentPage()));
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("car_goods_list")).size() == loads + 1; }));
        QCOMPARE(m_api->requestsTo(QStringLiteral("modify_car_goods")).size(), 1);
    }

    // A buyer's account (no screen opens it yet: pushed by its route) in a window 759 wide, by
    // keys alone: Tab to the cards, Enter selects one, the menu key opens "详情", Space on 删除 and
    // Enter confirm; one delete is sent, the sheet closes and the list loads again; Esc goes back.
    void deletesASaleFromTheBuyerAccount() {
        QWidget *window = m_driver.window();
        window->resize(759, 900);
        DebtBuyerItem buyer;
        buyer.id = 31;
        buyer.name = m_ledger.buyerName;
        const QString before = m_driver.currentRoute();
        m_api->clearRequests();
        // The test build shares the app library with the program, so this is the program's navigator.
        NavigatorUtils::push(nullptr, QStringLiteral("/buyer_debt_detail_page"), {.arguments = QVariant::fromValue(buyer)});
        QVERIFY2(m_driver.waitForPage(QStringLiteral("BuyerDebtDetailPage")), qPrintable(m_driver.currentPage()));
        QVERIFY(m_driver.waitFor([&] { return !m_api->requestsTo(QStringLiteral("buyer_debt_detail")).isEmpty(); }));
        QVERIFY(m_driver.waitForText(QStringLiteral("尚未选择账单")));
        QVERIFY2(m_driver.tabTo(QStringLiteral("欠账记录")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForText(QStringLiteral("已选 1 笔，共 ¥20")), qPrintable(m_driver.describeFocus()));
        m_driver.shot(QStringLiteral("30_buyer_account"));
        m_driver.press(Qt::Key_Menu);
        QWidget *menu = nullptr;
        QVERIFY(m_driver.waitFor([&] { return (menu = QApplication::activePopupWidget()) != nullptr; }));
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(m_driver.waitForText(QStringLiteral("卖货记录详情")));
        QVERIFY2(m_driver.tabTo(QStringLiteral("删除")), qPrintable(m_driver.describeFocus()));
        m_driver.shot(QStringLiteral("31_sale_detail_sheet"));
        const int loads = m_api->requestsTo(QStringLiteral("buyer_debt_detail")).size();
        QWidget *deleteButton = m_driver.focused();
        m_driver.press(Qt::Key_Space);
        QVERIFY(m_driver.waitForText(QStringLiteral("确定删除这条记录吗？")));
        QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() != deleteButton; }), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("modify_sale")).size() == 1; }));
        const FakeApiRequest sent = m_api->requestsTo(QStringLiteral("modify_sale")).first();
        QVERIFY(sent.signatureOk);
        QCOMPARE(sent.header("token"), m_ledger.token.toUtf8());
        QCOMPARE(sent.json().value(QStringLiteral("id")).toInt(), 9001);
        QCOMPARE(sent.json().value(QStringLiteral("is_delete")).toInt(), 1);
        QVERIFY(m_driver.waitForNoText(QStringLiteral("卖货记录详情")));
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("buyer_debt_detail")).size() > loads; }));
        QVERIFY(m_driver.waitForText(QStringLiteral("尚未选择账单")));
        QTest::qWait(200);
        QCOMPARE(m_api->requestsTo(QStringLiteral("modify_sale")).size(), 1);
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForRoute(before), qPrintable(m_driver.currentRoute()));
    }

    // The repay tab by the rail, the seeded buyer by search and Enter, his open sale selected and
    // repaid in cash by the keyboard: one sale_repay with the exact content, the overlay, and the
    // tab's list loaded again.
    // Esc until the home shell is the top page again.
    void backHome() {
        for (int i = 0; i < 5 && m_driver.currentPage() != QStringLiteral("HomePage"); ++i) {
            m_driver.press(Qt::Key_Escape);
            m_driver.waitForPage(QStringLiteral("HomePage"), 1500);
        }
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
    }

    void repaysByKeyboard() {
        backHome();
        if (QTest::currentTestFailed())
            return;
        VERIFY_SEEN(m_driver.waitForNoText(QStringLiteral("记账成功")), "记账成功 never went");
        QVERIFY2(m_driver.tabTo(QStringLiteral("还款")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QAbstractScrollArea *list = nullptr;
        QVERIFY(m_driver.waitFor(
            [&] { return (list = qobject_cast<QAbstractScrollArea *>(m_driver.visibleNamed(QStringLiteral("debtBuyerList")))); }));
        QVERIFY2(m_driver.waitFor([&] { return e2e::drawnStrings(list->viewport()).contains(m_ledger.buyerName); }),
                 qPrintable(e2e::drawnStrings(list->viewport()).join(QLatin1String(" | "))));
        QCOMPARE(m_api->requestsTo(QStringLiteral("debt_buyer_list")).size(), 1);
        QVERIFY2(m_driver.tabTo(QStringLiteral("搜索买家")), qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("ww"));
        m_driver.shot(QStringLiteral("30_repay_tab"));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/buyer_debt_detail_page")), qPrintable(m_driver.currentRoute()));
        VERIFY_SEEN(m_driver.waitFor([&] { return !m_api->requestsTo(QStringLiteral("buyer_debt_detail")).isEmpty(); }), "the buyer's sales were never asked for");
        // The wide window shows the sales as a table, whose "全选" sits in a header cell: the
        // keyboard selects the newest open sale by its row.
        VERIFY_SEEN(m_driver.waitForText(QStringLiteral("去还货款")), "去还货款 never showed");
        QVERIFY2(m_driver.tabTo([&](QWidget *w) { return w->inherits("QAbstractScrollArea") && m_driver.topRoute()->isAncestorOf(w); }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Down);
        m_driver.press(Qt::Key_Space);
        VERIFY_SEEN(m_driver.waitForText(QStringLiteral("已选 1 笔")), "已选 1 笔 never showed");
        QVERIFY2(m_driver.tabTo(QStringLiteral("去还货款")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/buyer_sale_repay_page")), qPrintable(m_driver.currentRoute()));
        QVERIFY2(m_driver.waitFor([&] {
                     return m_driver.focused() && m_driver.focused()->accessibleName() == QStringLiteral("还款金额");
                 }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("20"));
        VERIFY_SEEN(m_driver.waitForText(QStringLiteral("确认还款 ¥20")), "确认还款 ¥20 never showed");
        m_driver.shot(QStringLiteral("31_repay_form"));
        const qsizetype lists = m_api->requestsTo(QStringLiteral("debt_buyer_list")).size();
        m_driver.press(Qt::Key_Return);
        VERIFY_SEEN(m_driver.waitForText(QStringLiteral("确定还款 ¥20 吗？")), "确定还款 ¥20 吗？ never showed");
        m_driver.press(Qt::Key_Return);
        VERIFY_SEEN(m_driver.waitFor([&] { return !m_api->requestsTo(QStringLiteral("sale_repay")).isEmpty(); }), "the repayment never went out");
        VERIFY_SEEN(m_driver.waitForText(QStringLiteral("还款成功")), "还款成功 never showed");
        m_driver.shot(QStringLiteral("32_repaid"));
        const QList<FakeApiRequest> sent = m_api->requestsTo(QStringLiteral("sale_repay"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().signatureOk);
        const QString content = sent.first().json().value(QStringLiteral("content")).toString();
        const QString expected = QStringLiteral(R"({"sale_id":[{"id":"9002","date":"1741003600"}],"buyer_id":"31","is_mljq":0,)"
                                                R"("is_send_sms":0,"repay_amount":20.0,"repay_date":%1,"is_use_prepay":0,)"
                                                R"("note":"","pay_method":3})");
        const qint64 date = JsonValue::parse(content).value(QStringLiteral("repay_date")).toInt();
        QVERIFY(date > 0);
        QCOMPARE(content, expected.arg(date));
        VERIFY_SEEN(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("debt_buyer_list")).size() > lists; }), "the repay tab's list was not read again");
        VERIFY_SEEN(m_driver.waitForNoText(QStringLiteral("还款成功")), "还款成功 never went");
    }

    // The dashboard's "预存款": the buyer by the picker's search and Enter, the amount, Enter.
    void addsPrepaymentByKeyboard() {
        backHome();
        if (QTest::currentTestFailed())
            return;
        typesPrepayment(QStringLiteral("150"));
        if (QTest::currentTestFailed())
            return;
        m_driver.shot(QStringLiteral("33_add_prepay"));
        m_driver.press(Qt::Key_Return);
        VERIFY_SEEN(m_driver.waitFor([&] { return !m_api->requestsTo(QStringLiteral("add_prepay")).isEmpty(); }), "the prepayment never went out");
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        const QList<FakeApiRequest> sent = m_api->requestsTo(QStringLiteral("add_prepay"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.first().signatureOk);
        QCOMPARE(sent.first().header("token"), m_ledger.token.toUtf8());
        const JsonValue body = sent.first().json();
        QCOMPARE(body.keys(), (QStringList{"buyer_id", "amount", "note", "date"}));
        QCOMPARE(body.value(QStringLiteral("buyer_id")).toInt(), qint64(31));
        QCOMPARE(body.value(QStringLiteral("amount")).toText(), QStringLiteral("150"));
    }

    // What the screen shows in `w`'s box (on the offscreen platform a screen's grab of a window is
    // what the window last painted, kept in its backing store) against a fresh paint of the window
    // (what `grab()` makes): the largest difference of a colour channel.
    int screenAgainstFreshPaint(QWidget *w, QImage *fresh = nullptr) const {
        QWidget *window = m_driver.window();
        const qreal dpr = window->devicePixelRatioF();
        const QRect box = QRectF(QPointF(w->mapTo(window, QPoint())) * dpr, QSizeF(w->size()) * dpr).toAlignedRect();
        const QImage screen = window->screen()->grabWindow(window->winId()).toImage().copy(box);
        const QImage painted = window->grab().toImage().copy(box);
        if (fresh)
            *fresh = painted;
        return screen.size() == painted.size() ? largestChannelDifference(screen, painted) : 255;
    }

    // Back on the dashboard after the repayment and the prepayment, the banner's figure is the new
    // open debt on the screen itself, at 1280x720 and after the window grows to 1600x900.
    void showsNewDebtOnScreen() {
        backHome();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(m_driver.tabTo(QStringLiteral("首页")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        const QSize before = m_driver.window()->size();
        const QString figure = QStringLiteral("¥12325.67");
        for (const QSize size : {QSize(1280, 720), QSize(1600, 900)}) {
            m_driver.window()->resize(size);
            const auto counter = [&] { return m_driver.visibleNamed(QStringLiteral("debtCounter")); };
            // At rest the figure is one run of text (a rolling one draws each place apart).
            QVERIFY2(m_driver.waitFor([&] { return counter() && e2e::drawnStrings(counter()) == QStringList{figure}; }),
                     qPrintable(counter() ? e2e::drawnStrings(counter()).join(QLatin1String(" | ")) : QStringLiteral("no counter")));
            QVERIFY2(m_driver.waitFor([&] { return counter() && screenAgainstFreshPaint(counter()) <= 8; }),
                     qPrintable(QStringLiteral("%1x%2: the screen differs from a fresh paint by %3 in the figure's box")
                                    .arg(size.width()).arg(size.height()).arg(screenAgainstFreshPaint(counter()))));
            QImage painted;
            screenAgainstFreshPaint(counter(), &painted);
            // The figure's red ink on the card's green.
            int ink = 0;
            for (int y = 0; y < painted.height(); ++y)
                for (int x = 0; x < painted.width(); ++x) {
                    const QColor c = painted.pixelColor(x, y);
                    ink += c.red() > c.green() + 60 ? 1 : 0;
                }
            QVERIFY2(ink > painted.width() * painted.height() / 20, qPrintable(QString::number(ink)));
            m_driver.shot(QStringLiteral("34_dashboard_%1x%2").arg(size.width()).arg(size.height()));
        }
        m_driver.window()->resize(before);
    }

    // The dashboard's "预存款" form up to a typed amount for the seeded buyer, by the keyboard.
    void typesPrepayment(const QString &amount) {
        QVERIFY2(m_driver.tabTo(QStringLiteral("首页")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.tabTo(QStringLiteral("预存款")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/add_prepay_or_borrow_page")), qPrintable(m_driver.currentRoute()));
        // The new page places its focus once it has set itself up: a key typed before lands elsewhere.
        QVERIFY2(m_driver.waitFor([&] { return m_driver.focused() && m_driver.topRoute()->isAncestorOf(m_driver.focused()); }),
                 qPrintable(m_driver.describeFocus()));
        QVERIFY2(m_driver.tabTo(QStringLiteral("请选择买家")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitFor([&] {
                     QWidget *f = m_driver.focused();
                     return f && f->inherits("QLineEdit") && !m_driver.topRoute()->isAncestorOf(f);
                 }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("ww"));
        QVERIFY(pickerShowsSeededBuyer());
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitFor([&] {
                     return m_driver.focused() && m_driver.focused()->accessibleName() == QStringLiteral("金额");
                 }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.type(amount);
    }
    // The open picker, searched, draws the seeded buyer: Enter then has him to pick (the buyer
    // list may still be on its way when the picker opens).
    bool pickerShowsSeededBuyer() const {
        return m_driver.waitFor([&] {
            for (QWidget *w : m_driver.visibleWidgets()) {
                if (!m_driver.topRoute()->isAncestorOf(w) && e2e::drawnStrings(w).contains(m_ledger.buyerName))
                    return true;
            }
            return false;
        });
    }
    // A visible widget shows a text holding `part` (a dialog's message runs over lines).
    bool showsTextWith(const QString &part) const {
        for (QWidget *w : m_driver.visibleWidgets()) {
            for (const QString &t : e2e::propertyTexts(w) + e2e::drawnStrings(w)) {
                if (t.contains(part))
                    return true;
            }
        }
        return false;
    }

    // A new prepayment whose reply is lost after the server stored it, while the list cannot be
    // read: the warning shows and the form keeps the amount; Esc leaves it. The form opened again
    // for the same buyer asks before sending, naming the risk, and Enter on the question sends.
    void resubmitsLostPrepaymentByKeyboard() {
        backHome();
        if (QTest::currentTestFailed())
            return;
        const qsizetype before = m_api->requestsTo(QStringLiteral("add_prepay")).size();
        m_ledger.loseNextPrepayReply();
        m_ledger.setPrepayListDown(true);
        typesPrepayment(QStringLiteral("66.66"));
        if (QTest::currentTestFailed())
            return;
        m_driver.press(Qt::Key_Return);
        VERIFY_SEEN(m_driver.waitFor([&] { return showsTextWith(QStringLiteral("网络异常，记录可能已保存，请核对后再提交")); }), "no warning of the lost reply");
        m_driver.shot(QStringLiteral("34_prepay_lost"));
        QCOMPARE(m_api->requestsTo(QStringLiteral("add_prepay")).size(), before + 1);
        QCOMPARE(m_driver.currentRoute(), QStringLiteral("/add_prepay_or_borrow_page"));
        QWidget *amount = nullptr;
        for (QWidget *w : m_driver.visibleWidgets()) {
            if (w->inherits("QLineEdit") && w->accessibleName() == QStringLiteral("金额"))
                amount = w;
        }
        QVERIFY(amount);
        QCOMPARE(amount->property("text").toString(), QStringLiteral("66.66"));
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));

        typesPrepayment(QStringLiteral("66.66"));
        if (QTest::currentTestFailed())
            return;
        m_driver.press(Qt::Key_Return);
        VERIFY_SEEN(m_driver.waitFor([&] { return showsTextWith(QStringLiteral("再次提交可能重复记账")); }), "Enter asked nothing of the risk");
        m_driver.shot(QStringLiteral("35_prepay_asks"));
        QCOMPARE(m_api->requestsTo(QStringLiteral("add_prepay")).size(), before + 1);
        m_ledger.setPrepayListDown(false);
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        QCOMPARE(m_api->requestsTo(QStringLiteral("add_prepay")).size(), before + 2);
    }

    // A new prepayment stored by the server whose reply is lost, its list unreadable from then on:
    // the program ends with its outcome unknown.
    void losesPrepaymentReplyByKeyboard() {
        backHome();
        if (QTest::currentTestFailed())
            return;
        m_ledger.loseNextPrepayReply(true);
        typesPrepayment(QStringLiteral("77.7"));
        if (QTest::currentTestFailed())
            return;
        m_driver.press(Qt::Key_Return);
        VERIFY_SEEN(m_driver.waitFor([&] { return showsTextWith(QStringLiteral("网络异常，记录可能已保存，请核对后再提交")); }), "no warning of the lost reply");
        m_driver.shot(QStringLiteral("36_prepay_lost_before_restart"));
        QCOMPARE(m_api->requestsTo(QStringLiteral("add_prepay")).size(), 1);
    }

    // Started again on the same store: the same buyer's prepayment of the same amount asks first,
    // naming the risk, and nothing goes out. Then the list reads again but for the form's first
    // read: the press reads it once more and finds the record the lost reply left, and asks,
    // naming it, instead of sending the same prepayment again.
    void asksAfterRestartByKeyboard() {
        QWidget *window = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (window = programWindow()) != nullptr; }, kPatientWaitMs),
                 "the program window never showed");
        m_driver.setWindow(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        typesPrepayment(QStringLiteral("77.7"));
        if (QTest::currentTestFailed())
            return;
        VERIFY_SEEN(m_driver.waitFor([&] { return showsTextWith(QStringLiteral("网络异常，记录可能已保存，请核对后再提交")); }), "no warning of the lost reply");
        m_driver.press(Qt::Key_Return);
        VERIFY_SEEN(m_driver.waitFor([&] { return showsTextWith(QStringLiteral("再次提交可能重复记账")); }), "Enter asked nothing of the risk");
        QVERIFY(showsTextWith(QStringLiteral("确定新增预存款 ¥77.7 吗？")));
        m_driver.shot(QStringLiteral("37_prepay_asks_after_restart"));
        m_driver.press(Qt::Key_Escape);
        VERIFY_SEEN(m_driver.waitForNoText(QStringLiteral("再次提交可能重复记账")), "再次提交可能重复记账 never went");
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        m_ledger.failPrepayListReads(1);
        m_api->clearRequests();

        typesPrepayment(QStringLiteral("77.7"));
        if (QTest::currentTestFailed())
            return;
        VERIFY_SEEN(m_driver.waitFor([&] { return !m_api->requestsTo(QStringLiteral("prepay_list")).isEmpty(); }), "the form never read the prepayments");
        m_driver.press(Qt::Key_Return);
        VERIFY_SEEN(m_driver.waitFor([&] { return showsTextWith(QStringLiteral("确定再新增预存款 ¥77.7 吗？")); }), "Enter asked nothing naming the stored prepayment");
        QVERIFY(showsTextWith(QStringLiteral("上次提交的预存款 ¥77.7（")));
        QVERIFY(!showsTextWith(QStringLiteral("网络异常，记录可能已保存，请核对后再提交")));
        m_driver.shot(QStringLiteral("38_prepay_found_after_restart"));
        QVERIFY(m_api->requestsTo(QStringLiteral("add_prepay")).isEmpty());
        m_driver.press(Qt::Key_Escape);
        VERIFY_SEEN(m_driver.waitForNoText(QStringLiteral("确定再新增预存款")), "确定再新增预存款 never went");
        QVERIFY(m_api->requestsTo(QStringLiteral("add_prepay")).isEmpty());
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
    }

    // The report tab by the rail; its entry card opens the business report, whose span chip and
    // month arrow reload it; Esc goes back to the tab.
    void opensBusinessReportByKeyboard() {
        QVERIFY2(m_driver.tabTo(QStringLiteral("报表")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return m_driver.visibleNamed(QStringLiteral("StatisticPage")) != nullptr; }));
        QVERIFY(m_driver.waitForText(QStringLiteral("卖货记录")));
        m_driver.shot(QStringLiteral("30_statistic_tab"));
        QVERIFY2(m_driver.tabTo(QStringLiteral("经营报表")), qPrintable(m_driver.describeFocus()));
        m_api->clearRequests();
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("VipReportPage")), qPrintable(m_driver.currentPage()));
        QCOMPARE(m_driver.currentRoute(), QStringLiteral("/vip_report_page"));
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("vip_report")).size() == 1; }));
        const FakeApiRequest first = m_api->requestsTo(QStringLiteral("vip_report")).first();
        QCOMPARE(first.queryValue(QStringLiteral("months")), QStringLiteral("6"));
        const QString month = first.queryValue(QStringLiteral("calendar_month"));
        QVERIFY(m_driver.waitForText(QStringLiteral("¥880")));
        m_driver.shot(QStringLiteral("31_business_report"));

        QVERIFY2(m_driver.tabTo(QStringLiteral("近3个月")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("vip_report")).size() == 2; }));
        QCOMPARE(m_api->requestsTo(QStringLiteral("vip_report")).last().queryValue(QStringLiteral("months")),
                 QStringLiteral("3"));

        QVERIFY2(m_driver.tabTo(QStringLiteral("下个月")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("vip_report")).size() == 3; }));
        const QDate shown = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(m_api->requestsTo(QStringLiteral("vip_report")).last().queryValue(QStringLiteral("calendar_month")),
                 shown.addMonths(1).toString(QStringLiteral("yyyy-MM")));

        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
        QVERIFY(m_driver.visibleNamed(QStringLiteral("StatisticPage")));
    }

    // The dashboard's "今日欠款": the day's sales, the focused record opened by Enter and its sheet
    // closed by Esc; then the sale list, its counterparty chosen by the picker's search and Enter.
    void readsSaleReportsByKeyboard() {
        backHome();
        if (QTest::currentTestFailed())
            return;
        // The narrow dashboard's quick-actions spotlight, not the subject here, comes up after a
        // delay that a slow run can outlast on the pages above: seen already.
        MoStorage::setHasShownMainScrollHint();
        m_driver.window()->resize(759, 900);
        QVERIFY2(m_driver.tabTo(QStringLiteral("首页")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        m_api->clearRequests();
        QVERIFY2(m_driver.tabTo(QStringLiteral("今日欠款")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/today_debt_list_page")), qPrintable(m_driver.currentRoute()));
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("today_sale_list")).size() == 1; }));
        const QDate today = QDate::currentDate();
        const FakeApiRequest day = m_api->requestsTo(QStringLiteral("today_sale_list")).first();
        QCOMPARE(day.queryValue(QStringLiteral("start_date")),
                 QString::number(QDateTime(today, QTime(0, 0)).toSecsSinceEpoch()));
        QCOMPARE(day.queryValue(QStringLiteral("page")), QStringLiteral("1"));
        QVERIFY(m_driver.waitForText(QStringLiteral("1笔")));
        // The first visit's hint that a tap opens a record: its button takes the keyboard.
        QVERIFY(m_driver.waitForText(QStringLiteral("点击查看详情")));
        QVERIFY2(m_driver.waitFor([&] {
                     return m_driver.focused() && e2e::propertyTexts(m_driver.focused()).contains(QStringLiteral("知道了"));
                 }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitForNoText(QStringLiteral("点击查看详情")));
        // The list's focus starts on its first record.
        QVERIFY2(m_driver.tabTo(QStringLiteral("记录列表")), qPrintable(m_driver.describeFocus()));
        m_driver.shot(QStringLiteral("40_today_debts"));
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitForText(QStringLiteral("卖货记录详情")));
        m_driver.shot(QStringLiteral("41_today_sale_sheet"));
        m_driver.press(Qt::Key_Escape);
        QVERIFY(m_driver.waitForNoText(QStringLiteral("卖货记录详情")));
        QCOMPARE(m_driver.currentRoute(), QStringLiteral("/today_debt_list_page"));
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));

        // The sale list, pushed as the statistics tile does. Its table's or cards' own first-visit
        // hint would come up after a delay, whenever a slow run is still on the page: seen already.
        KitHooks::markHintShown(QStringLiteral("tapTableRowDetail"));
        KitHooks::markHintShown(QStringLiteral("tapCardDetail"));
        NavigatorUtils::push(nullptr, QStringLiteral("/sale_list_page"));
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/sale_list_page")), qPrintable(m_driver.currentRoute()));
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("sale_list")).size() == 1; }));
        QVERIFY2(m_driver.tabTo(QStringLiteral("筛选买家")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitFor([&] {
                     QWidget *f = m_driver.focused();
                     return f && f->inherits("QLineEdit") && !m_driver.topRoute()->isAncestorOf(f);
                 }),
                 qPrintable(m_driver.describeFocus()));
        m_driver.type(QStringLiteral("ww"));
        QVERIFY(pickerShowsSeededBuyer());
        m_driver.press(Qt::Key_Return);
        QVERIFY(m_driver.waitFor([&] { return m_api->requestsTo(QStringLiteral("sale_list")).size() == 2; }));
        const FakeApiRequest chosen = m_api->requestsTo(QStringLiteral("sale_list")).last();
        QVERIFY(chosen.signatureOk);
        QCOMPARE(chosen.queryValue(QStringLiteral("buyer_id")), QStringLiteral("31"));
        QCOMPARE(chosen.queryValue(QStringLiteral("page")), QStringLiteral("1"));
        QVERIFY(m_driver.waitForText(m_ledger.buyerName));
        m_driver.shot(QStringLiteral("42_sale_list"));
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForPage(QStringLiteral("HomePage")), qPrintable(m_driver.currentPage()));
    }

    // The dashboard's "今日还款" opens today's repayments; Enter on the repayment opens its
    // detail with the sales it settled, and Esc comes back to the list.
    void opensTodayRepaymentsByKeyboard() {
        backHome();
        if (QTest::currentTestFailed())
            return;
        // The first-visit hints of the list and the detail come up after a delay, whenever a slow
        // run is still on the page, and hold the keys: seen already (the sales road reads one).
        KitHooks::markHintShown(QStringLiteral("tapTableRowDetail"));
        KitHooks::markHintShown(QStringLiteral("tapCardDetail"));
        QVERIFY2(m_driver.tabTo(QStringLiteral("首页")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        m_api->clearRequests();
        QVERIFY2(m_driver.tabTo(QStringLiteral("今日还款")), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/repay_list_page")), qPrintable(m_driver.currentRoute()));
        QVERIFY(m_driver.waitFor([&] { return !m_api->requestsTo(QStringLiteral("repay_list")).isEmpty(); }));
        const FakeApiRequest list = m_api->requestsTo(QStringLiteral("repay_list")).first();
        QVERIFY(list.signatureOk);
        QCOMPARE(list.queryValue(QStringLiteral("page")), QStringLiteral("1"));
        const qint64 start = list.queryValue(QStringLiteral("start_date")).toLongLong();
        const qint64 end = list.queryValue(QStringLiteral("end_date")).toLongLong();
        QCOMPARE(end - start, 86399);  // one day: today
        QVERIFY(QDateTime::fromSecsSinceEpoch(start).date() == QDate::currentDate());
        QAbstractScrollArea *rows = nullptr;
        QVERIFY(m_driver.waitFor([&] {
            rows = qobject_cast<QAbstractScrollArea *>(m_driver.visibleNamed(QStringLiteral("reportTable")));
            if (!rows)
                rows = qobject_cast<QAbstractScrollArea *>(m_driver.visibleNamed(QStringLiteral("reportCards")));
            return rows && e2e::drawnStrings(rows->viewport()).contains(m_ledger.buyerName);
        }));
        m_driver.shot(QStringLiteral("40_repay_list"));
        QVERIFY2(m_driver.tabTo([&](QWidget *w) { return w == rows; }), qPrintable(m_driver.describeFocus()));
        m_driver.press(Qt::Key_Down);
        m_driver.press(Qt::Key_Return);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/repay_detail_page")), qPrintable(m_driver.currentRoute()));
        QVERIFY(m_driver.waitFor([&] { return !m_api->requestsTo(QStringLiteral("sale_repay_detail")).isEmpty(); }));
        const FakeApiRequest detail = m_api->requestsTo(QStringLiteral("sale_repay_detail")).first();
        QCOMPARE(detail.queryValue(QStringLiteral("repay_id")), QStringLiteral("501"));
        QCOMPARE(detail.queryValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(detail.queryValue(QStringLiteral("count")), QStringLiteral("40"));
        QVERIFY(m_driver.waitForText(QStringLiteral("快速记账")));
        m_driver.shot(QStringLiteral("41_repay_detail"));
        m_driver.press(Qt::Key_Escape);
        QVERIFY2(m_driver.waitForRoute(QStringLiteral("/repay_list_page")), qPrintable(m_driver.currentRoute()));
    }

    // The road in order; a step that fails ends it. A new screen adds its step here.
    using Step = void (TestE2eMainRoad::*)();
    void walk(const QList<Step> &steps) {
        for (Step step : steps) {
            (this->*step)();
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Starts the program on a fresh store (or on the one the last run left: a restart) against
    // `ledger` and walks `steps` in it.
    void runProgram(const SeededLedger &ledger, const QList<Step> &steps, bool restart = false) {
        if (!restart) {
            m_store.reset();
            m_store.emplace();
        }
        m_ledger = ledger;
        m_ledger.install(*m_api);
        m_api->clearRequests();
        QTemporaryDir registry;
        TestPlatform platform(registry.filePath(QStringLiteral("registry.ini")));
        platform.lineSet = true;
        platform.line = u"mirolta";
        bool walked = false;
        platform.loop = [&] {
            walked = true;
            walk(steps);
            return 0;
        };
        QCOMPARE(runner::RunProgram(platform, buildFolderEngine()), 0);
        QVERIFY(walked);
        if (!m_ledger.unanswered().isEmpty())
            qInfo() << "paths without a seeded answer:" << m_ledger.unanswered();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QFile::exists(kDataDir + QStringLiteral("/libapp.so")),
                 qPrintable(QStringLiteral("no app library in %1: build the `app` target of this folder").arg(kDataDir)));
        qputenv("MIROLTA_AUTOMATED_RUN", "1");  // no key sounds
        m_store.emplace();
        m_api = std::make_unique<FakeApi>();
        qputenv("MIROLTA_BASE_URL", m_api->baseUrl().toUtf8());
        // Where the test and the app share one app library (the test build), FakeApi has read
        // the settings already.
        BuildSettings::reload();
        PatientWait::scene() = [this] { return pageAndRequests(); };
    }
    void cleanupTestCase() {
        PatientWait::scene() = {};
        m_api.reset();
        m_store.reset();
    }

    // From a first start to the dashboard's figures, with the keyboard alone.
    void mainRoad() {
        runProgram(SeededLedger{}, {&TestE2eMainRoad::passesGuide, &TestE2eMainRoad::signsInByKeyboard,
                                    &TestE2eMainRoad::dashboardShowsTotals, &TestE2eMainRoad::opensRecordTabByKeyboard,
                                    &TestE2eMainRoad::recordsDetailedSaleByKeyboard,
                                    &TestE2eMainRoad::recordsQuickSaleByKeyboard, &TestE2eMainRoad::recordsBatchByKeyboard,
                                    &TestE2eMainRoad::recordsBatchLineFormByKeyboard,
                                    &TestE2eMainRoad::opensBuyerList,
                                    &TestE2eMainRoad::deletesASaleFromTheBuyerAccount});
    }

    // A base URL nobody may use (plain http to another host) stops the program before its window:
    // exit code 1, the reason shown, not one request sent with the stored token.
    void refusedBaseUrlStopsTheStart() {
        m_store.reset();
        m_store.emplace();
        SeededLedger{}.install(*m_api);
        m_api->clearRequests();
        qputenv("MIROLTA_BASE_URL", QStringLiteral("http://192.0.2.7:%1/v2/").arg(m_api->port()).toUtf8());
        BuildSettings::reload();
        QStringList shown;
        AppMain::setStartRefusalPresenter([&shown](const QString &message) { shown << message; });
        const auto restore = qScopeGuard([this] {
            AppMain::setStartRefusalPresenter({});
            qputenv("MIROLTA_BASE_URL", m_api->baseUrl().toUtf8());
            BuildSettings::reload();
        });
        QTemporaryDir registry;
        TestPlatform platform(registry.filePath(QStringLiteral("registry.ini")));
        platform.lineSet = true;
        platform.line = u"mirolta";
        bool ran = false;
        platform.loop = [&ran] {
            ran = true;
            return 0;
        };
        QCOMPARE(runner::RunProgram(platform, buildFolderEngine()), 1);
        QVERIFY(!ran);
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].contains(QStringLiteral("MIROLTA_BASE_URL")));
        QTest::qWait(200);
        QCOMPARE(m_api->requestCount(), 0);
    }

    // A seller from a first start to a repayment on the repay tab and a prepayment added from
    // the dashboard, the banner's new figure on the screen, then a prepayment whose reply is lost
    // and the form opened again.
    void moneyRoad() {
        runProgram(SeededLedger{}, {&TestE2eMainRoad::passesGuide, &TestE2eMainRoad::signsInByKeyboard,
                                    &TestE2eMainRoad::repaysByKeyboard, &TestE2eMainRoad::addsPrepaymentByKeyboard,
                                    &TestE2eMainRoad::showsNewDebtOnScreen,
                                    &TestE2eMainRoad::resubmitsLostPrepaymentByKeyboard});
    }

    // A prepayment whose reply was lost when the program ended: started again, its outcome is
    // still unknown until its record is read.
    void restartRoad() {
        const SeededLedger ledger;
        runProgram(ledger, {&TestE2eMainRoad::passesGuide, &TestE2eMainRoad::signsInByKeyboard,
                            &TestE2eMainRoad::losesPrepaymentReplyByKeyboard});
        if (QTest::currentTestFailed())
            return;
        runProgram(ledger, {&TestE2eMainRoad::asksAfterRestartByKeyboard}, true);
    }

    // From a first start to the business report and back, with the keyboard alone.
    void reportRoad() {
        runProgram(SeededLedger{}, {&TestE2eMainRoad::passesGuide, &TestE2eMainRoad::signsInByKeyboard,
                                    &TestE2eMainRoad::opensBusinessReportByKeyboard});
    }

    // From a first start to today's repayments and one repayment's detail, with the keyboard alone.
    void repayReportRoad() {
        runProgram(SeededLedger{}, {&TestE2eMainRoad::passesGuide, &TestE2eMainRoad::signsInByKeyboard,
                                    &TestE2eMainRoad::opensTodayRepaymentsByKeyboard});
    }

    // From a first start to the settings tab, where the font grows by keyboard and the
    // administrator adds an operator.
    void settingsRoad() {
        SeededLedger admin;
        admin.isAdmin = 1;
        runProgram(admin, {&TestE2eMainRoad::passesGuide, &TestE2eMainRoad::signsInByKeyboard,
                                    &TestE2eMainRoad::changesFontSizeByKeyboard,
                                    &TestE2eMainRoad::addsOperatorByKeyboard,
                                    &TestE2eMainRoad::deletesOperatorByDeleteKey,
                                    &TestE2eMainRoad::setsRoundOffLimitByKeyboard});
    }

    // The screen lock by keys: set on the settings tab, then the program started again opens on
    // the unlock page, passed by typing the code.
    void lockRoad() {
        const SeededLedger ledger;
        runProgram(ledger, {&TestE2eMainRoad::passesGuide, &TestE2eMainRoad::signsInByKeyboard,
                            &TestE2eMainRoad::setsLockByKeyboard});
        if (QTest::currentTestFailed())
            return;
        runProgram(ledger, {&TestE2eMainRoad::unlocksAtStartByKeyboard}, true);
    }

    // A buyer account settles a truck load, finds it among the truck loads and changes its pieces.
    void truckLoadRoad() {
        SeededLedger buyer;
        buyer.userType = 2;
        runProgram(buyer, {&TestE2eMainRoad::passesGuide, &TestE2eMainRoad::signsInByKeyboard,
                           &TestE2eMainRoad::recordsBuyingLine, &TestE2eMainRoad::settlesTruckLoadByKeyboard,
                           &TestE2eMainRoad::modifiesTruckLoadByKeyboard});
    }

    // From a first start to today's debts and the sale list, with the keyboard alone.
    void salesReportRoad() {
        runProgram(SeededLedger{}, {&TestE2eMainRoad::passesGuide, &TestE2eMainRoad::signsInByKeyboard,
                                    &TestE2eMainRoad::readsSaleReportsByKeyboard});
    }

    // From a first start to the settings tab, where the password is reset and a referrer set.
    void accountRoad() {
        runProgram(SeededLedger{}, {&TestE2eMainRoad::passesGuide, &TestE2eMainRoad::signsInByKeyboard,
                                    &TestE2eMainRoad::resetsPasswordByKeyboard,
                                    &TestE2eMainRoad::setsReferrerByKeyboard});
    }

    // A buyer account from a first start to a line in its buying list, settled as a truck load.
    void buyingListRoad() {
        SeededLedger buyer;
        buyer.userType = 2;
        runProgram(buyer, {&TestE2eMainRoad::passesGuide, &TestE2eMainRoad::signsInByKeyboard,
                           &TestE2eMainRoad::recordsBuyingLine, &TestE2eMainRoad::settlesTruckLoadByKeyboard});
    }
};

QTEST_MAIN(TestE2eMainRoad)
#include "tst_e2e_main_road.moc"
