/*
 * Checks when a report page puts a guide over its first record card and when that guide is stored
 * as seen. The pages here wrap their cards through the mixin while they build and then schedule
 * the guide; the tests follow the pending state, then the overlay, then the stored flag. A
 * dismissal by button or Esc sets the flag, while deleting the page leaves it unset. The guide
 * comes up some time after it is scheduled, so tests poll for it, and use fixed waits to show that
 * nothing appears.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSettings>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

#include "common/mo_storage.h"
#include "provider/kit_services.h"
#include "support/test_env.h"
#include "widgets/entity_control_styles.h"
#include "widgets/feature_guide_overlay.h"
#include "widgets/global_element_key.h"
#include "widgets/kit_theme.h"
#include "widgets/tap_card_detail_guide_mixin.h"

namespace {

// A report page with a card list: the first card carries the guide's key.
class ReportPage : public QWidget, public TapCardDetailGuideMixin {
public:
    // QWidget comes first in the base list, so the widget part is already built when the mixin
    // receives this.
    explicit ReportPage(QWidget *parent = nullptr) : QWidget(parent), TapCardDetailGuideMixin(this) {
        new QVBoxLayout(this);
    }
    // Disposes while both bases are still alive; after this body the mixin is destroyed first,
    // then QWidget. A guide still on the window has to go with its page, which
    // leavingStoresNothing checks.
    ~ReportPage() override { dispose(); }

    // May be called repeatedly on one page. Each call replaces the cards and schedules again,
    // leaving it to the mixin whether that starts an attempt; with 0 records it passes false.
    void build(int records, bool forTable = false) {
        while (QLayoutItem *item = layout()->takeAt(0)) {
            // A layout item does not own its widget, so both are deleted. For the stretch,
            // widget() is null and the delete does nothing. The old wrapped card goes too, before
            // a new one takes the key.
            delete item->widget();
            delete item;
        }
        for (int i = 0; i < records; ++i) {
            auto *card = new QLabel(QStringLiteral("记录 %1").arg(i + 1));
            card->setMinimumHeight(64);
            layout()->addWidget(wrapTapCardGuideTarget(card, i));
        }
        static_cast<QVBoxLayout *>(layout())->addStretch(1);
        scheduleTapCardDetailGuide(records > 0, forTable);
    }
};

// A report page as the statistics show one: a band of figures over a scrolling column of
// record cards, the first of them the guide's target.
class ScrollingReportPage : public QWidget, public TapCardDetailGuideMixin {
public:
    // Schedules from the constructor, before the page has a window. The test adds it to one before
    // the event loop runs again.
    ScrollingReportPage() : TapCardDetailGuideMixin(this) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto *figures = new QLabel(QStringLiteral("应收合计 ¥12800.00"));
        // With 120 for the band, a window 480 high leaves nearly 360 for the list, enough for a
        // whole card of 140. Twelve cards need at least 1680, so the list has to scroll at every
        // size the test uses.
        figures->setFixedHeight(120);
        column->addWidget(figures);
        scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto *cards = new QWidget;
        auto *list = new QVBoxLayout(cards);
        for (int i = 0; i < 12; ++i) {
            auto *card = new QLabel(QStringLiteral("记录 %1").arg(i + 1));
            card->setFixedHeight(140);
            list->addWidget(wrapTapCardGuideTarget(card, i));
        }
        scroll->setWidget(cards);
        column->addWidget(scroll);
        scheduleTapCardDetailGuide(true);
    }
    ~ScrollingReportPage() override { dispose(); }
    QScrollArea *scroll = nullptr;
};

// Searches the whole widget tree under the window and skips hidden overlays, so one that is hidden
// but not yet deleted does not count as a guide.
QList<FeatureGuideOverlay *> guidesIn(QWidget *win) {
    QList<FeatureGuideOverlay *> out;
    for (auto *g : win->findChildren<FeatureGuideOverlay *>())
        if (g->isVisible()) out << g;
    return out;
}

}  // namespace

class TstTapCardDetailGuide : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so a flag stored by one row
    // is not carried into the next.
    void init() {
        KitServices::install();
        m_store = std::make_unique<TestStore>();
        MoStorage::init();
        m_win = std::make_unique<QWidget>();
        m_win->resize(420, 760);
        new QVBoxLayout(m_win.get());
        m_win->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
    }
    void cleanup() {
        // The window goes first and takes its pages along, so their dispose() runs while the
        // storage is still open.
        m_win.reset();
        MoStorage::closeForTesting();
        m_store.reset();
        KitTheme::setDark(false);
    }

    // Each variant is stored on its own; a dismissed one never comes back, the other still does.
    void variantsStoredSeparately_data() {
        QTest::addColumn<bool>("forTable");
        QTest::addColumn<QString>("message");
        QTest::newRow("card") << false << QStringLiteral("点整张记录即可打开详情，不用再左右滑动。");
        QTest::newRow("table row") << true << QStringLiteral("直接点这一行就能打开详情。");
    }
    void variantsStoredSeparately() {
        QFETCH(bool, forTable);
        QFETCH(QString, message);
        auto *page = addPage();
        page->build(3, forTable);
        // Scheduling only marks the attempt as pending; the overlay comes later, hence the polling
        // on the next line.
        QVERIFY(page->tapCardGuidePending());
        QTRY_VERIFY(page->tapCardGuideEntry());
        FeatureGuideOverlay *guide = page->tapCardGuideEntry();
        QCOMPARE(guide->card()->title(), QStringLiteral("点击查看详情"));
        QCOMPARE(guide->card()->message(), message);
        QTRY_VERIFY(guide->highlight());
        if (!forTable) saveShot(QStringLiteral("tap_card_guide_light"));
        QTest::mouseClick(guide->card()->button(), Qt::LeftButton);
        QTRY_VERIFY(guidesIn(m_win.get()).isEmpty());
        // For the card row forTable is false: the table flag must be unset and the card flag set.
        // The table row expects the reverse, so a dismissal that stored both flags would fail
        // either way.
        QCOMPARE(MoStorage::hasShownTapTableRowDetailHint(), forTable);
        QCOMPARE(MoStorage::hasShownTapCardDetailHint(), !forTable);

        // A fresh page: the dismissed variant is not scheduled, the other one is.
        delete page;
        page = addPage();
        page->build(3, forTable);
        QVERIFY(!page->tapCardGuidePending());
        // The refused call above must not use up the page's single attempt: the other variant
        // still has to start on this same page.
        page->build(3, !forTable);
        QVERIFY(page->tapCardGuidePending());
        QTRY_VERIFY(page->tapCardGuideEntry());
    }

    void emptyListWaitsForRecords() {
        auto *page = addPage();
        page->build(0);
        QVERIFY(!page->tapCardGuidePending());
        // Gives a wrongly scheduled guide time to appear before the check.
        QTest::qWait(500);
        QVERIFY(guidesIn(m_win.get()).isEmpty());
        page->build(2);
        QVERIFY(page->tapCardGuidePending());
        QTRY_VERIFY(page->tapCardGuideShown());
        QCOMPARE(guidesIn(m_win.get()).size(), 1);
    }

    // Builds while pending or after the guide went up start nothing new.
    void oneAttemptPerPage() {
        auto *page = addPage();
        // Each build deletes the previous cards, so the key moves to a new first card twice while
        // the attempt is pending. One guide must still come of it.
        page->build(2);
        page->build(2);
        page->build(4);
        QTRY_VERIFY(page->tapCardGuideShown());
        page->build(5);
        QVERIFY(!page->tapCardGuidePending());
        QTest::qWait(500);
        QCOMPARE(guidesIn(m_win.get()).size(), 1);
        // Even after a dismissal the page stays done.
        QTest::mouseClick(page->tapCardGuideEntry()->card()->button(), Qt::LeftButton);
        // Clears the stored flag so that it cannot be the reason for the refusal below; only the
        // page's own memory of its attempt is left to stop a second guide.
        MoStorage::sp().remove(QStringLiteral("tapCardDetailHintShown"));
        page->build(2);
        QVERIFY(!page->tapCardGuidePending());
    }

    // The latest call decides the texts and the stored flag.
    void latestVariantWins() {
        auto *page = addPage();
        page->build(2, false);
        page->build(2, true);
        QTRY_VERIFY(page->tapCardGuideEntry());
        QCOMPARE(page->tapCardGuideEntry()->card()->message(), QStringLiteral("直接点这一行就能打开详情。"));
        page->build(2, false);  // switched back while the guide is up
        // The flag is chosen at dismissal, not when the guide goes up: it appeared as the table
        // variant, but the last build asked for the card one, so the card flag is stored.
        QTest::mouseClick(page->tapCardGuideEntry()->card()->button(), Qt::LeftButton);
        QVERIFY(MoStorage::hasShownTapCardDetailHint());
        QVERIFY(!MoStorage::hasShownTapTableRowDetailHint());
    }

    void leavingStoresNothing() {
        auto *page = addPage();
        page->build(2);
        QTRY_VERIFY(page->tapCardGuideEntry());
        delete page;
        QTRY_VERIFY(guidesIn(m_win.get()).isEmpty());
        QVERIFY(!MoStorage::hasShownTapCardDetailHint());
        // Leaving during the wait ends the attempt quietly.
        page = addPage();
        page->build(2);
        QTest::qWait(100);
        delete page;
        // Time for any timer left over from the deleted page to fire.
        QTest::qWait(500);
        QVERIFY(guidesIn(m_win.get()).isEmpty());
        // The next visit shows it again.
        page = addPage();
        page->build(2);
        QTRY_VERIFY(page->tapCardGuideEntry());
    }

    // Still no target after all tries: the guide goes up without a hole.
    void missingTargetStillShows() {
        auto *page = addPage();
        // Schedules without wrapping a card, so the key has no widget to find.
        page->scheduleTapCardDetailGuide(true);
        QTRY_VERIFY_WITH_TIMEOUT(page->tapCardGuideEntry(), kPatientWaitMs);
        FeatureGuideOverlay *guide = page->tapCardGuideEntry();
        // Once up, the overlay goes through its own retries as well, and ends them without a hole.
        QTRY_COMPARE(guide->retries(), FeatureGuideOverlay::kMaxRetries);
        QVERIFY(!guide->highlight());
    }

    void storedElsewhereEndsAttempt() {
        auto *page = addPage();
        page->build(2);
        // Sets the flag between scheduling and showing, so the attempt has to look at it again
        // when it comes due.
        MoStorage::setHasShownTapCardDetailHint();
        QTest::qWait(600);
        QVERIFY(!page->tapCardGuidePending());
        QVERIFY(!page->tapCardGuideShown());
        QVERIFY(guidesIn(m_win.get()).isEmpty());
    }

    // The guide follows the window down to a low one and back: its card whole in the window, the
    // first card whole in view round the hole, the page under the cover taking no press or wheel;
    // Esc and 知道了 close it at every size and store the flag.
    void followsResizes_data() {
        // The index of the last stop in the trip, where the guide is closed: 2 passes 1280x720 and
        // 420x800 and closes at 900x500. The row names below must keep the order of that trip.
        QTest::addColumn<int>("closeAt");
        QTest::addColumn<bool>("esc");
        const char *const sizes[] = {"1280x720", "420x800", "900x500", "800x480", "1280x720 again"};
        for (int at = 0; at < 5; ++at)
            for (bool esc : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(esc ? QStringLiteral("Esc") : QStringLiteral("知道了"),
                                                                      QLatin1String(sizes[at]))))
                    << at << esc;
    }
    void followsResizes() {
        QFETCH(int, closeAt);
        QFETCH(bool, esc);
        m_win->resize(1280, 720);
        auto *page = new ScrollingReportPage;
        m_win->layout()->setContentsMargins(0, 0, 0, 0);
        m_win->layout()->addWidget(page);
        page->show();
        QTRY_VERIFY(page->tapCardGuideEntry());
        FeatureGuideOverlay *guide = page->tapCardGuideEntry();
        QWidget *target = page->tapCardGuideKey().currentWidget();
        QVERIFY(target);
        const QList<QSize> trip{QSize(1280, 720), QSize(420, 800), QSize(900, 500), QSize(800, 480), QSize(1280, 720)};
        for (int step = 0; step <= closeAt; ++step) {
            const QSize size = trip[step];
            const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            m_win->resize(size);
            QTRY_COMPARE(guide->size(), size);
            // The hole is the target grown by 6 on the left and right and 4 above and below: a
            // target of 300x140 at (10, 130) gives 312x148 at (4, 126).
            QTRY_VERIFY2(guide->highlight() && guide->highlight()->toAlignedRect() ==
                                                   QRect(target->mapTo(m_win.get(), QPoint()), target->size()).adjusted(-6, -4, 6, 4),
                         qPrintable(at));
            const QRect view(page->scroll->viewport()->mapTo(m_win.get(), QPoint()), page->scroll->viewport()->size());
            QVERIFY2(view.contains(QRect(target->mapTo(m_win.get(), QPoint()), target->size())), qPrintable(at));
            const QRect card = guide->card()->geometry();
            // Polls the live geometry, as the card may settle after the hole does; the copy above
            // only feeds the failure text.
            QTRY_VERIFY2(m_win->rect().contains(guide->card()->geometry()),
                         qPrintable(QStringLiteral("%1: card at %2,%3 %4x%5").arg(at).arg(card.x()).arg(card.y()).arg(card.width()).arg(card.height())));

            // A press and a wheel on the dimmed cards end at the cover.
            const int scrolled = page->scroll->verticalScrollBar()->value();
            QPoint spot = QRect(target->mapTo(m_win.get(), QPoint()), target->size()).center();
            // If the hint card covers the target's centre, a corner of the list is used instead,
            // so the press lands on the cover over the page and not on the card.
            if (guide->card()->geometry().contains(spot)) spot = view.topLeft() + QPoint(8, 8);
            QWidget *under = m_win->childAt(spot);
            QVERIFY2(under == guide || guide->isAncestorOf(under), qPrintable(at));
            // An angle delta of -240 is two ordinary wheel notches downwards, which would move the
            // list if the event got through to it.
            QWheelEvent wheel(QPointF(under->mapFrom(m_win.get(), spot)), QPointF(m_win->mapToGlobal(spot)), QPoint(),
                              QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(under, &wheel);
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(m_win.get(), spot));
            QCOMPARE(page->scroll->verticalScrollBar()->value(), scrolled);
            QCOMPARE(page->tapCardGuideEntry(), guide);
            QVERIFY(!MoStorage::hasShownTapCardDetailHint());
        }
        if (esc) {
            // Esc goes to the focused widget if it is in this window, otherwise to the window
            // itself, so the guide must close even when it does not hold the focus.
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == m_win.get() ? focus : m_win.get(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(guide->card()->button(), Qt::LeftButton);
        }
        QTRY_VERIFY(guidesIn(m_win.get()).isEmpty());
        QVERIFY(MoStorage::hasShownTapCardDetailHint());
    }

    void onlyFirstCardWrapped() {
        auto *page = addPage();
        auto *first = new QLabel;
        auto *second = new QLabel;
        QWidget *wrapped = page->wrapTapCardGuideTarget(first, 0);
        QVERIFY(wrapped != first);
        QCOMPARE(static_cast<KeyedSubtree *>(wrapped)->child(), first);
        // The key points at the wrapper, not at the label inside it.
        QCOMPARE(page->tapCardGuideKey().currentWidget(), wrapped);
        QCOMPARE(page->wrapTapCardGuideTarget(second, 1), second);
        delete wrapped;
        delete second;
        // With the wrapper deleted the key must give null, not a dangling pointer.
        QVERIFY(!page->tapCardGuideKey().currentWidget());
    }

private:
    // Adding the page to the layout makes the window its owner. A test may still delete it
    // earlier, since a deleted child removes itself from its parent.
    ReportPage *addPage() {
        auto *page = new ReportPage;
        m_win->layout()->addWidget(page);
        page->show();
        return page;
    }
    // Does nothing unless the environment variable names a folder; the result of saving is not
    // checked, so a failed write does not fail the test.
    void saveShot(const QString &name) {
        const QString dir = qEnvironmentVariable("MIROLTA_SHOTS_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        m_win->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Declared before the window so that it is destroyed after it, the same order as in cleanup().
    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<QWidget> m_win;
};

QTEST_MAIN(TstTapCardDetailGuide)
#include "tst_tap_card_detail_guide.moc"
