/*
 * Shows an administrator-only ledger of records with their totals and payments, with filters, a
 * summary, and dialogs to register a record, enter a payment and edit the project list. The state
 * lives in the ledger notifier: filters and dialogs write to it, its subscription calls sync(),
 * and sync() copies the filtered records into m_records and pushes them to the chips, selectors,
 * card list and table. The ledger widgets are built on the first sync() that finds an
 * administrator; until then the lock panel stands alone. relayout() then picks card list or table
 * and arranges the filters for the width. Card measuring, painting and hit testing share the same
 * layout helpers and constants, so a change to one belongs in the others too.
 */
#include "home/page/statistic/car_goods_ledger_page.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

#include "common/clock.h"
#include "common/user_providers.h"
#include "data/car_goods_ledger_provider.h"
#include "pages/metrics/borrow_adaptive_layout.h"
#include "home/page/statistic/car_goods_header_card.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "pages/reports/statistic_status_views.h"
#include "provider/page_calls.h"
#include "pages/parts/settings_choice_sheet.h"
#include "pages/parts/settings_inline_field.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "util/money_text.h"
#include "util/toast.h"
#include "widgets/app_list_view.h"
#include "widgets/form_keys.h"
#include "widgets/overlay_host.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/empty_view.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/line_icon.h"
#include "widgets/my_app_bar.h"
#include "widgets/search_text_field.h"
#include "widgets/statistic_spreadsheet_list.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"
#include "widgets/time_selector_panel.h"
#include "widgets/stored_callback.h"

namespace {

// Green stands for paid amounts and a settled status, red for what is still owed. On the cards
// both pass through KitInk::readable before use; in the table cells they are handed over as they
// are.
const QColor kGreen = QColor::fromRgba(0xFF2E7D32);
const QColor kRed = QColor::fromRgba(0xFFC62828);
const QColor kLock = QColor::fromRgba(0xFF8A5B00);
// Inset of a card's content on each side. cardHeight(), paintCard() and payButtonRect() all build
// on it, so they stay in step when it changes.
constexpr qreal kPad = 12;
constexpr qreal kChipGap = 8;

// Fetches the notifier from the container at each call, so the callbacks below need to capture
// only the container's address.
CarGoodsLedgerNotifier &ledgerOf(StateContainer &c) { return c.notifier(CarGoodsLedgerProvider::state); }

QString dateText(qint64 seconds) { return MoDateUtils::serverDateText(seconds); }

QString statusText(const CarGoodsLedgerRecord &r) {
    return r.isSettled() ? QStringLiteral("已打款") : QStringLiteral("待打款");
}

// One label and value pair on a record card. Without a colour the value is painted in the
// palette's strong text colour.
struct Chip {
    QString label;
    QString value;
    std::optional<QColor> color;
};

// Both cardHeight() and paintCard() call this, so the chips that are measured are the ones that
// are painted. The paid and unpaid values keep their colours whatever the status; only the status
// chip changes its colour with it.
QList<Chip> chipsOf(const CarGoodsLedgerRecord &r) {
    const bool settled = r.isSettled();
    return {{QStringLiteral("项目"), r.project, {}},
            {QStringLiteral("总额"), CarGoodsLedgerPage::currency(r.total), {}},
            {QStringLiteral("已打款"), CarGoodsLedgerPage::currency(r.paidAmount), kGreen},
            {QStringLiteral("待打款"), CarGoodsLedgerPage::currency(CarGoodsLedgerPage::unpaidOf(r)), kRed},
            {QStringLiteral("状态"), statusText(r), settled ? kGreen : kRed}};
}

// Gives zero, one or two lines: one for a note, one for a payment once a method is stored. Each
// costs 22 in cardHeight() and moves paintCard() down by the same 22.
QStringList extraLines(const CarGoodsLedgerRecord &r) {
    QStringList out;
    if (!r.note.isEmpty())
        out << QStringLiteral("备注：") + r.note;
    if (!r.payMethod.isEmpty())
        out << QStringLiteral("打款：") + r.payMethod + u' ' + CarGoodsLedgerPage::currency(r.paidAmount) +
                   QStringLiteral("  ") + dateText(r.payTime);
    return out;
}

// Chip layout: rows of chips that wrap at `width`; gives each chip's rectangle.
QList<QRectF> layChips(const QList<Chip> &chips, qreal left, qreal top, qreal width, const QFont &font) {
    QList<QRectF> out;
    const QFontMetricsF fm(font);
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    const QFontMetricsF value(bold);
    // Text height plus 4 above and 4 below. All chips of a card share this height, so the bottom
    // of the last one is the bottom of the whole block.
    const qreal h = std::ceil(fm.height()) + 8;
    qreal x = left;
    qreal y = top;
    for (const Chip &c : chips) {
        // The label is measured in the normal weight and the value in bold, as they are painted.
        // The 18 covers the inset of 8 that paintCard() leaves at each side and 2 to spare.
        const qreal w = fm.horizontalAdvance(c.label + QStringLiteral("  ")) + value.horizontalAdvance(c.value) + 18;
        // A chip that is first on its line stays there even if it is too wide, so no line is left
        // empty. Example with left 0, width 300 and three chips of 100: they start at 0 and 108,
        // and the third would run from 216 to 316, so it moves to x = 0 on the next line.
        if (x > left && x + w > left + width) {
            x = left;
            y += h + kChipGap;
        }
        out << QRectF(x, y, w, h);
        x += w + kChipGap;
    }
    // One rectangle for each chip, in the order of the chips; paintCard() relies on this when it
    // indexes both lists with the same number.
    return out;
}

// The record list: a click on a card's button (or Enter on a card) opens its pay dialog.
class RecordList : public AppListView {
public:
    // Gives the button's rectangle for a row's rectangle, both in viewport coordinates. When it is
    // not set, a click anywhere on the row counts as a click on the button.
    std::function<QRectF(const QRect &row)> buttonArea;
    std::function<void(int)> onPay;
    // This and onPay are called without a check, so both have to be set before the list can
    // receive a click; buildLedger() does so right after creating it.
    std::function<int()> rowCount;

