/*
 * Shows the current book's options and sends each change as a small request holding just the
 * changed key. Data runs in a circle: a switch or a confirmed dialog calls modifyBookInfo(), the
 * book provider changes, and the subscription made in the constructor calls render(), which writes
 * chips, rows and visibility anew. The widgets are therefore never the source of a value; the
 * provider is. Rows are built once and later found by their titles. The two text options share one
 * dialog builder and differ in their checks and keys.
 */
#include "settings/book_setting_page.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <memory>

#include "common/book_providers.h"
#include "common/decimal.h"
#include "common/user_providers.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_spinner.h"
#include "pages/parts/entity_surface_card.h"
#include "util/printer_service.h"
#include "routers/route_navigator.h"
#include "settings/setting_item.h"
#include "settings/settings_cards.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "widgets/setting_input_dialog.h"
#include "widgets/text_controller.h"

namespace {

const QColor kGreen = QColor::fromRgba(0xFF2E7D57);
const QColor kBlue = QColor::fromRgba(0xFF275D89);
const QColor kBrown = QColor::fromRgba(0xFF7A5A12);
// These titles are also the keys by which row() finds a row, so they must stay distinct, and a row
// must be built from the same constant that render() looks up.
const QString kRemainLast = QStringLiteral("记账时保留上次货品");
const QString kChargePrint = QStringLiteral("销售成功后自动打印");
const QString kRepayPrint = QStringLiteral("还款成功后默认打印");
const QString kWriteOff = QStringLiteral("开启抹零结清");
const QString kLimit = QStringLiteral("抹零结清金额上限");
const QString kPenny = QStringLiteral("货品总价保留小数");
const QString kStallName = QStringLiteral("摊位主名称");
const QString kFormula = QStringLiteral("定制记账公式");

std::optional<BookInfo> currentBook(StateContainer *c) { return c ? c->read(BookProviders::bookInfo) : std::nullopt; }

// Without a container or a loaded user the answer is false, so admin-only parts stay closed until
// the user is known. Only the value 1 counts as admin.
bool isAdmin(StateContainer *c) {
    const std::optional<UserInfo> u = c ? c->read(UserProviders::userInfo) : std::nullopt;
    return u && u->is_admin == 1;
}

bool printerAvailable() { return PrinterService::instance().isFeatureAvailable(); }

}  // namespace

// Rounding comes before both range checks, so they judge the amount that would really be sent.
// "0.004" becomes 0 and is refused as not above zero, "99999.001" becomes 99999 and passes, and
// "99999.01" is over the limit. Text that does not parse turns into an invalid amount and gets the
// same message as zero.
BookSettingPage::LimitEntry BookSettingPage::checkLimit(const QString &text) {
    const std::optional<Decimal> typed = Decimal::parse(text.trimmed());
    // The rounded amount is what is checked and what is sent.
    const Decimal amount = typed ? typed->rounded(2) : Decimal::invalid();
    if (!amount.isValid() || amount <= Decimal())
        return {std::nullopt, QStringLiteral("请输入大于0的金额")};
    if (amount > Decimal::fromInt(99999))
        return {std::nullopt, QStringLiteral("抹零金额上限不能超过99999元")};
    return {amount.toString(), QString()};
}

// The stored text goes through Decimal and back, so the row, the chip and the dialog's starting
// text all show the amount in one form.
QString BookSettingPage::limitAmount(const std::optional<BookInfo> &book) {
    const QString stored = book ? book->effectiveMlAmount() : QStringLiteral("100");
    const std::optional<Decimal> value = Decimal::parse(stored);
    return value ? value->toString() : QStringLiteral("100");
}

