#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "support/widget_helpers.h"
#include "widgets/entity_control_styles.h"
#include "widgets/feature_guide_overlay.h"
#include "widgets/global_element_key.h"
#include "widgets/kit_theme.h"

namespace {

// A window with a page of buttons and a guide laid over it.
struct Fixture {
    QWidget win;
    GlobalElementKey key;
    FeatureGuideOverlay *overlay = nullptr;
    int dismissed = 0;

    explicit Fixture(QSize size = QSize(420, 760)) {
        win.resize(size);
        win.setAutoFillBackground(true);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
    }

    QPushButton *addTarget(QRect geometry, bool attach = true) {
        auto *b = new QPushButton(QStringLiteral("第一张记录"), &win);
        b->setGeometry(geometry);
        b->show();
        if (attach) key.attach(b);
        return b;
    }

    void putUp(QMarginsF insets = QMarginsF(-6, -4, -6, -4)) {
        FeatureGuideOverlay::Params p;
        p.targetKey = key;
        p.hintTitle = QStringLiteral("点击查看详情");
        p.hintMessage = QStringLiteral("点整张记录即可打开详情，不用再左右滑动。");
        p.onDismiss = [this] { ++dismissed; };
        p.targetInsets = insets;
        p.holeRadius = 14;
        p.accentColor = QColor::fromRgba(0xFF2E7D57);
        overlay = new FeatureGuideOverlay(p, &win);
        overlay->show();
        overlay->raise();
    }

    // Lets the overlay measure until it has a hole or has given up.
    void settle() {
        QTRY_VERIFY(overlay->highlight() || overlay->retries() == FeatureGuideOverlay::kMaxRetries);
        QTest::qWait(20);
    }
};

}  // namespace

