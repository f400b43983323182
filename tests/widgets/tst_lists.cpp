/*
 * Drives the list widgets, the refresh indicator, the empty view, the rolling counter and the
 * asset image loader through real windows, synthetic mouse, key and wheel input, and compares what
 * they report or paint. The tests hand the widgets callbacks that write into local counters and
 * lists, then read those after the event loop has run. Work that a widget puts off is awaited with
 * processEvents or the QTRY macros, while plain QCOMPARE checks state that must hold at once.
 * Toasts go to one recorder shared by the whole test object, emptied before each test and unhooked
 * after it.
 */
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <qcoro/qcorosignal.h>

#include "common/mo_exception.h"
#include "support/test_env.h"
#include "widgets/animated_counter_text.h"
#include "widgets/app_list_view.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/az_index_list_view.h"
#include "widgets/empty_view.h"
#include "widgets/entity_palette.h"
#include "util/toast.h"
#include "widgets/kit_hooks.h"
#include "widgets/load_asset_image.h"
#include "widgets/load_more_footer.h"

// Lets a test decide when a refresh ends and how.
class Gate : public QObject {
    Q_OBJECT
public:
    // Read by the refresh coroutine once it resumes from done(): true makes it throw, false lets
    // it end normally.
    bool fail = false;
    // Raised at the start of the refresh body, so it counts refreshes that really ran, not
    // requests that were refused.
    int calls = 0;
    // Stores the outcome before emitting, because the waiting coroutine may resume during the emit
    // and read fail at once. Call it only while a refresh waits: a signal with nobody waiting is
    // lost.
    void finish(bool failed) {
        fail = failed;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

// Qt Test runs each private slot as a test, with init() and cleanup() around every run and once
// per row where a slot of the same name ending in _data supplies rows. The order of the slots is
// the order of the runs.
class TstLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // toasts is a reference into the recorder, so this empties the recorder itself and each
        // test starts counting from nothing.
        toasts.clear();
        Toast::setPresenter(&toastRecorder);
    }
    // Runs after failed tests too, so the presenter pointer never outlives the member it points
    // to.
    void cleanup() { Toast::setPresenter(nullptr); }

    // Counts calls of the row painter and the distinct items it was given, which shows how much of
    // a very long list is touched while it is shown and scrolled.
    void twentyThousandRowsPaintOnlyWhatIsVisible() {
        AppListView list;
        list.setItemExtent(56);
        int painted = 0;
        QSet<int> items;
        list.setRowPainter([&](QPainter *, const QRect &, int item, const AppListView::RowState &) {
            ++painted;
            items.insert(item);
        });
        list.setItemCount(20000);
        list.resize(400, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Baseline taken once the window is up; a list that made a widget per row would show more
        // children after the scrolling below.
        const int childrenBefore = int(list.viewport()->findChildren<QWidget *>().size());
        QTRY_VERIFY(painted > 0);
        // At 56 px a row, 600 px show 11 or 12 rows, so 40 leaves room for about three full paints
        // but not for painting far outside the view.
        QVERIFY2(painted <= 40, qPrintable(QString::number(painted)));
        for (int step = 0; step < 20; ++step) {
            list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() + 5000);
            // Lets the paint for this position happen before the next step; otherwise the pending
            // updates would merge into one.
            QCoreApplication::processEvents();
        }
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        // Paints at once rather than on the next turn, so the last row is already in items when it
        // is checked.
        list.repaint();
        QVERIFY(items.contains(19999));
        // Twenty steps plus the start and the end make 22 positions of at most 12 rows, about 264
        // items. A bound of 1000 fails only if the rows passed over are painted as well.
        QVERIFY2(items.size() < 1000, qPrintable(QString::number(items.size())));
        QCOMPARE(int(list.viewport()->findChildren<QWidget *>().size()), childrenBefore);
        // The scroll bar counts pixels, not rows: content of 20000 * 56 = 1120000 px less the
        // visible height. There is no footer here, as paging was not set.
        QCOMPARE(list.verticalScrollBar()->maximum() + list.viewport()->height(), 20000 * 56);
    }

