/*
 * Builds a sale form on shared, kept inputs and saves its content as one sale line. The texts and
 * the photo path live in the SaleInputManager and the chosen goods and buyer in AddSaleProvider;
 * subscriptions bring changes of either onto the form. A save starts in _onSave, which checks the
 * values and builds the line, and goes on in the static coroutine save, which uploads the photo,
 * hands the line to the draft and waits for trySaveSale. The form can close at each wait, so save
 * holds a QPointer to it and liveness tokens for the shared objects.
 */
#include "home/page/add_sale/simple_record_page.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/book_providers.h"
#include "common/clock.h"
#include "common/mo_exception.h"
#include "common/mo_storage.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "data/debt_buyer_provider.h"
#include "data/sale_input_manager.h"
#include "home/page/add_sale/add_sale_adaptive_layout.h"
#include "home/page/add_sale/add_sale_form_field.h"
#include "home/page/add_sale/add_sale_restored_note.h"
#include "home/page/add_sale/quick_sale_form.h"
#include "pages/parts/form_sent_line.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "pages/parts/entity_primary_button.h"
#include "home/provider/home_provider.h"
#include "provider/page_calls.h"
#include "util/ali_oss.h"
#include "util/mo_date_utils.h"
#include "util/toast.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/text_scale_scope.h"

namespace {

constexpr int kKind = SimpleRecordPage::kKind;

// Gives 0 both when no user id is stored and when reading it throws, so a store that is not open
// does not stop a sale line from being built.
qint64 currentUserId() {
    try {
        return MoStorage::userId().value_or(0);
    } catch (...) {
        return 0;  // the store is not open
    }
}

// The object key a chosen photo was stored under. A retry of the same sale reuses it, so the line
// (and with it the retry session) stays the same and the photo is not stored twice.
struct UploadedPhoto {
    LivenessToken owner;  // the kind-1 inputs it was chosen in
    QString path;
    // No file has the size -1, so a record that was never filled matches no file by its size
    // either.
    qint64 size = -1;
    QDateTime modified;
    QString key;
};

// A single slot, made on first use and kept until the program ends. Uploading another photo
// overwrites it, so only the latest upload can be reused.
UploadedPhoto &lastUpload() {
    static UploadedPhoto upload;
    return upload;
}

// The path alone is not enough, because a file can be rewritten in place: the same path with
// another size or modification time counts as a new photo. The owner token must also still be
// live, so a key does not outlast the inputs it was uploaded for.
bool isLastUpload(const QString &path) {
    const UploadedPhoto &u = lastUpload();
    const QFileInfo info(path);
    return u.owner && !u.key.isEmpty() && u.path == path && info.isFile() && info.size() == u.size &&
           info.lastModified() == u.modified;
}

// The path is taken by value because the coroutine needs it after the wait, while the inputs
// reference is used only before it. An upload that throws passes through to the caller and leaves
// the earlier record as it was, since the record is written after the wait.
QCoro::Task<QString> uploadOnce(SaleInputManager &inputs, QString path) {
    if (isLastUpload(path))
        co_return lastUpload().key;
    const LivenessToken owner = inputs.livenessToken();
    const QFileInfo before(path);
    auto uploading = AliOss::uploadImage(path);
    const QString key = co_await std::move(uploading);
    lastUpload() = UploadedPhoto{owner, path, before.size(), before.lastModified(), key};
    co_return key;
}

// Runs after a successful save, so a next sale with the very same file uploads it again instead of
// sharing the key of the finished one.
void forgetUpload() { lastUpload() = UploadedPhoto{}; }

// What a successful save leaves of the kept inputs, also when the form has closed meanwhile.
void resetKeptInputs(SaleInputManager &inputs, StateContainer &c, bool keepGoods) {
    if (!keepGoods)
        inputs.field(0)->clear();
    // The date is set to today rather than emptied. Only the text changes here; a form that is
    // still open renews its m_saleTime through _initSaleData.
    inputs.field(3)->setText(MoDateUtils::formatDate(Clock::now()));
    for (int i : {1, 2, 4})
        inputs.field(i)->clear();
    inputs.photo.clear();
    // An index of -1 means that no input of this kind has the focus. An open form answers it by
    // taking the keyboard focus out of its rows.
    c.holder(SaleInputProviders::focusIndexProvider(kKind)).setState(-1);
}

// Only a book that is present and has is_remain_last_goods at 0 drops the goods. With no book, or
// with a value such as 1, they stay for the next sale.
bool keepsGoods(const std::optional<BookInfo> &book) { return !(book && book->is_remain_last_goods == 0); }

}  // namespace