    explicit RecordList(QWidget *parent = nullptr) : AppListView(parent) {
        connect(this, &AppListView::itemClicked, this, [this](int item) {
            // Takes the press position and clears it in one step, so a position serves one
            // activation at most. No position means the item was activated from the keyboard, and
            // then the place on the card does not matter.
            const std::optional<QPoint> at = std::exchange(m_press, std::nullopt);
            // Stops an item number outside the current records before onPay uses it as an index.
            if (item < 0 || item >= rowCount())
                return;
            // Item numbers and model rows are not the same thing in this list, so the item is
            // mapped to its row first. The resulting rectangle is in viewport coordinates, as is
            // the stored press position.
            const QRect row = visualRect(model()->index(rowForItem(item), 0));
            if (!at || (buttonArea && buttonArea(row).contains(*at)))
                onPay(item);
        });
    }

protected:
    void mousePressEvent(QMouseEvent *e) override {
        // Stored before the base class handles the press, so the position is in place when
        // itemClicked arrives.
        m_press = e->position().toPoint();
        AppListView::mousePressEvent(e);
    }
    void keyPressEvent(QKeyEvent *e) override {
        // Forgets an earlier mouse press before the base class sees the key. Otherwise Enter on a
        // card could be judged by an old click beside the button and open nothing.
        m_press.reset();
        AppListView::keyPressEvent(e);
    }

private:
    std::optional<QPoint> m_press;
};

// Draws a banknote: a rounded frame with a circle in its middle, scaled to the box. In a box of 16
// by 16 the frame is 12.8 by 8 and the circle's radius 1.76. The painter's state is saved and
// restored, as paintCard() goes on painting with it.
void paintPaymentsIcon(QPainter *p, const QRectF &box, const QColor &color) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(color, 1.5));
    p->setBrush(Qt::NoBrush);
    const QRectF r = box.adjusted(box.width() * 0.1, box.height() * 0.25, -box.width() * 0.1, -box.height() * 0.25);
    p->drawRoundedRect(r, 2, 2);
    p->drawEllipse(r.center(), r.height() * 0.22, r.height() * 0.22);
    p->restore();
}

// Shared style of the two ledger buttons. With an icon the left padding grows from 10 to 30, so
// that the text starts to the right of it.
ButtonStyle outlined(const QWidget *w, std::optional<LineIcon::Kind> icon) {
    ButtonStyle s = EntityControlStyles::secondaryOutlined(w, 36, 10);
    s.minWidth = 120;
    s.icon = icon;
    if (icon)
        s.padding = QMargins(30, 0, 10, 0);
    return s;
}

// A dialog field row: label and a line edit, through the settings kit.
SettingsInlineField *dialogField(TextController *text, const QString &label, bool amount, int lines = 1) {
    // An empty label also gives up the label column of 96, so the edit gets the whole row. The
    // number flag is just a hint for on-screen keyboards and does not check what is typed; the
    // dialogs do that with readAmount() when saving.
    SettingsInlineField::Options o;
    o.label = label;
    o.hint = amount ? QStringLiteral("请输入金额") : QString();
    o.labelWidth = label.isEmpty() ? 0 : 96;
    o.maxLines = lines;
    if (amount)
        o.keyboardType = Qt::ImhFormattedNumbersOnly;
    return new SettingsInlineField(text, o);
}

// "登记日期：" and a text button with the day; the button opens the day picker on today.
class DateRow : public QWidget {
public:
    // The given date is the answer of date() until another one is picked, so a dialog saved
    // without touching the button uses the moment passed in here.
    DateRow(const QString &label, QDateTime initial) : m_date(initial) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new KitText(label, 14, 500, [](const QWidget *w) { return entityPalette(w).bodyText; }));
        // The style is a function, so the text colour is worked out from the theme in force when
        // it is called. The task of pick() is dropped on purpose: the coroutine runs on by itself.
        m_button = new StyledButton(MoDateUtils::formatDate(m_date), [](const QWidget *) {
            ButtonStyle s = EntityControlStyles::sheetTextButton();
            s.foreground = KitTheme::textTint(KitTheme::current().primary);
            return s;
        }, [this] { (void)pick(); });
        m_button->setObjectName(QStringLiteral("dateButton"));
        row->addWidget(m_button);
        row->addStretch(1);
    }
    QDateTime date() const { return m_date; }

private:
    QCoro::Task<> pick() {
        // The dialog, and this row with it, can be gone by the time the picker answers. After the
        // co_await the members are therefore reached only through this guard.
        QPointer<DateRow> self(this);
        try {
            const QDateTime now = Clock::now();
            auto picking = MoDateUtils::openDatePicker(this, std::nullopt, now.addYears(-100), now.addYears(10));
            const std::optional<QDateTime> picked = co_await std::move(picking);
            // A cancelled picker gives no value and leaves the earlier date and button text as
            // they were.
            if (!self || !picked)
                co_return;
            self->m_date = *picked;
            // The button text follows m_date by hand here; nothing else updates it after the
            // constructor.
            self->m_button->setText(MoDateUtils::formatDate(*picked));
        } catch (const std::exception &e) {
            // Nobody awaits this task, so an exception from the picker would reach no caller. It
            // is logged here and the date stays unchanged.
            qWarning("date pick failed: %s", e.what());
        }
    }
    QDateTime m_date;
    StyledButton *m_button;
};

}  // namespace

// ---- dialog card ---------------------------------------------------------------------------

LedgerDialog::LedgerDialog(const QString &title, QWidget *content, const QString &confirmText,
                           std::function<void()> onConfirm, bool withCancel, int maxWidth, QWidget *parent)
    : QWidget(parent), m_maxWidth(maxWidth) {
    // paintEvent() fills a rounded shape and leaves the corners outside it alone, so Qt must not
    // fill the widget's rectangle beforehand.
    setAttribute(Qt::WA_NoSystemBackground);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(22, 20, 22, 12);
    col->setSpacing(14);
    auto *heading = new KitText(title, 17, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    heading->setObjectName(QStringLiteral("dialogTitle"));
    col->addWidget(heading);
    col->addWidget(content);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
    // Makes the style function for a bottom button. The two variants differ only in colour: the
    // tinted primary for the confirming button, the muted text colour for cancelling.
    const auto textButton = [](bool primary) {
        return [primary](const QWidget *w) {
            ButtonStyle s = EntityControlStyles::sheetTextButton();
            s.foreground = primary ? KitTheme::textTint(KitTheme::current().primary) : entityPalette(w).mutedText;
            s.minHeight = 40;
            s.padding = QMargins(14, 0, 14, 0);
            s.fontPx = 15;
            s.fontWeight = 600;
            return s;
        };
    };
    if (withCancel) {
        m_cancel = new StyledButton(QStringLiteral("取消"), textButton(false), [this] { close(); });
        m_cancel->setObjectName(QStringLiteral("dialogCancel"));
        row->addWidget(m_cancel);
    }
    // Confirming does not close the dialog by itself. The action passed in has to call close(),
    // which lets it keep the dialog open when the input is not valid.
    m_confirm = new StyledButton(confirmText, textButton(true), std::move(onConfirm));
    m_confirm->setObjectName(QStringLiteral("dialogConfirm"));
    row->addWidget(m_confirm);
    col->addLayout(row);
    FormKeys::submitOnEnter(this, m_confirm);
}

void LedgerDialog::showOn(QWidget *context) { OverlayHost::of(context)->showDialog(this, false); }

// Closes through the overlay layer that holds the dialog. Outside a layer this does nothing.
void LedgerDialog::close() {
    if (OverlayLayer *layer = OverlayLayer::containing(this))
        layer->close();
}

// The width is the window's less 32, at most m_maxWidth and at least 240. With a maximum of 400, a
// window of 1000 gives 400, one of 360 gives 328, and one of 250 gives 240 instead of 218. Without
// a known window width the maximum is used.
QSize LedgerDialog::sizeHint() const {
    const int win = KitMetrics::windowSize(this).width();
    const int w = win > 0 ? std::max(240, std::min(m_maxWidth, win - 32)) : m_maxWidth;
    return {w, heightForWidth(w)};
}

int LedgerDialog::heightForWidth(int w) const {
    // A layout in which no item's height depends on its width reports a negative number here; its
    // plain size hint is then the height to use.
    const int h = layout()->totalHeightForWidth(w);
    return h > 0 ? h : layout()->sizeHint().height();
}

void LedgerDialog::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The inset of half a pixel puts the outline on pixel centres, so a line of one pixel stays
    // sharp and inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    paintDialogSurface(&p, path, this);
}

