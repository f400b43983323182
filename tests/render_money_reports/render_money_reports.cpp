// Renders the repayment, loan-repayment, draw and change-history reports, light and dark, to PNG
// files: every list and detail with rows, loading and empty at 1280×720, 900×500, 800×1200 and
// 420×800, the change-history details of each record kind, and the repayment share preview at 760
// and 759 wide. Each page also gets one contact sheet of its shots per theme:
// render_money_reports <out dir> [name part: only the pages whose shot names hold it].
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <functional>

#include "common/mo_storage.h"
#include "data/borrow_repay_provider.h"
#include "data/operation_logs_detail_provider.h"
#include "data/operation_logs_provider.h"
#include "data/prepay_draw_provider.h"
#include "data/repay_detail_provider.h"
#include "data/repay_provider.h"
#include "home/page/statistic/borrow_repay_detail_page.h"
#include "home/page/statistic/borrow_repay_list_page.h"
#include "home/page/statistic/operate_logs_detail_page.h"
#include "home/page/statistic/operate_logs_list_page.h"
#include "home/page/statistic/prepay_draw_detail_page.h"
#include "home/page/statistic/prepay_draw_list_page.h"
#include "home/page/statistic/repay_detail_page.h"
#include "home/page/statistic/repay_list_page.h"
#include "home/page/statistic/repay_share_view.h"
#include "routers/mo_routes.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/money_report_samples.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"

using namespace MoneyReportSamples;