// ---- page ----

SimpleRecordPage::SimpleRecordPage(QWidget *parent) : QWidget(parent), m_state(StateContainer::instance()) {
    PageCalls::tieToAccount(this);
    setObjectName(QStringLiteral("SimpleRecordPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    TextScaleScope::makeTransparent(m_scroll);
    m_column = new QuickSaleColumn(kKind, QStringLiteral("欠账"),
                                   {.pickGoods = [this] { _pickGoods(); },
                                    .pickBuyer = [this] { _pickBuyer(); },
                                    .pickDate = [this] { _pickDate(); }});
    m_scroll->setWidget(m_column);
    m_restored = new AddSaleRestoredNote(this);
    col->addWidget(m_restored);
    // The stretch of 1 gives the scroll area all the spare height, so the save bar added below it
    // stays in place while the rows scroll.
    col->addWidget(m_scroll, 1);

    m_bar = new QWidget(this);
    auto *barRow = new QVBoxLayout(m_bar);
    barRow->setContentsMargins(4, 8, 4, 8);
    m_save = new EntityPrimaryButton(QStringLiteral("保存记录"), [this] { _onSave(); }, m_bar);
    m_save->setObjectName(QStringLiteral("saveButton"));
    // Made before the photo slot, whose callback refreshes this line.
    m_line = new FormSentLine(m_scroll, m_bar);
    barRow->addWidget(m_line);
    barRow->addWidget(m_save);
    col->addWidget(m_bar);

    StateContainer *c = m_state;
    SaleInputManager *kept = inputs();
    // The slot shows the photo the kept inputs hold (a form made again after the tab closed).
    std::optional<PickedFile> held;
    if (kept && !kept->photo.isEmpty())
        held = PickedFile::fromPath(kept->photo);
    m_chosenPhoto = held;
    // Each change goes to two places: m_chosenPhoto, which _onSave reads, and the path in the kept
    // inputs, from which a form opened later restores the slot. Removing the photo writes an empty
    // path.
    m_photo = new SelectedImage(108, [this](const std::optional<PickedFile> &file) {
        m_chosenPhoto = file;
        if (SaleInputManager *in = inputs())
            in->photo = file ? file->path : QString();
        m_line->refresh();
    }, held);
    m_photo->setObjectName(QStringLiteral("photoSlot"));
    m_photoRow = new QuickPhotoRow(m_photo);
    m_column->setTrailing(m_photoRow, [this](const AddSaleFormLayoutMetrics &m) { m_photoRow->setMetrics(m); });
    // The tile steps the kind's focus away from the inputs.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now == m_photo->tile())
            if (m_state)
                m_state->holder(SaleInputProviders::focusIndexProvider(kKind)).setState(-1);
    });
    AddSaleFormShortcuts::install(this, kKind);

    if (c) {
        // Subscribing keeps the kept inputs' holder (and so its fields) alive with the form.
        m_subscriptions << c->subscribe(SaleInputProviders::saleInputManagerProvider(kKind), this,
                                        [this](const SaleInputManagerState &s) {
                                            // Only a new generation stands for new field objects,
                                            // so other changes of this state leave the bound rows
                                            // alone.
                                            if (s.generation != m_generation)
                                                bindInputs();
                                        });
        // Remembered so that the user subscription below binds the rows again only when the role
        // flips, not at each change of the user's data.
        m_buyerAccount = SaleRoleLabels(c->read(UserProviders::userInfo)).isBuyerAccount();
        bindInputs();
        _initSaleData();
        // Taken before the subscription starts, so goods that were already selected when the form
        // opened do not count as a new choice and do not move the focus.
        m_lastGoodsId = c->read(AddSaleProvider::goodsItem).id;
        syncSelection();
        m_subscriptions << c->subscribe(AddSaleProvider::goodsItem, this, [this](const GoodsItem &next) {
            SaleInputManager *in = inputs();
            if (!in)
                return;
            // The old id has to be read before it is overwritten, because the focus rule below
            // compares the two.
            const qint64 previous = m_lastGoodsId;
            m_lastGoodsId = next.id;
            if (in->field(0)->text() != next.name)
                in->field(0)->setText(next.name);
            // Going from id 0 to 7, or from 7 to 9, moves on to the next input. A new name for the
            // same id, or clearing the goods from 7 to 0, leaves the focus where it is.
            if (next.id != previous && next.id != 0)
                focusNextInputAfterGoodsSelected(*m_state, kKind);
        });
        // The counterparty shown is the one that is saved, wherever it was chosen.
        m_subscriptions << c->subscribe(AddSaleProvider::buyerItem, this, [this] { syncSelection(); });
        m_subscriptions << c->subscribe(UserProviders::userInfo, this, [this] {
            const bool buyer = SaleRoleLabels(m_state->read(UserProviders::userInfo)).isBuyerAccount();
            if (buyer != m_buyerAccount) {
                m_buyerAccount = buyer;
                bindInputs();
            }
        });
        // The request to save comes through shared state, so a form that is not visible must
        // ignore it, or it would save from behind another page.
        m_subscriptions << c->subscribe(SaleInputProviders::savableProvider(kKind), this, [this] {
            if (isVisible())
                _onSave();
        });
        m_subscriptions << c->subscribe(SaleInputProviders::focusIndexProvider(kKind), this, [this](int index) {
            // No input has the focus after a reset: the keyboard leaves the form too.
            if (index < 0) {
                // The photo row is left out, because focusing its tile is itself what sets the
                // index to -1; without the exception the tile would lose the focus it had just
                // received.
                QWidget *f = QApplication::focusWidget();
                if (f && m_column->isAncestorOf(f) && !m_photoRow->isAncestorOf(f))
                    f->clearFocus();
            }
        });
    }
    m_column->setFocusTail({m_photo->tile(), m_photo->modifyButton(), m_line, m_save->button()});
    // What a save records, said beside it while its row is out of view.
    const auto row = [this](int index) { return [this, index]() -> QWidget * { return m_column->row(index); }; };
    const auto text = [this](int index) {
        SaleInputManager *in = inputs();
        return in ? in->field(index)->text() : QString();
    };
    // Each entry pairs a row with a text that is worked out when asked for, and an empty text
    // means there is nothing to say. With 120 typed, the first gives the amount row's label
    // followed by " ¥120".
    m_line->setValues({
        {row(2),
         [this, text]() -> QString {
             const QString amount = text(2);
             const AddSaleFormField *r = m_column->row(2);
             return amount.isEmpty() || !r ? QString() : r->params().label + QStringLiteral(" ¥") + amount;
         }},
        {row(4), [text] { return text(4).isEmpty() ? QString() : QStringLiteral("含备注"); }},
        {row(1), [text] { return text(1); }},
        {[this]() -> QWidget * { return m_photoRow; },
         [this] { return m_chosenPhoto ? QStringLiteral("含照片") : QString(); }},
    });
    // The goods and date fields are not connected, since the line has no entry for them; the photo
    // refreshes it from its own callback.
    if (SaleInputManager *in = inputs())
        for (int i : {1, 2, 4})
            connect(in->field(i), &SaleTextField::changed, m_line, &FormSentLine::refresh);
    tellRestored();
    m_column->followFocus(m_scroll);
    // applyLayout depends on the width of the window as well as that of the form, so resizeEvent
    // alone would miss a window change that leaves the form's size as it was.
    new WindowSizeFollower(this, [this] { applyLayout(); });
    applyLayout();
}

