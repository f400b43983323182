// Renders the quick sale form (record tab mode 1) and the page that edits a stored quick sale, light
// and dark, to PNG files for review: render_quick <out dir>.
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "common/mo_storage.h"
#include "data/add_sale_provider.h"
#include "data/goods_provider.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/add_sale_page.h"
#include "home/page/add_sale/modify_simple_record_page.h"
#include "home/page/add_sale/simple_record_page.h"
#include "routers/mo_routes.h"
#include "state/state_container.h"
#include "support/fake_api.h"
#include "support/net_fixture.h"
#include "support/render_helpers.h"
#include "support/test_hooks.h"
#include "support/widget_helpers.h"
#include "util/ali_oss.h"

namespace {

// Signs in an account of the given type and leaves exactly one goods row in the state. The scenes
// take that row with first(), so the list must not be empty.
void signIn(StateContainer &c, qint64 type) {
    signInAs(c, renderUser(type, 1), renderBook());
    GoodsItem g;
    g.id = 5;
    g.name = QStringLiteral("大白菜");
    g.is_often = QStringLiteral("1");
    hooks(c.notifier(GoodsProvider::goodsState))._setData({g}, false, true);
    // Marking both guides as shown keeps them from opening over the form, whichever account type
    // is signed in.
    MoStorage::setHasShownSellerAddSaleGuide();
    MoStorage::setHasShownBuyerAddSaleGuide();
}

// The quick form sits in slot 1 of the tab's panel. The cast gives null when that slot holds
// something else or nothing, so callers test the result.
SimpleRecordPage *quickPage(AddSalePage *tab) { return qobject_cast<SimpleRecordPage *>(tab->panel()->slotWidget(1)); }

}  // namespace