namespace {

QString sizeName(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

// One page and its two answers. main registers rows or empty for path, calls reset to drop the
// provider state that an earlier window left in the shared container, and calls open to push a new
// page into a window. The window has to be shown before open is called, as main does for each
// state.
struct Case {
    QString name;
    QString path;  // the endpoint the page reads
    JsonValue rows;
    JsonValue empty;
    std::function<void(StateContainer &)> reset;
    std::function<QWidget *(RenderWindow &)> open;
};

// Shots of one page side by side, half size, one row a state.
class Sheet {
public:
    // Appends the shot at the right end of its row, so the order of the calls is the order of the
    // columns. A null image, which shoot returns during an audit, is ignored and leaves no gap.
    void add(int row, const QImage &shot) {
        if (shot.isNull())
            return;
        // Rows are created on demand up to the index asked for; one that is passed over stays
        // empty and takes only the 8 pixel gap in save.
        if (m_rows.size() <= row)
            m_rows.resize(row + 1);
        m_rows[row] << shot.scaled(shot.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // Measures first, then draws with the same steps, so both passes must keep the same 8 pixel
    // gap. With the four default sizes at a pixel ratio of 1, the halved shots are 640, 450, 400
    // and 210 wide: a row takes 1700 + 4 * 8 = 1732 pixels. Its height is that of the tallest
    // shot, 600, plus 8, so three rows make 1824.
    void save(const QString &file) const {
        int w = 0, h = 0;
        for (const QList<QImage> &row : m_rows) {
            int rw = 0, rh = 0;
            for (const QImage &i : row)
                rw += i.width() + 8, rh = std::max(rh, i.height());
            w = std::max(w, rw);
            h += rh + 8;
        }
        // A sheet without shots would measure 0 by 0, which gives a null QImage that cannot be
        // painted on; the lower bound of 1 keeps it valid.
        QImage sheet(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
        sheet.fill(Qt::gray);
        QPainter p(&sheet);
        int y = 0;
        for (const QList<QImage> &row : m_rows) {
            int x = 0, rh = 0;
            for (const QImage &i : row) {
                p.drawImage(x, y, i);
                x += i.width() + 8;
                rh = std::max(rh, i.height());
            }
            y += rh + 8;
        }
        // Ends painting before the image is handed on to be saved.
        p.end();
        renderSave(sheet, file);
    }

private:
    QList<QList<QImage>> m_rows;
};

// Saves the full-size shot and returns a second grab for the contact sheet. In an audit run it
// returns a null image, which Sheet::add skips.
QImage shoot(RenderWindow &s, const QString &out, const QString &name) {
    renderShot(&s.window, out, name);
    return renderAudits() ? QImage() : s.window.grab().toImage();
}

}  // namespace

int main(int argc, char **argv) {
    // Qt reads the platform when QApplication is constructed, so this has to be set before the
    // next line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_money_reports_out"));
    // Without a second argument this stays empty, and since every string contains the empty
    // string, all pages are rendered.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    FakeApi api;
    api.setSignatureCheck(false);
    configureNetFor(api);
    MoRoutes::initRoutes();
    const QList<QSize> sizes = renderSizes({QSize(1280, 720), QSize(900, 500), QSize(800, 1200), QSize(420, 800)});

    // The two detail pages of loan repayments and draws take the record itself, not just an id.
    // These samples are captured by copy in their cases, and each window's page is built from that
    // copy.
    BorrowRepayItem loanRepay;
    loanRepay.id = 5;
    loanRepay.buyer_name = QStringLiteral("李四");
    loanRepay.operator_name = QStringLiteral("阿明");
    loanRepay.amount = QStringLiteral("300");
    loanRepay.date = 1741003600;
    loanRepay.note = QStringLiteral("三月借款分批还");
    PrepayDrawItem draw;
    draw.id = 6;
    draw.buyer_name = QStringLiteral("李四");
    draw.operator_name = QStringLiteral("阿明");
    draw.amount = QStringLiteral("200");
    draw.date = 1741003600;

    QList<JsonValue> loanRows, drawRows;
    for (int i = 0; i < 6; ++i) {
        // Amounts alternate: rows 0, 2 and 4 get 200, rows 1, 3 and 5 get 0, so both kinds of row
        // are seen in one shot.
        loanRows << loanRepayDetailRow(i, i % 2 ? QStringLiteral("0") : QStringLiteral("200"));
        drawRows << drawDetailRow(i, i % 2 ? QStringLiteral("0") : QStringLiteral("200"));
    }
    const QList<Case> cases{
        {QStringLiteral("repay_list"), QStringLiteral("repay_list"), repayPage(repayRows(9)), repayPage({}),
         [](StateContainer &c) { c.invalidate(RepayProvider::repayState); },
         [](RenderWindow &s) -> QWidget * {
             auto *page = s.push(new RepayListPage, QStringLiteral("/repay_list_page"));
             // Chooses a buyer right after the push, so all three states of this list are shot
             // with the buyer filter set.
             hooks(page)._selectBuyer(7, QStringLiteral("张三"));
             return page;
         }},
        {QStringLiteral("repay_detail"), QStringLiteral("sale_repay_detail"), repayDetail(11, sales(7)),
         repayDetail(11, {}), [](StateContainer &c) { c.invalidate(RepayDetailProvider::repayDetailState); },
         [](RenderWindow &s) -> QWidget * { return s.push(new RepayDetailPage(11), QStringLiteral("/repay_detail_page")); }},
        {QStringLiteral("borrow_repay_list"), QStringLiteral("borrow_repay_list"), pageOf(recordRows(9)), pageOf({}),
         [](StateContainer &c) { c.invalidate(BorrowRepayProvider::borrowRepayState); },
         [](RenderWindow &s) -> QWidget * { return s.push(new BorrowRepayListPage, QStringLiteral("/borrow_repay_list_page")); }},
        {QStringLiteral("borrow_repay_detail"), QStringLiteral("borrow_repay_detail"), pageOf(loanRows), pageOf({}),
         [](StateContainer &c) { c.invalidate(BorrowRepayDetailProvider::borrowRepayDetailState); },
         [loanRepay](RenderWindow &s) -> QWidget * {
             return s.push(new BorrowRepayDetailPage(loanRepay), QStringLiteral("/borrow_repay_detail_page"));
         }},
        {QStringLiteral("prepay_draw_list"), QStringLiteral("prepay_draw_list"), pageOf(recordRows(9)), pageOf({}),
         [](StateContainer &c) { c.invalidate(PrepayDrawProvider::prepayDrawState); },
         [](RenderWindow &s) -> QWidget * { return s.push(new PrepayDrawListPage, QStringLiteral("/prepay_draw_list_page")); }},
        {QStringLiteral("prepay_draw_detail"), QStringLiteral("prepay_draw_detail"), pageOf(drawRows), pageOf({}),
         [](StateContainer &c) { c.invalidate(PrepayDrawDetailProvider::prepayDrawDetailState); },
         [draw](RenderWindow &s) -> QWidget * {
             return s.push(new PrepayDrawDetailPage(draw), QStringLiteral("/prepay_draw_detail_page"));
         }},
        {QStringLiteral("operate_logs_list"), QStringLiteral("modify_logs"), pageOf(logRows(9)), pageOf({}),
         [](StateContainer &c) { c.invalidate(OperationLogsProvider::operationLogsState); },
         [](RenderWindow &s) -> QWidget * { return s.push(new OperateLogsListPage(1), QStringLiteral("/operate_logs_list_page")); }},
    };

    for (bool dark : {false, true}) {
        RenderThemePass pass(dark);
        StateContainer &c = pass.container();
        const QString theme = pass.suffix();
        signInAs(c, renderUser(1), renderBook());

        for (const Case &k : cases) {
            // A case-sensitive part of the name is enough, so repay_detail also selects
            // borrow_repay_detail.
            if (!k.name.contains(only))
                continue;
            Sheet sheet;
            for (int si = 0; si < sizes.size(); ++si) {
                const QSize size = sizes[si];
                const QString base = k.name + QLatin1Char('_') + sizeName(size);
                {
                    // Each state has its own block, so its window and page are destroyed before
                    // the next state changes the handler or resets the provider.
                    api.on(k.path, FakeApi::ok(k.rows));
                    RenderWindow s(size);
                    s.show(50, true);
                    k.open(s);
                    settleScene(600);
                    sheet.add(0, shoot(s, out, base + QStringLiteral("_rows") + theme));
                }
                {
                    // Drops the rows loaded just above; with them still in the container the page
                    // could show data instead of its loading view. The hold has to come before the
                    // page opens, so that its first request is left waiting.
                    k.reset(c);
                    api.hold(k.path);
                    RenderWindow s(size);
                    s.show(50, true);
                    k.open(s);
                    settleScene(400);
                    sheet.add(1, shoot(s, out, base + QStringLiteral("_loading") + theme));
                    // Released while the window still exists, so the page gets its answer and
                    // settles before it is destroyed, and the endpoint answers again for the empty
                    // state.
                    api.release(k.path);
                    settleScene(200);
                }
                {
                    // The empty answer is in place before the reset, so a load that follows the
                    // reset cannot fetch the old rows.
                    api.on(k.path, FakeApi::ok(k.empty));
                    k.reset(c);
                    RenderWindow s(size);
                    s.show(50, true);
                    k.open(s);
                    settleScene(500);
                    sheet.add(2, shoot(s, out, base + QStringLiteral("_empty") + theme));
                }
            }
            sheet.save(out + QStringLiteral("/sheet_") + k.name + theme + QStringLiteral(".png"));
        }

        // Here the argument is looked for in the two names together, so either name, or a part
        // such as detail, renders both groups. An argument like repay_list is in neither and goes
        // on to the next theme.
        if (!QStringLiteral("operate_logs_detail repay_share").contains(only))
            continue;
        // The change-history details: a prepayment, a loan and a failed load (the blank record).
        Sheet logSheet;
        api.on("operation_logs", [](const FakeApiRequest &r) {
            const QString type = r.queryValue(QStringLiteral("type"));
            if (type == QStringLiteral("3"))
                return FakeApi::ok(prepayLog());
            if (type == QStringLiteral("2"))
                return FakeApi::ok(borrowLog());
            // Any type other than 3 and 2 ends here, which gives the failed load its shot.
            return FakeApi::error(50001, QString());
        });
        for (int si = 0; si < sizes.size(); ++si) {
            // Starts again for each size, so a size is a column of the sheet: rows 0 to 2 hold the
            // three targets and row 3 the loading view.
            int row = 0;
            for (const QString &target : {QStringLiteral("预存"), QStringLiteral("借款"), QStringLiteral("销售")}) {
                OperationLogsItem entry;
                entry.id = 31;
                entry.target_type = target;
                entry.target_id = 901;
                entry.oper_name = QStringLiteral("老王");
                // The loan is shown as a deletion and the other two as edits, so both operations
                // appear among the shots.
                entry.oper_type = target == QStringLiteral("借款") ? QStringLiteral("删除") : QStringLiteral("修改");
                entry.buyer_name = QStringLiteral("张三");
                entry.date = 1741003600;
                RenderWindow s(sizes[si]);
                s.show(50, true);
                s.push(new OperateLogsDetailPage(entry), QStringLiteral("/operate_logs_detail_page"));
                settleScene(500);
                // The name is built before row is advanced below, so files count from 1 while
                // sheet rows count from 0.
                const QString name = QStringLiteral("operate_logs_detail_%1_%2").arg(row + 1).arg(sizeName(sizes[si]));
                logSheet.add(row++, shoot(s, out, name + theme));
            }
            // A loan's log on its way: the loading view, not a blank record, under the summary
            // the list's row gave.
            OperationLogsItem waiting;
            // Id 32 and target 902 differ from the 31 and 901 used above, so this is not a record
            // whose log has already been loaded.
            waiting.id = 32;
            waiting.target_type = QStringLiteral("借款");
            waiting.target_id = 902;
            waiting.oper_name = QStringLiteral("老王");
            waiting.oper_type = QStringLiteral("修改");
            waiting.buyer_name = QStringLiteral("李四");
            waiting.date = 1741003600;
            // Held before the page is pushed, so its request is still open when the shot is taken.
            api.hold("operation_logs");
            {
                RenderWindow s(sizes[si]);
                s.show(50, true);
                s.push(new OperateLogsDetailPage(waiting), QStringLiteral("/operate_logs_detail_page"));
                settleScene(400);
                logSheet.add(row++, shoot(s, out, QStringLiteral("operate_logs_detail_loading_%1").arg(sizeName(sizes[si])) + theme));
            }
            // Unlike in the page loop, the window is already gone here. The pause after the
            // release lets the late answer be dealt with before the next size opens its pages.
            api.release("operation_logs");
            settleScene(200);
        }
        logSheet.save(out + QStringLiteral("/sheet_operate_logs_detail") + theme + QStringLiteral(".png"));

        // The share preview of a repayment of three pages, regular and compact.
        api.on("sale_repay_detail", [](const FakeApiRequest &r) {
            const qint64 page = r.queryValue(QStringLiteral("page")).toLongLong();
            // Pages 1 and 2 ask for 40 sales each, starting at 1 and 41; page 3 asks for 5,
            // starting at 81, so the repayment has 85 in all. This handler replaces the one the
            // repay_detail case set for the same endpoint; that case registers its own again in
            // the next theme pass.
            return FakeApi::ok(repayDetail(11, sales(page == 3 ? 5 : 40, (page - 1) * 40 + 1), page, 3));
        });
        for (QSize size : renderSizes({QSize(760, 900), QSize(759, 900)})) {
            // Both windows are 900 high, so the width alone keeps the two file names apart.
            const int width = size.width();
            RenderWindow s(size);
            s.show(50, true);
            s.push(new RepayShareView(QVariantMap{{QStringLiteral("repayId"), 11}}), QStringLiteral("/repay_share_page"));
            settleScene(900);
            renderShot(&s.window, out, QStringLiteral("repay_share_%1").arg(width) + theme);
        }
        {
            RenderWindow s(QSize(1280, 720));
            s.show(50, true);
            // Built without arguments, so there is no repayId to load; this shoots what the view
            // shows then, at one size only.
            s.push(new RepayShareView, QStringLiteral("/repay_share_page"));
            settleScene(300);
            renderShot(&s.window, out, QStringLiteral("repay_share_invalid") + theme);
        }
    }
    return finishRender();
}