// ---- selector ------------------------------------------------------------------------------

LedgerSelector::LedgerSelector(const QString &hint, std::function<void(const QString &)> onChosen, QWidget *parent)
    : TapArea({}, parent), m_hint(hint), m_onChosen(std::move(onChosen)) {
    setFocusPolicy(Qt::StrongFocus);
    // The hint serves three times: as the accessible name, as the text while nothing is chosen,
    // and as the title of the choice sheet.
    setAccessibleName(hint);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Sets what is offered and shown without calling m_onChosen, so a page can feed the holder's state
// back in without starting another change. No value for `current` means nothing is chosen and
// shows the hint; an empty string is a value like any other.
void LedgerSelector::setItems(const QList<Item> &items, std::optional<QString> current) {
    m_items = items;
    m_current = std::move(current);
    update();
}

// The stored value and the shown label can differ, as for the status filter with value "1" and
// label "待打款", so the label is looked up among the items.
QString LedgerSelector::shownText() const {
    if (!m_current)
        return m_hint;
    for (const Item &i : m_items)
        if (i.value == *m_current)
            return i.label;
    // A value no longer offered (a deleted project) still filters: it is shown as it is.
    return *m_current;
}

// The height is fixed here and repeated in sizeHint(); paintEvent() takes the radius and the font
// size from the same flag.
void LedgerSelector::setCompact(bool compact) {
    m_compact = compact;
    setFixedHeight(compact ? 32 : 40);
    update();
}

QSize LedgerSelector::sizeHint() const { return {120, m_compact ? 32 : 40}; }

void LedgerSelector::open() {
    QList<SettingsChoiceSheet::Choice> choices;
    // Stays -1, meaning no marked entry, when nothing is chosen or the current value is not among
    // the items.
    int marked = -1;
    for (int i = 0; i < m_items.size(); ++i) {
        choices << SettingsChoiceSheet::Choice{m_items[i].label, QString()};
        if (m_current && m_items[i].value == *m_current)
            marked = i;
    }
    QPointer<LedgerSelector> self(this);
    // The sheet answers with an index into the list it was opened with. setItems() may replace
    // m_items while the sheet is open, so the index is resolved against this copy.
    const QList<Item> items = m_items;
    // The choice is only reported; m_current is left alone. The owner has to answer with
    // setItems() for the new value to appear: the page does so in sync(), the dialogs in their own
    // callbacks.
    auto *sheet = new SettingsChoiceSheet(m_hint, QString(), choices, marked, [self, items](int index) {
        if (self && index >= 0 && index < items.size())
            callStored(self->m_onChosen, items[index].value);
    });
    sheet->showOn(this);
}

void LedgerSelector::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    const qreal radius = m_compact ? 10 : 14;
    p.setPen(hasFocus() ? QPen(KitTheme::current().primary, 1.5) : Qt::NoPen);
    p.setBrush(pal.softBackground);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    const qreal px = m_compact ? 12 : 14;
    p.setFont(KitMetrics::font(px));
    p.setPen(m_current ? pal.strongText : pal.mutedText);
    // The 26 at the right keep the text off the chevron, which is centred 15 from the right edge
    // and reaches from 11 to 19.
    const QRectF text = QRectF(rect()).adjusted(12, 0, -26, 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(shownText(), Qt::ElideRight, text.width()));
    // The drop-down chevron.
    const QPointF c(width() - 15, height() / 2.0);
    p.setPen(QPen(pal.mutedText, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)}));
}

// ---- page ----------------------------------------------------------------------------------

const QStringList CarGoodsLedgerPage::kPayMethods{QStringLiteral("现金支付"), QStringLiteral("微信支付"),
                                                  QStringLiteral("支付宝")};

// Gives the amount as normalised text, or nothing for text that does not parse, zero and negative
// numbers. The dialogs take the missing value as the sign to show a message and stay open, so "0"
// can be saved neither as a total nor as a payment.
std::optional<QString> CarGoodsLedgerPage::readAmount(const QString &typed) {
    const std::optional<Decimal> d = Decimal::parseMoney(typed.trimmed(), true);
    if (!d || *d <= Decimal())
        return std::nullopt;
    return d->toString();
}

// A stored text that does not read as a number is shown as zero.
QString CarGoodsLedgerPage::currency(const QString &amount) {
    return currency(Decimal::parse(amount).value_or(Decimal()));
}

QString CarGoodsLedgerPage::currency(const Decimal &amount) { return MoneyText::yuan(amount); }

// Never below zero: a total of 100 with 30 paid leaves 70, with 120 paid it leaves 0. A text that
// cannot be read counts as 0 on either side of the subtraction.
Decimal CarGoodsLedgerPage::unpaidOf(const CarGoodsLedgerRecord &r) {
    const Decimal left = Decimal::parse(r.total).value_or(Decimal()) - Decimal::parse(r.paidAmount).value_or(Decimal());
    return left > Decimal() ? left : Decimal();
}

