#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "routers/navigator.h"
#include "widgets/app_screen_lock.h"
#include "widgets/entity_control_styles.h"
#include "widgets/feature_guide_overlay.h"
#include "widgets/form_keys.h"
#include "widgets/global_element_key.h"
#include "widgets/layer_stack.h"
#include "widgets/loading_overlay.h"
#include "widgets/overlay_host.h"
#include "widgets/page_loading_cover.h"
#include "widgets/toast_layer.h"

namespace {

// A page or entry content with two fields, the window-wide keys Ctrl+S, F2 and Ctrl+1 and a
// record of who got what.
class Panel : public QWidget {
public:
    QLineEdit *field;
    QLineEdit *second;
    QString *log;
    QString name;
    Panel(QString who, QString *sink) : log(sink), name(std::move(who)) {
        auto *lay = new QVBoxLayout(this);
        field = new QLineEdit;
        second = new QLineEdit;
        lay->addWidget(field);
        lay->addWidget(second);
        lay->addStretch(1);
        connect(field, &QLineEdit::returnPressed, this, [this] { *log = name; });
        for (const QKeySequence &k : {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_F2),
                                      QKeySequence(Qt::CTRL | Qt::Key_1)}) {
            auto *s = new QShortcut(k, this);
            connect(s, &QShortcut::activated, this, [this] { *log = name; });
        }
        setMinimumSize(240, 160);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Escape) *log = name + QStringLiteral(" back");
        QWidget::keyPressEvent(e);
    }
};

struct Shell {
    QWidget window;
    Navigator *nav;
    Panel *page;
    QString log;
    Shell() {
        auto *lay = new QVBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(&window);
        lay->addWidget(nav);
        page = new Panel(QStringLiteral("page"), &log);
        nav->push(page, RouteOptions{QStringLiteral("/"), {}, RouteTransition::None, true});
        window.resize(900, 700);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        page->field->setFocus();
    }
};

enum class Top { Page, SeeThroughPage, Dialog, Sheet, Cover, Loading, PageLoading, Toast, Guide };

// Opens an entry of `kind` over the shell and returns it (the widget whose closing is the entry's
// own back action); `closeIt` takes it down again.
struct Opened {
    QPointer<QWidget> entry;
    std::function<void()> closeIt;
};

Opened openTop(Shell &s, Top kind, std::shared_ptr<bool> dismissed = std::make_shared<bool>(false)) {
    switch (kind) {
    case Top::Page:
    case Top::SeeThroughPage: {
        auto *p = new Panel(QStringLiteral("top"), &s.log);
        s.nav->push(p, RouteOptions{QStringLiteral("/top"), {}, RouteTransition::None, kind == Top::Page});
        return {p, [&s] { s.nav->pop(); }};
    }
    case Top::Dialog:
    case Top::Sheet: {
        auto *p = new Panel(QStringLiteral("top"), &s.log);
        OverlayHost *host = OverlayHost::of(s.nav);
        OverlayLayer *l = kind == Top::Dialog ? host->showDialog(p) : host->showBottomSheet(p);
        QPointer<OverlayLayer> guard(l);
        return {l, [guard] {
                    if (guard) guard->close();
                }};
    }
    case Top::Cover: {
        (void)AppScreenLock::showUnlock(s.nav, QStringLiteral("1234"));
        QWidget *route = s.nav->topPage();
        return {route, [&s] { s.nav->pop(); }};
    }
    case Top::Loading: {
        LoadingOverlay *o = LoadingOverlay::install(&s.window);
        o->show(QStringLiteral("保存中..."));
        return {o, [o] { o->dismiss(); }};
    }
    case Top::PageLoading: {
        // Over the page's body, as a page covers itself while it reloads.
        auto *c = new PageLoadingCover(new QWidget, s.page);
        c->setGeometry(s.page->rect());
        c->setShown(true);
        return {c, [c] { c->setShown(false); }};
    }
    case Top::Toast: {
        ToastLayer *t = ToastLayer::install(&s.window);
        t->show(QStringLiteral("保存失败"));
        return {t, [t] { t->hide(); }};
    }
    case Top::Guide: {
        FeatureGuideOverlay::Params p;
        p.hintTitle = QStringLiteral("提示");
        p.hintMessage = QStringLiteral("从这里开始。");
        p.onDismiss = [dismissed] { *dismissed = true; };
        auto *g = new FeatureGuideOverlay(std::move(p), &s.window);
        g->show();
        return {g, [g] { g->deleteLater(); }};
    }
    }
    return {};
}