// Null when there is no state container, so callers check the result. The notifier is looked up on
// every call instead of being kept in a member.
SaleInputManager *SimpleRecordPage::inputs() const {
    return m_state ? &m_state->notifier(SaleInputProviders::saleInputManagerProvider(kKind)) : nullptr;
}

AddSaleFormField *SimpleRecordPage::field(int index) const { return m_column->row(index); }

StyledButton *SimpleRecordPage::saveButton() const { return m_save->button(); }

void SimpleRecordPage::bindInputs() {
    StateContainer *c = m_state;
    SaleInputManager *in = inputs();
    if (!c || !in)
        return;
    // An m_generation of 0 means nothing has been bound yet, so the first bind is not fresh and a
    // restored photo survives it. A role change binds again at the same generation and only renews
    // the labels, while a step from 1 to 2 also clears the form.
    const bool fresh = m_generation != 0 && in->state().generation != m_generation;
    m_generation = in->state().generation;
    m_column->bind(*in, SaleRoleLabels(c->read(UserProviders::userInfo)));
    if (fresh) {
        // New fields after an account reset: nothing of the last account stays on the form.
        m_photo->deleteImage();
        _initSaleData();
        syncSelection();
    }
}

void SimpleRecordPage::tellRestored() {
    // A save empties the counterparty, the amount, the note and the photo (the goods may stay by
    // the book): any of them here was left by a sale not saved.
    SaleInputManager *in = inputs();
    if (!m_state || !in)
        return;
    // Collects only what is filled in, in the order buyer, amount, note, photo. An empty list is
    // still passed on to the note widget, but then no fields are watched.
    QStringList named;
    if (const QString buyer = m_state->read(AddSaleProvider::buyerItem).name; !buyer.isEmpty())
        named << buyer;
    if (const QString amount = in->field(2)->text(); !amount.isEmpty())
        named << (m_column->row(2) ? m_column->row(2)->params().label : QString()) + QStringLiteral(" ") + amount;
    if (const QString note = in->field(4)->text(); !note.isEmpty())
        named << AddSaleRestoredNote::noteNamed(note);
    if (m_chosenPhoto)
        named << QStringLiteral("照片");
    m_restored->setRestored(named);
    if (named.isEmpty())
        return;
    // Once the form has settled, a value the user changes ends it.
    QPointer<SimpleRecordPage> self(this);
    // The callback runs later, when the form may be gone, so it goes through the QPointer and asks
    // for the inputs anew.
    PageCalls::afterPaint(this, [self] {
        SaleInputManager *fields = self ? self->inputs() : nullptr;
        if (!fields)
            return;
        // The goods field is watched although it is not named in the note. The date, field 3, is
        // not among the watched fields.
        self->m_restored->endOnChange({fields->field(0), fields->field(1), fields->field(2), fields->field(4)});
    });
}

