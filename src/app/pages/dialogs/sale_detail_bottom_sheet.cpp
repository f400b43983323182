/*
 * Shows one sale record in a bottom sheet, or in a dialog layer on a landscape phone, with its
 * rows grouped into cards, its photo and buttons for changing, deleting and the log.
 * detailEntries() turns the sale into label and value pairs, groupDetails() sorts these by label,
 * and the build functions make widgets of them, so the label texts tie the steps together.
 * followWindow() chooses layout and text scale, and rebuild() replaces the whole body when the
 * layout or the user changes. Deleting waits for a reply that may outlive the sheet.
 */
#include "pages/dialogs/sale_detail_bottom_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "data/add_sale_provider.h"
#include "pages/metrics/debt_adaptive_layout.h"
#include "net/error_handle.h"
#include "routers/route_ids.h"
#include "routers/route_navigator.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "util/string_extension.h"
#include "util/toast.h"
#include "widgets/base_dialog.h"
#include "widgets/elastic_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_hooks.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_spinner.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"
#include "widgets/sale_image_button.h"
#include "widgets/text_scale_scope.h"

namespace {

// fromRgba() reads the value as AARRGGBB, so the leading FF makes these colours opaque.
const QColor kModifyBlue = QColor::fromRgba(0xFF2F6C8F);
const QColor kDeleteRed = QColor::fromRgba(0xFFC75146);
const QColor kLogGreen = QColor::fromRgba(0xFF2E7D57);
const QColor kPaidGreen = QColor::fromRgba(0xFF2E7D32);

// Without a container the answer is the same as with nobody signed in, so callers have one empty
// case to handle.
std::optional<UserInfo> signedIn() {
    StateContainer *c = StateContainer::instance();
    return c ? c->read(UserProviders::userInfo) : std::nullopt;
}

QString dateText(qint64 seconds, const QString &format) { return MoDateUtils::serverDateText(seconds, format); }

// Labels are matched by their text: one that is renamed in detailEntries() loses its bold style
// here without any error.
bool isEmphasized(const QString &label) {
    static const QStringList kBold{QStringLiteral("总价"), QStringLiteral("应收"), QStringLiteral("应付"),
                                   QStringLiteral("已收"), QStringLiteral("已付"), QStringLiteral("欠款"),
                                   QStringLiteral("状态"), QStringLiteral("备注")};
    return kBold.contains(label);
}

// One row: the label in a column 96 wide, the value right-aligned in the rest.
QWidget *detailRow(const SaleDetailBottomSheet::Entry &e, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("detailRow"));
    row->setAccessibleName(e.label);
    auto *lay = new QHBoxLayout(row);
    lay->setContentsMargins(10, 8, 10, 8);
    lay->setSpacing(8);
    auto *label = new KitText(e.label, 14, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, row);
    TextScaleScope::setBasePixelSize(label, 14);
    label->setFixedWidth(96);
    lay->addWidget(label, 0, Qt::AlignTop);
    // The colour rules below look at this text and not at e.value, so an empty debt shows as a
    // dash and stays out of the red.
    const QString value = e.value.isEmpty() ? QStringLiteral("-") : e.value;
    const bool bold = isEmphasized(e.label);
    // An invalid QColor stands for no fixed colour; the colour function below tests for it and
    // falls back to the palette.
    QColor fixed;
    if (e.label == QStringLiteral("欠款") && value != QStringLiteral("-"))
        fixed = kDeleteRed;
    else if (e.label == QStringLiteral("已收") || e.label == QStringLiteral("已付"))
        fixed = kPaidGreen;
    else if (e.label == QStringLiteral("状态") && value == QStringLiteral("已结清"))
        fixed = kPaidGreen;
    // This has to be the same text that detailEntries() writes for a repay date of 0.
    const bool muted = e.label == QStringLiteral("还款日期") && value == QStringLiteral("未还款");
    // The colour function outlives this call, so it captures the colour and the flags by value.
    auto *text = new KitText(value, bold ? 16 : 15, bold ? 700 : 500,
                             [fixed, bold, muted](const QWidget *w) {
                                 const EntityThemePalette pal = entityPalette(w);
                                 if (fixed.isValid())
                                     return KitInk::readable(fixed, pal.softBackground);  // the rows' ground
                                 return muted ? pal.mutedText : (bold ? pal.strongText : pal.bodyText);
                             },
                             row);
    text->setObjectName(QStringLiteral("detailValue"));
    TextScaleScope::setBasePixelSize(text, bold ? 16 : 15);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setMaxLines(4);
    lay->addWidget(text, 1);
    return row;
}