BookSettingPage::BookSettingPage(QWidget *parent)
    : SettingsPageFrame({.title = QStringLiteral("账本设置"), .maxWidth = 1120, .sideColumn = true,
                         .sideWidth = 320, .sideWidthWide = 350},
                        parent),
      m_text(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("BookSettingPage"));

    // render() fills these by position: write-off first, then decimals in totals, then keeping the
    // last goods. Reordering them here means reordering them there.
    m_chips = {new SettingsValueChip(QString(), kGreen), new SettingsValueChip(QString(), kBlue),
               new SettingsValueChip(QString(), kBrown)};
    auto *summary = new EntitySurfaceCard(new SettingsChipFlow(m_chips), QMargins(14, 14, 14, 14));
    summary->setObjectName(QStringLiteral("bookSummaryCard"));
    m_summaryCard = summary;
    sideColumn()->insertWidget(0, summary);

    QPointer<BookSettingPage> self(this);
    // Every row has to be made through this helper, since it enters the row in m_rows; one created
    // directly would be invisible to row().
    const auto item = [this](SettingItem::Options o) {
        auto *r = new SettingItem(std::move(o));
        m_rows << r;
        return r;
    };
    // The helper itself captures by reference because it is used only inside this constructor. The
    // switch callback outlives the constructor, so it holds its own copies of the guarded page
    // pointer and the key.
    const auto switchRow = [&](const QString &title, const QString &subtitle, const QString &key, bool last = false) {
        return item({.title = title, .value = subtitle, .hideDivider = last, .isSwitch = true,
                     .onSwitchChanged = [self, key](bool on) {
                         if (self)
                             self->toggle(key, on);
                     },
                     .icon = LineIcon::Kind::editNote});
    };

    // Title and card share one container so that render() can hide the whole section from users
    // who are not admins with a single call.
    m_basic = new QWidget;
    auto *basic = new QVBoxLayout(m_basic);
    basic->setContentsMargins(0, 0, 0, 14);
    basic->setSpacing(0);
    m_basicTitle = new SettingsSectionTitle(QStringLiteral("基础信息"),
                                            printerAvailable() ? QStringLiteral("摊位名称会用于对外展示与部分打印场景")
                                                               : QStringLiteral("摊位名称会用于对外展示"));
    basic->addWidget(m_basicTitle);
    basic->addWidget(new SettingsSectionCard(
        {item({.title = kStallName,
               .onTap = [self] {
                   if (self)
                       self->openStallNameDialog();
               },
               .icon = LineIcon::Kind::shop}),
         item({.title = kFormula,
               .onTap = [self] {
                   if (self)
                       NavigatorUtils::push(self, QStringLiteral("/custom_add_sale_item"));
               },
               .value = QStringLiteral("调整加减项目的展示文案"), .hideDivider = true, .icon = LineIcon::Kind::bill})}));
    mainColumn()->insertWidget(0, m_basic);

    QList<QWidget *> prefs{switchRow(kRemainLast, QStringLiteral("提升连续录单效率"), QStringLiteral("is_remain_last_goods"))};
    // Decided once, while the page is built: without the printer feature these two rows do not
    // exist at all, and render() does not add them later.
    if (printerAvailable()) {
        prefs << switchRow(kChargePrint, QStringLiteral("保存销售记录后自动打印销售单"), QStringLiteral("is_charge_print"));
        prefs << switchRow(kRepayPrint, QStringLiteral("还款页面默认勾选打印还款凭证"), QStringLiteral("is_repay_print"));
    }
    prefs << switchRow(kWriteOff, QStringLiteral("便于处理尾数和快速结算"), QStringLiteral("is_mljq"));
    prefs << item({.title = kLimit,
                   .onTap = [self] {
                       if (self)
                           self->openLimitDialog();
                   },
                   .icon = LineIcon::Kind::ruler});
    prefs << switchRow(kPenny, QStringLiteral("关闭后货品总价保留整数，计算金额四舍五入"), QStringLiteral("is_penny"), true);
    mainColumn()->insertWidget(1, new SettingsSectionTitle(QStringLiteral("记账偏好"), QStringLiteral("这些选项会直接影响日常录单体验")));
    mainColumn()->insertWidget(2, new SettingsSectionCard(prefs));

    if (StateContainer *c = m_state) {
        m_subscriptions << c->subscribe(BookProviders::bookInfo, this, [this] { render(); });
        // The user matters here too, because the admin flag decides whether the basic section is
        // visible. A change of user has to redraw the page even if the book stays the same.
        m_subscriptions << c->subscribe(UserProviders::userInfo, this, [this] { render(); });
    }
    render();
}

SettingItem *BookSettingPage::row(const QString &title) const {
    for (SettingItem *r : m_rows)
        if (r->title() == title)
            return r;
    return nullptr;
}

void BookSettingPage::applyColumns(bool) {}

// Works without a book as well: every switch is then off, the stall name is empty, the limit reads
// "100元" and the chips show the texts for options that are off. The constructor can therefore call
// it before any book has arrived.
void BookSettingPage::render() {
    const std::optional<BookInfo> book = currentBook(m_state);
    const auto on = [&](qint64 BookInfo::*field) { return book && (*book).*field == 1; };
    const QString limit = limitAmount(book) + QStringLiteral("元");
    m_chips[0]->setText(on(&BookInfo::is_mljq) ? QStringLiteral("抹零结清已开 ") + limit : QStringLiteral("标准结算"));
    m_chips[1]->setText(on(&BookInfo::is_penny) ? QStringLiteral("货品总价可含小数") : QStringLiteral("货品总价取整"));
    m_chips[2]->setText(on(&BookInfo::is_remain_last_goods) ? QStringLiteral("保留上次货品") : QStringLiteral("每次重新选择"));

    m_basic->setVisible(isAdmin(m_state));
    row(kStallName)->setValue(book ? book->twz_name : QString());
    row(kRemainLast)->setSwitchValue(on(&BookInfo::is_remain_last_goods));
    // The two print rows may be absent, so their lookup is tested; the other rows are always built
    // and are used directly.
    if (SettingItem *r = row(kChargePrint))
        r->setSwitchValue(on(&BookInfo::is_charge_print));
    if (SettingItem *r = row(kRepayPrint))
        r->setSwitchValue(on(&BookInfo::is_repay_print));
    row(kWriteOff)->setSwitchValue(on(&BookInfo::is_mljq));
    row(kLimit)->setValue(limit);
    row(kPenny)->setSwitchValue(on(&BookInfo::is_penny));
}