// Copies one way, from the selection in the providers to the two text fields; an empty selection
// empties its field. Comparing first avoids setting a text that is already there.
void SimpleRecordPage::syncSelection() {
    StateContainer *c = m_state;
    SaleInputManager *in = inputs();
    if (!c || !in)
        return;
    const QString goods = c->read(AddSaleProvider::goodsItem).name;
    if (in->field(0)->text() != goods)
        in->field(0)->setText(goods);
    const QString buyer = c->read(AddSaleProvider::buyerItem).name;
    if (in->field(1)->text() != buyer)
        in->field(1)->setText(buyer);
}

void SimpleRecordPage::_initSaleData() {
    // One clock reading feeds both the stored seconds and the shown text, so the two cannot fall
    // on different days around midnight.
    const QDateTime now = Clock::now();
    m_saleTime = now.toSecsSinceEpoch();
    if (SaleInputManager *in = inputs())
        in->field(3)->setText(MoDateUtils::formatDate(now));
}

// The flag is needed besides the disabled button, because a save asked for through savableProvider
// reaches _onSave without the button.
void SimpleRecordPage::setSaving(bool saving) {
    m_saving = saving;
    m_save->button()->setEnabled(!saving);
}

void SimpleRecordPage::resizeEvent(QResizeEvent *) { applyLayout(); }