// A titled card of rows with thin dividers between them.
class DetailSection : public QWidget {
public:
    // The rows sit in m_box, a plain widget. Its background, outline and dividers are drawn from
    // this class's event filter, so the box needs no class of its own.
    DetailSection(const QString &title, QWidget *parent) : QWidget(parent) {
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        auto *head = new KitText(title, 14, 700, [](const QWidget *w) { return entityPalette(w).strongText; }, this);
        TextScaleScope::setBasePixelSize(head, 14);
        col->addWidget(head);
        m_box = new QWidget(this);
        m_rows = new QVBoxLayout(m_box);
        m_rows->setContentsMargins(0, 2, 0, 2);
        m_rows->setSpacing(0);
        col->addWidget(m_box);
        m_box->installEventFilter(this);
    }
    // A divider goes in front of each row but the first: three rows make five items in the layout,
    // with no line at either end.
    void addRow(QWidget *row) {
        if (m_rows->count() > 0) {
            auto *line = new QWidget(m_box);
            // The widget itself paints nothing. It holds one pixel of height open and gives the
            // event filter, which finds it by this name, the place for the line.
            line->setFixedHeight(1);
            line->setObjectName(QStringLiteral("rowDivider"));
            m_rows->addWidget(line);
        }
        m_rows->addWidget(row);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // A painter may be opened on m_box here because the filter runs inside that widget's own
        // paint event. Returning true keeps the box from handling the event again; its children
        // paint afterwards, on top of the background.
        if (watched == m_box && event->type() == QEvent::Paint) {
            const EntityThemePalette pal = entityPalette(this);
            QPainter p(m_box);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(pal.outline, 1));
            p.setBrush(pal.softBackground);
            // The inset of half a pixel puts the middle of the 1 wide outline inside the box; on
            // the bare edge half of the line would be cut off.
            p.drawRoundedRect(QRectF(m_box->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
            p.setPen(QPen(KitMetrics::withAlpha(pal.outline, 0.8), 1));
            // The dividers are direct children of the box, so w->y() is already in its
            // coordinates, and the added 0.5 is the middle of their one pixel. The lines stop 10
            // short of each side, in step with the rows' side margins.
            for (QWidget *w : m_box->findChildren<QWidget *>(QStringLiteral("rowDivider"), Qt::FindDirectChildrenOnly))
                p.drawLine(QPointF(10, w->y() + 0.5), QPointF(m_box->width() - 10, w->y() + 0.5));
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget *m_box;
    QVBoxLayout *m_rows;
};

// The photo row: a 64 thumbnail at the right end, a spinner while it loads, a broken mark when
// it cannot be had; a tap opens the viewer.
class Thumbnail : public QWidget {
public:
    Thumbnail(const QString &url, QWidget *parent) : QWidget(parent), m_url(url) {
        setFixedSize(64, 64);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("附件"));
        m_spinner = new KitSpinner(18, 2, this);
        // Centres the spinner: (64 - 18) / 2 is 23.
        m_spinner->move(23, 23);
        // The returned task is not kept, so the load goes on when the thumbnail is deleted; the
        // QPointer is how it finds out.
        load(QPointer<Thumbnail>(this), url);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        p.setClipPath(clip);
        if (!m_image.isNull()) {
            // The image is scaled to cover the square and its overhang is cut by the clip. One of
            // 640 by 480 becomes 85 by 64 and is drawn from x = -10, so both sides lose about the
            // same.
            const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRect(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled), m_image);
            return;
        }
        // Reached without an image, which means loading or failed. While loading, only the
        // background is painted, under the spinner.
        p.fillRect(rect(), entityPalette(this).softBackground);
        if (m_failed) {
            p.setPen(QPen(entityPalette(this).mutedText, 1.6));
            // A frame of 24 by 20 around the point 32, 32, the middle of the thumbnail, crossed by
            // one diagonal.
            p.drawRect(QRectF(20, 22, 24, 20));
            p.drawLine(QPointF(20, 42), QPointF(44, 22));
        }
    }
    void mouseReleaseEvent(QMouseEvent *) override { showSaleImageDialog(this, m_url); }
    void keyPressEvent(QKeyEvent *e) override {
        // Return, Enter and Space do what a tap does. Other keys go to the base class, which
        // ignores them, so that a parent can still get them.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
            showSaleImageDialog(this, m_url);
        else
            QWidget::keyPressEvent(e);
    }

private:
    // Static and with its parameters by value: the copies live as long as the coroutine, while the
    // thumbnail may be deleted during the wait.
    static QCoro::Task<> load(QPointer<Thumbnail> self, QString url) {
        // Stays null when the load throws, and a null image is what marks the failure below, so an
        // exception and an empty result end alike.
        QImage image;
        try {
            image = co_await KitHooks::loadNetworkImage(url);
        } catch (...) {
        }
        // A rebuild or the closing of the sheet may have deleted the thumbnail during the wait;
        // nothing of it may be touched before this test.
        if (!self)
            co_return;
        self->m_spinner->hide();
        self->m_image = image;
        self->m_failed = image.isNull();
        self->update();
    }

    QString m_url;
    QImage m_image;
    bool m_failed = false;
    KitSpinner *m_spinner;
};

}  // namespace