// A form page: a back button, a text field, the button that opens a layer, a second field and a
// box holding a cell editor (a grid's), in that Tab order.
struct OpenerForm : QWidget {
    QPushButton *back;
    QLineEdit *first;
    QPushButton *opener;
    QLineEdit *after;
    QWidget *grid;
    QLineEdit *cell;
    OpenerForm() {
        auto *lay = new QVBoxLayout(this);
        back = new QPushButton(QStringLiteral("返回"));
        first = new QLineEdit;
        opener = new QPushButton(QStringLiteral("选择"));
        opener->setObjectName(QStringLiteral("opener"));
        after = new QLineEdit;
        grid = new QWidget;
        grid->setFocusPolicy(Qt::StrongFocus);
        grid->setMinimumSize(200, 40);
        cell = new QLineEdit(grid);
        cell->setGeometry(4, 4, 120, 28);
        for (QWidget *w : {static_cast<QWidget *>(back), static_cast<QWidget *>(first), static_cast<QWidget *>(opener),
                           static_cast<QWidget *>(after), grid})
            lay->addWidget(w);
        lay->addStretch(1);
    }
};

// One choice of a sheet: Down goes on to the next one, Enter picks it.
class ChoiceTile : public QPushButton {
public:
    using QPushButton::QPushButton;
    QPushButton *next = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Down && next) next->setFocus(Qt::TabFocusReason);
        else if (e->key() == Qt::Key_Return) click();
        else QPushButton::keyPressEvent(e);
    }
};

// A sheet of three choices: Enter picks one and closes the sheet with it.
QWidget *choiceSheet(std::function<void(int)> picked) {
    auto *sheet = new QWidget;
    auto *lay = new QVBoxLayout(sheet);
    ChoiceTile *before = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto *tile = new ChoiceTile(QStringLiteral("选项%1").arg(i + 1));
        QObject::connect(tile, &QPushButton::clicked, sheet, [picked, i] { picked(i); });
        lay->addWidget(tile);
        if (before) before->next = tile;
        before = tile;
    }
    return sheet;
}

QString where(const Shell &s, const QWidget *top) {
    QWidget *f = QApplication::focusWidget();
    if (f && top && (top == f || top->isAncestorOf(f))) return QStringLiteral("top");
    if (f && (s.page == f || s.page->isAncestorOf(f))) return QStringLiteral("page");
    return QStringLiteral("none");
}

}  // namespace

Q_DECLARE_METATYPE(Top)

