/*
 * Builds the contact and about page and runs the upload of one day's operation log. The
 * constructor creates two cards and two titled sections once, and applyColumns moves these same
 * widgets between the columns when the layout changes. Tapping the upload row starts uploadLog, a
 * coroutine that lists the days with a log, lets the user pick one, asks for confirmation and then
 * sends it. The page can be destroyed while any of these steps waits, so callbacks and resumed
 * code test a QPointer before touching it. setUploading keeps the busy flag and the row's action
 * in step.
 */
#include "settings/about_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

#include "common/build_settings.h"
#include "common/mo_exception.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_spinner.h"
#include "pages/parts/entity_surface_card.h"
#include "routers/route_navigator.h"
#include "settings/setting_item.h"
#include "settings/settings_cards.h"
#include "settings/settings_dialogs.h"
#include "util/mo_date_utils.h"
#include "util/operation_log/operation_log_service.h"
#include "util/operation_log/operation_log_uploader.h"
#include "util/toast.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_text.h"
#include "widgets/load_asset_image.h"
#include "widgets/text_scale_scope.h"

namespace {

// fromRgba reads the values as AARRGGBB, so the leading FF makes each colour fully opaque.
const QColor kGreen = QColor::fromRgba(0xFF2E7D57);
const QColor kBlue = QColor::fromRgba(0xFF275D89);
const QColor kTitle = QColor::fromRgba(0xFF20352B);
const QColor kBody = QColor::fromRgba(0xFF5E6D66);

// The same `px` goes to the label and to TextScaleScope as its base size, so the two cannot drift
// apart. Create this page's scaled labels here rather than with KitText directly.
KitText *scaled(const QString &text, qreal px, int weight, KitText::ColorFn color) {
    auto *t = new KitText(text, px, weight, std::move(color));
    TextScaleScope::setBasePixelSize(t, px);
    return t;
}

// The brand and contact texts keep their own colours on the light card; on the dark card those
// would not read, so there they follow the palette.
KitText::ColorFn fixedOr(QColor light, bool strong) {
    // The colour is worked out from the widget at each call, not fixed at creation, so it follows
    // a switch between light and dark. `strong` matters only on dark cards, where it picks the
    // palette's strong or muted text.
    return [light, strong](const QWidget *w) {
        if (!entityIsDark(w))
            return light;
        return strong ? entityPalette(w).strongText : entityPalette(w).mutedText;
    };
}

// The box is returned without a parent; it belongs to no one until applyColumns places it.
QWidget *section(const QString &title, const QString &subtitle, SettingItem *row) {
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new SettingsSectionTitle(title, subtitle));
    col->addWidget(new SettingsSectionCard({row}));
    return box;
}

}  // namespace

// Each page made this way gets an uploader of its own.
AboutPage::AboutPage(QWidget *parent) : AboutPage(std::make_shared<OperationLogUploader>(), parent) {}

// The order of the body matters: setUploading needs the upload row and applyColumns needs all four
// blocks, so both come after everything is built.
AboutPage::AboutPage(std::shared_ptr<OperationLogUploader> uploader, QWidget *parent)
    : SettingsPageFrame({.title = QStringLiteral("联系与关于"), .maxWidth = 1120, .sideColumn = true}, parent),
      m_uploader(std::move(uploader)) {
    setObjectName(QStringLiteral("AboutPage"));
    // The row callbacks hold a copy of this pointer, which turns null when the page is destroyed.
    QPointer<AboutPage> self(this);
    m_brand = buildBrandCard();
    m_contact = buildContactCard();
    m_deleteRow = new SettingItem({.title = QStringLiteral("账号注销"),
                                   .onTap = [self] {
                                       if (self)
                                           NavigatorUtils::push(self, QStringLiteral("/account_logout"));
                                   },
                                   .hideDivider = true, .icon = LineIcon::Kind::trash});
    m_accountSection = section(QStringLiteral("账号"), QStringLiteral("注销等账号相关操作"), m_deleteRow);
    // No tap action is given here; setUploading(false) below installs it.
    m_uploadRow = new SettingItem({.title = QStringLiteral("上报操作日志"), .hideDivider = true,
                                   .icon = LineIcon::Kind::cloudUpload});
    m_uploadSection = section(QStringLiteral("问题排查"), QStringLiteral("记账后找不到记录时，可上报当天操作日志"), m_uploadRow);
    setUploading(false);
    // Starts in one column. The base constructor could not do this, because a virtual call made
    // there does not reach this class's override.
    applyColumns(false);
}

