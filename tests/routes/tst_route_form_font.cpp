// Every form follows the user's font-size option at every width: each form opened by its route at
// the standard and at the largest option, on a desktop window and on a low one, and its labels
// measured as they are painted. FORM_FONT_TRACE=1 prints every text a form paints, with its height.
#include "routes/form_keys_bed.h"

#include "support/text_audit.h"

namespace {

struct FontForm {
    const char *name;
    const char *path;
    QVariant arguments;  // none: the route's sample arguments
    qint64 userType = 1;
    bool customAmounts = false;
    std::function<void(QWidget *page)> reach;
    QStringList labels;
};

const QList<FontForm> &forms() {
    static const QList<FontForm> all{
        {"还货款", "/buyer_sale_repay_page", {}, 1, false, {}, {"还款日期", "还款金额"}},
        {"loan repayment", "/borrow_or_prepay_repay_page",
         QVariant(RouteIds::moneyRepay(1, QStringLiteral("王五"), 31, Decimal::fromInt(500))), 1, false, {}, {"还款金额"}},
        {"draw", "/borrow_or_prepay_repay_page", {}, 1, false, {}, {"取款日期", "取款金额"}},
        {"new prepayment", "/add_prepay_or_borrow_page", QVariant(1), 1, false, {}, {"日期", "金额"}},
        {"new loan", "/add_prepay_or_borrow_page", QVariant(2), 1, false, {}, {"金额"}},
        {"new buyer", "/add_buyer_page", {}, 1, false, {}, {"姓名"}},
        {"new goods", "/add_goods_page", {}, 1, false, {}, {"货品名称"}},
        {"new operator", "/add_operator", {}, 1, false, {}, {"姓名"}},
        {"operator", "/modify_operator", {}, 1, false, {}, {"姓名"}},
        {"password", "/modify_pwd", {}, 1, false, {}, {"新密码"}},
        {"mobile", "/modify_mobile", {}, 1, false, {}, {"新手机号"}},
        {"custom amounts", "/custom_add_sale_item", {}, 1, true, {}, {"运费"}},
        {"truck-load settings", "/car_goods_setting", {}, 1, false, {}, {"总件数"}},
        {"modify detailed sale", "/modify_detail_record_page", {}, 1, false, {}, {"货品名称", "单价"}},
        {"modify quick sale", "/modify_simple_record_page", {}, 1, false, {}, {"货品名称"}},
        {"truck-load change", "/car_goods_modify_page", {}, 1, false, {}, {"扎账日期", "总件数"}},
    };
    return all;
}

// The height of each label as `fm` paints it in a window of `size` at the font option `option`
// (0 for one not painted); with FORM_FONT_TRACE set, every text it paints is printed.
QHash<QString, qreal> labelHeights(const FontForm &fm, QSize size, double option, QString *fault) {
    TestEnv env({.store = true, .api = false});
    MoStorage::setHasShownSellerAddSaleGuide();
    MoStorage::setHasShownBuyerAddSaleGuide();
    MoStorage::setHasShownTapCardDetailHint();
    MoStorage::setHasShownTapTableRowDetailHint();
    // As the app's frame sets them: the option kept, and the app-wide scale of the window's width.
    env.container->notifier(ConfigProviders::config).changeFontScale(option);
    TextScale::set(FontScaleUtils::combine(ScreenUtils::layoutTextScaleFor(size), option));
    Navigator *nav = nullptr;
    std::unique_ptr<QWidget> window = RouteFocusBed::signedInWindow(env, size, false, nav);
    QHash<QString, qreal> heights;
    const auto done = [&] {
        if (window)
            settleLayers(window.get());
        window.reset();
        NavigatorProvider::instance().attach(nullptr);
        env.container->notifier(ConfigProviders::config).changeFontScale(1.0);
        TextScale::set(1.0);
        return heights;
    };
    if (!window) {
        *fault = QStringLiteral("the window never became active");
        return done();
    }
    BookInfo book = renderBook();
    if (fm.customAmounts) {
        book.add_name_1 = QStringLiteral("运费");
        book.sub_name_1 = QStringLiteral("损耗");
    }
    signInAs(*env.container, renderUser(fm.userType, 1), book);
    const QString path = QString::fromUtf8(fm.path);
    NavigatorUtils::push(nav, path, {.arguments = fm.arguments.isValid() ? fm.arguments : RouteSamples::argumentsOf(path)});
    if (nav->depth() != 2) {
        *fault = QStringLiteral("no page opened");
        return done();
    }
    RouteFocusBed::settle(nav);
    if (fm.reach) {
        fm.reach(nav->topPage());
        RouteFocusBed::settle(nav);
    }
    if (!FormKeysBed::detail::settleFrames(window.get())) {
        *fault = QStringLiteral("the window is no longer painted");
        return done();
    }
    const QList<PaintedText> texts = paintedTexts(window.get());
    const bool trace = qEnvironmentVariableIsSet("FORM_FONT_TRACE");
    for (const PaintedText &t : texts) {
        if (trace && !t.mark)
            qInfo("%s %dx%d option %.2f: %5.1f px high  '%s'", fm.name, size.width(), size.height(), option,
                  t.box.height(), qPrintable(t.text));
        const QString text = t.text.trimmed();
        if (fm.labels.contains(text) && !heights.contains(text))
            heights.insert(text, t.box.height());
    }
    return done();
}

}  // namespace

class TstRouteFormFont : public QObject {
    Q_OBJECT

    RouteFocusBed m_bed;

private Q_SLOTS:
    void initTestCase() { m_bed.startUp(); }
    void cleanupTestCase() { m_bed.shutDown(); }

    // The labels at the largest option stand clearly taller than at the standard one (the option
    // is 1.24 times; the limit of the combined scale leaves at least 1.18 of it).
    void labelsFollowTheFontOption_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QSize>("size");
        for (int f = 0; f < forms().size(); ++f)
            for (const QSize size : {QSize(1280, 720), QSize(900, 500)})
                QTest::addRow("%s, %dx%d", forms()[f].name, size.width(), size.height()) << f << size;
    }
    void labelsFollowTheFontOption() {
        QFETCH(int, form);
        QFETCH(QSize, size);
        const FontForm &fm = forms()[form];
        QString fault;
        const QHash<QString, qreal> standard = labelHeights(fm, size, 1.0, &fault);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QHash<QString, qreal> largest = labelHeights(fm, size, FontScaleUtils::kOptions.last(), &fault);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QStringList faults;
        for (const QString &label : fm.labels) {
            const qreal a = standard.value(label), b = largest.value(label);
            if (a <= 0 || b <= 0)
                faults << QStringLiteral("%1 is not painted").arg(label);
            else if (b < a * 1.1)
                faults << QStringLiteral("%1 is %2 px high at the standard font, %3 px at the largest")
                              .arg(label)
                              .arg(a, 0, 'f', 1)
                              .arg(b, 0, 'f', 1);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TstRouteFormFont)
#include "tst_route_form_font.moc"