class TstLayerStack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Toast::setPresenter(nullptr); }

    // Who gets each key, by what is on top: the entry on top takes every key; a page under a
    // modal entry gets none of them, its window-wide shortcuts included; the lock refuses back
    // and the loading overlay swallows everything; a toast never takes a key.
    void keyTable_data() {
        QTest::addColumn<Top>("top");
        QTest::addColumn<QStringList>("expected");  // Esc, Tab, Shift+Tab, Enter, Ctrl+S, F2, Ctrl+1
        const QString t = QStringLiteral("top"), p = QStringLiteral("page"), n = QStringLiteral("none");
        const QString closes = QStringLiteral("closes");
        QTest::newRow("page") << Top::Page << QStringList{closes, t, t, t, t, t, t};
        QTest::newRow("see-through page") << Top::SeeThroughPage << QStringList{closes, t, t, t, t, t, t};
        QTest::newRow("dialog") << Top::Dialog << QStringList{closes, t, t, t, t, t, t};
        QTest::newRow("sheet") << Top::Sheet << QStringList{closes, t, t, t, t, t, t};
        QTest::newRow("cover (lock)") << Top::Cover << QStringList{n, t, t, n, n, n, n};
        QTest::newRow("loading overlay") << Top::Loading << QStringList{n, t, t, n, n, n, n};
        QTest::newRow("spotlight guide") << Top::Guide << QStringList{n, t, t, n, n, n, n};
        // A page's own loading cover: Esc is still the page's back, nothing else reaches the page.
        QTest::newRow("page loading cover") << Top::PageLoading << QStringList{QStringLiteral("page back"), t, t, n, n, n, n};
        QTest::newRow("toast") << Top::Toast << QStringList{QStringLiteral("page back"), p, p, p, p, p, p};
    }
    void keyTable() {
        QFETCH(Top, top);
        QFETCH(QStringList, expected);
        const QList<QPair<int, Qt::KeyboardModifiers>> keys{
            {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Backtab, Qt::ShiftModifier},
            {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_S, Qt::ControlModifier}, {Qt::Key_F2, Qt::NoModifier},
            {Qt::Key_1, Qt::ControlModifier}};
        const QStringList names{"Esc", "Tab", "Shift+Tab", "Enter", "Ctrl+S", "F2", "Ctrl+1"};
        for (int k = 0; k < keys.size(); ++k) {
            Shell s;
            QTRY_VERIFY(s.page->field->hasFocus());
            Opened opened = openTop(s, top);
            QVERIFY(opened.entry);
            QTest::qWait(10);  // the entry's own deferred focus
            if (auto *p = dynamic_cast<Panel *>(opened.entry.data())) {
                QTRY_VERIFY(p->field->hasFocus());
            } else if (auto *l = qobject_cast<OverlayLayer *>(opened.entry.data())) {
                QTRY_VERIFY(static_cast<Panel *>(l->content())->field->hasFocus());
            }
            s.log.clear();
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &s.window;
            QTest::keyClick(target, Qt::Key(keys[k].first), keys[k].second);
            QTest::qWait(10);
            QString got;
            if (k == 0) {
                const bool gone = !opened.entry || opened.entry->isHidden() ||
                                  (qobject_cast<OverlayLayer *>(opened.entry.data()) &&
                                   static_cast<OverlayLayer *>(opened.entry.data())->isClosing()) ||
                                  (top == Top::Page || top == Top::SeeThroughPage ? s.nav->depth() == 1 : false);
                got = gone && top != Top::Toast ? QStringLiteral("closes") : (s.log.isEmpty() ? QStringLiteral("none") : s.log);
            } else if (k <= 2) {
                got = where(s, opened.entry);
            } else {
                got = s.log.isEmpty() ? QStringLiteral("none") : s.log;
            }
            QVERIFY2(got == expected[k], qPrintable(names[k] + QStringLiteral(": ") + got));
            if (opened.entry) opened.closeIt();
        }
    }

    // Opened over a focused field and closed again, every entry gives the focus back to that
    // field; a toast and the loading overlay leave it where it was.
    void focusComesBack_data() {
        QTest::addColumn<Top>("top");
        QTest::newRow("page") << Top::Page;
        QTest::newRow("see-through page") << Top::SeeThroughPage;
        QTest::newRow("dialog") << Top::Dialog;
        QTest::newRow("sheet") << Top::Sheet;
        QTest::newRow("cover (lock)") << Top::Cover;
        QTest::newRow("loading overlay") << Top::Loading;
        QTest::newRow("page loading cover") << Top::PageLoading;
        QTest::newRow("toast") << Top::Toast;
        QTest::newRow("spotlight guide") << Top::Guide;
    }
    void focusComesBack() {
        QFETCH(Top, top);
        Shell s;
        QLineEdit *field = s.page->second;
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        Opened opened = openTop(s, top);
        QTest::qWait(10);
        if (top == Top::Toast) QVERIFY(field->hasFocus());  // never takes it
        else QVERIFY(!field->hasFocus());
        opened.closeIt();
        QTRY_VERIFY(field->hasFocus());
        // Typing reaches it again.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
        QCOMPARE(field->text(), QStringLiteral("12"));
    }

    // A page's cover that comes while a page opened later lies over it stays under that page: the
    // keys stay up there, and the cover takes them once that page goes.
    void pageCoverStaysUnderLaterPages() {
        Shell s;
        QTRY_VERIFY(s.page->field->hasFocus());
        Opened above = openTop(s, Top::SeeThroughPage);
        auto *top = static_cast<Panel *>(above.entry.data());
        QTRY_VERIFY(top->field->hasFocus());
        auto *cover = new PageLoadingCover(new QWidget, s.page);
        cover->setGeometry(s.page->rect());
        cover->setShown(true);
        LayerStack *stack = LayerStack::of(&s.window);
        QCOMPARE(stack->keyEntry(), top);
        QCoreApplication::processEvents();  // a deferred focus would land now
        QVERIFY(top->field->hasFocus());
        QTest::keyClicks(top->field, QStringLiteral("7"));
        QCOMPARE(top->field->text(), QStringLiteral("7"));

        above.closeIt();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(cover));
        cover->setShown(false);
        QVERIFY(!stack->contains(cover));
        QTRY_VERIFY(s.page->field->hasFocus());
    }

    // Whoever waits for a layer hears once: its result when it closes, none when the window goes
    // with the layer still open (a waiter left hanging keeps its coroutine for ever).
    void layerResultReachesItsWaiter_data() {
        QTest::addColumn<bool>("windowGoes");
        QTest::newRow("closed with a result") << false;
        QTest::newRow("window gone first") << true;
    }
    void layerResultReachesItsWaiter() {
        QFETCH(bool, windowGoes);
        auto s = std::make_unique<Shell>();
        OverlayLayer *layer = OverlayHost::of(s->nav)->showDialog(new Panel(QStringLiteral("dialog"), &s->log));
        auto heard = std::make_shared<std::optional<QVariant>>();
        auto waiting = [](OverlayLayer *l, std::shared_ptr<std::optional<QVariant>> into) -> QCoro::Task<> {
            *into = co_await OverlayLayer::result(l);
        }(layer, heard);
        if (windowGoes)
            s.reset();
        else
            layer->close(7);
        QTRY_VERIFY(heard->has_value());
        QCOMPARE(**heard, windowGoes ? QVariant() : QVariant(7));
    }

    // A dialog under a page pushed later hides and comes back with its focus; one opened while
    // the lock covers the window shows only once the lock has gone, with the focus inside it.
    void coveredEntriesComeBackAsTheyWere() {
        Shell s;
        auto *content = new Panel(QStringLiteral("dialog"), &s.log);
        OverlayLayer *dialog = OverlayHost::of(s.nav)->showDialog(content);
        content->second->setFocus();
        s.nav->push(new Panel(QStringLiteral("pushed"), &s.log), RouteOptions{QStringLiteral("/p"), {}, RouteTransition::None});
        QVERIFY(dialog->isHidden());
        QVERIFY(dialog->isUnderPage());
        s.nav->pop();
        QVERIFY(dialog->isVisible());
        QTRY_VERIFY(content->second->hasFocus());

        (void)AppScreenLock::showUnlock(s.nav, QStringLiteral("1234"));
        QVERIFY(dialog->isHidden());
        auto *later = new Panel(QStringLiteral("later"), &s.log);
        OverlayLayer *second = OverlayHost::of(s.nav)->showDialog(later);
        QVERIFY(second->isHidden());
        QVERIFY(!later->field->hasFocus());
        s.nav->pop();  // the unlock page goes
        QVERIFY(dialog->isVisible());
        QVERIFY(second->isVisible());
        QTRY_VERIFY(later->field->hasFocus());
        second->close();
        dialog->close();
        QTRY_VERIFY(OverlayHost::of(s.nav)->layers().isEmpty());
    }

    // A toast shown by a root view that went into its window after the toast layer was made
    // draws above the dialogs of that window.
    void toastDrawsAboveDialogs() {
        QWidget host;
        host.resize(600, 500);
        auto *root = new QWidget;  // as the runner does: the root view is made first
        ToastLayer *toast = ToastLayer::install(root);
        root->setParent(&host);
        root->setGeometry(host.rect());
        host.show();
        auto *card = new QWidget;
        card->setMinimumSize(560, 460);
        card->setAutoFillBackground(true);
        QPalette pal = card->palette();
        pal.setColor(QPalette::Window, Qt::white);
        card->setPalette(pal);
        OverlayHost::of(root)->showDialog(card);
        toast->show(QStringLiteral("该买家有未结清的账单，不能删除"));
        QTRY_VERIFY(toast->isVisible());
        const QImage shot = host.grab().toImage();
        const QPoint centre = toast->mapTo(&host, toast->rect().center());
        QVERIFY2(qGray(shot.pixel(centre.x(), toast->mapTo(&host, QPoint(0, 6)).y())) < 80, "the toast is under the dialog");
    }

    // The spotlight guide takes no key of its own: back does not close it and the page under it
    // gets nothing, while the focus sits on its one button, which Space presses.
    void guideHoldsTheKeysOnItsButton() {
        Shell s;
        auto dismissed = std::make_shared<bool>(false);
        Opened opened = openTop(s, Top::Guide, dismissed);
        auto *guide = static_cast<FeatureGuideOverlay *>(opened.entry.data());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(guide->card()->button()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(guide->isVisible());
        QVERIFY(s.log.isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(*dismissed);
    }

    // A focused button disabled while its request runs gets the focus back when it is enabled
    // again, also when a dialog closed over it meanwhile; a key or a press in between means
    // the user moved on, and the focus stays where it is.
    void disabledControlGetsItsFocusBack_data() {
        QTest::addColumn<bool>("overDialog");
        QTest::addColumn<QString>("between");  // what comes while the button is disabled
        QTest::addColumn<bool>("back");
        QTest::newRow("nothing") << false << "" << true;
        QTest::newRow("a key") << false << "key" << false;
        QTest::newRow("a press") << false << "press" << false;
        QTest::newRow("a dialog closed meanwhile") << true << "" << true;
        QTest::newRow("a dialog, then a key") << true << "key" << false;
    }
    void disabledControlGetsItsFocusBack() {
        QFETCH(bool, overDialog);
        QFETCH(QString, between);
        QFETCH(bool, back);
        Shell s;
        auto *save = new QPushButton(QStringLiteral("保存"));
        s.page->layout()->addWidget(save);
        save->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(save->hasFocus());
        QPointer<OverlayLayer> dialog;
        if (overDialog) {
            dialog = OverlayHost::of(s.nav)->showDialog(new Panel(QStringLiteral("dialog"), &s.log));
            QTRY_VERIFY(!save->hasFocus());
        }
        save->setEnabled(false);
        QVERIFY(!save->hasFocus());
        if (dialog) {
            dialog->close();
            QTRY_VERIFY(QApplication::focusWidget() && !dialog->isAncestorOf(QApplication::focusWidget()));
        }
        QWidget *meanwhile = QApplication::focusWidget();
        QVERIFY(meanwhile);
        if (between == u"key") QTest::keyClick(meanwhile, Qt::Key_Shift);
        if (between == u"press") QTest::mouseClick(s.page->field, Qt::LeftButton);
        QWidget *before = QApplication::focusWidget();
        save->setEnabled(true);
        if (back) {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(save));
            QTest::keyClick(save, Qt::Key_Tab);  // the chain goes on from the button
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(s.page->field));
        } else {
            QCOMPARE(QApplication::focusWidget(), before);
        }
    }

    // A picker closed with a choice over the picker field that opened it hands the focus to
    // the next field; closed without one, or over another field (a form's shortcut opened it),
    // the focus goes back where it was.
    void pickerChoiceMovesTheFocusOn_data() {
        QTest::addColumn<bool>("pickerField");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("movesOn");
        QTest::newRow("choice") << true << true << true;
        QTest::newRow("cancel") << true << false << false;
        QTest::newRow("choice over another field") << false << true << false;
    }
    void pickerChoiceMovesTheFocusOn() {
        QFETCH(bool, pickerField);
        QFETCH(bool, chosen);
        QFETCH(bool, movesOn);
        Shell s;
        if (pickerField) LayerStack::markPickerField(s.page->field);
        QTRY_VERIFY(s.page->field->hasFocus());
        OverlayLayer *picker = OverlayHost::of(s.nav)->showBottomSheet(new Panel(QStringLiteral("picker"), &s.log));
        picker->setPicker(true);
        QTRY_VERIFY(!s.page->field->hasFocus());
        picker->close(chosen ? QVariant(QStringLiteral("张三")) : QVariant());
        QTRY_VERIFY(QApplication::focusWidget() == (movesOn ? s.page->second : s.page->field));
    }

    // Whenever a layer closes, the keys go back to the control that opened it; where that is gone
    // or hidden meanwhile, to the same control built again, the control it was part of, or the
    // next control in Tab order; where the window or the page itself had them, to the first
    // input. Never to the window, the page or a hidden widget.
    void keysGoBackWhereTheyWere_data() {
        QTest::addColumn<QString>("layer");    // sheet, dialog, picker
        QTest::addColumn<QString>("closedBy");  // choice, esc
        QTest::addColumn<QString>("meanwhile"); // what happens to the opener while the layer is open
        QTest::addColumn<QString>("expected");  // who has the keys after
        QTest::newRow("sheet, a choice by Down and Enter") << "sheet" << "choice" << "" << "opener";
        QTest::newRow("sheet, Esc") << "sheet" << "esc" << "" << "opener";
        QTest::newRow("dialog, Esc") << "dialog" << "esc" << "" << "opener";
        QTest::newRow("picker, a choice") << "picker" << "choice" << "" << "opener";
        QTest::newRow("picker, opener removed") << "picker" << "esc" << "removed" << "after";
        QTest::newRow("picker, opener hidden") << "picker" << "choice" << "hidden" << "after";
        QTest::newRow("sheet, opener built again") << "sheet" << "choice" << "rebuilt" << "rebuilt";
        QTest::newRow("picker opened from a grid cell, the editor closed") << "picker" << "esc" << "cell" << "grid";
        QTest::newRow("dialog opened with the keys on the window") << "dialog" << "esc" << "window" << "first";
        QTest::newRow("sheet opened with the keys on the page") << "sheet" << "choice" << "page" << "first";
    }
    void keysGoBackWhereTheyWere() {
        QFETCH(QString, layer);
        QFETCH(QString, closedBy);
        QFETCH(QString, meanwhile);
        QFETCH(QString, expected);
        Shell s;
        auto *form = new OpenerForm;
        s.nav->push(form, RouteOptions{QStringLiteral("/form"), {}, RouteTransition::None, true});
        QTRY_VERIFY(QApplication::focusWidget() && form->isAncestorOf(QApplication::focusWidget()));
        QWidget *from = meanwhile == u"window" ? &s.window
                        : meanwhile == u"page"  ? static_cast<QWidget *>(form)
                        : meanwhile == u"cell"  ? static_cast<QWidget *>(form->cell)
                                                : static_cast<QWidget *>(form->opener);
        if (from == form) form->setFocusPolicy(Qt::ClickFocus);
        from->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), from);

        int picked = -1;
        QPointer<OverlayLayer> opened;
        OverlayHost *host = OverlayHost::of(s.nav);
        QWidget *content = choiceSheet([&picked, &opened](int i) {
            picked = i;
            if (opened) opened->close(i);
        });
        opened = layer == u"dialog" ? host->showDialog(content) : host->showBottomSheet(content);
        opened->setPicker(layer == u"picker");
        QTRY_VERIFY(QApplication::focusWidget() && opened->isAncestorOf(QApplication::focusWidget()));
        // As a sheet does when it shows: its first choice has the keys.
        content->findChildren<QPushButton *>().first()->setFocus(Qt::TabFocusReason);

        QPointer<QWidget> rebuilt;
        if (meanwhile == u"removed") delete form->opener;
        if (meanwhile == u"hidden") form->opener->hide();
        if (meanwhile == u"cell") delete form->cell;
        if (meanwhile == u"rebuilt") {
            // The form builds the button again: the old one goes, a new one takes its place.
            auto *lay = static_cast<QVBoxLayout *>(form->layout());
            const int at = lay->indexOf(form->opener);
            form->opener->hide();
            form->opener->deleteLater();
            auto *again = new QPushButton(QStringLiteral("选择"));
            again->setObjectName(QStringLiteral("opener"));
            lay->insertWidget(at, again);
            again->show();
            rebuilt = again;
        }
        if (closedBy == u"choice") {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(picked, 1);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        QTRY_VERIFY(!opened);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();

        QWidget *now = QApplication::focusWidget();
        const QMap<QString, QWidget *> who{{"opener", form->opener},  {"after", form->after}, {"rebuilt", rebuilt},
                                            {"grid", form->grid},      {"first", form->first}};
        QVERIFY2(now && now != &s.window && now != form && now->isVisible() && form->isAncestorOf(now),
                 qPrintable(now ? QStringLiteral("%1 %2").arg(now->metaObject()->className(), now->objectName())
                                : QStringLiteral("nowhere")));
        QCOMPARE(now, who.value(expected));
        // The next Tab goes on from there, inside the form.
        QTest::keyClick(now, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() && form->isAncestorOf(QApplication::focusWidget()));
    }

    // A page that marks its first input opens with the caret there, not on its first control.
    void pageOpensAtItsFirstInput() {
        Shell s;
        auto *form = new Panel(QStringLiteral("form"), &s.log);
        LayerStack::markFirstInput(form->second);
        s.nav->push(form, RouteOptions{QStringLiteral("/form"), {}, RouteTransition::None, true});
        QTRY_VERIFY(form->second->hasFocus());
        QTest::keyClicks(form->second, QStringLiteral("30"));
        QCOMPARE(form->second->text(), QStringLiteral("30"));
        auto *plain = new Panel(QStringLiteral("plain"), &s.log);
        s.nav->push(plain, RouteOptions{QStringLiteral("/plain"), {}, RouteTransition::None, true});
        QTRY_VERIFY(plain->field->hasFocus());
    }

    // Ctrl+S presses a form's save button from anywhere in it, only while the button is enabled
    // and no dialog is over the form.
    void saveKeyPressesTheFormsButton() {
        Shell s;
        auto *form = new QWidget;
        auto *lay = new QVBoxLayout(form);
        auto *note = new QLineEdit;
        auto *save = new QPushButton(QStringLiteral("保存"));
        lay->addWidget(note);
        lay->addWidget(save);
        int saves = 0;
        connect(save, &QPushButton::clicked, form, [&saves] { ++saves; });
        FormKeys::saveOnCtrlS(form, save);
        s.nav->push(form, RouteOptions{QStringLiteral("/form"), {}, RouteTransition::None, true});
        note->setFocus();
        QTRY_VERIFY(note->hasFocus());
        QTest::keyClick(note, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 1);
        save->setEnabled(false);
        QTest::keyClick(note, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 1);
        save->setEnabled(true);
        OverlayLayer *dialog = OverlayHost::of(s.nav)->showDialog(new QLineEdit);
        QTRY_VERIFY(QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 1);
        dialog->close();
        QTRY_VERIFY(note->hasFocus());
        QTest::keyClick(note, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 2);
    }

    // Two shortcuts of one key on the page on top clash and neither runs, unless the focus sits
    // in one of them or both are twins (each list's refresh key), which then all run.
    void sameKeyTwiceOnOnePage_data() {
        QTest::addColumn<bool>("twins");
        QTest::addColumn<int>("focusIn");  // -1: outside both
        QTest::addColumn<QString>("ran");
        QTest::newRow("clash") << false << -1 << "";
        QTest::newRow("the one around the focus") << false << 1 << "B";
        QTest::newRow("twins") << true << -1 << "AB";
        QTest::newRow("twins, the focus in one") << true << 0 << "A";
    }
    void sameKeyTwiceOnOnePage() {
        QFETCH(bool, twins);
        QFETCH(int, focusIn);
        QFETCH(QString, ran);
        Shell s;
        QString got;
        QList<QLineEdit *> fields;
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
            auto *list = new QWidget;
            auto *lay = new QVBoxLayout(list);
            fields << new QLineEdit;
            lay->addWidget(fields.last());
            auto *key = new QShortcut(QKeySequence(Qt::Key_F5), list);
            if (twins) LayerStack::runsWithTwins(key);
            connect(key, &QShortcut::activated, list, [&got, name] { got += name; });
            s.page->layout()->addWidget(list);
        }
        QTRY_VERIFY(fields[0]->isVisible() && fields[1]->isVisible());
        QWidget *focus = focusIn < 0 ? static_cast<QWidget *>(s.page->field) : fields[focusIn];
        focus->setFocus();
        QTRY_VERIFY(focus->hasFocus());
        QTest::keyClick(focus, Qt::Key_F5);
        QCOMPARE(got, ran);
    }
};

QTEST_MAIN(TstLayerStack)
#include "tst_layer_stack.moc"