class TstFeatureGuideOverlay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { KitTheme::setDark(false); }

    void holeAroundTarget() {
        Fixture f;
        f.addTarget(QRect(20, 100, 380, 80));
        f.putUp();
        f.settle();
        QVERIFY(f.overlay->highlight());
        QCOMPARE(*f.overlay->highlight(), QRectF(14, 96, 392, 88));
        QCOMPARE(f.overlay->measurements(), 1);
        // Room below: the card starts 18 under the hole, as wide as its text, centred on the hole.
        const QRect card = f.overlay->card()->geometry();
        QCOMPARE(card.top(), 96 + 88 + 18);
        QCOMPARE(card.width(), f.overlay->card()->naturalWidth());
        QVERIFY(card.width() < 420 - 48);
        QVERIFY(qAbs(card.center().x() - 210) <= 1);
        saveShot(&f.win, QStringLiteral("spotlight_below_light"));
        KitTheme::setDark(true);
        saveShot(&f.win, QStringLiteral("spotlight_below_dark"));
    }

    // A target that shows up late is found while measurements remain (21 in all), never after.
    void lateTarget_data() {
        QTest::addColumn<int>("measuredBefore");
        QTest::addColumn<bool>("getsHole");
        QTest::newRow("after 3 misses") << 3 << true;
        QTest::newRow("before the 21st measurement") << 20 << true;
        QTest::newRow("after all 21") << 21 << false;
    }
    void lateTarget() {
        QFETCH(int, measuredBefore);
        QFETCH(bool, getsHole);
        Fixture f;
        f.putUp();
        // One pass of the event loop moves at most one frame on.
        QElapsedTimer t;
        t.start();
        while (f.overlay->measurements() < measuredBefore && t.elapsed() < 5000) QCoreApplication::processEvents();
        QCOMPARE(f.overlay->measurements(), measuredBefore);
        QVERIFY(!f.overlay->highlight());
        f.addTarget(QRect(20, 200, 380, 60));
        if (getsHole) {
            QTRY_VERIFY(f.overlay->highlight());
        } else {
            // It stopped measuring: nothing is left that could find the late target.
            QTest::qWait(100);
            QVERIFY(!f.overlay->highlight());
        }
        QVERIFY(f.overlay->measurements() <= FeatureGuideOverlay::kMaxRetries + 1);
        if (!getsHole) {
            // Never measured: the card is centred over a fully dimmed window.
            const QRect card = f.overlay->card()->geometry();
            QCOMPARE(card.center().y(), f.overlay->rect().center().y());
        }
    }

    // A hidden target or one not in this window counts as missing.
    void targetNotOnScreen() {
        Fixture f;
        QPushButton *b = f.addTarget(QRect(20, 200, 380, 60));
        b->hide();
        f.putUp();
        f.settle();
        QVERIFY(!f.overlay->highlight());
        // The last retry measures after the next paint, which a loaded machine may bring late.
        QTRY_COMPARE(f.overlay->measurements(), FeatureGuideOverlay::kMaxRetries + 1);
    }

    // Under the hole where the room kept for a card is left, else over it, else wherever the card
    // is whole in the area: under it, beside it, or over the hole on its roomier side.
    void cardPlacement_data() {
        QTest::addColumn<QRectF>("hole");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<bool>("roomBelow");
        QTest::addColumn<QPoint>("cardAt");
        const QRect tall(0, 0, 420, 760);
        // bottom + 18 + 168 == H − 24 exactly: above.
        QTest::newRow("exactly at the limit: above") << QRectF(20, 400, 300, 150) << tall << false << QPoint(24, 400 - 18 - 100);
        QTest::newRow("one below the limit: below") << QRectF(20, 400, 300, 149) << tall << true << QPoint(24, 549 + 18);
        QTest::newRow("target at height − 24: above") << QRectF(20, 676, 300, 60) << tall << false << QPoint(24, 676 - 18 - 100);
        QTest::newRow("short window near the top: below, whole")
            << QRectF(20, 10, 300, 40) << QRect(0, 0, 420, 200) << false << QPoint(24, 50 + 18);
        QTest::newRow("no room over or under: beside it")
            << QRectF(20, 60, 300, 160) << QRect(0, 0, 900, 280) << false << QPoint(20 + 300 + 18, 60 + 80 - 50);
        QTest::newRow("room on the left only: left of it")
            << QRectF(500, 60, 300, 160) << QRect(0, 0, 900, 280) << false << QPoint(500 - 18 - 440, 60 + 80 - 50);
        QTest::newRow("no room round it: over its lower part")
            << QRectF(20, 40, 380, 200) << QRect(0, 0, 420, 300) << false << QPoint(24, 300 - 24 - 100);
        QTest::newRow("the hole reaches past the foot: over it from the top")
            << QRectF(20, 30, 380, 900) << QRect(0, 0, 420, 300) << false << QPoint(24, 24);
        QTest::newRow("hole below the area: centred") << QRectF(20, 800, 300, 60) << tall.adjusted(0, 0, 0, -10) << false
                                                      << QPoint(24, (750 - 100) / 2);
        QTest::newRow("an area that starts lower: below, whole")
            << QRectF(20, 110, 300, 40) << QRect(0, 100, 420, 200) << false << QPoint(24, 150 + 18);
    }
    void cardPlacement() {
        QFETCH(QRectF, hole);
        QFETCH(QRect, bounds);
        QFETCH(bool, roomBelow);
        QFETCH(QPoint, cardAt);
        QCOMPARE(FeatureGuideOverlay::cardBelow(hole.translated(0, -bounds.top()), bounds.height()), roomBelow);
        // A card wider than the area less its margins takes that width.
        const QRect card = FeatureGuideOverlay::cardGeometry(hole, bounds, 440, 100);
        QCOMPARE(card.topLeft(), cardAt);
        QCOMPARE(card.width(), std::min(440, bounds.width() - 48));
        QVERIFY(bounds.contains(card));
        const QRect centred = FeatureGuideOverlay::cardGeometry(std::nullopt, bounds, 300, 100);
        QCOMPARE(centred.left(), bounds.left() + (bounds.width() - 300) / 2);
        QCOMPARE(centred.top(), bounds.top() + (bounds.height() - 100) / 2);
        QVERIFY(!FeatureGuideOverlay::cardBelow(QRectF(0, 0, 10, qQNaN()), bounds.height()));
    }

    void lowTargetPutsCardAbove() {
        Fixture f;
        f.addTarget(QRect(20, 760 - 24 - 50, 380, 50));
        f.putUp(QMarginsF(-2, 0, -2, 0));
        f.settle();
        QVERIFY(f.overlay->highlight());
        const QRectF hole = *f.overlay->highlight();
        QCOMPARE(hole.bottom(), 760.0 - 24);
        QCOMPARE(f.overlay->card()->geometry().bottom() + 1, int(hole.top()) - 18);
        saveShot(&f.win, QStringLiteral("spotlight_above_light"));
        KitTheme::setDark(true);
        saveShot(&f.win, QStringLiteral("spotlight_above_dark"));
    }

    // Presses anywhere but on the button do nothing, the highlighted element included.
    void swallowsTaps() {
        Fixture f;
        QPushButton *target = f.addTarget(QRect(20, 100, 380, 80));
        QPushButton *other = f.addTarget(QRect(20, 600, 380, 80), false);
        int clicks = 0;
        QObject::connect(target, &QPushButton::clicked, [&clicks] { ++clicks; });
        QObject::connect(other, &QPushButton::clicked, [&clicks] { ++clicks; });
        f.putUp();
        f.settle();
        QTest::mouseClick(&f.win, Qt::LeftButton, {}, QPoint(200, 140));
        QTest::mouseClick(f.overlay, Qt::LeftButton, {}, QPoint(200, 140));
        QTest::mouseClick(f.overlay, Qt::LeftButton, {}, QPoint(200, 640));
        QTest::mouseClick(f.overlay->card(), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(clicks, 0);
        QCOMPARE(f.dismissed, 0);
        QTest::mouseClick(f.overlay->card()->button(), Qt::LeftButton);
        QCOMPARE(f.dismissed, 1);
        QVERIFY(f.overlay->isVisible());  // taking it down is the caller's job
        QCOMPARE(f.overlay->card()->button()->text(), QStringLiteral("知道了"));
    }

    // The hole follows its target through every resize, both ways, and to the element that
    // carries the key in the new layout.
    void holeFollowsTargetOnResize() {
        Fixture f;
        auto *column = new QVBoxLayout(&f.win);
        column->addStretch(1);
        auto *narrow = new QPushButton(QStringLiteral("窄版入口"));
        narrow->setFixedHeight(56);
        column->addWidget(narrow);
        f.key.attach(narrow);
        QTRY_VERIFY(narrow->y() > 600);
        f.putUp(QMarginsF());
        f.settle();
        const auto holeOf = [&](QWidget *w) { return QRectF(QPointF(w->mapTo(&f.win, QPoint(0, 0))), QSizeF(w->size())); };
        QCOMPARE(*f.overlay->highlight(), holeOf(narrow));

        f.win.resize(1280, 600);
        QTRY_COMPARE(f.overlay->height(), 600);
        QTRY_COMPARE(*f.overlay->highlight(), holeOf(narrow));
        QVERIFY(f.overlay->card()->geometry().bottom() < f.overlay->highlight()->top());

        // A wide layout puts the element elsewhere: the key moves with it.
        auto *wide = new QPushButton(QStringLiteral("宽版入口"), &f.win);
        wide->setGeometry(40, 80, 300, 48);
        narrow->hide();
        wide->show();
        f.key.attach(wide);
        f.win.resize(1280, 720);
        QTRY_COMPARE(*f.overlay->highlight(), holeOf(wide));

        f.win.resize(420, 760);
        QTRY_COMPARE(f.overlay->width(), 420);
        QTRY_COMPARE(*f.overlay->highlight(), holeOf(wide));
    }

    // A target deep in a scroll area (or a list that scrolls its painted rows by the pixel) is
    // brought back into view after each resize, the card stays whole in the window, and Esc
    // dismisses the guide as its button does.
    void targetKeptInViewThroughResizes_data() {
        QTest::addColumn<bool>("list");
        QTest::newRow("scroll area") << false;
        QTest::newRow("painted list") << true;
    }
    void targetKeptInViewThroughResizes() {
        QFETCH(bool, list);
        Fixture f(QSize(420, 800));
        auto *column = new QVBoxLayout(&f.win);
        column->setContentsMargins(0, 0, 0, 0);
        QAbstractScrollArea *scroller = nullptr;
        QWidget *target = nullptr;
        if (list) {
            auto *view = new QListWidget;
            view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            for (int i = 0; i < 40; ++i) view->addItem(QStringLiteral("记录 %1").arg(i + 1));
            for (int i = 0; i < 40; ++i) view->item(i)->setSizeHint(QSize(100, 60));
            // The 12th row is the target, as a painted list marks its card.
            f.key.attach(view->viewport(), [view]() -> std::optional<QRect> { return view->visualItemRect(view->item(11)); });
            scroller = view;
            target = view->viewport();
        } else {
            auto *area = new QScrollArea;
            area->setWidgetResizable(true);
            auto *content = new QWidget;
            auto *inner = new QVBoxLayout(content);
            inner->addSpacing(640);
            auto *button = new QPushButton(QStringLiteral("快捷入口"));
            button->setFixedHeight(80);
            inner->addWidget(button);
            inner->addSpacing(640);
            area->setWidget(content);
            f.key.attach(button);
            scroller = area;
            target = button;
        }
        column->addWidget(scroller);
        QTRY_VERIFY(scroller->verticalScrollBar()->maximum() > 0);
        scroller->verticalScrollBar()->setValue(list ? 400 : 300);
        f.putUp(QMarginsF());
        f.settle();
        QVERIFY(f.overlay->highlight());
        const auto inView = [&] {
            const QRect area = *f.key.currentArea();
            const QRect shown(target->mapTo(&f.win, area.topLeft()), area.size());
            const QRect view(scroller->viewport()->mapTo(&f.win, QPoint(0, 0)), scroller->viewport()->size());
            return view.contains(shown) && f.overlay->highlight() == QRectF(shown);
        };
        QTRY_VERIFY(inView());
        for (const QSize size : {QSize(900, 500), QSize(800, 480), QSize(1280, 720), QSize(420, 800)}) {
            // Scrolled away by the page's own relayout: the guide brings it back.
            scroller->verticalScrollBar()->setValue(0);
            f.win.resize(size);
            QTRY_COMPARE(f.overlay->size(), size);
            QTRY_VERIFY2(inView(), qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
            QTRY_VERIFY(f.win.rect().contains(f.overlay->card()->geometry()));
            QVERIFY(!f.overlay->card()->geometry().intersects(f.overlay->highlight()->toRect()));
        }
        QCOMPARE(f.dismissed, 0);
        QTest::keyClick(f.overlay->card()->button(), Qt::Key_Escape);
        QCOMPARE(f.dismissed, 1);
    }

    // In a wide window the card is as wide as its text (with a cap), not the window, and stays
    // inside the margins when its target sits at an edge; in the dark theme it is a dark card.
    void cardFitsItsTextInAWideWindow_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("capped");
        QTest::newRow("two short lines") << QStringLiteral("点整张记录即可打开详情，不用再左右滑动。") << false;
        QTest::newRow("a long hint wraps at the cap")
            << QStringLiteral("点整张记录即可打开详情，不用再左右滑动；详情里能看到这笔账的货品、数量、单价、已收和欠款，还能修改或删除。")
            << true;
    }
    void cardFitsItsTextInAWideWindow() {
        QFETCH(QString, message);
        QFETCH(bool, capped);
        Fixture f(QSize(1280, 720));
        f.addTarget(QRect(10, 100, 200, 60));
        FeatureGuideOverlay::Params p;
        p.targetKey = f.key;
        p.hintTitle = QStringLiteral("点击查看详情");
        p.hintMessage = message;
        p.accentColor = QColor::fromRgba(0xFF2E7D57);
        f.overlay = new FeatureGuideOverlay(p, &f.win);
        f.overlay->show();
        f.settle();
        const QRect card = f.overlay->card()->geometry();
        QCOMPARE(card.width(), capped ? GuideHintCard::kMaxWidth : f.overlay->card()->naturalWidth());
        QVERIFY(card.width() <= GuideHintCard::kMaxWidth);
        QCOMPARE(card.left(), FeatureGuideOverlay::kSideMargin);  // its target is nearer the edge
        QVERIFY(card.height() < 260);

        for (bool dark : {false, true}) {
            KitTheme::setDark(dark);
            const QImage shot = f.overlay->card()->grab().toImage();
            const QColor ground = shot.pixelColor(6, shot.height() / 2);
            QVERIFY2(dark ? ground.lightness() < 60 : ground.lightness() > 240, qPrintable(ground.name()));
        }
        saveShot(&f.win, capped ? QStringLiteral("spotlight_wide_long_dark") : QStringLiteral("spotlight_wide_dark"));
    }

    void goneWhilePending() {
        Fixture f;
        f.putUp();
        QTRY_VERIFY(f.overlay->measurements() >= 2);
        delete f.overlay;
        QTest::qWait(50);  // a queued measurement must not touch the deleted overlay
    }
};

QTEST_MAIN(TstFeatureGuideOverlay)
#include "tst_feature_guide_overlay.moc"