int main(int argc, char **argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first.
    // Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_quick_out"));
    // The directory and the photo in it are removed when this object is destroyed, so it has to
    // live as long as the scenes that load the photo.
    QTemporaryDir dir;
    QImage photo(320, 240, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the ground colour is laid before the squares.
    photo.fill(QColor(0xD9, 0xA4, 0x41));
    // Draws a checkerboard of 20-pixel squares. Rows alternate their start: y = 0 begins at x = 0,
    // y = 20 at x = 20, and both step by 40. The last square starts at 300, 220 and ends at 319,
    // 239, just inside the image.
    for (int y = 0; y < 240; y += 20)
        for (int x = (y / 20) % 2 * 20; x < 320; x += 40)
            for (int i = 0; i < 20; ++i)
                for (int j = 0; j < 20; ++j)
                    photo.setPixelColor(x + i, y + j, QColor(0x2E, 0x7D, 0x57));
    const QString photoPath = dir.filePath(QStringLiteral("voucher.png"));
    photo.save(photoPath);

    FakeApi api;
    api.setSignatureCheck(false);
    // PUT requests are refused with 403 while other requests get an empty list. The refusal is
    // what makes the photo upload fail in the save scene below.
    api.setDefaultHandler([](const FakeApiRequest &r) {
        return r.method == "PUT" ? FakeApi::text(403, "<Error/>") : FakeApi::ok(JsonValue(JsonValue::Array{}));
    });
    configureNetFor(api);
    OssClientConfig oss;
    // Points the storage client at the fake server's own port, so uploads reach the handler above.
    oss.endpoint = QStringLiteral("http://127.0.0.1:%1").arg(api.port());
    oss.bucket = QStringLiteral("voucher-bucket");
    oss.accessKeyId = [] { return QStringLiteral("id"); };
    oss.accessKeySecret = [] { return QStringLiteral("secret"); };
    AliOss::init(oss);
    MoRoutes::initRoutes();

    for (bool dark : {false, true}) {
        // The pass lives for one turn of the loop and c refers to its container, so nothing taken
        // from c may be kept for the next theme.
        RenderThemePass pass(dark);
        StateContainer &c = pass.container();
        const QString theme = pass.suffix();
        for (qint64 type : {qint64(1), qint64(2)}) {
            signIn(c, type);
            const QString who = type == 1 ? QStringLiteral("seller") : QStringLiteral("buyer");
            // Type 1 goes with slot 1 in quickPage and with input manager 1 below; the three
            // numbers have to agree.
            c.notifier(AddSaleProvider::addSaleState).setSaleType(1);
            for (QSize size : {QSize(1280, 720), QSize(719, 900), QSize(420, 760)}) {
                // The narrowest size is shot for the seller alone, which gives five windows per
                // theme: three for the seller and two for the buyer.
                if (type == 2 && size.width() == 420)
                    continue;
                RenderWindow s(size);
                s.show(100, true);
                auto *tab = s.push(new AddSalePage, QStringLiteral("/add_sale_page"));
                settleScene(250);
                SimpleRecordPage *page = quickPage(tab);
                // The steps below need the quick form, so the run stops here with exit code 1.
                if (!page)
                    return 1;
                const QString sz = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
                renderShot(&s.window, out, QStringLiteral("quick_%1_empty_%2").arg(who, sz) + theme);
                BuyerItem buyer;
                buyer.id = 12;
                buyer.name = QStringLiteral("张三");
                c.notifier(AddSaleProvider::addSaleState).setBuyerItem(buyer);
                GoodsItem goods = c.read(GoodsProvider::goodsState).data.first();
                c.notifier(AddSaleProvider::addSaleState).setGoodsItem(goods);
                settleScene(100);
                // The amount is written to the visible edit and to the input manager with the same
                // text, so the two cannot disagree in the shot.
                page->field(2)->lineEdit()->setText(QStringLiteral("1280.50"));
                auto &inputs = c.notifier(SaleInputProviders::saleInputManagerProvider(1));
                inputs.field(2)->setText(QStringLiteral("1280.50"));
                inputs.field(4)->setText(QStringLiteral("周五结清，带筐两个"));
                page->photoSlot()->updateParams(PickedFile::fromPath(photoPath), false);
                settleScene(150);
                renderShot(&s.window, out, QStringLiteral("quick_%1_photo_%2").arg(who, sz) + theme);
                // One failed save per theme is enough. The save sends the photo, the fake server
                // answers 403, and the result is shot after 900; the further 2200 gives the
                // failure time to pass before the form is cleared.
                if (type == 1 && size == QSize(1280, 720)) {
                    hooks(page)._onSave();
                    settleScene(900);
                    renderShot(&s.window, out, QStringLiteral("quick_upload_failed_%1").arg(sz) + theme);
                    settleScene(2200);
                }
                // The container is shared by the sizes and account types of this theme. Photo,
                // fields and draft are therefore emptied here, or the next "empty" shot would open
                // with this sale in it.
                page->photoSlot()->deleteImage();
                inputs.field(2)->clear();
                inputs.field(4)->clear();
                c.notifier(AddSaleProvider::addSaleState).clearDraft();
                settleScene(50);
            }
        }
        // A sale left unsaved comes back at the largest font: the form names what it brought
        // back, and beside 保存记录 the amount, the note and the buyer whose rows are out of view.
        {
            // The loop above ended signed in as the buyer, so the seller is signed in again.
            signIn(c, 1);
            c.notifier(AddSaleProvider::addSaleState).setSaleType(1);
            BuyerItem buyer;
            buyer.id = 13;
            buyer.name = QStringLiteral("李四");
            // The draft and the two fields are filled before a page exists, so the page meets them
            // on opening, as it would a sale left behind earlier.
            c.notifier(AddSaleProvider::addSaleState).setBuyerItem(buyer);
            auto &inputs = c.notifier(SaleInputProviders::saleInputManagerProvider(1));
            inputs.field(2)->setText(QStringLiteral("37"));
            inputs.field(4)->setText(QStringLiteral("abZ"));
            // The font setting lasts as long as this object, so it covers both windows below and
            // ends with the block.
            const RenderFontOption font(RenderFontOption::largest());
            for (QSize size : renderSizes({QSize(900, 500), QSize(420, 800)})) {
                RenderWindow s(size);
                s.show(100, true);
                auto *tab = s.push(new AddSalePage, QStringLiteral("/add_sale_page"));
                settleScene(300);
                // Scrolled to the top so that the lower rows are out of view on these sizes. A
                // missing page merely skips the scrolling here.
                if (SimpleRecordPage *page = quickPage(tab))
                    page->scrollArea()->verticalScrollBar()->setValue(0);
                settleScene(100);
                renderShot(&s.window, out,
                           QStringLiteral("quick_restored_large_%1x%2").arg(size.width()).arg(size.height()) + theme);
            }
            // Cleared once after both sizes, since each of them has to find the same unsaved sale.
            inputs.field(2)->clear();
            inputs.field(4)->clear();
            c.notifier(AddSaleProvider::addSaleState).clearDraft();
        }
        // A form column below 360 wide.
        {
            signIn(c, 1);
            RenderWindow s(QSize(340, 700));
            s.show(100, true);
            // Pushed by itself without the record tab round it, so the form gets the window's
            // narrow width directly and no slot lookup is needed.
            auto *page = s.push(new SimpleRecordPage, QStringLiteral("/quick"));
            auto &inputs = c.notifier(SaleInputProviders::saleInputManagerProvider(1));
            inputs.field(2)->setText(QStringLiteral("88"));
            page->photoSlot()->updateParams(PickedFile::fromPath(photoPath), false);
            settleScene(200);
            renderShot(&s.window, out, QStringLiteral("quick_column_340x700") + theme);
        }
        // The edit page.
        {
            signIn(c, 1);
            SaleItem sale;
            sale.id = 501;
            sale.buyer_id = 12;
            sale.buyer_name = QStringLiteral("张三");
            sale.goods_name = QStringLiteral("大白菜");
            sale.debt = QStringLiteral("1200.50");
            sale.type = 2;
            sale.note = QStringLiteral("上周欠款");
            // A fixed time rather than the current one, so the date on the page does not change
            // from run to run.
            sale.sale_date = 1772668800;
            for (QSize size : {QSize(1280, 720), QSize(719, 900)}) {
                RenderWindow s(size);
                s.show(100, true);
                s.push(new ModifySimpleRecordPage(sale), QStringLiteral("/modify_simple_record_page"));
                settleScene(250);
                renderShot(&s.window, out, QStringLiteral("edit_%1x%2").arg(size.width()).arg(size.height()) + theme);
            }
        }
    }
    // Frees the client made by AliOss::init and clears the shared pointer, so that nothing can
    // follow it to a deleted object. The fake server it talks to is still in scope here.
    delete AliOss::oss;
    AliOss::oss = nullptr;
    return finishRender();
}
