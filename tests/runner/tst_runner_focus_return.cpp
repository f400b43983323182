// The program's window loses the focus to another window and gets it back, by its activation or by
// a click on a blank part of the form: the keys are where the user left them. The forms open in
// the runner's own window (Win32Window on the Qt platform), as in the program.
#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <optional>

#include "home/page/add_sale/batch_excel_sheet.h"
#include "home/page/add_sale/batch_record_page.h"
#include "routes/form_keys_bed.h"
#include "runner/runner_test_platform.h"
#include "widgets/tap_area.h"
#include "win32_window.h"

namespace {

// The batch page in its grid, the keys on the new line's cell of `col`.
BatchExcelSheet *batchGridOn(QWidget *page, BatchSheetCol col) {
    static_cast<AddSalePage *>(page)->tapMode(2);
    auto *batch = page->findChild<BatchRecordPage *>();
    if (!batch)
        return nullptr;
    batch->setSheetMode(true);
    auto *grid = batch->findChild<BatchExcelSheet *>();
    if (grid)
        grid->focusCell(grid->model().draftIndex(), col);
    return grid;
}

// A form as a user reaches it, the text field he types in and what he types: "461" with the 6
// selected unless `keys` is given.
struct FormCase {
    const char *name;
    const char *path;
    QVariant arguments;
    std::function<void(QWidget *page)> reach;
    QString field;  // its label, else its placeholder
    // The batch grid: the field is the grid's editor on the cell `reach` put the keys on.
    bool grid = false;
    std::function<void(QWidget *field)> keys;
    QString shown;  // the text, caret and selection the keys leave, as show() writes them
};

const QList<FormCase> &forms() {
    const auto typing = [](const QString &text, QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> after = {}) {
        return [text, after](QWidget *field) {
            QTest::keyClicks(field, text);
            for (const auto &[key, mods] : after)
                QTest::keyClick(field, key, mods);
        };
    };
    const auto grid = [](BatchSheetCol col) {
        return [col](QWidget *page) { QVERIFY(batchGridOn(page, col)); };
    };
    static const QList<FormCase> all{
        {"明细记账 单价", "/add_sale_page", {}, FormKeysBed::recordMode(0), QStringLiteral("单价")},
        {"新增预存款 金额", "/add_prepay_or_borrow_page", QVariant(1), {}, QStringLiteral("金额")},
        {"新增买家 手机号", "/add_buyer_page", {}, {}, QStringLiteral("请输入手机号，便于后续联系")},
        {"批量记账 数量 12", "/add_sale_page", {}, grid(BatchSheetCol::count), {}, true, typing(QStringLiteral("12")),
         QStringLiteral("\"12|\"")},
        {"批量记账 数量 123 End", "/add_sale_page", {}, grid(BatchSheetCol::count), {}, true,
         typing(QStringLiteral("123"), {{Qt::Key_Home, {}}, {Qt::Key_End, {}}}), QStringLiteral("\"123|\"")},
        {"批量记账 数量 1[2]3", "/add_sale_page", {}, grid(BatchSheetCol::count), {}, true,
         typing(QStringLiteral("123"), {{Qt::Key_Left, {}}, {Qt::Key_Left, Qt::ShiftModifier}}),
         QStringLiteral("\"1[2]3\"")},
        {"批量记账 单价 2", "/add_sale_page", {}, grid(BatchSheetCol::price), {}, true, typing(QStringLiteral("2")),
         QStringLiteral("\"2|\"")},
    };
    return all;
}

enum class Return { Activation, ClickOnBlank };

}  // namespace

Q_DECLARE_METATYPE(Return)

class TestRunnerFocusReturn : public QObject {
    Q_OBJECT

    RouteFocusBed m_bed;
    QTemporaryDir m_dir;
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<QWidget> m_other;