void BookSettingPage::toggle(const QString &key, bool on) {
    // Decimals in totals are the one switch reserved for admins. The check happens before the
    // request, so a refused tap changes nothing in the book.
    if (key == u"is_penny" && !isAdmin(m_state)) {
        Toast::show(QStringLiteral("暂无权限可以操作"));
        return;
    }
    StateContainer *c = m_state;
    if (!c)
        return;
    // The switch keeps the stored value until the returned book replaces it.
    c->notifier(BookProviders::bookInfo).modifyBookInfo(JsonValue{{key, on ? 1 : 0}}, {});
}

// Opens the dialog with the start text and hands the confirmed text, trimmed, to the callback
// together with the dialog. Checking the text and closing the dialog after success are left to
// that callback, so a refused entry can stay open for correction.
SettingInputDialog *BookSettingPage::openInputDialog(const QString &title, const QString &hint, const QString &start,
                                                     bool numeric,
                                                     std::function<void(const QString &, SettingInputDialog *)> confirm) {
    m_text->setText(start);
    // The confirm callback needs the dialog, which does not exist until its constructor has taken
    // that callback. The shared slot bridges this: it starts empty and is filled right after
    // construction, and it turns null if the dialog is destroyed.
    auto slot = std::make_shared<QPointer<SettingInputDialog>>();
    auto *dialog = new SettingInputDialog(title, hint, false, [slot, confirm](const QString &text) {
        if (*slot)
            confirm(text.trimmed(), *slot);
    });
    *slot = dialog;
    QLineEdit *input = dialog->input();
    input->setText(m_text->text());
    input->setCursorPosition(int(input->text().size()));
    QPointer<TextController> text(m_text);
    connect(input, &QLineEdit::textChanged, m_text, [text](const QString &t) {
        if (text)
            text->setText(t);
    });
    if (numeric) {
        input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The pattern limits the characters, not the form of the number. A minus sign cannot be
        // typed, but "1.2.3" or a lone "." can, which is why checkLimit() still has to parse the
        // text.
        input->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), input));
    }
    dialog->showOn(this);
    input->setFocus(Qt::OtherFocusReason);
    return dialog;
}

SettingInputDialog *BookSettingPage::openStallNameDialog() {
    const std::optional<BookInfo> book = currentBook(m_state);
    auto *dialog = openInputDialog(kStallName, QStringLiteral("请输入摊位主名称"), book ? book->twz_name : QString(), false,
                                   [c = m_state](const QString &name, SettingInputDialog *dialog) {
        // The text arrives trimmed, so a name made only of spaces is refused here as well.
        if (name.isEmpty()) {
            Toast::show(QStringLiteral("请输入摊位主名称"));
            return;
        }
        if (!c)
            return;
        // The user may close the dialog before the server answers. The guard then skips close(),
        // while the success message still appears.
        QPointer<SettingInputDialog> guard(dialog);
        c->notifier(BookProviders::bookInfo).modifyBookInfo(JsonValue{{QStringLiteral("twz_name"), name}}, [guard] {
            Toast::show(QStringLiteral("修改成功"));
            if (guard)
                guard->close();
        });
    });
    dialog->setObjectName(QStringLiteral("stallNameDialog"));
    return dialog;
}

SettingInputDialog *BookSettingPage::openLimitDialog() {
    // Starts from the same amount the row shows, so a book with no readable limit opens with "100"
    // already filled in.
    auto *dialog = openInputDialog(kLimit, QStringLiteral("请输入抹零上限，默认100元"), limitAmount(currentBook(m_state)), true,
                                   [c = m_state](const QString &text, SettingInputDialog *dialog) {
        if (text.isEmpty()) {
            Toast::show(QStringLiteral("请输入抹零结清金额上限"));
            return;
        }
        const LimitEntry entry = checkLimit(text);
        if (!entry.value) {
            Toast::show(entry.error);
            return;
        }
        if (!c)
            return;
        QPointer<SettingInputDialog> guard(dialog);
        c->notifier(BookProviders::bookInfo).modifyBookInfo(JsonValue{{QStringLiteral("ml_amount"), *entry.value}}, [guard] {
            Toast::show(QStringLiteral("修改成功"));
            if (guard)
                guard->close();
        });
    });
    dialog->setObjectName(QStringLiteral("limitDialog"));
    return dialog;
}
