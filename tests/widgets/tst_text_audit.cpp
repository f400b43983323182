// What the text audit (support/text_audit.h) holds a reader cannot read: a run on the worst ground
// round its glyphs, a mark by the ink its stroke leaves on screen, a disabled widget excused only
// where it paints greyed, and the lines of a text its own box or an ancestor cuts off where no
// scroll brings them into view.
#include <QtTest/QTest>

#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <optional>

#include "support/text_audit.h"
#include "widgets/feature_guide_overlay.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/layer_stack.h"
#include "widgets/line_icon.h"

namespace {

// A widget that paints what a case gives it.
class Canvas : public QWidget {
public:
    using Paint = std::function<void(QPainter &)>;
    explicit Canvas(Paint paint) : m_paint(std::move(paint)) { resize(240, 120); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p);
    }

private:
    Paint m_paint;
};

bool mentions(const QStringList &lines, const QString &what) {
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.contains(what); });
}

const QColor kGreen(0x2A, 0x71, 0x50);
const QColor kPink(0xFF, 0xB4, 0xAC);  // 3.46:1 on the green
const QColor kMuted(0x5E, 0x6D, 0x66);
const QColor kSoft(0xF7, 0xFA, 0xF8);
const QColor kAmber(0x8A, 0x5B, 0x00);
const QColor kAmberBar(0x4A, 0x46, 0x32);

// A warning of several lines, 180 wide, in `parent` at `y`, `height` high (its lines' height
// when none).
KitText *warning(QWidget *parent, int y, std::optional<int> height = std::nullopt) {
    auto *text = new KitText(QStringLiteral("网络异常，记录可能已保存。无法自动核对：还款 ¥20（12月18日，使用预存抵扣）。请对照以上记录核对后点“已核对”"),
                             14, 600, [](const QWidget *) { return QColor(Qt::black); }, parent);
    text->setMaxLines(0);
    text->setGeometry(10, y, 180, height.value_or(text->heightForWidth(180)));
    return text;
}

// A strip 200 wide at the window's foot holding the warning, `height` high.
QWidget *foot(QWidget *window, int height) {
    auto *strip = new QWidget(window);
    strip->setObjectName(QStringLiteral("foot"));
    strip->setGeometry(20, window->height() - height, 200, height);
    warning(strip, 0);
    return strip;
}

// A sheet whose header band above its rows runs on past the right edge: its last column shows
// once the sheet scrolls sideways, where it can (`sideways`: how far).
class Sheet : public QAbstractScrollArea {
public:
    explicit Sheet(QWidget *parent) : QAbstractScrollArea(parent) {
        setViewportMargins(0, 30, 0, 0);
        m_header = new Canvas([](QPainter &p) {
            p.setFont(KitMetrics::font(14, 600));
            p.setPen(Qt::black);
            p.drawText(QPointF(20, 20), QStringLiteral("货品　数量　重量(斤)　单价　货品总价"));
        });
        m_header->setParent(this);
        m_header->setObjectName(QStringLiteral("header"));
    }

protected:
    void resizeEvent(QResizeEvent *e) override {
        QAbstractScrollArea::resizeEvent(e);
        m_header->setGeometry(viewport()->x(), 0, viewport()->width(), 30);
    }

private:
    QWidget *m_header;
};

void sheet(QWidget *window, int sideways) {
    auto *area = new Sheet(window);
    area->setGeometry(0, 0, 240, 200);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->horizontalScrollBar()->setRange(0, sideways);
}

using Fixture = std::function<void(QWidget *window)>;

const QMap<QString, Fixture> &cutFixtures() {
    static const QMap<QString, Fixture> all{
        {QStringLiteral("foot lower than the warning"), [](QWidget *window) { foot(window, 40); }},
        {QStringLiteral("foot holding it whole"), [](QWidget *window) { foot(window, 160); }},
        {QStringLiteral("warning lower than its lines"), [](QWidget *window) { warning(window, 20, 40); }},
        {QStringLiteral("below a scroll area's view"),
         [](QWidget *window) {
             auto *area = new QScrollArea(window);
             area->setGeometry(0, 0, 240, 120);
             auto *inside = new QWidget;
             inside->resize(220, 600);
             warning(inside, 100);
             area->setWidget(inside);
         }},
        {QStringLiteral("sheet header, scrolls sideways"), [](QWidget *window) { sheet(window, 200); }},
        {QStringLiteral("sheet header, does not scroll"), [](QWidget *window) { sheet(window, 0); }},
        {QStringLiteral("foot lower than the warning, under a dialog"),
         [](QWidget *window) {
             auto *page = new QWidget(window);
             page->setGeometry(window->rect());
             foot(page, 40);
             LayerStack::of(window)->open(page, LayerStack::Kind::Page);
             auto *dialog = new QWidget(window);
             dialog->setGeometry(20, 20, 200, 60);
             LayerStack::of(window)->open(dialog, LayerStack::Kind::Dialog);
         }},
    };
    return all;
}

}  // namespace