    // The point of `page` nearest to the focused field where a press meets no control: outside
    // the field's box grown by 16, on nothing that takes the keys or a press (a form's scroll area
    // is no control), under an arrow cursor.
    static std::optional<QPoint> blankPoint(QWidget *page, QWidget *field) {
        QWidget *top = page->window();
        const QRect area(page->mapTo(top, QPoint()), page->size());
        const QPoint centre = field->mapTo(top, field->rect().center());
        std::optional<QPoint> best;
        for (int y = area.top() + 4; y < area.bottom() - 4; y += 6)
            for (int x = area.left() + 4; x < area.right() - 4; x += 6) {
                const QPoint at(x, y);
                if (best && (at - centre).manhattanLength() >= (*best - centre).manhattanLength())
                    continue;
                if (LayerStack::pressKeepsFocus(field, top->mapToGlobal(at)))
                    continue;
                QWidget *w = top->childAt(at);
                if (!w || !page->isAncestorOf(w) || w->cursor().shape() != Qt::ArrowCursor)
                    continue;
                bool control = false;
                for (QWidget *p = w; p != page && !control; p = p->parentWidget())
                    control = ((p->focusPolicy() & Qt::TabFocus) && !qobject_cast<QScrollArea *>(p)) ||
                              p->inherits("QAbstractButton") || dynamic_cast<TapArea *>(p);
                if (!control)
                    best = at;
            }
        return best;
    }

private Q_SLOTS:
    void initTestCase() {
        m_bed.startUp();
        m_platform = std::make_unique<TestPlatform>(m_dir.filePath(QStringLiteral("registry.ini")));
        m_platform->dpi = 96;
        // What the user glances at meanwhile.
        m_other = std::make_unique<QWidget>();
        m_other->setWindowTitle(QStringLiteral("消息"));
        m_other->setGeometry(40, 40, 320, 200);
        new QLineEdit(m_other.get());
        m_other->show();
    }

    void cleanupTestCase() {
        m_other.reset();
        m_bed.shutDown();
    }