void SimpleRecordPage::applyLayout() {
    const int windowW = KitMetrics::windowSize(this).width();
    // A width of 0 counts as wide, so a window that has no size yet starts with the roomy margins.
    const bool wide = windowW >= AddSaleAdaptiveLayout::kWide || windowW == 0;
    m_bar->layout()->setContentsMargins(wide ? QMargins(4, 8, 4, 8) : QMargins(2, 6, 2, 6));
    // Inside the record tab's framed panel the rows keep off its rounded border.
    m_column->setInsets(wide ? QMargins(0, 8, 8, 0) : QMargins(0, 2, 0, 0));
    // The padding follows the form's own width, while the choice between wide and narrow above
    // follows the window's.
    m_column->setBottomPadding(int(AddSaleAdaptiveLayout::scrollContentBottomPadding(width())));
}

// ---- pickers ----

void SimpleRecordPage::_pickGoods() { pickQuickSaleGoods(m_state, this, kKind); }

void SimpleRecordPage::_pickBuyer() { pickQuickSaleBuyer(m_state, this, kKind); }

QCoro::Task<> SimpleRecordPage::_pickDate() {
    QPointer<SimpleRecordPage> self(this);
    // The callback can run after the form has closed, hence the check of self before the time is
    // stored. m_saleTime is passed in as the time set so far.
    auto picking = pickQuickSaleDate(m_state, this, kKind, m_saleTime, [self](qint64 seconds) {
        if (self)
            self->m_saleTime = seconds;
    });
    co_await std::move(picking);
}

// ---- save ----

void SimpleRecordPage::_onSave() {
    StateContainer *c = m_state;
    SaleInputManager *in = inputs();
    if (!c || !in)
        return;
    // Buyer and goods come from the providers and not from the field texts, because the ids are
    // needed: an id of 0 means nothing was chosen.
    const BuyerItem buyer = c->read(AddSaleProvider::buyerItem);
    const GoodsItem goods = c->read(AddSaleProvider::goodsItem);
    const SaleRoleLabels labels(c->read(UserProviders::userInfo));
    const QString amount = in->field(2)->text();
    // All the checks come before anything is changed, so a refused sale shows its message and
    // leaves the form as it was.
    const auto refusal = refuseQuickSale({.book = c->read(BookProviders::bookInfo),
                                          .hasCounterpartyAndGoods = buyer.id != 0 && goods.id != 0,
                                          .amount = amount,
                                          .invalidAmount = {QStringLiteral("请输入有效金额"), QString()},
                                          .alsoStored = {}},
                                         labels);
    if (refusal) {
        Toast::show(refusal->message);
        return;
    }
    if (m_saleTime == 0)
        m_saleTime = Clock::now().toSecsSinceEpoch();
    // A second request during a running save ends here. The test has to stand before
    // setSaving(true), and without it two quick requests would send two lines.
    if (m_saving)
        return;
    setSaving(true);
    AddSaleItem line;
    line.buyer_id = buyer.id;
    line.oper_id = currentUserId();
    line.goods_name = goods.name;
    // The whole amount is recorded as owed: typing 120 gives a should_amount of 120 and a debt of
    // 120.
    line.should_amount = amount;
    line.debt = amount;
    line.state = 0;
    line.sale_date = m_saleTime;
    line.type = 2;
    // An empty note leaves the line's note unset instead of storing an empty text.
    const QString note = in->field(4)->text();
    if (!note.isEmpty())
        line.note = note;
    line.modify_date = 0;
    line.operate_date = 0;
    // The line, the photo path and the buyer's name are handed over as copies, so edits made while
    // the save runs do not reach it.
    save(QPointer<SimpleRecordPage>(this), line, m_chosenPhoto ? m_chosenPhoto->path : QString(), buyer.name);
}