// ---- rows ----------------------------------------------------------------------------------------

bool SaleDetailBottomSheet::isSettled(const SaleItem &sale) {
    // Either sign is enough: a sale whose state is not 1 still counts as settled when its debt is
    // empty or zero.
    return sale.state == 1 || StringExtension::isEmptyOrZero(sale.debt);
}

QString SaleDetailBottomSheet::title(const std::optional<UserInfo> &user) {
    return SaleRoleLabels(user).isBuyerAccount() ? QStringLiteral("买货记录详情") : QStringLiteral("卖货记录详情");
}

// The order of the entries here is the order of the rows on screen, since groupDetails() appends
// them to their groups in turn.
QList<SaleDetailBottomSheet::Entry> SaleDetailBottomSheet::detailEntries(const SaleItem &sale,
                                                                        const std::optional<UserInfo> &user) {
    const SaleRoleLabels labels(user);
    const QString unit = sale.weight_unit == 2 ? QStringLiteral("公斤") : QStringLiteral("斤");
    // A sale of type 2 shows its goods name but no quantity, weight, price or total. openModify()
    // and deleteConfirmed() split on the same value.
    const bool quick = sale.type == 2;
    const auto money = [](const QString &text) { return StringExtension::formatCurrency(text); };
    QList<Entry> out;
    out << Entry{QStringLiteral("货品名称"), sale.goods_name};
    if (!quick) {
        out << Entry{QStringLiteral("数量"), sale.count + sale.unit_name};
        if (sale.hasGrossTare()) {
            out << Entry{QStringLiteral("毛重"), sale.gross_weight + unit};
            out << Entry{QStringLiteral("皮重"), sale.tare_weight + unit};
        }
        out << Entry{QStringLiteral("重量"), sale.weight + unit};
        // The price is per counted unit when is_calculate_by_count is 1 and per weight unit
        // otherwise: a sale counted in 箱 ends in /箱, one by weight in /斤 or /公斤.
        out << Entry{QStringLiteral("单价"),
                     money(sale.unit) + QStringLiteral("/") + (sale.is_calculate_by_count == 1 ? sale.unit_name : unit)};
        out << Entry{QStringLiteral("总价"), money(sale.total_amount)};
    }
    // In these four rows the label itself comes from the sale. The name decides whether there is a
    // row; the amount is not looked at.
    if (!sale.add_name_1.isEmpty())
        out << Entry{sale.add_name_1, money(sale.add_amount_1)};
    if (!sale.add_name_2.isEmpty())
        out << Entry{sale.add_name_2, money(sale.add_amount_2)};
    if (!sale.sub_name_1.isEmpty())
        out << Entry{sale.sub_name_1, money(sale.sub_amount_1)};
    if (!sale.sub_name_2.isEmpty())
        out << Entry{sale.sub_name_2, money(sale.sub_amount_2)};
    out << Entry{labels.shouldAmountLabel(), money(sale.should_amount)};
    out << Entry{labels.realAmountLabel(), money(sale.real_amount)};
    out << Entry{QStringLiteral("欠款"), money(sale.debt)};
    // A date of 0 means no repayment yet and must not be formatted as a time. detailRow() mutes
    // exactly this text.
    out << Entry{QStringLiteral("还款日期"),
                 sale.repay_date == 0 ? QStringLiteral("未还款") : dateText(sale.repay_date, QStringLiteral("yy-MM-dd HH:mm"))};
    // An open sale gets no status row at all; its debt row has to tell.
    if (isSettled(sale))
        out << Entry{QStringLiteral("状态"), QStringLiteral("已结清")};
    out << Entry{QStringLiteral("记账日期"), dateText(sale.sale_date, QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
    out << Entry{QStringLiteral("操作日期"), sale.getDateFromTimestamp()};
    out << Entry{QStringLiteral("操作人"), sale.operator_name};
    out << Entry{QStringLiteral("备注"), sale.note};
    return out;
}

QList<SaleDetailBottomSheet::Group> SaleDetailBottomSheet::groupDetails(const QList<Entry> &entries,
                                                                       const std::optional<UserInfo> &user) {
    const SaleRoleLabels labels(user);
    static const QStringList kGoods{QStringLiteral("货品名称"), QStringLiteral("数量"), QStringLiteral("毛重"),
                                    QStringLiteral("皮重"), QStringLiteral("重量"), QStringLiteral("单价"),
                                    QStringLiteral("总价")};
    // Not static like the two other lists: the first two labels depend on the user, who can change
    // while the program runs.
    const QStringList amounts{labels.shouldAmountLabel(), labels.realAmountLabel(), QStringLiteral("欠款"),
                              QStringLiteral("还款日期"), QStringLiteral("状态")};
    static const QStringList kTimes{QStringLiteral("记账日期"), QStringLiteral("操作日期"), QStringLiteral("操作人"),
                                    QStringLiteral("备注")};
    // The positions matter: the loop below picks a group by its number, 0 to 3, and the order here
    // is the order of the cards.
    QList<Group> groups{{QStringLiteral("货品信息"), {}},
                        {QStringLiteral("附加项"), {}},
                        {QStringLiteral("金额"), {}},
                        {QStringLiteral("时间与备注"), {}}};
    for (const Entry &e : entries) {
        // The extras are the default because their labels come from the sale and cannot be listed.
        // A new fixed label has to be entered in one of the lists above, or its row ends up among
        // the extras.
        int g = 1;
        if (kGoods.contains(e.label))
            g = 0;
        else if (amounts.contains(e.label))
            g = 2;
        else if (kTimes.contains(e.label))
            g = 3;
        groups[g].entries << e;
    }
    // Empty groups go only after the sorting, since the numbers above are positions in the full
    // list. A sale without extras then shows no empty card for them.
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const Group &g) { return g.entries.isEmpty(); }),
                 groups.end());
    return groups;
}