    // Painting the footer row is what asks for the next page. Three rows of 56 px fill 168 of 600
    // px, so the footer is in view from the start.
    void footerAsksForMoreOncePerTurn() {
        AppListView list;
        list.setItemExtent(56);
        list.setItemCount(3);
        int asks = 0;
        list.setPaging(true, true, [&] { ++asks; });
        list.resize(400, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Several paints within one turn give one request.
        list.repaint();
        // repaint() paints without returning to the event loop, so all these paints belong to the
        // same turn.
        list.repaint();
        list.repaint();
        QCOMPARE(asks, 0);  // deferred to the next turn
        QCoreApplication::processEvents();
        QCOMPARE(asks, 1);
        // The footer is a row of the model after the last item: three items give four rows, with
        // the footer at index 3.
        QCOMPARE(list.rowCount(), 4);
        QVERIFY(list.isFooterRow(3));
        // Last page reached: the footer says so and asks for nothing.
        list.setHasMore(false);
        QCoreApplication::processEvents();
        // Reset only after the change has been processed, so a request still pending from before
        // cannot be counted against the finished list.
        asks = 0;
        list.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(asks, 0);
        QCOMPARE(LoadMoreFooter::textFor(false), QStringLiteral("已经到底了"));
        QCOMPARE(LoadMoreFooter::textFor(true), QStringLiteral("正在加载更多"));
        // The footer has its own height of 50 and does not take the item extent of 56. It keeps
        // its row after the last page too.
        QCOMPARE(list.visualRect(list.model()->index(3, 0)).height(), 50);
    }

    // Rows of different heights: a further page measures only its own rows and lays them after
    // the rows shown, which keep their places, the keyboard's row and the scroll; anything else
    // (a reload) measures every row again. Places, hits and scrolling follow the heights.
    void furtherPageMeasuresOnlyItsRows_data() {
        // Number of leading rows whose measurements the second setItemCount may reuse; 0 means
        // none, as for a reload.
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("grow");  // added to every height when the rows are given again
        QTest::newRow("further page") << 100 << 0;
        QTest::newRow("reload with other heights") << 0 << 7;
    }
    // Records the items the extent builder is asked for, changes the item count, and compares that
    // record and the resulting geometry with heights computed independently by the same formula.
    void furtherPageMeasuresOnlyItsRows() {
        QFETCH(int, kept);
        QFETCH(int, grow);
        AppListView list;
        int extra = 0;
        QList<int> measured;
        // Heights repeat as 30, 40, 50, 60, plus extra. Since extra is captured by reference,
        // changing it later moves both the builder's answers and the expected values.
        const auto height = [&](int item) { return 30 + (item % 4) * 10 + extra; };
        list.setItemExtentBuilder([&](int item) {
            measured << item;
            return height(item);
        });
        list.setRowPainter([](QPainter *, const QRect &, int, const AppListView::RowState &) {});
        list.setPaging(true, true, [] {});
        list.setItemCount(100);
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Must come before the scroll value is set, since making a row current may scroll the list
        // itself.
        list.setCurrentIndex(list.model()->index(5, 0));
        list.verticalScrollBar()->setValue(250);
        // Rows 0 to 4 take 30 + 40 + 50 + 60 + 30 = 210 px, so at scroll 250 row 5 starts at -40,
        // just above the view. Its rectangle must be right even when it is not visible.
        const QRect fifth = list.visualRect(list.model()->index(5, 0));

        // Forgets the first layout, so that only measurements caused by the second setItemCount
        // are left to compare.
        measured.clear();
        extra = grow;
        list.setItemCount(160, kept);
        // Gives a layout put off to the next turn the chance to run before the measurements are
        // read.
        QCoreApplication::processEvents();
        QList<int> expected;
        for (int i = kept; i < 160; ++i)
            expected << i;
        // Compares order and count as well as content: with kept 100 exactly 100 to 159, with kept
        // 0 all of 0 to 159, each measured once.
        QCOMPARE(measured, expected);
        if (kept > 0) {
            QCOMPARE(list.currentIndex().row(), 5);
            QCOMPARE(list.verticalScrollBar()->value(), 250);
            QCOMPARE(list.visualRect(list.model()->index(5, 0)), fifth);
        }

        // Every row stands below the ones before it, the footer last.
        list.verticalScrollBar()->setValue(0);
        int top = 0;
        for (int row = 0; row < 160; ++row) {
            const QRect r = list.visualRect(list.model()->index(row, 0));
            QCOMPARE(r.top(), top);
            QCOMPARE(r.height(), height(row));
            QCOMPARE(r.width(), list.viewport()->width());
            top += r.height();
        }
        // The footer's index equals the item count. The heights average 45, so top is 7200 here
        // for the further page and 8320 for the reload, where each row is 7 higher.
        QCOMPARE(list.visualRect(list.model()->index(160, 0)), QRect(0, top, list.viewport()->width(), LoadMoreFooter::kHeight));
        QCOMPARE(list.verticalScrollBar()->maximum(), top + LoadMoreFooter::kHeight - list.viewport()->height());

        // A row far down: scrolled into view, found at its place, reached by keys.
        const QModelIndex far = list.model()->index(150, 0);
        list.scrollTo(far);
        const QRect shown = list.visualRect(far);
        QVERIFY(list.viewport()->rect().contains(shown));
        QCOMPARE(list.indexAt(shown.center()).row(), 150);
        // One pixel above row 150 must already belong to row 149: the hit test leaves no gap and
        // no overlap where heights differ.
        QCOMPARE(list.indexAt(QPoint(shown.center().x(), shown.top() - 1)).row(), 149);
        list.setFocus();
        list.setCurrentIndex(far);
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.currentIndex().row(), 151);
        QTest::keyClick(&list, Qt::Key_End);
        // End goes to the footer at 160, not to the last item at 159, because the footer takes
        // part in keyboard movement like any row.
        QCOMPARE(list.currentIndex().row(), 160);
        QVERIFY(list.viewport()->rect().contains(list.visualRect(list.currentIndex())));
        QTest::keyClick(&list, Qt::Key_Home);
        QCOMPARE(list.verticalScrollBar()->value(), 0);
    }