QCoro::Task<> SimpleRecordPage::save(QPointer<SimpleRecordPage> self, AddSaleItem line, QString photo,
                                     QString buyerName) {
    StateContainer *c = self ? self->m_state : nullptr;
    SaleInputManager *in = self ? self->inputs() : nullptr;
    if (!c || !in) {
        if (self)
            self->setSaving(false);
        co_return;
    }
    AddSaleNotifier &draft = c->notifier(AddSaleProvider::addSaleState);
    // Both tokens are taken before the first wait. Later they tell whether the draft reference and
    // the raw inputs pointer may still be used.
    const LivenessToken draftAlive = draft.livenessToken();
    const LivenessToken inputsAlive = in->livenessToken();

    if (!photo.isEmpty()) {
        QString key;
        // A failure is only noted in the catch blocks and reported after the check of self, so a
        // form that has closed shows no message about its upload.
        std::optional<QString> failure;
        try {
            auto uploading = uploadOnce(*in, photo);
            key = co_await std::move(uploading);
        } catch (const AliOssUploadException &e) {
            failure = e.message;
        } catch (...) {
            failure = AliOss::kFailed;
        }
        // A form closed during the upload saves nothing; what was typed stays for its next opening.
        if (!self)
            co_return;
        if (failure) {
            self->setSaving(false);
            Toast::showFailure(*failure, AliOss::kFailed);
            co_return;
        }
        // An empty key gives no address, and the sale then goes on without a photo.
        const QString url = key.isEmpty() ? QString() : AliOss::objectUrl(key);
        if (!url.isEmpty()) {
            AddSaleItem::Changes withPhoto;
            withPhoto.img_url = url;
            line = line.copyWith(withPhoto);
        }
    }
    // From here on the draft reference is used again, so it must not be touched once its token has
    // ended. Without a photo nothing has been waited for and the test simply passes.
    if (!draftAlive) {  // the account was reset meanwhile
        if (self)
            self->setSaving(false);
        co_return;
    }

    // The window is kept instead of the form, so the success can still be shown when the form
    // closes during the save.
    QPointer<QWidget> overlay = self ? self->window() : nullptr;
    const SaleSaveSuccessInfo info = SaleSaveSuccessInfo::fromItem(buyerName, line);
    // The draft must hold the line before trySaveSale is called, since that call takes no line of
    // its own.
    draft.addSaleItem(line);
    auto saving = draft.trySaveSale();
    const std::optional<MoException> failure = co_await std::move(saving);
    // The typed inputs and the remembered upload stay untouched, so the user can press save again.
    // A quiet failure enables the button without a message.
    if (failure) {
        if (self) {
            self->setSaving(false);
            if (!AddSaleNotifier::isQuietSaveFailure(*failure))
                Toast::showFailure(failure->msg(), QStringLiteral("保存失败"));
        }
        co_return;
    }
    // The data part of the success runs with or without the form; only the widgets wait for it.
    if (draftAlive) {
        // Taken from the draft, because the form and its m_state may be gone by now.
        StateContainer &sc = *draft.container();
        const bool keepGoods = keepsGoods(sc.read(BookProviders::bookInfo));
        // An open form clears itself together with the kept inputs. With the form gone, only the
        // kept inputs are reset, and only while their token is live.
        if (self) {
            self->setSaving(false);
            self->_clearAll(keepGoods);
        } else if (inputsAlive) {
            resetKeptInputs(*in, sc, keepGoods);
        }
        forgetUpload();
        // Uses the same keepGoods as the field reset above. If the two differed, the form could
        // show a goods name with no goods selected, or the other way round.
        draft.clearDraft({.keepGoodsSelection = keepGoods});
        sc.holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
        sc.holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
    } else if (self) {
        // The draft ended while the save ran, so no shared state is cleared or flagged; the form
        // only gets its button back.
        self->setSaving(false);
    }
    showSaleSaveSuccessOn(overlay, info);
}