QWidget *AboutPage::buildBrandCard() {
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new LoadAssetImage(QStringLiteral("logo"), 72, 72), 0, Qt::AlignHCenter);
    col->addSpacing(12);
    auto *title = scaled(QStringLiteral("岚舟记账"), 20, 800, fixedOr(kTitle, true));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    col->addSpacing(6);
    auto *line = scaled(QStringLiteral("围绕记账、欠账、预存和借款场景持续优化的经营工具。"), 12, 400, fixedOr(kBody, false));
    line->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    line->setMaxLines(3);
    line->setLineHeight(1.4);
    col->addWidget(line);
    col->addSpacing(14);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Equal stretches before and after the chips keep the pair centred at any card width.
    chips->addStretch(1);
    chips->addWidget(new SettingsValueChip(QStringLiteral("服务支持"), kGreen));
    chips->addWidget(new SettingsValueChip(QStringLiteral("账号安全"), kBlue, QColor::fromRgba(0xFFEAF3FB)));
    chips->addStretch(1);
    col->addLayout(chips);
    auto *card = new EntitySurfaceCard(body, QMargins(14, 14, 14, 14));
    card->setObjectName(QStringLiteral("brandCard"));
    return card;
}

QWidget *AboutPage::buildContactCard() {
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Aligned to the top so that the icon stays level with the heading when the phone text wraps
    // to its second line.
    row->addWidget(new SettingsIconTile(LineIcon::Kind::support, 40, 20, 12, kGreen, QColor::fromRgba(0xFFEAF7EE)), 0,
                   Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(4);
    col->addWidget(scaled(QStringLiteral("联系平台"), 14, 700, fixedOr(kTitle, true)));
    auto *phone = scaled(QStringLiteral("客服电话：") + BuildSettings::supportName() + QStringLiteral(" ") +
                             BuildSettings::supportPhone(),
                         12, 400, fixedOr(kBody, false));
    phone->setObjectName(QStringLiteral("supportLine"));
    phone->setMaxLines(2);
    col->addWidget(phone);
    // The text column takes all spare width, which pushes the copy button to the right edge.
    row->addLayout(col, 1);
    QPointer<AboutPage> self(this);
    m_copy = new StyledButton(QStringLiteral("复制"), [](const QWidget *) {
        ButtonStyle s = EntityControlStyles::sheetTextButton();
        s.foreground = kGreen;
        return s;
    }, [self] {
        if (self)
            self->copySupportPhone();
    });
    m_copy->setObjectName(QStringLiteral("copyPhone"));
    m_copy->setClickOnEnter(true);
    row->addWidget(m_copy, 0, Qt::AlignTop);
    auto *card = new EntitySurfaceCard(body, QMargins(14, 14, 14, 14));
    card->setObjectName(QStringLiteral("contactCard"));
    return card;
}

// Positions count from 0 within each column. The contact card sits beside the brand card's column
// mates when there are two columns, but moves to the very end when there is one.
void AboutPage::applyColumns(bool twoColumn) {
    if (twoColumn) {
        place(sideColumn(), m_brand, 0);
        place(sideColumn(), m_contact, 1);
        place(mainColumn(), m_accountSection, 0);
        place(mainColumn(), m_uploadSection, 1);
    } else {
        place(mainColumn(), m_brand, 0);
        place(mainColumn(), m_accountSection, 1);
        place(mainColumn(), m_uploadSection, 2);
        place(mainColumn(), m_contact, 3);
    }
    sideColumn()->setSpacing(12);
    mainColumn()->setSpacing(12);
}

// The flag must be changed only through this method, or the row could stay tappable during an
// upload or dead after it. The task that the tap starts is dropped on purpose: a QCoro task begins
// at once and runs on without its handle.
void AboutPage::setUploading(bool uploading) {
    m_uploading = uploading;
    QPointer<AboutPage> self(this);
    // While an upload runs the row has no action and shows its title muted.
    m_uploadRow->setOnTap(uploading ? std::function<void()>() : std::function<void()>([self] {
        if (self)
            (void)self->uploadLog();
    }));
}

// Copies the number alone, without the support name that the label shows before it.
void AboutPage::copySupportPhone() {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(BuildSettings::supportPhone());
    Toast::show(QStringLiteral("客服电话已复制"));
}

QCoro::Task<> AboutPage::uploadLog() {
    // The flag is set only after confirmation, so this stops a start during an upload but not a
    // second start while the first still waits in a dialog. The check after the question covers
    // that case.
    if (m_uploading)
        co_return;
    QPointer<AboutPage> self(this);
    // The coroutine holds its own share of the uploader, so an upload under way keeps it alive
    // even if the page is gone.
    std::shared_ptr<OperationLogUploader> uploader = m_uploader;
    QList<QDate> days;
    try {
        auto listing = OperationLogService::instance().listAvailableDates();
        days = co_await std::move(listing);
    } catch (...) {
        // A failed listing ends the flow before any state has changed, so the row stays tappable.
        co_return;
    }
    if (!self)
        co_return;
    // Must come before first() and last() below, which need a list that is not empty.
    if (days.isEmpty()) {
        Toast::show(QStringLiteral("暂无可上报的操作日志"));
        co_return;
    }
    // After sorting, first() is the oldest day and last() the newest, whatever order the listing
    // had.
    std::sort(days.begin(), days.end());
    QSet<QString> allowed;
    for (const QDate &d : days)
        allowed.insert(d.toString(QStringLiteral("yyyy-MM-dd")));
    const QDateTime newest(days.last(), QTime(0, 0));
    const QDateTime oldest(days.first(), QTime(0, 0));
    // The range alone would admit days without a log. With logs for the 3rd and the 5th it spans
    // the 3rd to the 5th, and the filter refuses the 4th. `allowed` is captured by value, so the
    // filter does not depend on this coroutine's frame. `this` is still valid, as nothing has
    // suspended since the last check of `self`.
    auto picking = MoDateUtils::openDatePicker(this, newest, oldest, newest, [allowed](QDate d) {
        return allowed.contains(d.toString(QStringLiteral("yyyy-MM-dd")));
    });
    const std::optional<QDateTime> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    // This text is only for the question; the upload takes the picked date itself.
    const QString day = MoDateUtils::apiDayFormat(*picked);
    auto asking = SettingsDialogs::ask(self, QStringLiteral("上报操作日志"),
                                       QStringLiteral("将上报 ") + day + QStringLiteral(" 的操作日志，用于排查记账记录问题。确定上报吗？"),
                                       QStringLiteral("上报"));
    const bool yes = co_await std::move(asking);
    // Ends the flow if the user declined, the page has gone, or another run began its upload while
    // this one waited. Nothing suspends between this check and setUploading(true), so two waiting
    // runs cannot both pass it.
    if (!yes || !self || self->m_uploading)
        co_return;
    self->setUploading(true);
    try {
        // Uses the local uploader, not the member, since the page may be destroyed during the
        // wait. The toasts do not need the page either and appear in both cases.
        auto uploading = uploader->uploadDate(picked->date());
        co_await std::move(uploading);
        Toast::show(QStringLiteral("上报成功"));
    } catch (const MoException &e) {
        Toast::showFailure(e.msg(), QStringLiteral("上报失败，请稍后重试"));
    } catch (...) {
        Toast::show(QStringLiteral("上报失败，请稍后重试"));
    }
    // Success and both failures all arrive here, because the handlers swallow the exception.
    // Returning early from the try block would leave the row without its action.
    if (self)
        self->setUploading(false);
}
