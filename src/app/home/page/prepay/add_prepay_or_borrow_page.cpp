/*
 * Builds the form that records a new prepayment or a new loan for a buyer, one page serving both,
 * with the kind taken from the route argument. Edits and picks update the page's buyer id, date
 * and fields, and render() then decides whether the button can be pressed. A press goes to
 * m_write, which calls back into draft() for the request body, the confirming question and the
 * function that sends it. That function works through the shared state container and not through
 * the page, so a reply can still mark the home and repayment data for reloading after the page is
 * gone. Buyer and date come from pickers that may outlive the page, so their results are dropped
 * once it no longer exists.
 */
#include "home/page/prepay/add_prepay_or_borrow_page.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

#include "common/clock.h"
#include "common/decimal.h"
#include "data/borrow_provider.h"
#include "data/debt_buyer_provider.h"
#include "data/prepay_provider.h"
#include "pages/dialogs/money_write_notice.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "pages/parts/counted_note.h"
#include "pages/parts/entity_primary_button.h"
#include "pages/parts/form_action_foot.h"
#include "pages/parts/form_sent_line.h"
#include "pages/parts/entity_surface_card.h"
#include "pages/metrics/main_adaptive_layout.h"
#include "pages/metrics/prepay_adaptive_layout.h"
#include "home/provider/home_provider.h"
#include "routers/navigator.h"
#include "routers/route_navigator.h"
#include "util/mo_date_utils.h"
#include "util/string_extension.h"
#include "util/toast.h"
#include "util/us_number_text_input_formatter.h"
#include "widgets/base_dialog.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/field_placeholder.h"
#include "widgets/form_keys.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_text.h"
#include "widgets/layer_stack.h"
#include "widgets/line_icon.h"
#include "widgets/my_app_bar.h"
#include "widgets/my_scroll_view.h"
#include "widgets/text_scale_scope.h"