// The order matters little, but all three parts are needed: resetKeptInputs renews the texts,
// _initSaleData also renews m_saleTime, and deleteImage empties the slot that the photo path alone
// does not reach.
void SimpleRecordPage::_clearAll(bool keepGoods) {
    StateContainer *c = m_state;
    if (SaleInputManager *in = inputs(); in && c)
        resetKeptInputs(*in, *c, keepGoods);
    _initSaleData();
    m_photo->deleteImage();
}

// ---- photo row ----

QuickPhotoRow::QuickPhotoRow(SelectedImage *slot, QWidget *parent) : QWidget(parent), m_slot(slot) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("凭证照片"));
    // The row becomes the slot's parent and so owns it; the page's m_photo is only a second
    // pointer to the same widget.
    slot->setParent(this);
    // The focus lands on the tile and not on this row, so the row has to watch the tile's events
    // to know when to draw the ring.
    slot->tile()->installEventFilter(this);
}

int QuickPhotoRow::side() const { return m_compact ? 96 : 108; }

void QuickPhotoRow::setMetrics(const AddSaleFormLayoutMetrics &m) {
    m_labelWidth = m.labelColumnWidth;
    m_labelGap = m.labelGap;
    m_labelFont = m.labelFontSize;
    m_rowHeight = m.rowHeight;
    m_trailing = m.trailingColumnWidth();
    m_compact = m.compact;
    // side() reads m_compact, so this has to come after the flag is set.
    m_slot->tile()->setSide(side());
    updateGeometry();
    // New column widths can leave the row's own size unchanged, and then Qt sends no resize event.
    // The handler does not use its argument, so a null one is fine.
    resizeEvent(nullptr);
    update();
}

// With the default metrics this is 60 + 4 + 108 = 172 wide and 108 + 6 = 114 high; the 6 leaves 3
// pixels above and below the slot.
QSize QuickPhotoRow::sizeHint() const { return {int(m_labelWidth + m_labelGap + side()), side() + 6}; }

void QuickPhotoRow::resizeEvent(QResizeEvent *) {
    // With the default metrics the slot starts at 60 + 4 = 64. In a row 400 wide it gets 400 - 64
    // - 25 = 311; in one 150 wide only 61 would be left, so it keeps the tile's 108.
    const int x = int(std::ceil(m_labelWidth)) + int(std::round(m_labelGap));
    const int w = std::max(side(), width() - x - int(std::ceil(m_trailing)));
    m_slot->setGeometry(x, 3, w, side());
}

bool QuickPhotoRow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_slot->tile()) {
        if (event->type() == QEvent::FocusIn) {
            // Only Tab and Shift+Tab count as the keyboard, so a click on the tile draws no ring.
            // The event is passed on in either case.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            m_keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
            update();
        } else if (event->type() == QEvent::FocusOut) {
            m_keyboardFocus = false;
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QuickPhotoRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    // Like the input labels: right-aligned, bold, one line, clipped.
    const QRect label(0, 3, int(std::ceil(m_labelWidth)), int(std::ceil(m_rowHeight)));
    p.save();
    p.setClipRect(label);
    p.setFont(KitMetrics::font(m_labelFont, 700));
    p.setPen(pal.bodyText);
    p.drawText(label, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("凭证照片"));
    p.restore();
    if (m_keyboardFocus) {
        // The tile's position is relative to the slot, so the slot's own offset is added. Moving
        // the edge out by 2.5 with a pen 2 wide leaves a gap of 1.5 between tile and ring.
        const QRectF tile = QRectF(m_slot->geometry().topLeft() + m_slot->tile()->geometry().topLeft(),
                                   QSizeF(m_slot->tile()->size()))
                                .adjusted(-2.5, -2.5, 2.5, 2.5);
        p.setPen(QPen(KitTheme::current().primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(tile, 18, 18);
    }
}