class TstTextAudit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A large figure reads at 3:1 on its card but not where a lighter circle lies under part of
    // it: the part it reads worst on is its ground, though most of its box shows the card.
    void textReadOnItsWorstGround_data() {
        QTest::addColumn<bool>("circle");
        QTest::addColumn<bool>("fault");
        QTest::newRow("on the card") << false << false;
        QTest::newRow("its end on a lighter circle") << true << true;
    }
    void textReadOnItsWorstGround() {
        QFETCH(bool, circle);
        QFETCH(bool, fault);
        Canvas w([circle](QPainter &p) {
            p.fillRect(QRect(0, 0, 240, 120), kGreen);
            if (circle) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 255, 255, 48));
                p.drawEllipse(QPointF(110, 40), 45, 45);
            }
            p.setFont(KitMetrics::font(64, 800));
            p.setPen(kPink);
            p.drawText(QPointF(20, 90), QStringLiteral("¥0"));
        });
        const QList<PaintedText> texts = paintedTexts(&w);
        QCOMPARE(texts.size(), 1);
        const PaintedText &t = texts.first();
        // The circle lies under the "0", but under less than half of the box: the box's commonest
        // colour is the card.
        QVERIFY(t.box.left() < 65 && t.box.right() > 100 && t.box.right() < 120);
        QCOMPARE(t.ground == kGreen, !circle);
        QCOMPARE(mentions(readabilityFaults(&w), QStringLiteral("'¥0'")), fault);
    }

    // The lines of one label stacked close: each line's neighbour is of its own ink, not its ground.
    void stackedLinesOfOneInkAreNotGround() {
        const QColor ink(0x27, 0x6A, 0x4A);
        Canvas w([ink](QPainter &p) {
            p.fillRect(QRect(0, 0, 240, 120), QColor(0xEA, 0xF3, 0xEE));
            p.setFont(KitMetrics::font(12, 700));
            p.setPen(ink);
            p.drawText(QRectF(20, 20, 60, 13.8), Qt::AlignCenter | Qt::TextDontClip, QStringLiteral("按件"));
            p.drawText(QRectF(20, 33.8, 60, 13.8), Qt::AlignCenter | Qt::TextDontClip, QStringLiteral("计价"));
        });
        QCOMPARE(readabilityFaults(&w), QStringList());
    }

    // A disabled widget is excused where it paints greyed (faded, or without a hue), as a disabled
    // control does; a mark in its full colour (a badge built as a disabled button) is read.
    void disabledExcusedOnlyWhenGreyed_data() {
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("fault");
        QTest::newRow("badge: disabled, full amber") << kAmber << false << true;
        QTest::newRow("control: disabled, faded amber") << KitMetrics::withAlpha(kAmber, 0.38) << false << false;
        QTest::newRow("control: disabled, grey") << QColor(0x6F, 0x6F, 0x6F) << false << false;
        QTest::newRow("enabled, full amber") << kAmber << true << true;
    }
    void disabledExcusedOnlyWhenGreyed() {
        QFETCH(QColor, ink);
        QFETCH(bool, enabled);
        QFETCH(bool, fault);
        Canvas w([ink](QPainter &p) {
            p.fillRect(QRect(0, 0, 240, 120), kAmberBar);
            p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(QPolygonF({{20, 20}, {34, 20}, {28.5, 28}, {28.5, 33}, {25.5, 31.5}, {25.5, 28}}));
        });
        w.setEnabled(enabled);
        QCOMPARE(mentions(readabilityFaults(&w), QStringLiteral("mark")), fault);
    }

    // A chevron of a 1-px stroke leaves less than its pen on screen: in the muted ink at 75 % it
    // reads at 3:1 by its pen but not in its pixels; in the muted ink itself it does both.
    void thinStrokeJudgedByItsPixels_data() {
        QTest::addColumn<qreal>("alpha");
        QTest::addColumn<bool>("fault");
        QTest::newRow("muted at 75 %") << 0.75 << true;
        QTest::newRow("muted") << 1.0 << false;
    }
    void thinStrokeJudgedByItsPixels() {
        QFETCH(qreal, alpha);
        QFETCH(bool, fault);
        const QColor pen = KitMetrics::withAlpha(kMuted, alpha);
        QVERIFY(KitColors::contrast(KitColors::over(pen, kSoft), kSoft) >= 3.0);
        Canvas w([pen](QPainter &p) {
            p.fillRect(QRect(0, 0, 240, 120), kSoft);
            // Centred in a row of odd height, as a settings row's chevron is.
            LineIcon::paint(&p, QRectF(100, 20.5, 14, 14), LineIcon::Kind::forward, pen);
        });
        const QStringList faults = readabilityFaults(&w);
        QCOMPARE(mentions(faults, QStringLiteral("mark")), fault);
        if (fault) QVERIFY2(mentions(faults, QStringLiteral("drawn")), qPrintable(faults.join(u'\n')));
    }

    // The lower lines of a warning are cut where the strip that holds it is lower than they are, or
    // where its own box is, and a sheet's header past its edge where the sheet cannot scroll
    // sideways; a scroll that brings them into view, or a dialog over the page, excuses them.
    void cutTextSeen_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("cutBy");  // what cuts, as a line names it; empty: nothing is cut
        QTest::newRow("a foot lower than the warning it holds")
            << QStringLiteral("foot lower than the warning") << QStringLiteral("QWidget#foot");
        QTest::newRow("a foot holding it whole") << QStringLiteral("foot holding it whole") << QString();
        QTest::newRow("a warning lower than its own lines")
            << QStringLiteral("warning lower than its lines") << QStringLiteral("KitText");
        QTest::newRow("lines a scroll brings into view") << QStringLiteral("below a scroll area's view") << QString();
        QTest::newRow("a sheet's header past its right edge, scrolled to with the rows")
            << QStringLiteral("sheet header, scrolls sideways") << QString();
        QTest::newRow("a sheet's header past its right edge, the rows not scrolling")
            << QStringLiteral("sheet header, does not scroll") << QStringLiteral("Canvas#header");
        QTest::newRow("the cut foot of a page under a dialog")
            << QStringLiteral("foot lower than the warning, under a dialog") << QString();
    }
    void cutTextSeen() {
        QFETCH(QString, fixture);
        QFETCH(QString, cutBy);
        QWidget window;
        window.resize(400, 300);
        cutFixtures().value(fixture)(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList cuts = readabilityFaults(&window).filter(QRegularExpression(QStringLiteral("^cut ")));
        if (cutBy.isEmpty()) {
            QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(u'\n')));
            return;
        }
        QVERIFY2(!cuts.isEmpty(), "no line seen cut");
        const QRegularExpression cutter(QStringLiteral("(cut by|outside) (.*::)?%1[ ,]").arg(QRegularExpression::escape(cutBy)));
        for (const QString &line : std::as_const(cuts))
            QVERIFY2(line.contains(cutter), qPrintable(line));
        // What lies inside shows: the first line of a warning, the first column of a sheet; the
        // last line, with what 已核对 does, or the last column is cut.
        QVERIFY2(mentions(cuts, QStringLiteral("已核对")) || mentions(cuts, QStringLiteral("货品总价")), qPrintable(cuts.join(u'\n')));
        QVERIFY2(!mentions(cuts, QStringLiteral("网络异常")) && !mentions(cuts, QStringLiteral("货品　")),
                 qPrintable(cuts.join(u'\n')));
    }

    // A guide's card must lie whole in the window; a notice too, unless a scroll brings it whole
    // into view.
    void guideAndNoticeWholeInWindow_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("fault");  // how the line starts; empty: none
        QTest::newRow("a guide's card in the window") << QStringLiteral("guide") << QString();
        QTest::newRow("a guide's card past the window's foot")
            << QStringLiteral("guide past the foot") << QStringLiteral("a guide's card not whole in the window: '快捷操作'");
        QTest::newRow("a notice past the window's foot")
            << QStringLiteral("notice past the foot") << QStringLiteral("a notice not whole in the window: QLabel#moneyWriteNotice");
        QTest::newRow("a notice a scroll brings into view") << QStringLiteral("notice below a scroll area's view") << QString();
    }
    void guideAndNoticeWholeInWindow() {
        QFETCH(QString, fixture);
        QFETCH(QString, fault);
        QWidget window;
        window.resize(400, 300);
        FeatureGuideOverlay *guide = nullptr;
        if (fixture.startsWith(QLatin1String("guide"))) {
            FeatureGuideOverlay::Params p;
            p.hintTitle = QStringLiteral("快捷操作");
            p.hintMessage = QStringLiteral("从这里可以快速进入买家管理、货品管理。");
            p.accentColor = QColor(0x2E, 0x7D, 0x57);
            guide = new FeatureGuideOverlay(p, &window);
        } else {
            auto *notice = new QLabel(QStringLiteral("这笔还款可能已记上，请核对"));
            notice->setObjectName(QStringLiteral("moneyWriteNotice"));
            notice->setFixedSize(360, 40);
            if (fixture.contains(QLatin1String("scroll"))) {
                auto *area = new QScrollArea(&window);
                area->setGeometry(window.rect());
                auto *content = new QWidget;
                content->resize(380, 800);
                notice->setParent(content);
                notice->move(10, 600);
                area->setWidget(content);
            } else {
                notice->setParent(&window);
                notice->move(20, 280);
            }
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (guide) {
            QTRY_VERIFY(LayerStack::existing(&window) && LayerStack::existing(&window)->contains(guide));
            QVERIFY(window.rect().contains(guide->card()->geometry()));
            if (fixture.contains(QLatin1String("foot"))) guide->card()->move(guide->card()->x(), 260);
        }
        const QStringList lines =
            readabilityFaults(&window).filter(QRegularExpression(QStringLiteral("^a (guide's card|notice) not whole")));
        if (fault.isEmpty()) {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
            return;
        }
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(fault), qPrintable(lines.first()));
    }
};

QTEST_MAIN(TstTextAudit)
#include "tst_text_audit.moc"
