// Renders each control of the UI kit, light and dark, at two window widths, to PNG files for
// review: render_kit <out dir>.
#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "pages/parts/entity_form_section.h"
#include "pages/parts/entity_list_tile.h"
#include "pages/parts/entity_meta_chip.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/entity_summary_card.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/animated_counter_text.h"
#include "widgets/app_list_view.h"
#include "widgets/app_refresh_indicator.h"
#include "widgets/az_index_list_view.h"
#include "widgets/base_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/entity_control_styles.h"
#include "widgets/focus_border_text_field.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/load_asset_image.h"
#include "widgets/load_more_footer.h"
#include "widgets/my_app_bar.h"
#include "widgets/overlay_host.h"
#include "widgets/search_text_field.h"
#include "widgets/setting_input_dialog.h"
#include "widgets/text_field_item.h"
#include "widgets/windows_close_confirm.h"

#include "support/render_helpers.h"
#include "support/widget_helpers.h"

namespace {

// The colour is given as a function of the widget, not as a fixed value, so it is looked up in the
// palette that applies to that widget.
QWidget *caption(const QString &t) {
    auto *k = new KitText(t, 11, 600, [](const QWidget *w) { return entityPalette(w).mutedText; });
    return k;
}


// Paints one row for both the plain list and the A-Z list. The caller passes its own list as
// `ctx`, which is used only to find the palette.
void paintBuyerRow(QPainter *p, const QRect &r, int item, const AppListView::RowState &st, const QWidget *ctx) {
    const EntityThemePalette pal = entityPalette(ctx);
    // Font, pen and render hint are changed below. The matching restore hands the painter back as
    // it came, so nothing leaks into the next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The card is inset by 12 at the sides and 4 above and below. In a row 64 high it is 56 high,
    // and neighbouring cards are 8 apart.
    const QRectF card = QRectF(r).adjusted(12, 4, -12, -4);
    QPainterPath path;
    path.addRoundedRect(card, 14, 14);
    // The fill comes first and the outline is stroked over it. In the opposite order the fill
    // would cover the inner half of the line.
    p->fillPath(path, st.hovered ? pal.softBackground : pal.surface);
    p->setPen(QPen(pal.outline, 1));
    p->drawPath(path);
    p->setFont(KitMetrics::font(15, 700));
    p->setPen(pal.strongText);
    // Items count from 0 and the labels from 1, so item 0 reads 买家 1.
    p->drawText(card.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("买家 %1").arg(item + 1));
    p->setFont(KitMetrics::font(12));
    p->setPen(pal.mutedText);
    // Gives varied amounts that are the same on every run and stay below 900: item 24 gives 888,
    // and item 25 gives 925 - 900 = 25.
    p->drawText(card.adjusted(16, 0, -16, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("欠款 ¥%1").arg((item * 37) % 900));
    p->restore();
}

// Builds the page but does not show it, so main can still adjust its height to the wrapped texts.
// The caller owns the result. The widgets become children of the page through its layouts, so
// deleting the page frees them too.
QWidget *controlsPage(const QSize &size) {
    auto *page = new RenderBackdrop;
    page->resize(size);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(8);
    col->addWidget(new MyAppBar(QStringLiteral("买家管理"), {}, {{QStringLiteral("新增"), [] {}}}));
    col->addWidget(new MyAppBar(QStringLiteral("2024-05-01 至 2024-05-31"), QStringLiteral("分享预览"),
                                {{QStringLiteral("导出"), [] {}}, {QStringLiteral("分享"), [] {}}}));
    // Has no parent yet. It joins the page in one of the two branches at the end, depending on the
    // width.
    auto *body = new QWidget;
    auto *grid = new QHBoxLayout(body);
    grid->setContentsMargins(12, 0, 12, 0);
    grid->setSpacing(12);
    const bool narrow = size.width() < 700;

    // Column 1: buttons and chips.
    auto *c1 = new QVBoxLayout;
    c1->setSpacing(8);
    c1->addWidget(caption(QStringLiteral("Buttons")));
    c1->addWidget(new EntityPrimaryButton(QStringLiteral("保存"), [] {}));
    // Built without a callback, to show the unavailable look next to the working button above. The
    // second destructive button and the second MyButton below do the same with an empty one.
    c1->addWidget(new EntityPrimaryButton(QStringLiteral("保存（不可用）")));
    c1->addWidget(new EntitySecondaryButton(QStringLiteral("取消"), [] {}));
    c1->addWidget(new EntityDestructiveButton(QStringLiteral("立即注销账号"), [] {}));
    c1->addWidget(new EntityDestructiveButton(QStringLiteral("立即注销账号"), {}));
    auto *row = new QHBoxLayout;
    MyButton::Options mo;
    row->addWidget(new MyButton(QStringLiteral("确定"), mo, [] {}));
    row->addWidget(new MyButton(QStringLiteral("禁用"), mo, {}));
    row->addWidget(new CustomOutlinedButton(QStringLiteral("本月"), QColor(0x2E, 0x7D, 0x57), QColor(0x2E, 0x7D, 0x57),
                                            Qt::transparent, [] {}));
    row->addStretch(1);
    c1->addLayout(row);
    auto *chips = new QHBoxLayout;
    chips->addWidget(new EntityMetaChip(QStringLiteral("常用")));
    chips->addWidget(new EntityMetaChip(QStringLiteral("斤"), QColor(0xB8, 0x6B, 0x2D)));
    // The style is also a function of the widget, so it can be worked out for the theme the button
    // is shown in.
    chips->addWidget(new StyledButton(QStringLiteral("打印测试页"), [](const QWidget *w) {
        return EntityControlStyles::semanticOutlined(w, QColor(0x2F, 0x6C, 0x8F));
    }, [] {}));
    chips->addStretch(1);
    c1->addLayout(chips);
    c1->addWidget(new EntitySectionHeader(QStringLiteral("A")));
    c1->addWidget(new EntityListTile(QStringLiteral("张"), QColor(0x2E, 0x7D, 0x57), QStringLiteral("张三"),
                                     QStringLiteral("13800001234 · 欠款 ¥1200"), new EntityMetaChip(QStringLiteral("常用"))));
    c1->addWidget(new EntitySummaryCard(QStringLiteral("打印机设置"), QStringLiteral("小票打印机未连接"),
                                        QStringLiteral("未连接"), QIcon(), QColor(0x2F, 0x6C, 0x8F)));
    auto *counterRow = new QHBoxLayout;
    // The parse result is dereferenced without a check. That holds because the text is a fixed,
    // well-formed number; anything that might fail to parse would need a test first.
    auto *counter = new AnimatedCounterText(*Decimal::parse(u"1234.5"), 860, QStringLiteral("¥"), 26, 800,
                                            [](const QWidget *) { return QColor(0xD9, 0x2D, 0x20); });
    counterRow->addWidget(counter);
    counterRow->addWidget(new LoadAssetImage(QStringLiteral("add_image"), 40, 40));
    counterRow->addStretch(1);
    c1->addLayout(counterRow);
    // The stretch at the foot of each column takes up the spare height, so columns of different
    // length all start at the top.
    c1->addStretch(1);

    // Column 2: inputs and sections.
    auto *c2 = new QVBoxLayout;
    c2->setSpacing(8);
    c2->addWidget(caption(QStringLiteral("Inputs")));
    SearchTextField::Options so;
    so.hintText = QStringLiteral("搜索姓名、手机号或首字母");
    c2->addWidget(new SearchTextField(so));
    SearchTextField::Options so2 = so;
    auto *filled = new SearchTextField(so2);
    // Filled in so that the picture has a field with text right below one that shows its hint.
    filled->lineEdit()->setText(QStringLiteral("张"));
    c2->addWidget(filled);
    FocusBorderTextField::Options fo;
    fo.label = QStringLiteral("买家");
    fo.hintText = QStringLiteral("请选择买家");
    fo.labelWidth = 56;
    c2->addWidget(new FocusBorderTextField(fo, [] {}));
    // The same options are used again with a new label and hint. The label width of 56 carries
    // over, so the contents of the two fields line up.
    fo.label = QStringLiteral("日期");
    fo.hintText = QStringLiteral("选择日期");
    auto *date = new FocusBorderTextField(fo, [] {});
    // The buyer field above keeps its hint, while this one shows a value, so both states are in
    // the picture.
    date->setValue(QStringLiteral("2024-05-01"));
    c2->addWidget(date);
    auto *name = new TextFieldItem(QStringLiteral("姓名"), true, {}, TextFieldItem::KeyboardType::Text, 15);
    name->lineEdit()->setText(QStringLiteral("张三"));
    auto *phone = new TextFieldItem(QStringLiteral("手机号"), false, {}, TextFieldItem::KeyboardType::Phone);
    c2->addWidget(new EntityFormSection(QStringLiteral("基本信息"), QStringLiteral("买家的姓名和联系方式"), {name, phone}));
    c2->addStretch(1);

    // Column 3 (or below on narrow windows): states.
    auto *c3 = new QVBoxLayout;
    c3->setSpacing(8);
    c3->addWidget(caption(QStringLiteral("States")));
    auto *empty = new EmptyView(EmptyType::data, {}, false);
    // A minimum height keeps the column from squeezing the view when the window is low. The
    // compact variant below gets a smaller one.
    empty->setMinimumHeight(190);
    c3->addWidget(empty);
    auto *emptyCompact = new EmptyView(EmptyType::data, QStringLiteral("暂无货品"), true);
    emptyCompact->setMinimumHeight(120);
    c3->addWidget(emptyCompact);
    // One footer for each value of the flag, so both of its states are drawn.
    c3->addWidget(new LoadMoreFooter(true));
    c3->addWidget(new LoadMoreFooter(false));
    c3->addStretch(1);

    // A layout can have only one parent, so each column is added in exactly one branch. On a
    // narrow window the first two share the width and the states go below them. At 500 wide that
    // leaves 500 - 24 - 12 = 464, or 232 for each of the two if their contents allow it.
    if (narrow) {
        grid->addLayout(c1, 1);
        grid->addLayout(c2, 1);
        auto *outer = new QWidget;
        auto *v = new QVBoxLayout(outer);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(body);
        auto *b3 = new QWidget;
        auto *h3 = new QHBoxLayout(b3);
        // Repeats the side margins of the grid above, so the states line up with the columns over
        // them.
        h3->setContentsMargins(12, 0, 12, 0);
        h3->addLayout(c3);
        v->addWidget(b3);
        col->addWidget(outer, 1);
    } else {
        // Equal stretch shares the width evenly. At 1280, after 24 of margins and 24 of spacing,
        // each column gets about 410, if its contents fit in that.
        grid->addLayout(c1, 1);
        grid->addLayout(c2, 1);
        grid->addLayout(c3, 1);
        col->addWidget(body, 1);
    }
    return page;
}

// Unlike controlsPage, this one shows its page itself, because the scroll positions set at the end
// depend on a finished layout. The caller owns the page and has to delete it.
QWidget *listsPage(const QSize &size) {
    auto *page = new RenderBackdrop;
    page->resize(size);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new MyAppBar(QStringLiteral("列表")));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *list = new AppListView;
    list->setItemExtent(64);
    list->setItemCount(40);
    // The list is captured by pointer as the source of the palette. The painter function is held
    // by that same list, so the pointer stays good for as long as the function can be called.
    list->setRowPainter([list](QPainter *p, const QRect &r, int item, const AppListView::RowState &st) {
        paintBuyerRow(p, r, item, st, list);
    });
    // The row number is ignored and the callbacks are empty: each row offers the same two actions,
    // and neither does anything.
    list->setSwipeActions([](int) {
        return QList<SwipeAction>{{QStringLiteral("编辑"), QColor(0x2F, 0x6C, 0x8F), {}},
                                  {QStringLiteral("删除"), QColor(0xC7, 0x51, 0x46), {}}};
    });
    list->setPaging(true, false, {});
    // The indicator wraps the list, so it is the indicator that goes into the row layout. Its
    // refresh coroutine returns at once and loads nothing.
    auto *refresh = new AppRefreshIndicator([]() -> QCoro::Task<void> { co_return; }, list);
    row->addWidget(refresh, 1);
    auto *az = new AzIndexListView;
    az->setItemExtent(64);
    // One letter for each row, 30 in all, with equal letters next to each other so that they form
    // groups. No item count is set separately as for the plain list, so the letters alone say how
    // many rows there are.
    QStringList letters;
    for (QChar c : QStringLiteral("AAABBCDDDDEGHHJKLLMNPQSSTWXYZ#"))
        letters << QString(c);
    az->setItemLetters(letters);
    az->setRowPainter([az](QPainter *p, const QRect &r, int item, const AppListView::RowState &st) {
        paintBuyerRow(p, r, item, st, az);
    });
    row->addWidget(az, 1);
    col->addLayout(row, 1);
    // The ranges of the scroll bars depend on the height of the viewport, so the page is shown and
    // given time for its layout before they are read below.
    page->show();
    settleScene(50);
    // Open the second row's actions and scroll the A-Z list into its second group.
    QMetaObject::invokeMethod(list, [list] { Q_UNUSED(list); });
    // Moves to the very end of the 40 rows.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // Three rows of 64 make 192, the height of the three A rows. The further 60 carries the view
    // past them, which makes 252 in all.
    az->verticalScrollBar()->setValue(3 * 64 + 40 + 20);
    return page;
}

}  // namespace