// ---- the sheet -----------------------------------------------------------------------------------

SaleDetailBottomSheet::SaleDetailBottomSheet(const SaleItem &detailItem, std::function<void()> onDeleted,
                                             bool showDelete, bool showModify, QWidget *parent)
    : QWidget(parent), m_item(detailItem), m_onDeleted(std::move(onDeleted)), m_showDelete(showDelete),
      m_showModify(showModify) {
    setObjectName(QStringLiteral("SaleDetailBottomSheet"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // Title and amount labels depend on the user, so a change of user needs a new body.
    if (StateContainer *c = StateContainer::instance())
        m_subscriptions << c->subscribe(UserProviders::userInfo, this, [this] { rebuild(); });
    new WindowSizeFollower(this, [this] { followWindow(); });
    // Runs before the first rebuild() so that the layout flags are set when the body is built.
    // There is no body yet, so this call does not build one itself.
    followWindow();
    rebuild();
}

SaleDetailBottomSheet::~SaleDetailBottomSheet() = default;

SaleDetailBottomSheet *SaleDetailBottomSheet::show(QWidget *context, const SaleItem &detailItem,
                                                   std::function<void()> onDeleted, bool showDelete, bool showModify,
                                                   int cornerRadius) {
    auto *sheet = new SaleDetailBottomSheet(detailItem, std::move(onDeleted), showDelete, showModify);
    // Set after construction, which is early enough: the radius is read only when the sheet is
    // painted.
    sheet->m_radius = cornerRadius;
    OverlayHost::SheetOptions options;
    options.barrierDismissible = true;
    // The card is 760 wide at most, plus the margin of 16 on either side that followWindow() sets;
    // sizeHint() asks for the same sum.
    options.maxWidth = [](int width) { return KitMetrics::isWide(width) ? 760 + 32 : width; };
    OverlayLayer *layer = OverlayHost::of(context)->showBottomSheet(sheet, options);
    // Run again because the constructor's call came before the sheet was in a layer, when there
    // was no layer whose kind could be set.
    sheet->followWindow();
    if (layer && sheet->m_landscape)
        layer->setKind(OverlayLayer::Kind::Dialog);
    return sheet;
}

// Runs at construction, once the sheet is shown and on changes of the window size. It sets the
// flags that sizeHint(), rebuild() and paintEvent() read, so they are brought up to date here
// first.
void SaleDetailBottomSheet::followWindow() {
    const QSize win = KitMetrics::windowSize(this);
    const bool landscape = DebtAdaptiveLayout::isLandscapePhone(win);
    const bool wide = KitMetrics::isWide(win.width());
    // On a landscape phone the user's font scale is kept between 0.8 and 1.12, so a setting of 1.3
    // gives 1.12; otherwise the window's width decides.
    const double scale = landscape ? std::clamp(KitHooks::fontScale(), 0.8, 1.12)
                                   : SettingsAdaptiveLayout::pageTextScale(win.width());
    TextScaleScope::setScale(this, scale);
    // Only a change of layout rebuilds. A resize within the same layout keeps the body, and with
    // it the scroll position.
    if (landscape != m_landscape || wide != m_wide) {
        m_landscape = landscape;
        m_wide = wide;
        if (m_body)
            rebuild();
    }
    if (OverlayLayer *layer = OverlayLayer::containing(this))
        layer->setKind(m_landscape ? OverlayLayer::Kind::Dialog : OverlayLayer::Kind::BottomSheet);
    // Only the wide sheet stands free of the window's edges. paintEvent() takes these margins off
    // the rectangle to find the card.
    const QMargins margins = !m_landscape && m_wide ? QMargins(16, 0, 16, 16) : QMargins();
    layout()->setContentsMargins(margins);
    updateGeometry();
}

// A landscape window of 800 by 360 gives 784 by 352, and a narrow one of 400 by 800 gives 400 by
// 720.
QSize SaleDetailBottomSheet::sizeHint() const {
    const QSize win = KitMetrics::windowSize(this);
    if (m_landscape)
        return {win.width() - 16, win.height() - 8};
    if (!m_wide)
        return {win.width(), int(win.height() * 0.9)};
    // Wide: as tall as the content, up to the cap.
    const int content = m_body ? m_body->sizeHint().height() + 16 : 400;
    // In a window 900 high the cap is 846; longer content scrolls inside the body.
    return {760 + 32, std::min(content, int(win.height() * 0.94))};
}

void SaleDetailBottomSheet::rebuild() {
    if (m_body) {
        layout()->removeWidget(m_body);
        // The old body lives on until control is back in the event loop, since the call may come
        // from one of its own widgets. It is hidden so that it does not show beside the new one
        // meanwhile.
        m_body->deleteLater();
        m_body->hide();
    }
    m_body = m_landscape ? buildLandscape() : buildPortrait();
    layout()->addWidget(m_body);
    // The texts of the new body were made after the scale was set, so it has to be applied to them
    // here.
    TextScaleScope::refresh(this);
    updateGeometry();
    if (OverlayLayer *layer = OverlayLayer::containing(this))
        layer->setKind(m_landscape ? OverlayLayer::Kind::Dialog : OverlayLayer::Kind::BottomSheet);
}

QWidget *SaleDetailBottomSheet::buildSections(int gap) {
    // Read once and passed to both functions. With two different users the amount labels of one
    // would not match those of the other, and the amounts would land among the extras.
    const std::optional<UserInfo> user = signedIn();
    // Has no parent yet: the caller hands it to scroller(), whose scroll area takes ownership.
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(gap);
    for (const Group &g : groupDetails(detailEntries(m_item, user), user)) {
        auto *section = new DetailSection(g.title, box);
        section->setObjectName(QStringLiteral("detailSection"));
        section->setAccessibleName(g.title);
        for (const Entry &e : g.entries)
            section->addRow(detailRow(e, section));
        col->addWidget(section);
    }
    if (!m_item.img_url.isEmpty()) {
        auto *section = new DetailSection(QStringLiteral("图片"), box);
        section->setObjectName(QStringLiteral("imageSection"));
        auto *row = new QWidget(section);
        auto *lay = new QHBoxLayout(row);
        lay->setContentsMargins(10, 8, 10, 8);
        auto *label = new KitText(QStringLiteral("附件"), 14, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, row);
        lay->addWidget(label);
        lay->addStretch(1);
        lay->addWidget(new Thumbnail(m_item.img_url, row));
        section->addRow(row);
        col->addWidget(section);
    }
    // The scroll area stretches the box to its own height; this takes up the spare room, so the
    // cards stay at the top at their natural height.
    col->addStretch(1);
    m_sections = box;
    return box;
}

QWidget *SaleDetailBottomSheet::buildActionBar() {
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The colour is captured by value because the style function is kept by the button after this
    // call. Each button is later added with a stretch of 1, so those present share the bar evenly.
    const auto button = [bar](const QString &text, QColor color, std::function<void()> onPressed) {
        auto *b = new StyledButton(
            text,
            [color](const QWidget *w) {
                ButtonStyle s = EntityControlStyles::semanticOutlined(w, color);
                s.fontPx = 14;
                s.fontWeight = 600;
                s.minWidth = -1;
                s.contentAlign = Qt::AlignCenter;
                return s;
            },
            std::move(onPressed), bar);
        b->setClickOnEnter(true);
        return b;
    };
    // The old buttons go with the old body, and one that is not wanted is not made again, so the
    // pointers are cleared before the tests.
    m_modify = m_delete = nullptr;
    if (m_showModify) {
        m_modify = button(QStringLiteral("修改"), kModifyBlue, [this] { openModify(); });
        m_modify->setObjectName(QStringLiteral("modifyButton"));
        row->addWidget(m_modify, 1);
    }
    if (m_showDelete) {
        m_delete = button(QStringLiteral("删除"), kDeleteRed, [this] { confirmDelete(); });
        m_delete->setObjectName(QStringLiteral("deleteButton"));
        row->addWidget(m_delete, 1);
    }
    m_log = button(QStringLiteral("日志"), kLogGreen, [this] { openLogs(); });
    m_log->setObjectName(QStringLiteral("logButton"));
    row->addWidget(m_log, 1);
    return bar;
}

namespace {
StyledButton *closeButton(QWidget *parent, QWidget *sheet) {
    auto *close = new StyledButton(
        QStringLiteral("✕"),
        [](const QWidget *w) {
            ButtonStyle s = EntityControlStyles::iconCompact(32);
            s.foreground = entityPalette(w).mutedText;
            s.fontPx = 16;
            return s;
        },
        [sheet] {
            // The layer is looked up at the press and not when the button is made, since the first
            // body is built in the constructor, before the sheet is in a layer.
            if (OverlayLayer *l = OverlayLayer::containing(sheet))
                l->close();
        },
        parent);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setClickOnEnter(true);
    return close;
}

QScrollArea *scroller(QWidget *content) {
    auto *area = new QScrollArea;
    // setWidget() makes the area the owner of the content.
    area->setWidget(content);
    // Lets the content follow the area's width, which the right-aligned values need; with the
    // horizontal bar off, anything wider could not be reached.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextScaleScope::makeTransparent(area);
    return area;
}

QWidget *divider(QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setObjectName(QStringLiteral("sheetDivider"));
    // A plain QWidget paints its Window colour only with this set; the palette below supplies that
    // colour.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, entityPalette(parent).outline);
    line->setPalette(pal);
    return line;
}
}  // namespace

// From top to bottom: title and close button, the scrolling cards, a divider and the buttons. Only
// the scroll area has a stretch, so the rest stays in view however long the record is.
QWidget *SaleDetailBottomSheet::buildPortrait() {
    auto *body = new QWidget(this);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(16, 16, 16, 12);
    col->setSpacing(0);
    auto *header = new QHBoxLayout;
    auto *title = new KitText(SaleDetailBottomSheet::title(signedIn()), 22, 800,
                              [](const QWidget *w) { return entityPalette(w).strongText; }, body);
    title->setObjectName(QStringLiteral("sheetTitle"));
    TextScaleScope::setBasePixelSize(title, 22);
    header->addWidget(title, 1);
    header->addWidget(closeButton(body, this));
    col->addLayout(header);
    col->addSpacing(12);
    QWidget *sections = buildSections(14);
    auto *area = scroller(sections);
    area->setObjectName(QStringLiteral("sheetScroll"));
    col->addWidget(area, 1);
    col->addSpacing(10);
    col->addWidget(divider(body));
    col->addSpacing(10);
    col->addWidget(buildActionBar());
    return body;
}

// Title, buyer and the three main amounts stand in a fixed panel on the left while the full rows
// scroll on the right, so the sums stay in view. The buttons run below both.
QWidget *SaleDetailBottomSheet::buildLandscape() {
    const std::optional<UserInfo> user = signedIn();
    const SaleRoleLabels labels(user);
    auto *body = new QWidget(this);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(12, 12, 12, 10);
    col->setSpacing(8);
    auto *panels = new QHBoxLayout;
    panels->setSpacing(10);

    auto *side = new QWidget(body);
    side->setObjectName(QStringLiteral("landscapeSidePanel"));
    side->setFixedWidth(188);
    auto *sideCol = new QVBoxLayout(side);
    sideCol->setContentsMargins(0, 0, 0, 0);
    sideCol->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *title = new KitText(SaleDetailBottomSheet::title(user), 17, 800,
                              [](const QWidget *w) { return entityPalette(w).strongText; }, side);
    title->setObjectName(QStringLiteral("sheetTitle"));
    head->addWidget(title, 1);
    head->addWidget(closeButton(side, this));
    sideCol->addLayout(head);
    auto *buyer = new KitText(m_item.buyer_name, 15, 600, [](const QWidget *w) { return entityPalette(w).strongText; }, side);
    sideCol->addWidget(buyer);
    struct Metric {
        QString label, value;
        QColor color;
    };
    // The same three amounts appear again among the rows on the right. Each goes with its own
    // colour, used for the strip and for the value.
    const QList<Metric> metrics{
        {labels.shouldAmountLabel(), StringExtension::formatCurrency(m_item.should_amount), kModifyBlue},
        {labels.realAmountLabel(), StringExtension::formatCurrency(m_item.real_amount), kPaidGreen},
        {QStringLiteral("欠款"), StringExtension::formatCurrency(m_item.debt), kDeleteRed}};
    for (const Metric &m : metrics) {
        auto *row = new QWidget(side);
        row->setObjectName(QStringLiteral("landscapeMetric"));
        auto *lay = new QHBoxLayout(row);
        lay->setContentsMargins(0, 4, 0, 4);
        lay->setSpacing(8);
        auto *bar = new QWidget(row);
        bar->setFixedSize(3, 24);
        bar->setAutoFillBackground(true);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, m.color);
        bar->setPalette(pal);
        lay->addWidget(bar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new KitText(m.label, 12, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, row));
        // The colour is copied into the function, because `metrics` ends with this call while the
        // text keeps asking for its colour.
        auto *value = new KitText(m.value, 16, 800,
                                  [c = m.color](const QWidget *w) { return KitInk::readable(c, entityPalette(w).surface); }, row);
        // Of the panel's 188 the strip takes 3 and the gap 8, which leaves 177 for the value, so a
        // long sum has to be scaled down.
        value->setScaleDown(true);
        texts->addWidget(value);
        lay->addLayout(texts, 1);
        sideCol->addWidget(row);
    }
    sideCol->addStretch(1);
    panels->addWidget(side);

    auto *detail = new QWidget(body);
    detail->setObjectName(QStringLiteral("landscapeDetailPanel"));
    auto *detailCol = new QVBoxLayout(detail);
    detailCol->setContentsMargins(0, 0, 0, 0);
    detailCol->setSpacing(6);
    detailCol->addWidget(new KitText(QStringLiteral("详细信息"), 15, 700,
                                     [](const QWidget *w) { return entityPalette(w).strongText; }, detail));
    detailCol->addWidget(divider(detail));
    // Takes the rest of the height, so the heading and its divider stay put while the cards
    // scroll.
    detailCol->addWidget(scroller(buildSections(12)), 1);
    panels->addWidget(detail, 1);
    col->addLayout(panels, 1);
    col->addWidget(divider(body));
    col->addWidget(buildActionBar());
    return body;
}

void SaleDetailBottomSheet::paintEvent(QPaintEvent *) {
    // The widget covers the margins as well; only the part within them is painted, and the rest
    // shows what lies behind.
    const QRectF card = QRectF(rect()).marginsRemoved(layout()->contentsMargins());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The radius given to show() counts only for the narrow sheet on the window's bottom edge; the
    // two free-standing forms use 16.
    const qreal r = m_landscape || m_wide ? 16 : m_radius;
    if (m_landscape || m_wide) {
        path.addRoundedRect(card, r, r);
    } else {
        // Rounded top corners only.
        path.addRoundedRect(card.adjusted(0, 0, 0, r), r, r);
        // The rounded rectangle was made r taller, so its lower corners lie below the card, and
        // this cuts them off. With a card 600 high and r at 20, the shape is 620 high and the cut
        // at 600 leaves square corners at the bottom.
        path = path.intersected([&] {
            QPainterPath clip;
            clip.addRect(card);
            return clip;
        }());
    }
    const EntityThemePalette pal = entityPalette(this);
    p.fillPath(path, pal.surface);
    p.setPen(QPen(pal.outline, 1));
    p.drawPath(path);
}

// ---- actions ---------------------------------------------------------------------------------------

void SaleDetailBottomSheet::openModify() {
    // The two kinds of record have separate pages; type 2 is the one detailEntries() shows without
    // quantity and price.
    const QString path =
        m_item.type == 2 ? QStringLiteral("/modify_simple_record_page") : QStringLiteral("/modify_detail_record_page");
    // The whole record travels with the route, as a QVariant under the key detailItem, so SaleItem
    // has to stay a type that QVariant can hold.
    NavigatorUtils::push(this, path, {.arguments = QVariantMap{{QStringLiteral("detailItem"), QVariant::fromValue(m_item)}}});
}

void SaleDetailBottomSheet::openLogs() {
    NavigatorUtils::push(this, QStringLiteral("/modify_debt_log_page"),
                         {.arguments = RouteIds::saleChanges(m_item.buyer_name, m_item.id)});
}

void SaleDetailBottomSheet::confirmDelete() {
    // The dialog's callback may run when the sheet is already gone, so it holds a QPointer and not
    // `this`.
    QPointer<SaleDetailBottomSheet> self(this);
    (void)KitDialogs::showConfirmDialog(this, QStringLiteral("确定删除这条记录吗？"), [self] {
        if (self)
            self->deleteConfirmed();
    });
    // The dialog just opened is looked up as the host's top layer, so this has to come right after
    // the opening. deleteConfirmed() needs it to lock its button and to close it.
    if (OverlayHost *host = OverlayHost::existing(this))
        if (OverlayLayer *top = host->topLayer())
            m_confirm = top->findChild<BaseDialog *>();
}

void SaleDetailBottomSheet::deleteConfirmed() {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return;
    // One press per outcome: 确定 waits for the reply.
    if (m_confirm && m_confirm->confirmButton())
        m_confirm->confirmButton()->setEnabled(false);
    // The reply may come after the sheet and the dialog are gone. The callbacks therefore hold
    // QPointers and their own copy of onDeleted, and read no member through `this`.
    QPointer<SaleDetailBottomSheet> self(this);
    QPointer<BaseDialog> dialog = m_confirm;
    std::function<void()> onDeleted = m_onDeleted;
    // The delete goes through the same call as a change of the sale: the id names the record and
    // is_delete set to 1 asks for its removal.
    const JsonValue params{{QStringLiteral("id"), m_item.id}, {QStringLiteral("is_delete"), 1}};
    c->notifier(AddSaleProvider::addSaleState)
        .modifySaleData(
            params,
            [self, dialog, onDeleted](const JsonValue &) {
                if (self) {
                    // The dialog lies on top of the sheet and is closed first. Either may be gone
                    // already, so each has its own test.
                    if (dialog)
                        dialog->close();
                    if (OverlayLayer *sheet = OverlayLayer::containing(self))
                        sheet->close();
                }
                // The reloads and the refresh flags run whether the sheet is still there or not.
                if (onDeleted)
                    onDeleted();
            },
            [self, dialog](int code, const QString &msg) {
                // Comes before the test below, so that 确定 can be pressed again after every
                // failure, a busy or cancelled call included.
                if (dialog && dialog->confirmButton())
                    dialog->confirmButton()->setEnabled(true);
                // Busy and cancelled calls end without a message, and so does any failure once the
                // sheet is gone, as the user has left the record.
                if (!self || code == AddSaleNotifier::kBusyCode || code == ExceptionHandle::Codes::kCancel)
                    return;
                Toast::showFailure(msg, QStringLiteral("删除失败"));
            },
            m_item.type == 2 ? 5 : 4, m_item);
}