    void keysComeBackWithTheWindow_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<Return>("back");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        // Each form comes back both ways; the sizes and themes go round the rows (the grid's own
        // round: wide and narrow, light and dark).
        const QList<std::pair<QSize, bool>> looks{
            {QSize(1280, 720), false}, {QSize(900, 500), true}, {QSize(420, 800), true}, {QSize(800, 480), false}};
        const QList<std::pair<QSize, bool>> gridLooks{
            {QSize(1280, 720), false}, {QSize(420, 800), true}, {QSize(1280, 720), true}, {QSize(420, 800), false}};
        int row = 0;
        int gridRow = 0;
        for (int f = 0; f < forms().size(); ++f)
            for (const Return back : {Return::Activation, Return::ClickOnBlank}) {
                const auto &[size, dark] =
                    forms()[f].grid ? gridLooks[gridRow++ % gridLooks.size()] : looks[row++ % looks.size()];
                QTest::addRow("%s, %s, %dx%d %s", forms()[f].name,
                              back == Return::Activation ? "activated" : "a click on a blank part", size.width(),
                              size.height(), dark ? "dark" : "light")
                    << f << back << size << dark;
            }
    }

    // The keys in a field with text, a caret and a selection; another window takes the focus;
    // the program's window gets it back: the same field has the keys, its caret and selection as
    // they were (nothing selected its whole text), and the next key lands in it.
    void keysComeBackWithTheWindow() {
        using namespace FormKeysBed::detail;
        QFETCH(int, form);
        QFETCH(Return, back);
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        const FormCase &fc = forms()[form];

        TestEnv env({.store = true, .api = false});
        MoStorage::setHasShownSellerAddSaleGuide();
        MoStorage::setHasShownTapCardDetailHint();
        MoStorage::setHasShownTapTableRowDetailHint();
        MoStorage::setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        ThemeProvider::install(*env.container);
        signInAs(*env.container, renderUser(1, 1), renderBook());

        runner::Win32Window window(*m_platform);
        QVERIFY(window.Create("岚舟记账", {400, 40}, {size.width(), size.height()}));
        QWidget *host = hostOf(window.Handle());
        auto *content = new QWidget;
        Navigator *nav = navigatorIn(content, size);
        NavigatorProvider::instance().attach(nav);
        window.AttachContent(content);
        // As the app's frame: a press outside the focused control drops the focus.
        LayerStack::of(content)->setPressDropsFocus(true);
        ToastLayer::install(host);
        TextScale::set(FontScaleUtils::combine(ScreenUtils::layoutTextScaleFor(size), 1.0));
        window.Show();
        const auto done = qScopeGuard([&] {
            settleLayers(host);
            window.Destroy();
            NavigatorProvider::instance().attach(nullptr);
            TextScale::set(1.0);
        });
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host));

        NavigatorUtils::push(nav, QString::fromUtf8(fc.path),
                             {.arguments = fc.arguments.isValid() ? fc.arguments
                                                                  : RouteSamples::argumentsOf(QString::fromUtf8(fc.path))});
        QCOMPARE(nav->depth(), 2);
        RouteFocusBed::settle(nav);
        if (fc.reach) {
            fc.reach(nav->topPage());
            RouteFocusBed::settle(nav);
        }
        QWidget *page = nav->topPage();
        QVERIFY(settleFrames(host));
        QWidget *field = nullptr;
        BatchExcelSheet *grid = fc.grid ? page->findChild<BatchExcelSheet *>() : nullptr;
        if (fc.grid) {
            QVERIFY(grid && grid->isVisible());
            field = grid->editor();
        } else {
            QStringList names;
            for (const auto &[name, w] : controlsOf(page)) {
                names << name;
                if (!field && isTextField(w) && name.section(QStringLiteral(" ["), 0, 0) == fc.field)
                    field = w;
            }
            QVERIFY2(field, qPrintable(names.join(QStringLiteral(", "))));
            field->setFocus(Qt::TabFocusReason);
        }
        QVERIFY(settleFrames(host));
        if (fc.keys) {
            fc.keys(field);
        } else {
            // "461" with the 6 selected, the caret before it.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QStringLiteral("461"));
            QTest::keyClick(field, Qt::Key_Left);
            QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
        }
        QVERIFY(settleFrames(host));
        const Keys before = keysOf(field);
        QCOMPARE(show(before), fc.keys ? fc.shown : QStringLiteral("\"4[6]1\""));
        QCOMPARE(QApplication::focusWidget(), field);
        const int row = grid ? grid->currentRow() : -1;
        const BatchSheetCol col = grid ? grid->currentColumn() : BatchSheetCol::count;

        std::optional<QPoint> blank;
        if (back == Return::ClickOnBlank && grid) {
            // The strip beside "共 1 条": the summary row past its texts, clear of its switches.
            BatchSummaryRow *summary = page->findChild<BatchRecordPage *>()->summaryRow();
            QCOMPARE(summary->count(), 1);
            const QPoint at(summary->width() / 3 - 4, summary->height() / 2);
            QVERIFY(!summary->childAt(at));
            blank = summary->mapTo(host, at);
        } else if (back == Return::ClickOnBlank) {
            blank = blankPoint(page, field);
            QVERIFY(blank);
        }

        m_other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_other.get()));
        QVERIFY(QApplication::focusWidget() != field);

        if (blank) {
            // The press reaches the window before the window system makes it the active one.
            QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, *blank);
        }
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host));
        // Whatever the focus set off has run: work queued for the next paint included.
        QVERIFY(settleFrames(host));
        saveShot(host, QStringLiteral("focus return %1").arg(QString::fromUtf8(QTest::currentDataTag())));

        QVERIFY2(QApplication::focusWidget() == field, qPrintable(FocusWalk::describe(QApplication::focusWidget())));
        QCOMPARE(show(keysOf(field)), show(before));
        if (grid) {
            // The editor is open on the same cell, where the grid draws its current cell.
            QVERIFY(field->isVisible());
            QCOMPARE(grid->currentRow(), row);
            QCOMPARE(grid->currentColumn(), col);
            QCOMPARE(field->geometry(), grid->cellRect(row, col).adjusted(2, 2, -2, -2));
        }
        // A key as the keyboard sends it: to whatever has the focus in the active window.
        QTest::keyClick(host->windowHandle(), Qt::Key_5);
        QCOMPARE(keysOf(field).text, typedInto(before, QLatin1Char('5')));
        if (grid)
            QCOMPARE(grid->model().row(row).text(col), typedInto(before, QLatin1Char('5')));
    }
};

QTEST_MAIN(TestRunnerFocusReturn)
#include "tst_runner_focus_return.moc"