// For each theme, and for each size within it, one controls page is built and then serves as the
// backdrop for each dialog and for the sheet. The app bars follow in windows of their own.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString out = startRender(argc, argv, QStringLiteral("render_kit_out"));
    const QList<QSize> sizes = {QSize(1280, 720), QSize(500, 900)};
    for (bool dark : {false, true}) {
        // Set before any widget of the pass is created, so that all of them are built under the
        // right theme.
        KitTheme::setDark(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const QSize &listed : sizes) {
            // The window takes the size from renderSize, but the file name keeps the listed width.
            // The tag leaves out the height, so the listed sizes must differ in width.
            const QSize s = renderSize(listed);
            const QString tag = theme + QLatin1Char('_') + QString::number(listed.width());
            QWidget *page = controlsPage(s);
            // A window grows to the least its layout needs, but not to what its wrapped texts need
            // at its width: a narrow page is given that room, as a scrolling page would.
            if (page->hasHeightForWidth())
                page->resize(s.width(), std::max(s.height(), page->heightForWidth(s.width())));
            page->show();
            settleScene(1400);  // the empty-state animation plays to its end
            renderShot(page, out, QStringLiteral("controls_") + tag);

            // A second window beside the controls page, which stays alive because the dialogs
            // below are still to be shown on it.
            QWidget *lists = listsPage(s);
            settleScene(100);
            renderShot(lists, out, QStringLiteral("lists_") + tag);
            delete lists;

            auto *text = new KitText(QStringLiteral("确定删除这条记录吗？"), 15, 400,
                                     [](const QWidget *w) { return entityPalette(w).bodyText; });
            text->setAlignment(Qt::AlignCenter);
            auto *confirm = new BaseDialog(text, {}, QStringLiteral("确定"), [] {}, true, false);
            // The dialog is laid over the page, so grabbing the page captures both.
            confirm->showOn(page);
            settleScene(400);
            renderShot(page, out, QStringLiteral("dialog_confirm_") + tag);
            // There is no wait after closing here or below. The wait after the next dialog opens
            // covers both the closing of this one and the opening of that one.
            confirm->close();
            auto *input = new SettingInputDialog(QStringLiteral("修改用户名"), QStringLiteral("请输入新的用户名"), false,
                                                 [](const QString &) {});
            input->showOn(page);
            settleScene(400);
            renderShot(page, out, QStringLiteral("dialog_input_") + tag);
            input->close();
            // Compared with the confirmation above, this one has a title, and its last two flags
            // are the other way round.
            auto *notice = new BaseDialog(new KitText(QStringLiteral("所选日期不是今天"), 15, 400,
                                                      [](const QWidget *w) { return entityPalette(w).bodyText; }),
                                          QStringLiteral("提示"), QStringLiteral("确定"), [] {}, false, true);
            notice->showOn(page);
            settleScene(400);
            renderShot(page, out, QStringLiteral("dialog_notice_") + tag);
            notice->close();
            WindowsCloseConfirm exitConfirm([page] { return page; });
            // The empty callback drops the answer, so nothing exits.
            exitConfirm.requestExit([](WindowsCloseConfirm::Answer) {});
            settleScene(400);
            renderShot(page, out, QStringLiteral("dialog_exit_") + tag);
            // The dialog is reached through its owner, which may have none at this point, hence
            // the test.
            if (exitConfirm.dialog()) exitConfirm.dialog()->close();
            auto *sheet = new EntityFormSection(QStringLiteral("选择单位"), {}, {new EntitySecondaryButton(QStringLiteral("取消"), [] {})});
            // The sheet is not closed before the page is deleted: it is the last scene on this
            // page and goes away with it.
            OverlayHost::of(page)->showBottomSheet(sheet);
            settleScene(400);
            renderShot(page, out, QStringLiteral("sheet_") + tag);
            delete page;
            // Lets events left over from the dialogs and the deleted page run out before the next
            // size starts.
            settleScene(10);
        }
        // App bar classes.
        for (const QSize &listed : {QSize(900, 500), QSize(500, 900), QSize(1280, 800)}) {
            const QSize s = renderSize(listed);
            auto *win = new RenderBackdrop;
            win->resize(s);
            auto *v = new QVBoxLayout(win);
            v->setContentsMargins(0, 0, 0, 0);
            v->addWidget(new MyAppBar(QStringLiteral("新增买家")));
            v->addWidget(new MyAppBar(QStringLiteral("副标题"), QStringLiteral("分享预览")));
            // The third bar has its own colour and an action, in contrast to the plain bar and the
            // one with a second text.
            v->addWidget(new MyAppBar(QStringLiteral("货品管理"), {}, {{QStringLiteral("保存"), [] {}}}, QColor(0x1F, 0x4D, 0x38)));
            v->addStretch(1);
            win->show();
            settleScene(30);
            // Only the top 200 pixels are saved, since the rest of the window is empty. Both width
            // and height go into the name.
            renderShot(win, out, QStringLiteral("appbar_%1_%2x%3").arg(theme).arg(listed.width()).arg(listed.height()),
                       QRect(0, 0, s.width(), 200));
            delete win;
        }
    }
    return finishRender();
}