CarGoodsLedgerPage::CarGoodsLedgerPage(QWidget *parent) : QWidget(parent), m_state(StateContainer::required()) {
    PageCalls::tieToAccount(this);
    setObjectName(QStringLiteral("CarGoodsLedgerPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new MyAppBar(QStringLiteral("车货总账管理"), {}, {}, std::nullopt, this));
    auto *body = new QWidget(this);
    m_stack = new QStackedLayout(body);
    outer->addWidget(body, 1);
    m_lock = buildLock();
    m_stack->addWidget(m_lock);
    // A change of account calls sync() again, which switches between lock and ledger. The stack
    // and the lock panel must exist before the first sync() below, as it selects one of the
    // stack's pages.
    m_subscriptions << m_state.subscribe(UserProviders::userInfo, this, [this] { sync(); });
    sync();
}

// Locked unless a user is present whose is_admin is exactly 1; a missing user counts as locked.
bool CarGoodsLedgerPage::isLocked() const {
    const std::optional<UserInfo> user = m_state.read(UserProviders::userInfo);
    return !user || user->is_admin != 1;
}

QWidget *CarGoodsLedgerPage::buildLock() {
    auto *panel = new QWidget;
    auto *col = new QVBoxLayout(panel);
    // Free height is split 1 to 2 between this stretch and the one at the end, so the card stands
    // above the middle.
    col->addStretch(1);
    auto *card = new QWidget;
    auto *cc = new QVBoxLayout(card);
    cc->setSpacing(10);
    auto *icon = new LineIcon(LineIcon::Kind::lock, 42, [](const QWidget *) { return KitInk::iconInk(kLock, Qt::transparent, KitTheme::hardestSurface()); });
    cc->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new KitText(QStringLiteral("仅限管理员操作"), 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
    title->setAlignment(Qt::AlignCenter);
    cc->addWidget(title);
    auto *hint = new KitText(QStringLiteral("请联系管理员开通后再使用该功能"), 12, 400,
                             [](const QWidget *w) { return entityPalette(w).mutedText; });
    hint->setAlignment(Qt::AlignCenter);
    cc->addWidget(hint);
    auto *surface = new StatisticSurfaceCard(card, QMargins(28, 24, 28, 24));
    surface->setObjectName(QStringLiteral("lockCard"));
    col->addWidget(surface, 0, Qt::AlignHCenter);
    col->addStretch(2);
    return panel;
}

// Creates the ledger's widgets and their connections but leaves the records, the chip values and
// the final filter layout out. sync() and relayout() fill these in, so the result is not ready to
// be shown before they have run.
QWidget *CarGoodsLedgerPage::buildLedger() {
    // Summary: four chips.
    auto *summary = new QWidget;
    auto *grid = new QGridLayout(summary);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    // The order has to match summaryValues(), as sync() pairs chips and values by index.
    const QStringList labels{QStringLiteral("笔数"), QStringLiteral("总额"), QStringLiteral("已打款"), QStringLiteral("待打款")};
    for (int i = 0; i < 4; ++i) {
        auto *chip = new StatisticMetricChip(labels[i], QString(), std::nullopt, std::nullopt, true);
        chip->setMinimumWidth(104);
        m_chips << chip;
        // Two chips on a line: index 2 goes to row 1, column 0.
        grid->addWidget(chip, i / 2, i % 2);
    }
    auto *summaryCard = new StatisticSurfaceCard(summary, QMargins(14, 12, 14, 12));
    summaryCard->setObjectName(QStringLiteral("ledgerSummary"));

    // Filters.
    m_filters = new QWidget;
    m_keyword = new SearchTextField({.hintText = QStringLiteral("输入车号/项目/备注筛选")});
    m_keyword->setObjectName(QStringLiteral("keywordField"));
    m_keyword->lineEdit()->setAccessibleName(QStringLiteral("输入车号/项目/备注筛选"));
    // The field shows the keyword that filters, also one typed on an earlier visit.
    m_keyword->lineEdit()->setText(m_state.read(CarGoodsLedgerProvider::state).keyword);
    // Connected after the stored keyword has been set, so that filling the field is not reported
    // to the holder as a new keyword.
    QObject::connect(m_keyword->lineEdit(), &QLineEdit::textChanged, this, [c = &m_state](const QString &t) { ledgerOf(*c).setKeyword(t); });
    m_project = new LedgerSelector(QStringLiteral("车货项目"), [c = &m_state](const QString &v) { ledgerOf(*c).setProjectFilter(v); });
    m_project->setObjectName(QStringLiteral("projectSelector"));
    // The status items carry their filter number as text, "0" to "2", and it is turned back into a
    // number here. The list itself is set in sync().
    m_status = new LedgerSelector(QStringLiteral("打款状态"), [c = &m_state](const QString &v) { ledgerOf(*c).setPayStatusFilter(v.toInt()); });
    m_status->setObjectName(QStringLiteral("statusSelector"));
    // Left empty on purpose: relayout() sees a grid without items and takes that as the sign to
    // lay out the filters for the first time.
    new QGridLayout(m_filters);
    m_time = new TimeSelectorPanel({.onChanged = [c = &m_state](TimeFilterType t, qint64 s, qint64 e) { ledgerOf(*c).changeTime(t, s, e); },
                                    .initialType = TimeFilterType::year});
    auto *buttons = new QWidget;
    auto *br = new QHBoxLayout(buttons);
    br->setContentsMargins(0, 0, 0, 0);
    br->setSpacing(10);
    m_registerButton = new StyledButton(QStringLiteral("总账登记"), [](const QWidget *w) { return outlined(w, LineIcon::Kind::plus); },
                                        [this] { _openRegisterDialog(); });
    m_registerButton->setObjectName(QStringLiteral("registerButton"));
    m_projectButton = new StyledButton(QStringLiteral("项目设置"), [](const QWidget *w) { return outlined(w, LineIcon::Kind::grid); },
                                       [this] { _openProjectSettingDialog(); });
    m_projectButton->setObjectName(QStringLiteral("projectSettingButton"));
    br->addWidget(m_registerButton);
    br->addWidget(m_projectButton);
    br->addStretch(1);
    m_filterCard = new StatisticFilterCard(m_filters, m_time, buttons);

    // Content: the record cards, or the table on a landscape phone.
    auto *content = new QWidget;
    m_contentStack = new QStackedLayout(content);
    m_listPanel = new QWidget;
    m_listStack = new QStackedLayout(m_listPanel);
    m_empty = new EmptyView(EmptyType::data, QStringLiteral("暂无车货总账记录"));
    m_empty->setObjectName(QStringLiteral("ledgerEmpty"));
    m_listStack->addWidget(m_empty);
    // Kept under its own type for a moment, because the callbacks set below belong to RecordList,
    // while the page goes on using it as m_cards.
    auto *cards = new RecordList;
    m_cards = cards;
    m_cards->setObjectName(QStringLiteral("ledgerRecords"));
    m_cards->setAccessibleName(QStringLiteral("车货总账记录"));
    // The same 1 and 10 come back in paintCard(), in the button area below and in the extra 10 of
    // cardHeight(). Changing them here alone would shift the cards against their click areas.
    m_cards->setRowInsets(1, 10);
    m_cards->setItemExtentBuilder([this](int item) { return cardHeight(item); });
    m_cards->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
        paintCard(p, rect, item, st.hovered);
    });
    cards->rowCount = [this] { return int(m_records.size()); };
    // Shrinks the row to the card exactly as paintCard() does, so the area that reacts is the
    // button that was painted.
    cards->buttonArea = [this](const QRect &row) { return payButtonRect(QRectF(row).adjusted(1, 0, -1, -10)); };
    cards->onPay = [this](int item) { _openPayDialog(m_records.at(item)); };
    m_listStack->addWidget(m_cards);
    m_listCard = new StatisticSurfaceCard(m_listPanel, QMargins(10, 10, 10, 10));
    m_contentStack->addWidget(m_listCard);
    m_table = new StatisticSpreadsheetList<CarGoodsLedgerRecord>;
    m_table->setObjectName(QStringLiteral("ledgerTable"));
    m_contentStack->addWidget(m_table);

    m_scaffold = new StatisticAdaptiveListScaffold(summaryCard, m_filterCard, content, false, false);
    m_column = new QWidget;
    auto *col = new QVBoxLayout(m_column);
    col->addWidget(m_scaffold);
    return new StatisticAdaptiveBody(m_column, 1120);
}

QWidget *CarGoodsLedgerPage::tableWidget() const { return m_table; }

// Also answers before the ledger has been built, when there is no content stack yet: no table is
// shown then.
bool CarGoodsLedgerPage::isTableShown() const {
    return m_contentStack && m_contentStack->currentWidget() == m_table;
}

// Sums up m_records, that is the filtered records, so the summary follows the filters. The order
// is count, total, paid, unpaid, as in the chips.
QStringList CarGoodsLedgerPage::summaryValues() const {
    QStringList out;
    const CarGoodsLedgerSummary s = CarGoodsLedgerSummary::of(m_records);
    out << QString::number(s.count) << currency(s.total) << currency(s.paid) << currency(s.unpaid);
    return out;
}

// The one place where the page takes over new state, called at construction and after each change
// of the user or of the ledger. It reads the state and updates widgets, and the records in
// m_records are what the painting and measuring code works on until the next call.
void CarGoodsLedgerPage::sync() {
    if (isLocked()) {
        // Nothing of the ledger is read while the account may not see it.
        m_stack->setCurrentWidget(m_lock);
        return;
    }
    // Runs once, for the first administrator seen. If the rights go away later the widgets stay
    // built, and the check above puts the lock panel in front again. The ledger subscription is
    // added here too, so a locked page has none before this point.
    if (!m_ledger) {
        m_ledger = buildLedger();
        m_stack->addWidget(m_ledger);
        m_subscriptions << m_state.subscribe(CarGoodsLedgerProvider::state, this, [this] { sync(); });
    }
    m_stack->setCurrentWidget(m_ledger);
    // From the holder's own state: its derived holders may lag while it tells its subscribers.
    const CarGoodsLedgerState state = m_state.notifier(CarGoodsLedgerProvider::state).state();
    const qsizetype before = m_records.size();
    m_records = state.filteredRecords();
    const QStringList values = summaryValues();
    for (int i = 0; i < 4; ++i)
        m_chips[i]->setValue(values[i]);
    // The first entry has an empty value, which the holder takes as its project filter when it is
    // chosen and so filters by no project.
    QList<LedgerSelector::Item> projects{{QStringLiteral("全部项目"), QString()}};
    for (const CarGoodsProjectItem &p : state.projects)
        projects << LedgerSelector::Item{p.name, p.name};
    // An empty filter is passed as no value, so the closed selector shows its hint "车货项目" and not
    // "全部项目". The status selector below has a value in every case and shows "全部状态" for 0.
    m_project->setItems(projects, state.projectFilter.isEmpty() ? std::nullopt : std::optional<QString>(state.projectFilter));
    m_status->setItems({{QStringLiteral("全部状态"), QStringLiteral("0")},
                        {QStringLiteral("待打款"), QStringLiteral("1")},
                        {QStringLiteral("已打款"), QStringLiteral("2")}},
                       QString::number(state.payStatusFilter));
    m_time->setParams({.onChanged = [c = &m_state](TimeFilterType t, qint64 s, qint64 e) { ledgerOf(*c).changeTime(t, s, e); },
                       .initialType = state.timeFilterType,
                       .startTime = state.startDate,
                       .endTime = state.endDate});
    m_listStack->setCurrentWidget(m_records.isEmpty() ? static_cast<QWidget *>(m_empty) : m_cards);
    m_cards->setItemCount(int(m_records.size()));
    // A new count means other rows. A change that keeps the count is covered by the repaint below
    // and by relayout() at the end, which measures the rows again.
    if (m_records.size() != before)
        m_cards->reloadRows();
    m_cards->viewport()->update();

    // The table keeps the action closures beyond this call, so they reach the page through a
    // guard.
    QPointer<CarGoodsLedgerPage> self(this);
    StatisticSpreadsheetList<CarGoodsLedgerRecord>::Args args;
    args.items = m_records;
    // Eight columns, and the row builder below has to return its eight cells in the same order.
    args.columns = {StatisticTableColumn::of(QStringLiteral("序号"), 44, false),
                    StatisticTableColumn::of(QStringLiteral("车号"), 96, false),
                    StatisticTableColumn::of(QStringLiteral("项目"), 88, false),
                    StatisticTableColumn::of(QStringLiteral("总额"), 84, true),
                    StatisticTableColumn::of(QStringLiteral("已打款"), 84, true),
                    StatisticTableColumn::of(QStringLiteral("待打款"), 84, true),
                    StatisticTableColumn::of(QStringLiteral("状态"), 68, false),
                    StatisticTableColumn::of(QStringLiteral("日期"), 132, false)};
    args.rowBuilder = [](const CarGoodsLedgerRecord &r, int i) -> QList<StatisticTableCellData> {
        // The number is the position in the filtered list counted from 1, not the record's id, so
        // it changes with the filters. The cards number their badges the same way.
        return {{QString::number(i + 1), {}, {}, {}},
                {r.carNumber, {}, 700, {}},
                {r.project, {}, {}, {}},
                {currency(r.total), {}, {}, {}},
                {currency(r.paidAmount), kGreen, {}, {}},
                {currency(unpaidOf(r)), kRed, {}, {}},
                {statusText(r), {}, {}, {}},
                {dateText(r.date), {}, {}, {}}};
    };
    args.rowActions = [self](const CarGoodsLedgerRecord &r, int) -> QList<StatisticTableRowAction> {
        // The record is captured by value: the action opens the dialog with the record as it was
        // when the action was made, even if m_records has been replaced since.
        return {StatisticTableRowAction{paintPaymentsIcon, QStringLiteral("处理打款"), [self, r] {
                                            if (self) self->_openPayDialog(r);
                                        }}};
    };
    // Nothing to reload: the ledger is in memory.
    args.onRefresh = []() -> QCoro::Task<bool> { co_return true; };
    // The first two columns, number and car number, are the frozen ones.
    args.frozenColumnCount = 2;
    m_table->setArguments(std::move(args));
    // Comes last, since the choice between table and list depends on whether m_records is empty.
    relayout();
}

void CarGoodsLedgerPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

void CarGoodsLedgerPage::relayout() {
    // Resize events also arrive while only the lock panel exists; the members used below are set
    // by buildLedger().
    if (!m_ledger)
        return;
    m_column->layout()->setContentsMargins(StatisticAdaptiveLayout::pagePadding(width(), this));
    const bool phone = StatisticAdaptiveLayout::isLandscapePhone(this);
    // Capped at the 1120 that buildLedger() gives the body, so the pane choice goes by the width
    // the content can really have. The second condition below looks at the page's full width
    // instead.
    const int available = std::min(width(), 1120);
    m_scaffold->setPanes(BorrowAdaptiveLayout::useTabletListLayout(this, available), width() >= 1180);
    // Without a record to show the empty view stands in the table's place too, as in other lists.
    m_contentStack->setCurrentWidget(phone && !m_records.isEmpty() ? static_cast<QWidget *>(m_table) : m_listCard);
    // Compact filters on a landscape phone: one row 5:3:3; else the keyword above two selectors.
    if (phone != m_compact || m_filters->layout()->count() == 0) {
        // Reached when the phone mode changes or when the grid is still empty, so an ordinary
        // resize does not rebuild the filters.
        m_compact = phone;
        // A widget accepts a new layout only after the old one is gone. Deleting the grid leaves
        // the three filter widgets alive as children of m_filters, and the new grid starts without
        // the old spans and column stretches.
        delete m_filters->layout();
        auto *g = new QGridLayout(m_filters);
        // In the card the filter card leaves the insets to its first row.
        g->setContentsMargins(phone ? QMargins() : QMargins(12, 8, 12, 0));
        if (phone) {
            g->setHorizontalSpacing(6);
            g->addWidget(m_keyword, 0, 0);
            g->addWidget(m_project, 0, 1);
            g->addWidget(m_status, 0, 2);
            g->setColumnStretch(0, 5);
            g->setColumnStretch(1, 3);
            g->setColumnStretch(2, 3);
        } else {
            g->setHorizontalSpacing(8);
            g->setVerticalSpacing(8);
            g->addWidget(m_keyword, 0, 0, 1, 2);
            g->addWidget(m_project, 1, 0);
            g->addWidget(m_status, 1, 1);
            g->setColumnStretch(0, 1);
            g->setColumnStretch(1, 1);
        }
        m_project->setCompact(phone);
        m_status->setCompact(phone);
        // The 32 and 40 match the heights that setCompact() gives the selectors, so the fields of
        // a row line up.
        m_keyword->setBoxMetrics(phone ? 32 : 40, phone ? 16 : 18, 16, 12);
    }
    // Chips wrap according to the width and the record's texts, so the row heights are measured
    // again after each resize and after each sync().
    m_cards->reloadRows();
}

void CarGoodsLedgerPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}

