// The sale card: its texts and colours, its two forms by window width, and the card rows in a
// list (heights per width, the photo chip's own tap, the card's tap, appended pages).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <limits>
#include <memory>

#include "home/page/statistic/sale_item_widget.h"
#include "support/render_helpers.h"
#include "support/test_fixture.h"
#include "support/widget_helpers.h"
#include "widgets/app_list_view.h"
#include "widgets/photo_viewer_dialog.h"

namespace {

// Builds the base sale the tests vary, its figures agreeing with each other: weight 50 at unit
// price 2.5 makes the 125 of `total_amount` and `should_amount`, and 80 of it is paid. The debt
// comes from the caller as text and is not derived from those figures, so a test can pair a
// settled state with a leftover debt.
SaleItem saleOf(qint64 state, const QString &debt, qint64 mljq = 0) {
    SaleItem s;
    s.id = 1;
    s.buyer_name = QStringLiteral("陈记水果批发");
    s.goods_name = QStringLiteral("红富士苹果");
    s.state = state;
    s.debt = debt;
    s.is_mljq = mljq;
    s.should_amount = QStringLiteral("125");
    s.real_amount = QStringLiteral("80");
    s.count = QStringLiteral("3");
    s.weight = QStringLiteral("50");
    s.unit = QStringLiteral("2.5");
    s.unit_name = QStringLiteral("箱");
    s.total_amount = QStringLiteral("125");
    s.type = 1;
    s.sale_date = 1741000000;
    return s;
}

// Varies the sale by `n` so that a short run covers the card's optional parts: an odd `n` has a
// photo, `n % 3 == 1` a note, `n % 4 == 1` an extra charge. So 0 and 2 are plain, 1 has all three,
// 3 only a photo, 4 only a note, and 5 a photo and a charge. Tests rely on 0 being plain and 1
// being full.
SaleItem richSale(int n) {
    SaleItem s = saleOf(0, QStringLiteral("45"));
    s.id = 100 + n;
    if (n % 2)
        s.img_url = QStringLiteral("http://127.0.0.1:9/none.png");
    if (n % 3 == 1)
        s.note = QStringLiteral("下午三点前送到档口，现金结一半，余下月底结清，另有两筐次品需要退回给供货的老板");
    if (n % 4 == 1) {
        s.add_name_1 = QStringLiteral("运费");
        s.add_amount_1 = QStringLiteral("5");
    }
    return s;
}

// A list of cards over `rows` in a window of `size`.
struct CardList {
    // Owns the window; `list` and `cards` are plain pointers that `show` fills in. The callbacks
    // made there capture `this`, so a CardList has to stay where it was built once it has been
    // shown.
    std::unique_ptr<QWidget> window;
    AppListView *list = nullptr;
    SaleItemCardRows *cards = nullptr;
    // The card rows get pointers straight into this list, so such a pointer holds only until the
    // list is next changed.
    QList<SaleItem> rows;
    QList<int> taps;

    // Call it once per CardList, since it adds to `rows` from index 0. The sales are in place
    // before the list learns its item count, and the count is set before the window shows, so the
    // first layout already finds a sale for each row.
    void show(QSize size, int count) {
        for (int i = 0; i < count; ++i)
            rows << richSale(i);
        list = new AppListView;
        cards = new SaleItemCardRows(
            list, [this](int i) { return i >= 0 && i < rows.size() ? &rows[i] : nullptr; },
            [this](int i) { taps << i; });
        list->setItemCount(int(rows.size()));
        window.reset(windowOf(size, list));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Lets the first layout finish, because the tests read row rectangles and heights right
        // after `show`.
        pumpEvents(20);
    }
    // Gives the rectangle in viewport coordinates, which is what the mouse clicks below are aimed
    // with. It takes item and model row as the same number, which holds here because the list has
    // nothing but cards.
    QRect rowRect(int item) const { return list->visualRect(list->model()->index(item, 0)); }
};

}  // namespace

// Checks the card in two ways: the static functions of SaleItemWidget with hand-made sales, and
// SaleItemCardRows in a real window through CardList. Expected heights and chip places come from
// those same static functions, so the list tests prove that the list uses them rather than fixing
// pixel numbers.
class TstSaleCard : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;