    // A batched list measures its first batch before it paints and the rest a batch a turn of the
    // event loop, the scroll range growing with them; a row beyond the measured ones is still found
    // and scrolled to at once.
    void batchedListMeasuresTheRestAfterItsFirstRows() {
        // Uses the record of measured items to tell how far the layout has got, first after the
        // window appears and again once the event loop has finished the rest.
        AppListView list;
        QList<int> measured;
        list.setItemExtentBuilder([&](int item) {
            measured << item;
            return 30 + (item % 3) * 10;
        });
        list.setRowPainter([](QPainter *, const QRect &, int, const AppListView::RowState &) {});
        list.setLayoutMode(QListView::Batched);
        list.setBatchSize(50);
        list.setItemCount(1000);
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.repaint();
        // How many batches have run by now depends on the turns spent waiting for the window, so
        // only the limits are checked: at least the first batch of 50, but not yet all rows.
        QVERIFY2(measured.size() < 1000, qPrintable(QString::number(measured.size())));
        QVERIFY(measured.size() >= 50);

        const QModelIndex far = list.model()->index(900, 0);
        // Row 900 may not be measured yet, and its place depends on every row above it. scrollTo
        // and visualRect must therefore agree at once, without waiting for the batches.
        list.scrollTo(far);
        QVERIFY(list.viewport()->rect().contains(list.visualRect(far)));
        QCOMPARE(list.indexAt(list.visualRect(far).center()).row(), 900);

        int total = 0;
        // Items cycle through 30, 40 and 50: 333 full cycles of 120 give 39960, and item 999 adds
        // 30, so total is 39990.
        for (int i = 0; i < 1000; ++i)
            total += 30 + (i % 3) * 10;
        // Polls while the event loop runs, because the range reaches its full size only when the
        // last batch is laid out.
        QTRY_COMPARE(list.verticalScrollBar()->maximum(), total - list.viewport()->height());
        // The jump to row 900 must not cause rows to be measured a second time when their batch
        // comes round.
        QCOMPARE(measured.size(), 1000);  // each row once
        list.setFocus();
        list.setCurrentIndex(list.model()->index(0, 0));
        QTest::keyClick(&list, Qt::Key_End);
        // Without paging there is no footer row, so End stops at the last item.
        QCOMPARE(list.currentIndex().row(), 999);
        QCOMPARE(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
    }

    void loadMoreFooterWidget() {
        LoadMoreFooter end(false);
        QCOMPARE(end.text(), QStringLiteral("已经到底了"));
        QCOMPARE(end.sizeHint().height(), 50);
    }

    void clickReportsItem() {
        AppListView list;
        list.setItemExtent(50);
        list.setItemCount(10);
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QList<int> clicked;
        connect(&list, &AppListView::itemClicked, this, [&](int i) { clicked << i; });
        // At scroll 0 with 50 px rows, y 125 lies in row 2, which covers 100 to 149.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(100, 125));
        QCOMPARE(clicked, QList<int>{2});
    }

    // Swipe actions.
    void swipeOpensAndRunsAction() {
        // Drags row 1, which covers y 60 to 119, and follows it from snapping back to opening,
        // then to running an action and closing again.
        AppListView list;
        list.setItemExtent(60);
        list.setItemCount(10);
        QList<QPair<QString, int>> ran;
        // Two actions of 70 px each make the open width 140.
        list.setSwipeActions([&](int) {
            return QList<SwipeAction>{
                {QStringLiteral("编辑"), Qt::blue, [&](int i) { ran << qMakePair(QStringLiteral("编辑"), i); }, 70},
                {QStringLiteral("删除"), Qt::red, [&](int i) { ran << qMakePair(QStringLiteral("删除"), i); }, 70}};
        });
        list.resize(400, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QWidget *vp = list.viewport();
        // A short drag snaps back.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(300, 90));
        QTest::mouseMove(vp, QPoint(250, 90));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(250, 90));
        // The drag moved 50 of the 140 px, too little to stay open; -1 means that no row is open.
        QCOMPARE(list.openSwipeItem(), -1);
        // A long one opens row 1.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(300, 90));
        QTest::mouseMove(vp, QPoint(260, 90));
        QTest::mouseMove(vp, QPoint(150, 90));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(150, 90));
        QCOMPARE(list.openSwipeItem(), 1);
        // The finger went 150 px to the left but the offset stops at the actions' 140. It is
        // negative for the trailing side and positive for the leading one.
        QCOMPARE(list.swipeOffset(), -140.0);
        // The rightmost action is "删除".
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(vp->width() - 10, 90));
        // Ten pixels from the right edge is inside the last action's 70 px, and the handler gets
        // the item whose row was open.
        QCOMPARE(ran, (QList<QPair<QString, int>>{qMakePair(QStringLiteral("删除"), 1)}));
        // Running an action also closes the row.
        QCOMPARE(list.openSwipeItem(), -1);
    }

    // The context menu is built from the same callback as the swipe actions, so each entry needs
    // only a text and a handler. The list need not be shown for this.
    void contextMenuOffersTheSameActions() {
        AppListView list;
        list.setItemCount(5);
        int edited = -1;
        list.setSwipeActions([&](int) {
            return QList<SwipeAction>{{QStringLiteral("编辑"), Qt::blue, [&](int i) { edited = i; }}};
        });
        // The test takes over the returned menu and deletes it at the end of the scope.
        QScopedPointer<QMenu> menu(list.buildContextMenu(3));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("编辑"));
        // Triggering the entry calls the action's handler with the item the menu was built for.
        menu->actions().first()->trigger();
        QCOMPARE(edited, 3);
    }

    // A-Z list.
    void azGroupsHeadersAndJumps() {
        // Checks the mapping between items and rows, which differ by the group headers in between,
        // and then the pinned group while scrolling.
        AzIndexListView list;
        list.setItemExtent(50);
        // Seven items in four groups give 11 rows: A at 0, its items at 1 and 2, B at 3 with 4, D
        // at 5 with 6 to 8, and # at 9 with 10.
        const QStringList letters = {"A", "A", "B", "D", "D", "D", "#"};
        list.setItemLetters(letters);
        QCOMPARE(list.groups(), (QStringList{"A", "B", "D", "#"}));
        QCOMPARE(list.rowCount(), 11);
        QVERIFY(list.isHeaderRow(0));
        QCOMPARE(list.itemForRow(1), 0);
        // Going from item to row and back must give the same item, for every item, whatever number
        // of headers lies before it.
        for (int i = 0; i < letters.size(); ++i) QCOMPARE(list.itemForRow(list.rowForItem(i)), i);
        QCOMPARE(list.rowForItem(6), 10);
        list.resize(400, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.stickyGroup(), QStringLiteral("A"));
        QVERIFY(list.jumpToGroup(QStringLiteral("D")));
        QTRY_COMPARE(list.stickyGroup(), QStringLiteral("D"));
        // An unknown letter is reported by false rather than by moving to a nearby group.
        QVERIFY(!list.jumpToGroup(QStringLiteral("Z")));
        // Scrolling into D's rows keeps D pinned.
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() + 70);
        QCOMPARE(list.stickyGroup(), QStringLiteral("D"));
    }

    void azIndexBarJumps() {
        AzIndexListView list;
        list.setItemExtent(50);
        QStringList letters;
        // Eight letters with four items each. The last three groups alone take 600 px of rows,
        // more than the view's 500, so F can be scrolled right up to the top.
        for (char c = 'A'; c <= 'H'; ++c)
            for (int i = 0; i < 4; ++i) letters << QString(QLatin1Char(c));
        list.setItemLetters(letters);
        list.resize(400, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        AzIndexBar *bar = list.indexBar();
        QCOMPARE(bar->letters().size(), 8);
        // Letter rectangles count from 0, so index 5 is F.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->letterRect(5).center());
        QCOMPARE(list.stickyGroup(), QStringLiteral("F"));
    }

    // An open row keeps its content drawn beside the actions: what sits at its start (an avatar,
    // the name) stays where it was, and its end moves in by the actions' width.
    void openRowKeepsItsContent_data() {
        QTest::addColumn<bool>("leading");
        QTest::newRow("trailing actions") << false;
        QTest::newRow("leading actions") << true;
    }
    void openRowKeepsItsContent() {
        // Both sides run the same checks; only the place of the narrowed content differs. The row
        // is opened from code, without the slide, so the picture can be taken at once.
        QFETCH(bool, leading);
        AppListView list;
        list.setItemExtent(60);
        list.setItemCount(3);
        QList<QRect> painted;
        // The painter keeps the rectangles it is given for item 0 and draws two coloured squares
        // tied to the rectangle's ends, which the picture is later searched for.
        list.setRowPainter([&](QPainter *p, const QRect &rect, int item, const AppListView::RowState &) {
            if (item == 0)
                painted << rect;
            // The row's "avatar" at its start, its "tag" at its end.
            p->fillRect(QRect(rect.left() + 10, rect.top() + 10, 40, 40), Qt::green);
            p->fillRect(QRect(rect.right() - 50, rect.top() + 10, 40, 40), Qt::magenta);
        });
        // The handlers are empty, as nothing is clicked here; only the widths count, 140 px
        // together.
        const QList<SwipeAction> actions{{QStringLiteral("编辑"), Qt::blue, {}, 70}, {QStringLiteral("删除"), Qt::red, {}, 70}};
        if (leading)
            list.setLeadingSwipeActions([&](int) { return actions; });
        else
            list.setSwipeActions([&](int) { return actions; });
        list.resize(400, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.openSwipe(0, false, leading ? AppListView::SwipeSide::Leading : AppListView::SwipeSide::Trailing);
        QVERIFY(list.isSwipeOpen(0));
        const QImage shot = list.viewport()->grab().toImage();
        const QRect row = list.visualRect(list.model()->index(0, 0));
        // With leading actions the content begins 140 px further right and keeps its end; with
        // trailing ones it keeps its start and ends 140 px earlier.
        const int start = leading ? row.left() + 140 : row.left();
        const int end = leading ? row.right() : row.right() - 140;
        // A grab on a high-density screen has more pixels than the widget has units. At a ratio of
        // 2, x 40 is read from pixel 80.
        const auto at = [&](int x, int y) { return QColor(shot.pixel(x * shot.width() / list.viewport()->width(), y * shot.height() / list.viewport()->height())); };
        // The start square covers offsets 10 to 49 in both directions, so a point 30 in and 30
        // down is well inside it.
        QCOMPARE(at(start + 30, row.top() + 30), QColor(Qt::green));
        QCOMPARE(at(end - 30, row.top() + 30), QColor(Qt::magenta));
        QVERIFY(!painted.isEmpty());
        // The painter gets a narrower rectangle, not the full one shifted aside; a shift would
        // push one of the squares out of view.
        QCOMPARE(painted.last().width(), row.width() - 140);
    }

    // Rows opened from code (the guides): animated or at once, an open row left alone, one open at a time.
    void swipeOpenedFromCode() {
        AppListView list;
        list.setItemExtent(60);
        list.setItemCount(5);
        list.setSwipeActions([](int item) {
            // Item 4 has no actions, for the case where openSwipe has nothing to open.
            if (item == 4) return QList<SwipeAction>{};
            return QList<SwipeAction>{{QStringLiteral("编辑"), Qt::blue, {}, 70}, {QStringLiteral("删除"), Qt::red, {}, 70}};
        });
        list.resize(400, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.openSwipe(0, false);
        QVERIFY(list.isSwipeOpen(0));
        QCOMPARE(list.swipeOffset(), -140.0);
        list.openSwipe(0, true);  // already open: stays as it is
        QCOMPARE(list.swipeOffset(), -140.0);
        list.openSwipe(1, true);  // another row: the first closes, the second slides open
        QVERIFY(!list.isSwipeOpen(0));
        QCOMPARE(list.openSwipeItem(), 1);
        // openSwipeItem names the new row as soon as the slide begins, while the offset reaches
        // -140 only over later turns of the event loop.
        QTRY_COMPARE(list.swipeOffset(), -140.0);
        list.openSwipe(4, false);  // a row without actions does not open
        // Asking for a row without actions is ignored, and it does not close the row already open.
        QCOMPARE(list.openSwipeItem(), 1);
        list.closeAllSwipes();
        QCOMPARE(list.openSwipeItem(), -1);
        QCOMPARE(list.swipeOffset(), 0.0);
        // Closing during the slide stops it.
        list.openSwipe(2, true);
        list.closeAllSwipes();
        // Gives a slide that was not stopped the time to move the offset again, which the checks
        // after it would see.
        QTest::qWait(260);
        QCOMPARE(list.openSwipeItem(), -1);
        QCOMPARE(list.swipeOffset(), 0.0);
    }

    // Keys: Enter reports the current row, the menu key offers its actions.
    void keyboardReachesRows() {
        AppListView list;
        list.setItemExtent(50);
        list.setItemCount(6);
        list.setSwipeActions([](int) { return QList<SwipeAction>{{QStringLiteral("编辑"), Qt::blue, {}}}; });
        list.resize(300, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QList<int> clicked;
        connect(&list, &AppListView::itemClicked, this, [&](int i) { clicked << i; });
        list.setFocus(Qt::TabFocusReason);
        // Puts the current row at 0 so the two Down keys lead to row 2.
        list.setCurrentIndex(list.model()->index(0, 0));
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(clicked, QList<int>{2});
        QTest::keyClick(&list, Qt::Key_Menu);
        // The menu is found as a child of the list while it is still open, so the menu key must
        // not block until the menu closes; otherwise keyClick would not return here.
        auto *menu = list.findChild<QMenu *>();
        QVERIFY(menu);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("编辑"));
        // Leaves no open popup behind to take the input of later tests.
        menu->close();
    }

    // Delete on the current row runs its "删除" as the swipe does, on either side; a row without
    // one, or Delete with a modifier, does nothing.
    void deleteKeyRunsTheRowsDeletion_data() {
        // Action names for one side, separated by commas; an empty string gives that side no
        // actions.
        QTest::addColumn<QString>("trailing");
        QTest::addColumn<QString>("leading");
        QTest::addColumn<int>("modifiers");
        // The expected record, action name and item number; empty when nothing may run.
        QTest::addColumn<QString>("ran");
        QTest::newRow("trailing 删除 after 编辑") << "编辑,删除" << "" << int(Qt::NoModifier) << "删除 2";
        QTest::newRow("leading 删除") << "" << "删除" << int(Qt::NoModifier) << "删除 2";
        QTest::newRow("no deletion") << "编辑" << "详情" << int(Qt::NoModifier) << "";
        QTest::newRow("Shift+Delete") << "删除" << "" << int(Qt::ShiftModifier) << "";
    }
    void deleteKeyRunsTheRowsDeletion() {
        QFETCH(QString, trailing);
        QFETCH(QString, leading);
        QFETCH(int, modifiers);
        QFETCH(QString, ran);
        QString got;
        // Turns a list of names into the callback the list asks for each row's actions. The inner
        // functions keep names and name by value, because they are called after this one has
        // returned, while got refers to the test's local.
        const auto actions = [&got](const QString &names) {
            return [&got, names](int) {
                QList<SwipeAction> out;
                // Skipping empty parts matters for an empty string, which would otherwise yield
                // one action without a name.
                for (const QString &name : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    out << SwipeAction{name, Qt::red, [&got, name](int item) { got = name + QStringLiteral(" %1").arg(item); }};
                return out;
            };
        };
        AppListView list;
        list.setItemExtent(50);
        list.setItemCount(6);
        list.setSwipeActions(actions(trailing));
        list.setLeadingSwipeActions(actions(leading));
        list.resize(300, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Down);
        // No current row was set. Two Down keys reach row 2 only if taking focus by Tab already
        // made row 0 current.
        QCOMPARE(list.currentIndex().row(), 2);
        QTest::keyClick(&list, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
        // got stays empty unless a handler ran, so the same check covers the rows where Delete
        // must do nothing.
        QCOMPARE(got, ran);
    }

    // The leading side: a drag to the right opens it, its actions lie at the left edge in order,
    // the trailing side still opens to the left, and the menu key lists a shared action once.
    void leadingSwipeSide() {
        AppListView list;
        list.setItemExtent(60);
        list.setItemCount(6);
        QList<QPair<QString, int>> ran;
        // Each action is 70 px wide, so the trailing side with one action opens to 70 and the
        // leading side with two opens to 140.
        const auto action = [&](const QString &text, QColor color) {
            return SwipeAction{text, color, [&ran, text](int i) { ran << qMakePair(text, i); }, 70};
        };
        list.setSwipeActions([&](int) { return QList<SwipeAction>{action(QStringLiteral("删除"), Qt::red)}; });
        list.setLeadingSwipeActions([&](int item) {
            if (item == 5) return QList<SwipeAction>{};
            return QList<SwipeAction>{action(QStringLiteral("置顶"), Qt::blue), action(QStringLiteral("删除"), Qt::red)};
        });
        list.resize(400, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QWidget *vp = list.viewport();
        // Presses at x 200 on the row under y, moves a quarter of the way, then all the way, and
        // releases. A positive dx drags to the right. With 60 px rows, y 30, 90, 150 and 330 mean
        // rows 0, 1, 2 and 5.
        const auto drag = [&](int y, int dx) {
            QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(200, y));
            QTest::mouseMove(vp, QPoint(200 + dx / 4, y));
            QTest::mouseMove(vp, QPoint(200 + dx, y));
            QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(200 + dx, y));
        };
        // Less than half of the leading width snaps back; more opens it fully.
        drag(90, 60);
        // Half of the leading 140 px is 70: a drag of 60 falls short of it, the next one of 100
        // passes it.
        QCOMPARE(list.openSwipeItem(), -1);
        drag(90, 100);
        QVERIFY(list.isSwipeOpen(1, AppListView::SwipeSide::Leading));
        QVERIFY(!list.isSwipeOpen(1, AppListView::SwipeSide::Trailing));
        QCOMPARE(list.swipeOffset(), 140.0);
        // The first action is at the far left, the second after it.
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(100, 90));
        // The second action covers x 70 to 139 of the open row, so the click at 100 hits 删除, not
        // 置顶.
        QCOMPARE(ran, (QList<QPair<QString, int>>{qMakePair(QStringLiteral("删除"), 1)}));
        QCOMPARE(list.openSwipeItem(), -1);
        drag(150, 160);
        // x 20 is within the first action's 70 px.
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(20, 150));
        QCOMPARE(ran.last(), qMakePair(QStringLiteral("置顶"), 2));
        // A press on the row beside the open actions only closes it.
        drag(30, 160);
        // x 300 is past the 140 px of actions and so on the row's content; ran keeps its size, so
        // no handler was called.
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(300, 30));
        QCOMPARE(list.openSwipeItem(), -1);
        QCOMPARE(ran.size(), 2);
        // The other way still opens the trailing side, and only as far as its own actions.
        drag(90, -200);
        QVERIFY(list.isSwipeOpen(1, AppListView::SwipeSide::Trailing));
        // The drag went 200 px to the left, but the trailing side has a single action and stops at
        // 70.
        QCOMPARE(list.swipeOffset(), -70.0);
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(vp->width() - 10, 90));
        QCOMPARE(ran.last(), qMakePair(QStringLiteral("删除"), 1));
        // A row without leading actions does not open to the right.
        drag(330, 160);
        QCOMPARE(list.openSwipeItem(), -1);
        // From code: one side at a time; Esc closes.
        list.openSwipe(3, false, AppListView::SwipeSide::Leading);
        QCOMPARE(list.swipeOffset(), 140.0);
        // With no side named, openSwipe takes the trailing one. The row leaves its leading side
        // for it, and the offset goes from 140 to -70.
        list.openSwipe(3, false);
        QVERIFY(list.isSwipeOpen(3, AppListView::SwipeSide::Trailing));
        QCOMPARE(list.swipeOffset(), -70.0);
        list.openSwipe(3, true, AppListView::SwipeSide::Leading);
        // The animated way back crosses from -70 to 140, so the final offset is awaited.
        QTRY_COMPARE(list.swipeOffset(), 140.0);
        list.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&list, Qt::Key_Escape);
        QCOMPARE(list.openSwipeItem(), -1);
        // The keyboard's menu: the trailing actions, then the leading ones not already there.
        QScopedPointer<QMenu> menu(list.buildContextMenu(4));
        QVERIFY(menu);
        QStringList texts;
        for (QAction *a : menu->actions()) texts << a->text();
        // 删除 is on both sides but listed once, at its trailing place; of the leading actions only
        // 置顶 is added.
        QCOMPARE(texts, (QStringList{QStringLiteral("删除"), QStringLiteral("置顶")}));
        menu->actions().at(1)->trigger();
        QCOMPARE(ran.last(), qMakePair(QStringLiteral("置顶"), 4));
    }

    // A block before the first group: its own entry on the bar, its own height, its buttons.
    void azLeadingBlock() {
        // The block takes row 0 ahead of all headers, so every later row moves down by one. Its
        // functions ask the test for height and buttons, which lets the test change them while the
        // list is shown.
        AzIndexListView list;
        list.setItemExtent(50);
        // Captured by reference by the block's functions, so changing it changes their answers,
        // though the rows follow only after relayoutLeadingBlock().
        int buttons = 2;
        QList<int> pressed;
        AzLeadingBlock block;
        block.tag = QStringLiteral("★");
        block.extent = [&](int) { return buttons > 0 ? 80 : 0; };
        block.buttonCount = [&] { return buttons; };
        // Button 1 lies at x 60 to 109 and y 10 to 39 within the block, which is where the click
        // at (70, 25) lands.
        block.buttonRect = [](const QRect &r, int i) { return QRect(r.left() + i * 60, r.top() + 10, 50, 30); };
        block.onButton = [&](int i) { pressed << i; };
        list.setLeadingBlock(block);
        QStringList letters;
        for (char c = 'A'; c <= 'F'; ++c)
            for (int i = 0; i < 5; ++i) letters << QString(QLatin1Char(c));
        list.setItemLetters(letters);
        QCOMPARE(list.groups().first(), QStringLiteral("★"));
        // Six letters plus the block's ★ make seven entries.
        QCOMPARE(list.indexBar()->letters().size(), 7);
        QVERIFY(list.isBlockRow(0));
        // The block stands for no item, which is told by -1.
        QCOMPARE(list.itemForRow(0), -1);
        QVERIFY(list.isHeaderRow(1));
        // Items must still map to rows and back with the extra row in front.
        for (int i = 0; i < letters.size(); ++i) QCOMPARE(list.itemForRow(list.rowForItem(i)), i);
        QCOMPARE(list.rowExtent(0), 80);
        list.resize(400, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(70, 25));
        QCOMPARE(pressed, QList<int>{1});
        // Keys on the block move between buttons and press one.
        list.setFocus(Qt::TabFocusReason);
        list.setCurrentIndex(list.model()->index(0, 0));
        QTest::keyClick(&list, Qt::Key_Right);
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(pressed, (QList<int>{1, 0}));
        QVERIFY(list.jumpToGroup(QStringLiteral("E")));
        // Moving well away first makes sure that the jump to ★ below really has to scroll back.
        QVERIFY(list.verticalScrollBar()->value() > 0);
        QVERIFY(list.jumpToGroup(QStringLiteral("★")));
        QCOMPARE(list.verticalScrollBar()->value(), 0);
        // Without buttons the block has no height; its entry stays.
        buttons = 0;
        list.relayoutLeadingBlock();
        // The row stays in the model with a height of 0, so row numbers do not shift when the
        // buttons go.
        QCOMPARE(list.rowExtent(0), 0);
        QCOMPARE(list.indexBar()->letters().first(), QStringLiteral("★"));
    }

    // The drag bubble shows the letter under the finger until release; typing a letter jumps too.
    void azBubbleAndTypedLetters() {
        AzIndexListView list;
        list.setItemExtent(50);
        list.setBubbleStyle({60, QColor(200, 100, 40), 30, true});
        QStringList letters;
        for (char c = 'A'; c <= 'H'; ++c)
            for (int i = 0; i < 4; ++i) letters << QString(QLatin1Char(c));
        list.setItemLetters(letters);
        list.resize(400, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        AzIndexBar *bar = list.indexBar();
        // Only a press, no release: the bubble has to appear while the button is held. Index 2 is
        // C.
        QTest::mousePress(bar, Qt::LeftButton, {}, bar->letterRect(2).center());
        QCOMPARE(list.bubbleLetter(), QStringLiteral("C"));
        QTest::mouseMove(bar, bar->letterRect(5).center());
        QCOMPARE(list.bubbleLetter(), QStringLiteral("F"));
        // The list follows the finger during the drag, without waiting for the release.
        QCOMPARE(list.stickyGroup(), QStringLiteral("F"));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->letterRect(5).center());
        QCOMPARE(list.bubbleLetter(), QString());
        list.setFocus();
        // A lower-case letter finds the upper-case group. A holds items 0 to 3, so the first item
        // of B is 4, and it becomes the current row rather than the header.
        list.keyboardSearch(QStringLiteral("b"));
        QCOMPARE(list.stickyGroup(), QStringLiteral("B"));
        QCOMPARE(list.itemForRow(list.currentIndex().row()), 4);
    }

    // A plain list: no headers, no bar; grouping comes back when switched on.
    void azPlainMode() {
        AzIndexListView list;
        list.setItemExtent(50);
        list.setItemLetters({"A", "A", "B"});
        // Three items under two headers. In plain mode rows and items have the same numbers;
        // grouped, item 2 follows both headers and is row 4.
        QCOMPARE(list.rowCount(), 5);
        list.setGrouped(false);
        QCOMPARE(list.rowCount(), 3);
        QVERIFY(!list.isHeaderRow(0));
        QCOMPARE(list.rowForItem(2), 2);
        // isHidden asks whether the bar itself was hidden. isVisible would be false in any case,
        // because the list is never shown here.
        QVERIFY(list.indexBar()->isHidden());
        list.setGrouped(true);
        QCOMPARE(list.rowCount(), 5);
        QCOMPARE(list.rowForItem(2), 4);
    }

    // Pull-to-refresh.
    void refreshThrottleAndToasts() {
        // Lets the test move time by hand, so the throttle's window can be crossed without
        // waiting.
        FixedClock clock(localTime(2024, 5, 1, 9, 0, 0));
        // Declared before the indicator and so destroyed after it, since the refresh body refers
        // to it.
        Gate gate;
        auto *list = new AppListView;  // owned by the indicator
        list->setItemCount(3);
        // The part before co_await runs within triggerRefresh(), which is why calls can be checked
        // straight after it. fail is read only once finish() has resumed the body, and the
        // exception then ends the refresh as failed.
        AppRefreshIndicator indicator([&]() -> QCoro::Task<void> {
            ++gate.calls;
            co_await qCoro(&gate, &Gate::done);
            if (gate.fail) throw MoException(1006, QStringLiteral("响应超时，请稍后重试"));
        }, list);
        QList<AppRefreshIndicator::Result> results;
        connect(&indicator, &AppRefreshIndicator::refreshFinished, this, [&](AppRefreshIndicator::Result r) { results << r; });

        // A failed refresh: no toast, and the 5 s window does not start.
        indicator.triggerRefresh();
        QVERIFY(indicator.isRefreshing());
        indicator.triggerRefresh();  // while it runs: nothing
        QCOMPARE(gate.calls, 1);
        gate.finish(true);
        QTRY_COMPARE(results.size(), 2);
        // The second request is answered at once while the first still waits, so InFlight comes
        // before Failed.
        QCOMPARE(results, (QList<AppRefreshIndicator::Result>{AppRefreshIndicator::Result::InFlight,
                                                               AppRefreshIndicator::Result::Failed}));
        QCOMPARE(toasts, QStringList());

        indicator.triggerRefresh();
        // The clock has not moved since the failure, yet this one runs: only a successful refresh
        // starts the window.
        QCOMPARE(gate.calls, 2);
        gate.finish(false);
        QTRY_COMPARE(results.size(), 3);
        QCOMPARE(toasts, QStringList{QStringLiteral("刷新成功")});

        // Three seconds after the success is within the 5 s window: the body is not called and
        // calls stays at 2.
        clock.advanceSecs(3);
        indicator.triggerRefresh();
        QCOMPARE(gate.calls, 2);
        QCOMPARE(toasts.last(), QStringLiteral("刷新过于频繁，请稍后再试"));
        QCOMPARE(results.last(), AppRefreshIndicator::Result::Throttled);

        // Six seconds after the success but only three after the refused attempt; that it runs
        // shows that a refusal does not start the window again.
        clock.advanceSecs(3);
        indicator.triggerRefresh();
        QCOMPARE(gate.calls, 3);
        gate.finish(false);
        // The last result was Throttled, so seeing Ran here can only come from this refresh.
        QTRY_COMPARE(results.last(), AppRefreshIndicator::Result::Ran);
        QCOMPARE(toasts.last(), QStringLiteral("刷新成功"));
    }

    // F5 and Ctrl+R refresh the shown list as a pull does, under the same throttle.
    void refreshKeysPullTheList() {
        FixedClock clock(localTime(2024, 5, 1, 9, 0, 0));
        int calls = 0;
        QWidget window;
        auto *lay = new QVBoxLayout(&window);
        // The focus stays in this field throughout: the keys must reach the indicator although
        // neither it nor its list is focused.
        auto *field = new QLineEdit;
        lay->addWidget(field);
        auto *indicator = new AppRefreshIndicator([&]() -> QCoro::Task<void> {
            ++calls;
            co_return;
        }, new AppListView);
        lay->addWidget(indicator);
        window.resize(300, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus and key handling depend on the window being active, not merely visible.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_F5);
        QTRY_COMPARE(indicator->lastResult(), std::optional(AppRefreshIndicator::Result::Ran));
        QCOMPARE(calls, 1);
        QCOMPARE(toasts, QStringList{QStringLiteral("刷新成功")});
        clock.advanceSecs(2);
        QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
        // A refusal is decided within the key press, so no waiting is needed, unlike for a refresh
        // that runs.
        QCOMPARE(indicator->lastResult(), std::optional(AppRefreshIndicator::Result::Throttled));
        QCOMPARE(toasts.last(), QStringLiteral("刷新过于频繁，请稍后再试"));
        clock.advanceSecs(4);
        QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(calls, 2);
        // A list not shown takes no key.
        indicator->hide();
        // Moves past the 5 s window, so the throttle cannot be the reason why nothing runs; only
        // the hidden indicator is.
        clock.advanceSecs(6);
        QTest::keyClick(field, Qt::Key_F5);
        QCOMPARE(calls, 2);
    }

    // A message of spaces alone counts as no message: the refresh succeeds but no toast appears.
    void blankSuccessMessageShowsNothing() {
        AppRefreshIndicator indicator([]() -> QCoro::Task<void> { co_return; }, new AppListView, QStringLiteral("  "));
        indicator.triggerRefresh();
        QTRY_COMPARE(indicator.lastResult(), std::optional(AppRefreshIndicator::Result::Ran));
        QCOMPARE(toasts, QStringList());
    }

    // Pulls with the mouse and then the wheel, without a success message, and counts how often the
    // refresh body runs.
    void mouseAndWheelPulls() {
        int calls = 0;
        auto *listPtr = new AppListView;
        AppListView &list = *listPtr;
        list.setItemExtent(50);
        list.setItemCount(100);
        AppRefreshIndicator indicator([&]() -> QCoro::Task<void> {
            ++calls;
            co_return;
        }, listPtr, std::nullopt);
        indicator.resize(400, 500);
        indicator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&indicator));
        QWidget *vp = list.viewport();
        // A short pull does nothing; a long one refreshes.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(200, 50));
        QTest::mouseMove(vp, QPoint(200, 70));
        QTest::mouseMove(vp, QPoint(200, 90));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(200, 90));
        // This pull covered 40 px in all; the next one covers 150 and is far enough.
        QCOMPARE(calls, 0);
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(200, 50));
        QTest::mouseMove(vp, QPoint(200, 80));
        QTest::mouseMove(vp, QPoint(200, 200));
        // Read before the release, while the list is still held down.
        QVERIFY(indicator.pullDistance() > 0);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(200, 200));
        QTRY_COMPARE(calls, 1);
        // Away from the top the same drag only scrolls the list.
        list.verticalScrollBar()->setValue(300);
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(200, 50));
        QTest::mouseMove(vp, QPoint(200, 80));
        QTest::mouseMove(vp, QPoint(200, 250));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(200, 250));
        QCOMPARE(calls, 1);
        // Wheel turns upwards at the top edge.
        list.verticalScrollBar()->setValue(0);
        QTest::qWait(600);  // past the wheel's idle reset and the throttle does not matter: no success message
        // Each event is one notch of 120 units, positive for turning away from the user. They go
        // straight to the viewport, where the list would get them.
        for (int i = 0; i < 2; ++i) {
            QWheelEvent we(QPointF(200, 100), vp->mapToGlobal(QPointF(200, 100)), QPoint(), QPoint(0, 120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(vp, &we);
        }
        QTRY_COMPARE(indicator.lastResult().has_value(), true);
        // Within 5 s of the first refresh the throttle answers.
        QCOMPARE(indicator.lastResult(), std::optional(AppRefreshIndicator::Result::Throttled));
    }

    // Empty state.
    void emptyViewSizes_data() {
        QTest::addColumn<int>("height");
        // True forces the compact form at any height; false leaves the choice to the height, as
        // the 150 px row shows.
        QTest::addColumn<bool>("compactFlag");
        QTest::addColumn<int>("badge");
        QTest::newRow("150 high is compact") << 150 << false << 72;
        QTest::newRow("400 high is normal") << 400 << false << 116;
        QTest::newRow("compact asked") << 400 << true << 72;
    }
    void emptyViewSizes() {
        QFETCH(int, height);
        QFETCH(bool, compactFlag);
        QFETCH(int, badge);
        EmptyView v(EmptyType::data, {}, compactFlag);
        v.resize(300, height);
        v.show();
        QCOMPARE(v.badgeDiameter(), badge);
        // With no text given, the view shows the default text of its type.
        QCOMPARE(v.shownText(), QStringLiteral("暂无数据"));
    }

    void emptyViewPlaysOnceAfterDelay() {
        EmptyView v(EmptyType::data, QStringLiteral("暂无货品"));
        QCOMPARE(v.shownText(), QStringLiteral("暂无货品"));
        // The animation is loaded by the constructor, before the view is shown or the play has
        // started.
        QVERIFY(v.animationLoaded());
        v.resize(300, 300);
        v.show();
        QTest::qWait(150);
        QVERIFY(!v.animationStarted());
        // Before the play starts the badge already shows the first frame, not an empty circle.
        const QImage before = v.grab().toImage();
        // The badge's centre is taken 16 px above the middle of the 300 px view.
        const QPoint centre(150, 150 - 16);
        // Every pixel of a 60 by 60 square around that centre that differs from the badge's plain
        // colour counts as drawn. An empty circle would give none; more than 100 of the 3600 must
        // differ.
        const QColor badge = entityPalette(&v).headerBackground;
        int drawn = 0;
        for (int y = centre.y() - 30; y < centre.y() + 30; ++y)
            for (int x = centre.x() - 30; x < centre.x() + 30; ++x)
                if (QColor(before.pixel(x, y)) != badge) ++drawn;
        QVERIFY2(drawn > 100, qPrintable(QString::number(drawn)));
        QTRY_VERIFY(v.animationStarted());
        // Started is not enough: the frame number has to move on as well.
        QTRY_VERIFY(v.currentFrame() > 10);
    }

    void emptyViewRemovedEarlyNeverStarts() {
        auto *v = new EmptyView;
        v->resize(300, 300);
        v->show();
        // The test above finds nothing started after 150 ms, so hiding at 100 ms comes before the
        // play. The 350 ms that follow give a start that was not cancelled time to show.
        QTest::qWait(100);
        v->hide();
        QTest::qWait(350);
        QVERIFY(!v->animationStarted());
        delete v;
    }

    // Rolling counter.
    void counterText_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // Number of decimals the text needs: trailing zeros are dropped, and more than two places
        // are rounded to two.
        QTest::addColumn<int>("fraction");
        QTest::newRow("1234.5") << "1234.5" << "¥1234.5" << 1;
        QTest::newRow("12") << "12.00" << "¥12" << 0;
        QTest::newRow("0.126") << "0.126" << "¥0.13" << 2;
        QTest::newRow("0") << "0" << "¥0" << 0;
        QTest::newRow("-8.5") << "-8.5" << "¥-8.5" << 1;
        // Needs decimal arithmetic: as a binary double, 1.005 is slightly below that value and
        // would round to 1.00.
        QTest::newRow("1.005") << "1.005" << "¥1.01" << 2;
    }
    void counterText() {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(int, fraction);
        AnimatedCounterText c(Decimal(), 860, QStringLiteral("¥"));
        // The result of parse is used without a check, so each value in the table must be a
        // readable number.
        c.setValue(*Decimal::parse(value));
        // The full text and the accessible name hold the final value straight after setValue,
        // whatever the rolling digits show.
        QCOMPARE(c.fullText(), text);
        QCOMPARE(c.accessibleName(), text);
        QCOMPARE(c.fractionDigits(), fraction);
    }

    void counterRollsThenSettles() {
        AnimatedCounterText c(Decimal(), 200, QStringLiteral("¥"));
        c.resize(200, 30);
        c.show();
        c.setValue(*Decimal::parse(u"99.5"));
        QVERIFY(c.isAnimating());
        QTRY_VERIFY(!c.isAnimating());
        // A setting of the class, not of this counter, so it is put back below for the tests that
        // follow. While it is on, a new value is shown without rolling.
        AnimatedCounterText::setReducedMotion(true);
        c.setValue(Decimal::fromInt(5));
        QVERIFY(!c.isAnimating());
        AnimatedCounterText::setReducedMotion(false);
    }

    void assetImagePath() {
        // The path is put together from the name and the format's extension, without loading
        // anything.
        QCOMPARE(LoadAssetImage::assetPath(QStringLiteral("logo"), LoadAssetImage::Format::png),
                 QStringLiteral("assets/images/logo.png"));
        LoadAssetImage img(QStringLiteral("add_image"), 40, 40);
        QVERIFY(img.isLoaded());
    }

private:
    // Must stay declared before toasts, which refers to its list: members are set up in the order
    // of their declaration.
    RecordingToast toastRecorder;
    QStringList &toasts = toastRecorder.shown;
};

// Supplies main() with a QApplication and runs the slots of the class. The moc output is included
// after it because the classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TstLists)
#include "tst_lists.moc"