// ---- record cards --------------------------------------------------------------------------

int CarGoodsLedgerPage::cardHeight(int item) const {
    if (item < 0 || item >= m_records.size())
        return 0;
    const CarGoodsLedgerRecord &r = m_records.at(item);
    // The width inside the card: the row less 1 at each side and less the padding. A viewport of
    // 362 gives 360 - 24 = 336, the same as `inner` in paintCard(). The lower bound of 200 keeps
    // the width positive while the list has no real size yet.
    const qreal width = std::max(200, m_cards->viewport()->width() - 2) - 2 * kPad;
    // Top padding, car number line, date line and the gap before the chips. paintCard() steps down
    // by the same numbers.
    qreal h = kPad + 22 + 18 + 10;
    // Laid out from 0, 0, so the bottom of the last chip is the height of the whole chip block.
    const QList<QRectF> chips = layChips(chipsOf(r), 0, 0, width, KitMetrics::font(12));
    h += chips.isEmpty() ? 0 : chips.last().bottom();
    h += extraLines(r).size() * 22;
    // Gap, button and bottom padding. Example with one chip line of 24 and one extra line: 62 + 24
    // + 22 + 54 = 162 for the card, and 172 with the 10 left free below it.
    h += 10 + 32 + kPad;
    return int(std::ceil(h)) + 10;
}