private Q_SLOTS:
    // Runs before each test and each data row, so every case starts with a fresh environment that
    // has a store.
    void init() { m_env = std::make_unique<TestEnv>(TestEnv::Options{.store = true}); }
    void cleanup() { m_env.reset(); }

    void amountRow_data() {
        QTest::addColumn<qint64>("state");
        QTest::addColumn<QString>("debt");
        QTest::addColumn<qint64>("mljq");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("red");
        // State 1 alone settles the sale: the leftover debt of 5 is not shown.
        QTest::newRow("settled with debt text") << qint64(1) << "5" << qint64(0) << "状态" << "已结清" << false;
        QTest::newRow("settled by round-off") << qint64(1) << "5" << qint64(1) << "状态" << "已结清(抹零¥5)" << false;
        // Zero is recognised by its text and not by its number: "0", "0.00" and an empty debt read
        // as settled, while "0.000" stays an open debt, painted red, whose amount is then
        // formatted as ¥0.
        QTest::newRow("open, 0.000 is not zero") << qint64(0) << "0.000" << qint64(0) << "欠账" << "¥0" << true;
        QTest::newRow("open 12.5") << qint64(0) << "12.5" << qint64(0) << "欠账" << "¥12.5" << true;
        QTest::newRow("0.00 reads settled") << qint64(0) << "0.00" << qint64(0) << "状态" << "已结清" << false;
        QTest::newRow("empty reads settled") << qint64(0) << "" << qint64(0) << "状态" << "已结清" << false;
        // The round-off flag is set here, yet no 抹零 is added: there is no amount to name and the
        // state is not 1.
        QTest::newRow("0 reads settled") << qint64(2) << "0" << qint64(1) << "状态" << "已结清" << false;
    }
    void amountRow() {
        QFETCH(qint64, state);
        QFETCH(QString, debt);
        QFETCH(qint64, mljq);
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(bool, red);
        const QList<SaleItemWidget::AmountCell> cells = SaleItemWidget::amountCells(saleOf(state, debt, mljq), std::nullopt);
        QCOMPARE(cells.size(), 3);
        QCOMPARE(cells[0].label, label);
        QCOMPARE(cells[0].value, value);
        QCOMPARE(cells[0].color, QColor::fromRgba(red ? SaleItemWidget::kDebtRed : SaleItemWidget::kSettledGreen));
        QCOMPARE(cells[2].color, QColor::fromRgba(SaleItemWidget::kPaidGreen));
        QVERIFY(!cells[1].color);
    }

    // The steps build on one sale that is changed as the test goes on, so their order matters: the
    // details are read while the type is still 1, and the empty note is checked before one is set.
    void wordingAndTexts() {
        SaleItem s = saleOf(0, QStringLiteral("45"));
        // No account: the seller's words.
        QList<SaleItemWidget::AmountCell> cells = SaleItemWidget::amountCells(s, std::nullopt);
        QCOMPARE(cells[1].label, QStringLiteral("应收"));
        QCOMPARE(cells[2].label, QStringLiteral("已收"));
        QCOMPARE(cells[1].value, QStringLiteral("¥125"));
        // An account of type 2 is the buying side, so the same two amounts turn from 应收 and 已收
        // into 应付 and 已付; the figures stay as they are.
        cells = SaleItemWidget::amountCells(s, renderUser(2));
        QCOMPARE(cells[1].label, QStringLiteral("应付"));
        QCOMPARE(cells[2].label, QStringLiteral("已付"));
        QCOMPARE(cells[2].value, QStringLiteral("¥80"));

        s.real_amount.clear();
        QCOMPARE(SaleItemWidget::paidText(s), QStringLiteral("¥0"));
        QVERIFY(!SaleItemWidget::dateText(s).isEmpty());
        s.sale_date = 0;
        QCOMPARE(SaleItemWidget::dateText(s), QString());
        s.sale_date = std::numeric_limits<qint64>::max();  // not a date: shown as none
        QCOMPARE(SaleItemWidget::dateText(s), QString());
        QVERIFY(SaleItemWidget::detailText(s).contains(QStringLiteral("125")));
        s.type = 2;
        QCOMPARE(SaleItemWidget::detailText(s), QStringLiteral("快速记账"));
        QCOMPARE(SaleItemWidget::noteText(s), QString());
        s.note = QStringLiteral("送到");
        QCOMPARE(SaleItemWidget::noteText(s), QStringLiteral("备注：送到"));
    }

    void formByWindowWidth() {
        QCOMPARE(SaleItemWidget::formFor(760), SaleItemWidget::Form::regular);
        QCOMPARE(SaleItemWidget::formFor(759), SaleItemWidget::Form::compact);
        // The window decides, not the list: a narrow list in a wide window is regular.
        auto *list = new QWidget;
        // Far below 760 by itself, so a form picked from the list's own width would come out
        // compact and fail the check that follows.
        list->setFixedWidth(300);
        std::unique_ptr<QWidget> window(windowOf(QSize(760, 600), list));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(SaleItemWidget::formFor(list), SaleItemWidget::Form::regular);
        // No events are pumped after the resize: `formFor` has to read the window's present width
        // and not one kept from the last layout.
        window->resize(759, 600);
        QCOMPARE(SaleItemWidget::formFor(list), SaleItemWidget::Form::compact);
    }

    void noteLinesPerForm() {
        // Sale 1 is one of those with the long note, which overflows both forms at 200 px: two
        // lines are kept in the regular form and one in the compact form, and the last kept line
        // ends in an ellipsis.
        SaleItem s = richSale(1);
        const QStringList regular = SaleItemWidget::noteLines(s, 200, SaleItemWidget::Form::regular);
        const QStringList compact = SaleItemWidget::noteLines(s, 200, SaleItemWidget::Form::compact);
        QCOMPARE(regular.size(), 2);
        QCOMPARE(compact.size(), 1);
        QVERIFY(regular.last().endsWith(QChar(0x2026)));
        QVERIFY(compact.last().endsWith(QChar(0x2026)));
        QVERIFY(regular.first().startsWith(QStringLiteral("备注：")));
        s.note = QStringLiteral("短");
        QCOMPARE(SaleItemWidget::noteLines(s, 200, SaleItemWidget::Form::regular), QStringList{QStringLiteral("备注：短")});
    }

    // Every part the card paints lies inside the height it asks for, in both forms: nothing is
    // cut off at the bottom, and the photo chip sits inside the card.
    void heightHoldsWhatIsPainted_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<qreal>("width");
        QTest::newRow("regular 700") << int(SaleItemWidget::Form::regular) << qreal(700);
        QTest::newRow("compact 380") << int(SaleItemWidget::Form::compact) << qreal(380);
        QTest::newRow("compact 260") << int(SaleItemWidget::Form::compact) << qreal(260);
    }
    void heightHoldsWhatIsPainted() {
        QFETCH(int, form);
        QFETCH(qreal, width);
        const auto f = SaleItemWidget::Form(form);
        for (int n = 0; n < 6; ++n) {
            SaleItem s = richSale(n);
            const int h = SaleItemWidget::height(s, width, f);
            // The 60 spare rows under the card catch paint that runs past the height asked for;
            // without them it would be clipped by the image and go unseen. They start transparent,
            // so a pixel with any alpha there is a failure.
            QImage image(int(width), h + 60, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            {
                // The painter lives in its own block so that it has ended before the image's
                // pixels are read.
                QPainter p(&image);
                SaleItemWidget::paint(&p, QRectF(0, 0, width, h), s, n, f, nullptr);
            }
            // Nothing below the card's row.
            for (int y = h; y < image.height(); ++y)
                for (int x = 0; x < image.width(); x += 3)
                    QVERIFY2(qAlpha(image.pixel(x, y)) == 0, qPrintable(QStringLiteral("row %1 painted at y %2").arg(n).arg(y)));
            const QRectF chip = SaleItemWidget::photoChipRect(QRectF(0, 0, width, h), s, f);
            // The chip has an empty rectangle exactly when the sale has no photo, which is how a
            // caller can tell that there is nothing to tap.
            QCOMPARE(chip.isEmpty(), s.img_url.isEmpty());
            if (!chip.isEmpty())
                QVERIFY(SaleItemWidget::cardRect(QRectF(0, 0, width, h), f).contains(chip));
        }
        // A note and extras make the card taller.
        QVERIFY(SaleItemWidget::height(richSale(1), width, f) > SaleItemWidget::height(richSale(0), width, f));
    }

    void chipTapOpensPhotoCardTapRunsOnTap() {
        CardList c;
        c.show(QSize(800, 900), 6);
        QCOMPARE(c.cards->form(), SaleItemWidget::Form::regular);
        // Row 1 has a photo: its chip opens the viewer and is no card tap.
        const QRect row1 = c.rowRect(1);
        const QRectF chip = SaleItemWidget::photoChipRect(QRectF(row1), c.rows[1], c.cards->form());
        QVERIFY(!chip.isEmpty());
        QTest::mouseClick(c.list->viewport(), Qt::LeftButton, {}, chip.center().toPoint());
        pumpEvents(30);
        // Checked while the viewer is still open, so a tap that went to both the chip and the card
        // would show here.
        QVERIFY(c.taps.isEmpty());
        QPointer<PhotoViewerDialog> viewer = c.window->findChild<PhotoViewerDialog *>();
        QVERIFY(viewer);
        viewer->close();
        // The viewer's layer has to be gone before the next click, or it would still lie over the
        // list.
        settleLayers(c.window.get());
        // Elsewhere on the card: the page's tap with the item.
        QTest::mouseClick(c.list->viewport(), Qt::LeftButton, {}, row1.topLeft() + QPoint(30, 12));
        QTRY_COMPARE(c.taps, QList<int>{1});
        // Enter on the current card as well.
        c.list->setFocus();
        c.list->setCurrentIndex(c.list->model()->index(2, 0));
        QTest::keyClick(c.list, Qt::Key_Return);
        // The inner brackets keep the comma in the list from splitting the macro's arguments.
        QCOMPARE(c.taps, (QList<int>{1, 2}));
    }

    void heightsFollowWindowAndAppendedRows() {
        CardList c;
        c.show(QSize(800, 900), 40);
        QCOMPARE(c.cards->form(), SaleItemWidget::Form::regular);
        const int regularHeight = c.rowRect(0).height();
        // Cards are measured at the viewport's width, which is what the list really gives them,
        // and not at the window's 800.
        QCOMPARE(regularHeight, SaleItemWidget::height(c.rows[0], c.list->viewport()->width(), SaleItemWidget::Form::regular));
        // An appended page measures only its own rows.
        const int before = c.cards->measuredRows();
        for (int i = 40; i < 80; ++i)
            c.rows << richSale(i);
        // Tells the card rows the first index that changed. The sales are appended before this
        // call and the item count grows after it; the counter must then rise by 40 for the new
        // rows, where measuring everything again would add 80.
        c.cards->rowsChanged(40);
        c.list->setItemCount(int(c.rows.size()));
        pumpEvents(20);
        QCOMPARE(c.cards->measuredRows() - before, 40);
        // One pixel narrower than 760: compact cards, laid out again without a reset.
        c.list->scrollTo(c.list->model()->index(30, 0));
        // The list stands scrolled to row 30 here, so the change of form is tried away from the
        // top. Row 0 is then out of view, but its rectangle still gives its height.
        c.window->resize(759, 900);
        pumpEvents(40);
        QCOMPARE(c.cards->form(), SaleItemWidget::Form::compact);
        QCOMPARE(c.rowRect(0).height(),
                 SaleItemWidget::height(c.rows[0], c.list->viewport()->width(), SaleItemWidget::Form::compact));
        c.window->resize(800, 900);
        pumpEvents(40);
        // Back at 800 the first height returns, so nothing from the compact form is left in the
        // measurements.
        QCOMPARE(c.rowRect(0).height(), regularHeight);
        // The guide's area is the first card without the gap below it.
        const std::optional<QRect> area = c.cards->firstCardArea();
        QVERIFY(area);
        QCOMPARE(area->top(), c.rowRect(0).top());
        QVERIFY(area->height() < c.rowRect(0).height());
    }
};

// Supplies `main` with a QApplication. The include after it brings in the meta-object code, which
// a Q_OBJECT class declared in a .cpp file needs.
QTEST_MAIN(TstSaleCard)
#include "tst_sale_card.moc"