namespace {


// Fills the style sheet for one widget type. All five values go into a single arg() call, so %1 is
// replaced in both rules at once. HexArgb keeps the alpha of translucent palette colours, which a
// plain #RRGGBB name would lose. The border is 1px with and without focus, so the text does not
// shift when the field gains focus.
QString fieldSheet(const QWidget *context, const QColor &accent, const char *type) {
    const EntityThemePalette pal = entityPalette(context);
    return QStringLiteral("%1{background:%2;color:%3;border:1px solid %4;border-radius:10px;padding:6px 10px;}"
                          "%1:focus{border:1px solid %5;}")
        .arg(QString::fromLatin1(type), pal.softBackground.name(QColor::HexArgb), pal.strongText.name(QColor::HexArgb),
             pal.outline.name(QColor::HexArgb), accent.name(QColor::HexArgb));
}

// A read-only field that opens its picker on a click, Enter, Space or F4, with a forward arrow at
// its end.
class PickOnTap : public QObject {
public:
    // The field is both the parent and the watched object, so callers can create this with new and
    // keep no pointer: it is deleted along with the field. The layout set on the field makes the
    // arrow its child, and the stretch pushes it to the right end.
    PickOnTap(QLineEdit *field, std::function<void()> onTap) : QObject(field), m_onTap(std::move(onTap)) {
        field->installEventFilter(this);
        LayerStack::markPickerField(field);
        auto *arrow = new LineIcon(LineIcon::Kind::forward, 14, [](const QWidget *w) { return entityPalette(w).mutedText; });
        auto *lay = new QHBoxLayout(field);
        lay->setContentsMargins(0, 0, 10, 0);
        lay->addStretch(1);
        lay->addWidget(arrow, 0, Qt::AlignVCenter);
        // Clicks on the arrow then land on the field beneath it, which is where the filter
        // listens.
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Acts on the release, so the press still reaches the field in the usual way. Returning true
    // keeps the handled release or key from the line edit; any other key, such as Tab, passes
    // through and focus can still move on.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_onTap();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_F4) {
                m_onTap();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> m_onTap;
};

// One labelled input row: an icon badge and the label in a column 48 wide, then the field.
class InputTile : public QWidget {
public:
    // topAligned is for a tall field such as the note, whose badge should sit by its first line;
    // single-line fields centre the badge. The badge keeps the accent passed in, while the label
    // asks the palette for its colour through its own widget.
    InputTile(const QString &label, LineIcon::Kind icon, QWidget *field, QColor accent, bool topAligned)
        : m_accent(accent) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        auto *labelCol = new QWidget;
        labelCol->setFixedWidth(48);
        auto *lc = new QVBoxLayout(labelCol);
        lc->setContentsMargins(0, 0, 0, 0);
        lc->setSpacing(2);
        lc->addWidget(new LineIcon(icon, 18, [accent](const QWidget *) { return accent; }), 0, Qt::AlignHCenter);
        auto *text = new KitText(label, 13, 600, [](const QWidget *w) { return entityPalette(w).bodyText; });
        text->setAlignment(Qt::AlignCenter);
        TextScaleScope::setBasePixelSize(text, 13);
        lc->addWidget(text);
        row->addWidget(labelCol, 0, topAligned ? Qt::AlignTop : Qt::AlignVCenter);
        auto *fieldCol = new QVBoxLayout;
        fieldCol->addWidget(field);
        row->addLayout(fieldCol, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const EntityThemePalette pal = entityPalette(this);
        QPainterPath path;
        // The half-pixel inset puts the 1px outline on pixel centres and inside the widget: at a
        // width of 100 the path runs from 0.5 to 99.5, so the pen covers 0 to 100 and no edge is
        // cut off.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(path, pal.surface);
        p.setPen(QPen(pal.outline, 1));
        p.drawPath(path);
    }

private:
    QColor m_accent;
};


}  // namespace

namespace {

// None or 1 is a prepayment; any other integer a loan.
int kindOf(const QVariant &argument) {
    // An invalid or null argument falls through to 1. Otherwise only the value 1 gives a
    // prepayment, so 0, 2 and 7 all give 2.
    if (argument.isValid() && !argument.isNull() && argument.canConvert<qint64>())
        return argument.toLongLong() == 1 ? 1 : 2;
    return 1;
}

}  // namespace

// The kind picks the write flow, tone, titles, icon, history route and the state holder to watch.
// The callbacks given to m_write use members that are created further down, so they must not run
// before the constructor has finished.
AddPrepayOrBorrowPage::AddPrepayOrBorrowPage(const QVariant &argument, QWidget *parent)
    : QWidget(parent), m_state(StateContainer::instance()), m_kind(kindOf(argument)),
      m_write(this, m_state,
              {.kind = kindOf(argument) == 1 ? MoneyWriteKind::prepayment : MoneyWriteKind::loan,
               .alwaysAsks = false,
               .draft = [this] { return draft(); }},
              {.failed =
                   [](int code, const QString &msg) {
                       // A cancelled transfer shows nothing.
                       if (code != 1007)
                           Toast::showFailure(msg, QStringLiteral("操作失败"));
                   },
               .leave =
                   [this](const MoneyDraft &, bool) {
                       // The button is refreshed first because the page may stay open. It is
                       // popped only when it is on top, since a pop while another page covers it
                       // would close that page instead; with no navigator found, the pop is still
                       // requested.
                       render();
                       Navigator *nav = Navigator::of(this);
                       if (!nav || nav->topPage() == this)
                           NavigatorUtils::pop(this, true);
                   }}) {
    setObjectName(QStringLiteral("AddPrepayOrBorrowPage"));
    const bool prepay = isPrepay();
    const QColor tone = KitInk::color(prepay ? KitInk::Role::settled : KitInk::Role::loan);
    const QString list = prepay ? QStringLiteral("/prepay_list") : QStringLiteral("/borrow_list");
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_appBar = new MyAppBar(prepay ? QStringLiteral("新增预存款") : QStringLiteral("新增借款"), {},
                            {ActionItem{QStringLiteral("记录"), [this, list] { NavigatorUtils::push(this, list); }}});
    page->addWidget(m_appBar);

    m_buyer = new QLineEdit;
    m_buyer->setReadOnly(true);
    m_buyer->setPlaceholderText(QStringLiteral("请选择买家"));
    m_buyer->setAccessibleName(QStringLiteral("买家"));
    new PickOnTap(m_buyer, [this] { _chooseBuyer(); });
    LayerStack::markFirstInput(m_buyer);
    m_dateText = new QLineEdit(MoDateUtils::formatDate(Clock::now()));
    m_dateText->setReadOnly(true);
    m_dateText->setPlaceholderText(QStringLiteral("请选择日期"));
    m_dateText->setAccessibleName(QStringLiteral("日期"));
    new PickOnTap(m_dateText, [this] { (void)_chooseDate(); });
    // The date starts as now, in epoch seconds, matching the text already shown, so the user need
    // not open the date picker before submitting.
    m_date = Clock::now().toSecsSinceEpoch();
    m_amount = new QLineEdit;
    m_amount->setPlaceholderText(QStringLiteral("请输入金额"));
    m_amount->setAccessibleName(QStringLiteral("金额"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setValidator(new UsNumberTextInputFormatter(UsNumberTextInputFormatter::Spelling::plainDecimal, m_amount));
    m_note = new QPlainTextEdit;
    m_note->setAccessibleName(QStringLiteral("备注"));
    // Tab moves to the next control instead of typing a tab character into the note.
    m_note->setTabChangesFocus(true);
    const CountedNote note = CountedNote::build(m_note, kNoteMax, QStringLiteral("可填写来源、用途等说明"),
                                                fieldSheet(this, tone, "QPlainTextEdit"));
    m_counter = note.counter;
    for (QLineEdit *e : {m_buyer, m_dateText, m_amount}) {
        e->setStyleSheet(fieldSheet(this, tone, "QLineEdit"));
        FieldPlaceholder::keepReadable(e);
        e->setMinimumHeight(38);
        TextScaleScope::setBasePixelSize(e, 14);
    }
    // Room for about two and a half lines plus 16 for padding: with a line spacing of 20 this is
    // 52 + 16 = 68. The half line hints that longer notes scroll.
    m_note->setFixedHeight(int(QFontMetrics(m_note->font()).lineSpacing() * 2.6 + 16));

    m_column = new QWidget;
    auto *col = new QVBoxLayout(m_column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(new InputTile(QStringLiteral("买家"), LineIcon::Kind::person, m_buyer, tone, false));
    col->addWidget(new InputTile(QStringLiteral("日期"), LineIcon::Kind::calendar, m_dateText, tone, false));
    col->addWidget(new InputTile(QStringLiteral("金额"), prepay ? LineIcon::Kind::piggyBank : LineIcon::Kind::bill,
                                 m_amount, tone, false));
    col->addWidget(new InputTile(QStringLiteral("备注"), LineIcon::Kind::editNote, note.box, tone, true));
    m_submit = new EntityPrimaryButton(prepay ? QStringLiteral("确认新增预存款") : QStringLiteral("确认新增借款"),
                                       [this] { _submit(); });
    m_submit->button()->setAccessibleName(m_submit->button()->text());
    m_notice = new MoneyWriteNotice(&m_write);

    // 920 is only the starting limit; relayout() sets the limit for the current width on each
    // resize.
    m_body = new PrepayAdaptiveBody(m_column, 920);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(m_body);
    // Takes up the spare height, so the form stays at the top of a tall window instead of
    // spreading out.
    contentLayout->addStretch(1);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    TextScaleScope::makeTransparent(m_scroll);
    useThinScrollBar(m_scroll);
    auto *foot = new FormActionFoot(m_scroll, m_column);
    // A warning too long for the foot at this height scrolls with the fields, under them.
    foot->add(m_notice, col);
    foot->add(m_submit);
    page->addWidget(FormActionFoot::stack(m_scroll, foot), 1);
    // Every value the press sends, said beside it while its field is out of view.
    const auto filled = [](QLineEdit *e, QString label) {
        // An empty field yields an empty string rather than a bare label; an amount of 12.5 yields
        // "金额 ¥12.5". The note's entry below says only that a note is included, not what it says,
        // and treats one of nothing but spaces as absent.
        return FormSentLine::Value{[e] { return e; },
                                   [e, label]() -> QString { return e->text().isEmpty() ? QString() : label + e->text(); }};
    };
    foot->sentLine()->setValues({
        filled(m_buyer, QStringLiteral("买家 ")),
        filled(m_amount, QStringLiteral("金额 ¥")),
        filled(m_dateText, QStringLiteral("日期 ")),
        {[this] { return m_note; },
         [this] { return m_note->toPlainText().trimmed().isEmpty() ? QString() : QStringLiteral("含备注"); }},
    });
    for (QLineEdit *e : {m_buyer, m_amount, m_dateText})
        connect(e, &QLineEdit::textChanged, foot->sentLine(), &FormSentLine::refresh);
    connect(m_note, &QPlainTextEdit::textChanged, foot->sentLine(), &FormSentLine::refresh);

    // The button depends on m_write being busy as well as on the fields, so a change in either has
    // to call render().
    connect(&m_write, &MoneyWriteForm::changed, this, [this] { render(); });
    connect(m_amount, &QLineEdit::textChanged, this, [this] { render(); });
    // A reset of the holder while a write runs: no answer comes.
    if (m_state) {
        // Only the holder of the page's own kind is watched, as that is the one draft() sends
        // through.
        const auto changed = [this] { m_write.holderChanged(); };
        if (prepay)
            m_subscriptions << m_state->subscribe(PrepayProvider::prepayListState, this, changed);
        else
            m_subscriptions << m_state->subscribe(BorrowProvider::borrowListState, this, changed);
    }
    FormKeys::submitOnEnter(this, m_submit->button());
    FormKeys::saveOnCtrlS(this, m_submit->button());
    // Sets the button's first state. It has to come after m_submit is created, because render()
    // uses it directly.
    render();
}

AddPrepayOrBorrowPage::~AddPrepayOrBorrowPage() = default;

StyledButton *AddPrepayOrBorrowPage::submitButton() const { return m_submit->button(); }

// A quick check for enabling the button, not a full validation. The amount need only be non-blank,
// so "0" enables the button and is then turned down by draftOf() with a message the user can read.
bool AddPrepayOrBorrowPage::_canSubmit() const {
    return m_buyerId > 0 && m_date > 0 && !m_amount->text().trimmed().isEmpty();
}

void AddPrepayOrBorrowPage::render() {
    m_submit->button()->setEnabled(_canSubmit() && !m_write.isBusy());
}

// Gives the request the current fields would produce, or nothing when the amount is not a positive
// number. Unlike draft(), it does not check that a buyer has been chosen.
std::optional<JsonValue> AddPrepayOrBorrowPage::body() const {
    const std::variant<MoneyDraft, QString> d = draftOf(isPrepay(), m_buyerId, m_date, m_amount->text(), m_note->toPlainText());
    if (const MoneyDraft *draft = std::get_if<MoneyDraft>(&d))
        return draft->body;
    return std::nullopt;
}

// Works from its arguments alone and returns either a draft or the message explaining why there is
// none. An amount that cannot be parsed and one of zero or less get the same message. The draft
// comes back without its go function, which draft() adds.
std::variant<MoneyDraft, QString> AddPrepayOrBorrowPage::draftOf(bool prepay, qint64 buyerId, qint64 date,
                                                                 const QString &amountText, const QString &note) {
    // The filter keeps the field a plain decimal of at most two places; what goes out is its value.
    const std::optional<Decimal> amount = Decimal::parseMoney(amountText, true);
    if (!amount || *amount <= Decimal())
        return QStringLiteral("请输入大于 0 的金额");
    MoneyDraft d;
    // The amount travels as decimal text and not as a JSON number, so it never passes through
    // floating point. The date is in epoch seconds.
    d.body = JsonValue{{QStringLiteral("buyer_id"), buyerId},
                       {QStringLiteral("amount"), amount->toString()},
                       {QStringLiteral("note"), note.trimmed()},
                       {QStringLiteral("date"), date}};
    // The same values in typed form, kept beside the body; both must change together or the record
    // of what was sent would differ from the request.
    d.sent.amount = *amount;
    d.sent.date = date;
    d.sent.note = note.trimmed();
    d.question = QStringLiteral("确定新增") + (prepay ? QStringLiteral("预存款 ") : QStringLiteral("借款 ")) +
                 StringExtension::formatCurrency(amount->toString()) + QStringLiteral(" 吗？");
    return d;
}

void AddPrepayOrBorrowPage::_submit() { m_write.press(); }

// Called through the callback given to m_write. It repeats the _canSubmit() check rather than
// relying on the button's state, and answers with an empty message when there is no state
// container or a field is still missing.
std::variant<MoneyDraft, QString> AddPrepayOrBorrowPage::draft() {
    if (!m_state || !_canSubmit())
        return QString();
    std::variant<MoneyDraft, QString> built = draftOf(isPrepay(), m_buyerId, m_date, m_amount->text(), m_note->toPlainText());
    // Points into built, so setting go below completes the very draft that is returned.
    MoneyDraft *d = std::get_if<MoneyDraft>(&built);
    if (!d)
        return built;
    StateContainer *owner = m_state;
    const bool prepay = isPrepay();
    // Captures the container, the kind and a copy of the body, but not the page. Edits made after
    // this point do not alter the request, and the function stays usable once the page is
    // destroyed.
    d->go = [owner, prepay, request = d->body](MoneyWriteTracking tracking,
                                               std::function<void(const MoneyReply &)> reply) -> MoneySend {
        // The data part of success: both reloads are asked for, also when the page has gone.
        const auto markRefreshFlags = [owner] {
            owner->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
            owner->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
        };
        const auto onDone = [reply] { reply({.ok = true}); };
        // A failure the form tells (once no question lies over it); a lost reply the flow tells.
        const auto onFailure = [reply](int code, const QString &msg) { reply({.ok = false, .code = code, .msg = msg}); };
        if (prepay) {
            PrepayListStateNotifier &n = owner->notifier(PrepayProvider::prepayListState);
            // Braced initialisers run left to right, so the request is started before the
            // notifier's liveness token is read.
            return {n.addPrepay(request, onDone, markRefreshFlags, onFailure, std::move(tracking)), n.livenessToken()};
        }
        BorrowListStateNotifier &n = owner->notifier(BorrowProvider::borrowListState);
        return {n.addBorrow(request, onDone, markRefreshFlags, onFailure, std::move(tracking)), n.livenessToken()};
    };
    return built;
}

// Tells m_write which buyer and day the entry is for. It waits until both are known: a date picked
// before any buyer changes nothing here, and the later buyer pick then passes on both. Call it
// after each change to m_buyerId, m_buyerName or m_date.
void AddPrepayOrBorrowPage::retarget() {
    if (m_buyerId > 0 && m_date > 0)
        m_write.setTarget(m_buyerId, m_buyerName, QDateTime::fromSecsSinceEpoch(m_date).date());
}

void AddPrepayOrBorrowPage::_chooseBuyer() {
    QPointer<AddPrepayOrBorrowPage> self(this);
    showBuyerPicker(this, m_buyerId > 0 ? std::optional<qint64>(m_buyerId) : std::nullopt,
                    [self](const std::optional<BuyerItem> &buyer) {
                        // A picker closed without a choice leaves the earlier buyer in place.
                        if (!self || !buyer)
                            return;
                        self->m_buyer->setText(buyer->name);
                        // The id and name must be stored before retarget() and render(), which
                        // read them.
                        self->m_buyerId = buyer->id;
                        self->m_buyerName = buyer->name;
                        self->retarget();
                        self->render();
                        // The date is already filled in, so the amount is the next field that
                        // needs typing.
                        self->m_amount->setFocus(Qt::OtherFocusReason);
                    });
}

// The page can be destroyed while this is suspended at the picker, so after co_await everything
// goes through self, and only once it has been checked.
QCoro::Task<> AddPrepayOrBorrowPage::_chooseDate() {
    QPointer<AddPrepayOrBorrowPage> self(this);
    // The click handler discards the returned task, so no caller would see an exception; it is
    // caught and logged here.
    try {
        auto picking = MoDateUtils::openDatePicker(this);
        const std::optional<QDateTime> picked = co_await std::move(picking);
        if (!self || !picked)
            co_return;
        // Today comes back as the moment it was picked, another day as its local midnight.
        self->m_date = picked->toSecsSinceEpoch();
        self->m_dateText->setText(MoDateUtils::formatDate(*picked));
        self->retarget();
        self->render();
    } catch (const std::exception &e) {
        qWarning("date pick failed: %s", e.what());
    }
}

void AddPrepayOrBorrowPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

// Runs on each resize, since padding, column limit and text scale all depend on the page width.
void AddPrepayOrBorrowPage::relayout() {
    const int w = width();
    m_scroll->widget()->layout()->setContentsMargins(PrepayAdaptiveLayout::pagePadding(w));
    // From 760 the form is a column of at most 520 in the middle.
    m_body->setMaxWidth(w >= 760 ? 520 : 920);
    TextScaleScope::setScale(m_column, MainAdaptiveLayout::pageTextScale(w));
}

// Fills the whole page, which shows through the scroll area because that was made transparent.
void AddPrepayOrBorrowPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