QRectF CarGoodsLedgerPage::payButtonRect(const QRectF &card) const {
    // Measured from the card's bottom right corner, so it does not depend on how many chip lines
    // there are. A card of 360 by 162 at the origin gets its button at 228, 118 with a size of 120
    // by 32. Painting and click test both use this rectangle.
    return {card.right() - kPad - 120, card.bottom() - kPad - 32, 120, 32};
}

void CarGoodsLedgerPage::paintCard(QPainter *p, const QRect &rect, int item, bool hovered) const {
    // A row can still be asked for after the records have become fewer; it is then left blank.
    if (item < 0 || item >= m_records.size())
        return;
    const CarGoodsLedgerRecord &r = m_records.at(item);
    const EntityThemePalette pal = entityPalette(m_cards);
    const QRectF card = QRectF(rect).adjusted(1, 0, -1, -10);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(pal.outline, 1));
    p->setBrush(hovered ? KitColors::over(KitMetrics::withAlpha(pal.softBackground, 0.5), pal.surface) : pal.surface);
    p->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const QRectF inner = card.adjusted(kPad, kPad, -kPad, -kPad);
    // Number badge, car number, date.
    const QRectF badge(inner.left(), inner.top() + 2, 24, 24);
    p->setPen(Qt::NoPen);
    p->setBrush(KitMetrics::withAlpha(KitTheme::current().primary, 0.14));
    p->drawRoundedRect(badge, 8, 8);
    p->setPen(KitTheme::textTint(KitTheme::current().primary));
    p->setFont(KitMetrics::font(12, 700));
    p->drawText(badge, Qt::AlignCenter, QString::number(item + 1));
    const qreal left = badge.right() + 10;
    p->setPen(pal.strongText);
    p->setFont(KitMetrics::font(15, 700));
    p->drawText(QRectF(left, inner.top(), inner.right() - left, 22), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(p->font()).elidedText(r.carNumber, Qt::ElideRight, inner.right() - left));
    p->setPen(pal.mutedText);
    p->setFont(KitMetrics::font(12));
    p->drawText(QRectF(left, inner.top() + 22, inner.right() - left, 18), Qt::AlignLeft | Qt::AlignVCenter, dateText(r.date));
    // The header part of cardHeight() without the top padding, which `inner` already contains.
    qreal y = inner.top() + 22 + 18 + 10;
    // Chips.
    const QFont chipFont = KitMetrics::font(12);
    const QList<Chip> chips = chipsOf(r);
    // Font and width have to equal those in cardHeight(). Otherwise the chips could wrap into more
    // lines than the row has room for and run into the button.
    const QList<QRectF> boxes = layChips(chips, inner.left(), y, inner.width(), chipFont);
    for (int i = 0; i < chips.size(); ++i) {
        p->setPen(Qt::NoPen);
        p->setBrush(pal.softBackground);
        p->drawRoundedRect(boxes[i], 8, 8);
        const QRectF t = boxes[i].adjusted(8, 0, -8, 0);
        p->setFont(chipFont);
        p->setPen(pal.mutedText);
        const QString label = chips[i].label + QStringLiteral("  ");
        p->drawText(t, Qt::AlignLeft | Qt::AlignVCenter, label);
        // The colour is adjusted for reading on the chip's background, as the fixed green and red
        // are the same in every theme.
        p->setPen(KitInk::readable(chips[i].color.value_or(pal.strongText), pal.softBackground));
        QFont bold = chipFont;
        bold.setWeight(QFont::Bold);
        p->setFont(bold);
        // The value starts where the label ends; the label's width includes its two trailing
        // spaces, which form the gap between them.
        p->drawText(t.adjusted(QFontMetricsF(chipFont).horizontalAdvance(label), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    chips[i].value);
    }
    if (!boxes.isEmpty())
        y = boxes.last().bottom();
    p->setFont(KitMetrics::font(12));
    p->setPen(pal.bodyText);
    for (const QString &line : extraLines(r)) {
        // Each line is 18 high and starts 4 below the previous end, which makes up the step of 22
        // counted in cardHeight().
        p->drawText(QRectF(inner.left(), y + 4, inner.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(p->font()).elidedText(line, Qt::ElideRight, inner.width()));
        y += 22;
    }
    // The pay button, outlined.
    const QRectF button = payButtonRect(card);
    p->setPen(QPen(pal.outline, 1));
    p->setBrush(pal.surface);
    p->drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const QColor ink = KitTheme::textTint(KitTheme::current().primary);
    // The icon takes 12 to 28 from the button's left edge, centred in height; the text area below
    // starts at 30 to stay clear of it.
    paintPaymentsIcon(p, QRectF(button.left() + 12, button.center().y() - 8, 16, 16), ink);
    p->setPen(ink);
    p->setFont(KitMetrics::font(13, 600));
    p->drawText(button.adjusted(30, 0, -8, 0), Qt::AlignCenter, QStringLiteral("打款处理"));
    p->restore();
}

// ---- dialogs -------------------------------------------------------------------------------

LedgerDialog *CarGoodsLedgerPage::_openRegisterDialog() {
    const QList<CarGoodsProjectItem> projects = m_state.read(CarGoodsLedgerProvider::projects);
    // A record needs a project to belong to, so without one a message is shown and no dialog is
    // made. Callers have to expect a null result.
    if (projects.isEmpty()) {
        Toast::show(QStringLiteral("请先在车货项目设置中新增项目"));
        return nullptr;
    }
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    // The controllers are children of the content and live as long as the dialog does, so the save
    // action can hold plain pointers to them.
    auto *car = new TextController(QString(), content);
    auto *amount = new TextController(QString(), content);
    auto *note = new TextController(QString(), content);
    auto *carField = dialogField(car, QStringLiteral("车号/车货标识"), false);
    carField->setObjectName(QStringLiteral("carField"));
    col->addWidget(carField);
    // Shared between the selector's callback, which writes it, and the save action, which reads
    // it. It starts with the first project, so there is a valid choice even if the selector is not
    // touched.
    auto chosen = std::make_shared<QString>(projects.first().name);
    QList<LedgerSelector::Item> items;
    for (const CarGoodsProjectItem &p : projects)
        items << LedgerSelector::Item{p.name, p.name};
    auto *project = new LedgerSelector(QStringLiteral("车货项目"), {});
    project->setObjectName(QStringLiteral("projectChoice"));
    project->setItems(items, *chosen);
    QPointer<LedgerSelector> projectGuard(project);
    // The selector does not change its own value on a choice, so the callback stores it and hands
    // the items back with the new current value. Without the second step the old project would
    // stay on display.
    project->setOnChosen([chosen, projectGuard, items](const QString &v) {
        *chosen = v;
        if (projectGuard) projectGuard->setItems(items, v);
    });
    col->addWidget(project);
    auto *amountField = dialogField(amount, QStringLiteral("总账金额"), true);
    amountField->setObjectName(QStringLiteral("amountField"));
    col->addWidget(amountField);
    auto *noteField = dialogField(note, QStringLiteral("备注"), false, 2);
    noteField->setObjectName(QStringLiteral("noteField"));
    col->addWidget(noteField);
    auto *date = new DateRow(QStringLiteral("登记日期："), Clock::now());
    col->addWidget(date);
    // The save action has to close a dialog that does not exist yet while the action is being
    // made. It captures this shared slot, which is filled right after construction. The guarded
    // pointer inside does not own the dialog and turns null when that is deleted.
    auto holder = std::make_shared<QPointer<LedgerDialog>>();
    auto *d = new LedgerDialog(QStringLiteral("车货总账登记"), content, QStringLiteral("保存"), [c = &m_state, holder, car, amount, note, chosen, date] {
        // Each check that fails shows its message and returns before anything is stored, so the
        // dialog stays open with the typed text intact.
        const QString carNumber = car->text().trimmed();
        if (carNumber.isEmpty()) {
            Toast::show(QStringLiteral("请输入车号/车货标识"));
            return;
        }
        const std::optional<QString> total = readAmount(amount->text());
        if (!total) {
            Toast::show(QStringLiteral("请输入有效金额"));
            return;
        }
        // Stored before the dialog closes. The day goes in as seconds since the epoch, the form in
        // which dateText() receives it later.
        ledgerOf(*c).addRecord(*total, carNumber, date->date().toSecsSinceEpoch(), note->text().trimmed(), *chosen);
        if (*holder) (*holder)->close();
        Toast::show(QStringLiteral("登记成功"));
    }, true, 400);
    *holder = d;
    d->setObjectName(QStringLiteral("registerDialog"));
    d->showOn(this);
    return d;
}

LedgerDialog *CarGoodsLedgerPage::_openPayDialog(const CarGoodsLedgerRecord &record) {
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(new KitText(QStringLiteral("车号：") + record.carNumber, 14, 600,
                               [](const QWidget *w) { return entityPalette(w).strongText; }));
    // A first payment starts with the first method. A stored method that is not in kPayMethods is
    // still shown and is saved again unless another one is picked, since shownText() falls back to
    // the value itself.
    auto method = std::make_shared<QString>(record.payMethod.isEmpty() ? kPayMethods.first() : record.payMethod);
    QList<LedgerSelector::Item> items;
    for (const QString &m : kPayMethods)
        items << LedgerSelector::Item{m, m};
    auto *methodBox = new LedgerSelector(QStringLiteral("打款方式"), {});
    methodBox->setObjectName(QStringLiteral("payMethod"));
    QPointer<LedgerSelector> methodGuard(methodBox);
    methodBox->setItems(items, *method);
    methodBox->setOnChosen([method, methodGuard, items](const QString &v) {
        *method = v;
        if (methodGuard) methodGuard->setItems(items, v);
    });
    col->addWidget(methodBox);
    // The field starts with the amount already paid, so the user edits that figure and does not
    // type an addition to it.
    auto *amount = new TextController(record.paidAmount, content);
    auto *payNote = new TextController(record.payNote, content);
    auto *amountField = dialogField(amount, QStringLiteral("打款金额"), true);
    amountField->setObjectName(QStringLiteral("amountField"));
    col->addWidget(amountField);
    auto *noteField = dialogField(payNote, QStringLiteral("打款备注"), false, 2);
    noteField->setObjectName(QStringLiteral("noteField"));
    col->addWidget(noteField);
    // A payment time of 0 or less means no payment has been dated yet; the row then starts with
    // the current time.
    auto *date = new DateRow(QStringLiteral("打款日期："),
                             record.payTime > 0 ? QDateTime::fromSecsSinceEpoch(record.payTime).toLocalTime() : Clock::now());
    col->addWidget(date);

    auto holder = std::make_shared<QPointer<LedgerDialog>>();
    // Only the id goes into the save action. `record` is a reference, often into m_records, which
    // sync() may replace while the dialog is open.
    const qint64 id = record.id;
    auto *d = new LedgerDialog(QStringLiteral("打款处理"), content, QStringLiteral("保存"), [c = &m_state, holder, amount, payNote, method, date, id] {
        const std::optional<QString> paid = readAmount(amount->text());
        if (!paid) {
            Toast::show(QStringLiteral("请输入有效打款金额"));
            return;
        }
        ledgerOf(*c).processPay(*paid, date->date().toSecsSinceEpoch(), *method, payNote->text().trimmed(), id);
        if (*holder) (*holder)->close();
        Toast::show(QStringLiteral("打款处理完成"));
    }, true, 400);
    *holder = d;
    d->setObjectName(QStringLiteral("payDialog"));
    d->showOn(this);
    return d;
}

namespace {

// The projects of the settings dialog, following the holder while it is open.
class ProjectList : public QWidget {
public:
    ProjectList() {
        m_col = new QVBoxLayout(this);
        m_col->setContentsMargins(0, 0, 0, 0);
        m_col->setSpacing(0);
        // Adding or removing a project changes the holder, which calls rebuild() here; neither
        // button has to touch the list itself. The first rebuild below fills in what exists
        // already.
        m_subscription = m_state.subscribe(CarGoodsLedgerProvider::projects, this, [this] { rebuild(); });
        rebuild();
    }

private:
    void rebuild() {
        // Takes items until the layout is empty, including the stretch at the end, which has no
        // widget. takeAt() hands the item over, so it is deleted here; that does not delete the
        // row widget, which is dealt with separately.
        while (QLayoutItem *item = m_col->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                // Out of the dialog at once; deleted later, as its own button may be running.
                w->hide();
                w->setParent(nullptr);
                w->deleteLater();
            }
            delete item;
        }
        for (const CarGoodsProjectItem &p : m_state.read(CarGoodsLedgerProvider::projects)) {
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("projectRow"));
            auto *r = new QHBoxLayout(row);
            r->setContentsMargins(4, 2, 0, 2);
            r->addWidget(new KitText(p.name, 14, 500, [](const QWidget *w) { return entityPalette(w).strongText; }), 1);
            // Copied for the button's callback, as `p` is valid only within this turn of the loop.
            const qint64 id = p.id;
            auto *remove = new StyledButton(QString(), [](const QWidget *) {
                ButtonStyle s = EntityControlStyles::iconCompact(32);
                s.icon = LineIcon::Kind::trash;
                s.foreground = QColor::fromRgba(EntityControlStyles::kDestructive);
                return s;
            }, [c = &m_state, id] { ledgerOf(*c).removeProject(id); });
            remove->setAccessibleName(QStringLiteral("删除项目"));
            remove->setObjectName(QStringLiteral("removeProject"));
            remove->setFixedSize(32, 32);
            r->addWidget(remove);
            m_col->addWidget(row);
        }
        // Keeps a few rows together at the top when the scroll area is taller than they are.
        m_col->addStretch(1);
    }
    StateContainer &m_state = StateContainer::required();
    QVBoxLayout *m_col;
    Subscription m_subscription;
};

}  // namespace

