// The switches of the forms, each form opened by its route: Space flips a switch, and Enter on it
// is the form's Enter, as from any field: it presses the form's main button and leaves the switch
// as it was.
#include "routes/route_focus_bed.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include "data/buyer_detail_provider.h"
#include "widgets/entity_control_styles.h"
#include "widgets/switch_control.h"

namespace {

StyledButton *buttonOf(const QWidget *page, const QString &action) {
    for (StyledButton *b : page->findChildren<StyledButton *>())
        if (b->isVisible() && b->text().startsWith(action))
            return b;
    return nullptr;
}

SwitchControl *switchOf(const QWidget *page, const QString &name) {
    for (SwitchControl *s : page->findChildren<SwitchControl *>())
        if (s->isVisible() && s->accessibleName() == name)
            return s;
    return nullptr;
}

}  // namespace

class TstRouteFormSwitches : public QObject {
    Q_OBJECT

    RouteFocusBed m_bed;

private Q_SLOTS:
    void initTestCase() { m_bed.startUp(); }
    void cleanupTestCase() { m_bed.shutDown(); }

    void spaceFlipsEnterSubmits_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");    // the switch's
        QTest::addColumn<QString>("action");  // how the main button's text starts
        QTest::addColumn<QSize>("size");
        struct Row {
            const char *form;
            const char *path;
            const char *name;
            const char *action;
        };
        const Row rows[] = {
            {"repayment", "/buyer_sale_repay_page", "抹零结清", "确认还款"},
            {"repayment", "/buyer_sale_repay_page", "使用预存抵扣", "确认还款"},
            {"repayment", "/buyer_sale_repay_page", "还款成功后发送短信", "确认还款"},
        };
        for (const Row &r : rows)
            for (const QSize size : {QSize(1280, 720), QSize(420, 800)})
                QTest::addRow("%s, %s, %dx%d", r.form, r.name, size.width(), size.height())
                    << QString::fromUtf8(r.path) << QString::fromUtf8(r.name) << QString::fromUtf8(r.action) << size;
    }
    void spaceFlipsEnterSubmits() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, action);
        QFETCH(QSize, size);
        TestEnv env({.store = true, .api = false});
        Navigator *nav = nullptr;
        std::unique_ptr<QWidget> window = RouteFocusBed::signedInWindow(env, size, false, nav);
        QVERIFY(window);
        const auto detach = qScopeGuard([&] {
            settleLayers(window.get());
            window.reset();
            NavigatorProvider::instance().attach(nullptr);
        });
        // The repayment shows all its switches: the book writes off small rests, the buyer has a
        // prepaid balance and a sale of theirs is selected.
        BookInfo book = renderBook();
        book.is_mljq = 1;
        signInAs(*env.container, renderUser(1, 1), book);
        auto &detail = env.container->notifier(BuyerDetailProvider::debtBuyerDetailState);
        (void)detail.fetchData(JsonValue{{"buyer_id", 31}});
        QTRY_VERIFY(env.container->read(BuyerDetailProvider::isLoaded));
        detail.selectDebt(0);
        NavigatorUtils::push(nav, path, {.arguments = RouteSamples::argumentsOf(path)});
        QCOMPARE(nav->depth(), 2);
        RouteFocusBed::settle(nav);
        QWidget *page = nav->topPage();
        SwitchControl *toggle = nullptr;
        QTRY_VERIFY2((toggle = switchOf(page, name)), qPrintable(name));
        StyledButton *primary = buttonOf(page, action);
        QVERIFY2(primary && primary->isEnabled(), qPrintable(action));
        QSignalSpy pressed(primary, &QAbstractButton::clicked);

        toggle->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), toggle);
        const bool before = toggle->isOn();
        QTest::keyClick(toggle, Qt::Key_Space);
        QTRY_COMPARE(toggle->isOn(), !before);
        QCOMPARE(pressed.count(), 0);

        QTest::keyClick(toggle, Qt::Key_Return);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(toggle->isOn(), !before);
        // The keypad's Enter alike, from wherever the press left the keys.
        QWidget *keys = QApplication::focusWidget();
        if (keys == toggle) {
            QTest::keyClick(toggle, Qt::Key_Enter, Qt::KeypadModifier);
            QCOMPARE(pressed.count(), 2);
            QCOMPARE(toggle->isOn(), !before);
        }
    }
};

QTEST_MAIN(TstRouteFormSwitches)
#include "tst_route_form_switches.moc"
