// Renders the batch grid: plain at 1280x800 with a cell being typed, with gross and tare and two
// custom amounts at 1280x720 scrolled sideways, and plain at 900x700 scrolled sideways; light and
// dark, to PNG files for review: render_batch_grid <out dir>.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

#include "data/add_sale_provider.h"
#include "home/page/add_sale/batch_excel_sheet.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/widget_helpers.h"

namespace {

// Builds one grid line from texts; an empty text stands for a cell not filled in. The total is
// passed in and not calculated, so the caller has to keep it in step with count or weight and
// price.
AddSaleItem line(const QString &goods, const QString &count, const QString &weight, const QString &price,
                 const QString &total, bool byCount, const QString &real = {}, const QString &note = {}) {
    AddSaleItem l;
    l.goods_name = goods;
    l.count = count;
    l.weight = weight;
    l.unit = price;
    l.total_amount = total;
    l.is_calculate_by_count = byCount ? 1 : 0;
    l.is_mljq = 0;
    l.unit_name = QStringLiteral("件");
    // Payment and note are assigned only when given; otherwise the fields keep their defaults.
    if (!real.isEmpty())
        l.real_amount = real;
    if (!note.isEmpty())
        l.note = note;
    l.type = 3;
    return l;
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_batch_grid_out"));
    FakeApi api;
    api.on("goods_list", FakeApi::ok(JsonValue(JsonValue::Array{})));
    configureNetFor(api);

    // One row describes one picture, taken once in light and once in dark. The flags choose the
    // gross and tare mode, the book with custom amounts, and the sideways scroll.
    struct Shot {
        QString name;
        QSize size;
        bool grossTare;
        bool customs;
        bool scrollToEnd;
    };
    const QList<Shot> shots = {{QStringLiteral("plain_1280x800"), QSize(1280, 800), false, false, false},
                               {QStringLiteral("gross_custom_1280x720"), QSize(1280, 720), true, true, true},
                               {QStringLiteral("plain_900x700"), QSize(900, 700), false, false, true}};
    for (bool dark : {false, true}) {
        for (const Shot &shot : shots) {
            // The pass is made inside the shot loop, so sign-in, book, mode and lines are set up
            // again for each picture.
            RenderThemePass pass(dark);
            StateContainer &c = pass.container();
            const QString theme = pass.suffix();
            BookInfo b = renderBook();
            // The custom names have to be in the book before it is handed to the sign-in below.
            if (shot.customs) {
                b.add_name_1 = QStringLiteral("运费");
                b.sub_name_1 = QStringLiteral("-损耗");
            }
            signInAs(c, renderUser(1), b);
            auto &draft = c.notifier(AddSaleProvider::addSaleState);
            draft.setGrossTareMode(shot.grossTare);
            // By count 5 x 12 = 60, paid in full; by weight 95 x 2.5 = 237.5 with 200 received and
            // a note; a count with nothing else; by weight 40 x 1.8 = 72 with no payment entered.
            QList<AddSaleItem> lines = {
                line(QStringLiteral("大白菜"), QStringLiteral("5"), {}, QStringLiteral("12"), QStringLiteral("60"), true,
                     QStringLiteral("60")),
                line(QStringLiteral("土豆"), {}, QStringLiteral("95"), QStringLiteral("2.5"), QStringLiteral("237.5"),
                     false, QStringLiteral("200"), QStringLiteral("老客户，月底结")),
                line({}, QStringLiteral("3"), {}, {}, {}, true),
                line(QStringLiteral("胡萝卜"), {}, QStringLiteral("40"), QStringLiteral("1.8"), QStringLiteral("72"),
                     false)};
            // 100 gross less 5 tare is the 95 already set as the weight of this line, so its total
            // still holds.
            if (shot.grossTare) {
                lines[1].gross_weight = QStringLiteral("100");
                lines[1].tare_weight = QStringLiteral("5");
            }
            if (shot.customs) {
                lines[0].add_amount_1 = QStringLiteral("10");
                lines[0].add_name_1 = QStringLiteral("运费");
                lines[3].sub_amount_1 = QStringLiteral("2");
            }
            // Set afterwards because line() writes 0 here for each line.
            lines[3].is_mljq = 1;
            draft.replaceBatchSaleData(lines);

            auto *page = new RenderBackdrop;
            auto *pageLay = new QVBoxLayout(page);
            pageLay->setContentsMargins(24, 18, 24, 24);
            // The layout makes the sheet a child of the page, so it is not deleted separately. The
            // stretch of 1 lets it take the free height.
            auto *sheet = new BatchExcelSheet;
            pageLay->addWidget(sheet, 1);
            RenderWindow s(shot.size, page, QStringLiteral("/batch"));
            QWidget &window = s.window;
            s.show(200);
            // Qt sets this attribute when focus moves by keyboard, and styles use it to decide
            // whether to draw the focus frame. Here focus is moved by code, so it is set by hand.
            window.setAttribute(Qt::WA_KeyboardFocusChange, true);
            // Focus is given after the window is shown, when the cells have been laid out.
            sheet->focusCell(1, BatchSheetCol::price);
            if (shot.scrollToEnd) {
                sheet->focusCell(1, BatchSheetCol::note);
                QScrollBar *bar = sheet->scrollArea()->horizontalScrollBar();
                // The maximum is known only after layout, and moving the focus may scroll too, so
                // the position is set last. If all columns fit, the maximum equals the minimum and
                // nothing moves.
                bar->setValue(bar->maximum());
            }
            settleScene(150);
            renderShot(&window, out, shot.name + theme);
        }
    }
    return finishRender();
}