// Unlike the other two dialogs this one has nothing to save at the end: adding and removing go to
// the holder at once. The button at the bottom therefore only closes, and there is no cancel
// button.
LedgerDialog *CarGoodsLedgerPage::_openProjectSettingDialog() {
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto *top = new QHBoxLayout;
    auto *name = new TextController(QString(), content);
    auto *nameField = dialogField(name, QString(), false);
    nameField->lineEdit()->setPlaceholderText(QStringLiteral("新增项目名称"));
    nameField->lineEdit()->setAccessibleName(QStringLiteral("新增项目名称"));
    nameField->setObjectName(QStringLiteral("projectNameField"));
    top->addWidget(nameField, 1);
    auto *add = new StyledButton(QStringLiteral("新增"), [](const QWidget *w) {
        ButtonStyle s = EntityControlStyles::primaryElevated(w, 36, 10);
        s.padding = QMargins(14, 0, 14, 0);
        return s;
    }, [c = &m_state, name] {
        // Surrounding spaces are dropped first, so a name made up of spaces counts as empty and is
        // refused.
        const QString n = name->text().trimmed();
        if (n.isEmpty()) {
            Toast::show(QStringLiteral("请输入项目名称"));
            return;
        }
        ledgerOf(*c).addProject(n);
        // Emptied after adding, so the next name can be typed straight away; the new row appears
        // through ProjectList's subscription.
        name->setText(QString());
    });
    add->setObjectName(QStringLiteral("addProject"));
    top->addWidget(add);
    col->addLayout(top);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the width of the scroll area. Together with the maximum height below, a
    // long project list scrolls and does not stretch the dialog.
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(260);
    scroll->setWidget(new ProjectList);
    TextScaleScope::makeTransparent(scroll);
    col->addWidget(scroll);
    auto holder = std::make_shared<QPointer<LedgerDialog>>();
    auto *d = new LedgerDialog(QStringLiteral("车货项目设置"), content, QStringLiteral("完成"), [holder] {
        if (*holder) (*holder)->close();
    }, false, 420);
    *holder = d;
    d->setObjectName(QStringLiteral("projectDialog"));
    d->showOn(this);
    return d;
}
