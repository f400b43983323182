/*
 * Shows a buyer's debt records with selection, filters and repayment, as a card list on the phone
 * form and as a spreadsheet table on the tablet form. Both forms are built once and share a stack
 * with a loading skeleton; relayout chooses between them. Rows and selection flags live in the
 * shared debtBuyerDetailState holder: taps and drags go to its notifier, and the subscription
 * brings the result back through onStateChanged, which syncs the rows, then the header, then the
 * visible page. Filter fields edit pending values that become applied ones when a search fetches.
 * The holder may carry another buyer's data, so ids are compared before its rows are used.
 */
#include "home/page/debt/buyer_debt_detail_debt_view.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

#include "common/user_providers.h"
#include "data/buyer_detail_provider.h"
#include "data/data_refresh_utils.h"
#include "data/debt_buyer_provider.h"
#include "util/money_text.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_spinner.h"
#include "pages/parts/entity_surface_card.h"
#include "home/page/debt/buyer_debt_entry_tile.h"
#include "home/page/debt/buyer_debt_repay_bar.h"
#include "home/page/debt/buyer_debt_table_select.h"
#include "pages/metrics/debt_adaptive_layout.h"
#include "pages/dialogs/sale_detail_bottom_sheet.h"
#include "pages/pickers/goods_picker_sheet.h"
#include "pages/reports/statistic_sale_item_table_config.h"
#include "pages/reports/statistic_status_views.h"
#include "home/provider/home_provider.h"
#include "state/state_container.h"
#include "util/mo_date_utils.h"
#include "util/string_extension.h"
#include "widgets/app_list_view.h"
#include "widgets/date_range_picker_dialog.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/kit_text.h"
#include "widgets/line_icon.h"
#include "widgets/load_more_footer.h"
#include "widgets/overlay_host.h"
#include "widgets/sale_image_button.h"
#include "widgets/search_text_field.h"
#include "widgets/text_scale_scope.h"

namespace {

const QColor kAccent = QColor::fromRgba(BuyerDebtEntryTile::kAccent);
const QColor kFilterAmber = QColor::fromRgba(0xFF8A5B00);
const QColor kDotRed = QColor::fromRgba(0xFFC62828);
constexpr int kLongPressMs = 450;

// The pointer leads into the holder's own state, so it follows that state's lifetime: fetch it
// again in each method instead of storing it. It is null when there is no container, which callers
// reached outside onStateChanged have to check.
const DebtBuyerDetailState *holderState(StateContainer *c) {
    return c ? &c->holder(BuyerDetailProvider::debtBuyerDetailState).state() : nullptr;
}

// The table over the holder's rows, built by row number.
class DebtTable : public StatisticSpreadsheetListBase {
public:
    using StatisticSpreadsheetListBase::StatisticSpreadsheetListBase;
    // keptRows is the number of leading rows that are unchanged since the last call; syncRows
    // passes the old row count when a further page was appended and 0 when the rows were replaced.
    void setArguments(StatisticTableArgs args, int keptRows) { setTableArguments(std::move(args), keptRows); }
};

// A small pill of the list header: an icon drawn by `icon`, the label in the accent colour and,
// with `dot`, a red dot at the icon's corner.
ButtonStyle pillStyle(const QWidget *w, const QColor &accent) {
    ButtonStyle s;
    s.background = entityTintedBackground(w, accent, 0.2, 0.08);
    s.foreground = accent;
    s.border = KitMetrics::withAlpha(accent, 0.35);
    s.radius = 14;
    s.minHeight = 28;
    // The left padding of 30 leaves room for the icon that PillButton paints from x 10 to 24, with
    // a gap of 6 before the label. Users of this style without an icon override the padding, as
    // the clear button does.
    s.padding = QMargins(30, 0, 10, 0);
    s.fontPx = 12;
    s.fontWeight = 700;
    return s;
}

// The label is drawn by StyledButton and the icon and dot are painted on top of it, so both can
// change without rebuilding the style. The style is a function of the widget because its tint is
// worked out for the widget it is shown on.
class PillButton : public StyledButton {
public:
    using IconPainter = std::function<void(QPainter *, const QRectF &, const QColor &)>;
    PillButton(const QString &text, QColor accent, IconPainter icon, std::function<void()> onPressed, QWidget *parent)
        : StyledButton(text, [accent](const QWidget *w) { return pillStyle(w, accent); },
                       std::move(onPressed), parent),
          m_accent(accent), m_icon(std::move(icon)) {
        setClickOnEnter(true);
    }
    void setLabel(const QString &text) { setText(text); }
    void setIcon(IconPainter icon) {
        m_icon = std::move(icon);
        update();
    }
    void setDot(bool on) {
        m_dot = on;
        update();
    }
    bool dot() const { return m_dot; }

protected:
    void paintEvent(QPaintEvent *e) override {
        StyledButton::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Fixed at x 10 to match the left padding in pillStyle, and centred vertically: at a
        // height of 28 the 14 px box starts at y 7.
        const QRectF icon(10, (height() - 14) / 2.0, 14, 14);
        // The icon in its label's ink: the accent as it reads on the pill.
        if (m_icon)
            m_icon(&p, icon, isEnabled() ? paintedForeground() : m_accent);
        if (m_dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(kDotRed);
            // The dot straddles the icon's top right corner. With the icon at x 10 to 24 and y 7
            // to 21, it covers x 21 to 27 and y 5 to 11, which stays left of the label at x 30.
            p.drawEllipse(QRectF(icon.right() - 3, icon.top() - 2, 6, 6));
        }
    }

private:
    QColor m_accent;
    IconPainter m_icon;
    bool m_dot = false;
};

// The shape follows the given box, so the header pill and the badge share it. The brush is the
// caller's, and save and restore keep the round-capped pen from leaking into what the caller draws
// next. The stem ends 1.5 px lower on its right side, which gives the funnel its slanted tip.
void paintFunnel(QPainter *p, const QRectF &r, const QColor &c) {
    p->save();
    p->setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(r.left() + 1, r.top() + 2);
    path.lineTo(r.right() - 1, r.top() + 2);
    path.lineTo(r.center().x() + 1.5, r.center().y() + 1);
    path.lineTo(r.center().x() + 1.5, r.bottom() - 1);
    path.lineTo(r.center().x() - 1.5, r.bottom() - 2.5);
    path.lineTo(r.center().x() - 1.5, r.center().y() + 1);
    path.closeSubpath();
    p->drawPath(path);
    p->restore();
}

// Also handed to the table as the icon painter of its row action, so it sets its own antialiasing,
// pen and brush instead of relying on the caller. A quadratic curve reaches only halfway to its
// control point: in a 14 px box the lids span y 3.5 to 10.5, and the pupil has a radius of about
// 2.
void paintEye(QPainter *p, const QRectF &r, const QColor &c) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(c, 1.5));
    p->setBrush(Qt::NoBrush);
    QPainterPath eye;
    eye.moveTo(r.left(), r.center().y());
    eye.quadTo(r.center().x(), r.top(), r.right(), r.center().y());
    eye.quadTo(r.center().x(), r.bottom(), r.left(), r.center().y());
    p->drawPath(eye);
    p->drawEllipse(r.center(), r.width() * 0.14, r.width() * 0.14);
    p->restore();
}

// The applied-filter bar's amber, and that amber over the page: the ground its chips and its clear
// button are read on.
QColor appliedBarFill(const QWidget *w) { return entityTintedBackground(w, QColor::fromRgba(0xFFF3B23C), 0.16, 0.12); }
QColor appliedBarGround(const QWidget *w) { return KitColors::over(appliedBarFill(w), entityPageBackgroundColor(w)); }

// The funnel before "当前筛选": a mark, not a control. It wears the filter pill's tint and
// outline, the funnel in the amber as it shows on that tint over the bar.
class FilterBadge : public QWidget {
public:
    explicit FilterBadge(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("appliedFilterBadge"));
        setFixedSize(26, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ButtonStyle s = pillStyle(this, kFilterAmber);
        // The half-pixel inset puts the centre of a 1 px outline on pixel centres, so it stays
        // sharp and is not cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The border is dereferenced without a check because pillStyle sets it for each style it
        // returns; a style from elsewhere would need a test first.
        p.setPen(QPen(*s.border, s.borderWidth));
        p.setBrush(s.background);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        paintFunnel(&p, QRectF((width() - 14) / 2.0, (height() - 14) / 2.0, 14, 14),
                    KitInk::iconInk(kFilterAmber, s.background, appliedBarGround(this)));
    }
};

// A chip of the applied-filter bar: the label over its value (two lines at most), 168 wide at most.
class FilterChip : public QWidget {
public:
    FilterChip(const QString &label, const QString &value, QColor accent, QWidget *parent)
        : QWidget(parent), m_label(label), m_value(value), m_accent(accent) {
        setObjectName(QStringLiteral("filterChip"));
        setAccessibleName(label + QStringLiteral(" ") + value);
        // Fixed in both directions so the row layout gives the chip exactly its sizeHint, on which
        // the one-line or two-line height depends.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The width is the wider of label and value plus 24 (two paddings of 10 and 4 spare), capped
    // at 168. The value gets a second line once it is wider than 148, the inner width at that cap.
    // A value 100 wide gives a chip of 124 with one line, if the label is no wider; a value 200
    // wide gives 168 with two lines. paintEvent uses the same paddings, so change both together.
    QSize sizeHint() const override {
        const double s = TextScaleScope::of(this);
        const QFontMetricsF fm(KitMetrics::font(12 * s, 600));
        const int w = int(std::min<qreal>(168, 24 + std::max(fm.horizontalAdvance(m_value),
                                                             QFontMetricsF(KitMetrics::font(12 * s)).horizontalAdvance(m_label))));
        return {w, int(16 * s + fm.height() * (fm.horizontalAdvance(m_value) > 148 ? 2 : 1) + 12)};
    }
    QString value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override {
        const double s = TextScaleScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor fill = entityTintedBackground(this, m_accent, 0.18, 0.08);
        // The text is read on three layers: the chip's tint over the bar's amber over the page.
        // They are flattened into one colour here so that the label's ink can be chosen against
        // what is really seen.
        const QColor ground = KitColors::over(fill, appliedBarGround(this));
        p.setPen(QPen(KitMetrics::withAlpha(m_accent, 0.3), 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setPen(KitInk::colorOn(KitInk::Role::muted, ground));
        p.setFont(KitMetrics::font(12 * s));
        p.drawText(QRectF(10, 5, width() - 20, 16 * s), Qt::AlignLeft | Qt::AlignVCenter, m_label);
        QFont f = KitMetrics::font(12 * s, 600);
        p.setFont(f);
        p.setPen(KitInk::markInk(m_accent, fill, appliedBarGround(this)));
        const QRectF valueBox(10, 5 + 16 * s, width() - 20, height() - 10 - 16 * s);
        // Elision measures a single line, so the budget is twice the box width, less 8 for the
        // space a wrap can leave at the end of the first line. A box 148 wide allows 288 before
        // the ellipsis appears.
        p.drawText(valueBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
                   QFontMetricsF(f).elidedText(m_value, Qt::ElideRight, valueBox.width() * 2 - 8));
    }

private:
    QString m_label, m_value;
    QColor m_accent;
};

// The amber box of the applied filters.
class AppliedFilterBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(KitMetrics::withAlpha(kFilterAmber, 0.3), 1));
        p.setBrush(appliedBarFill(this));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// The phone filter sheet: the surface with rounded top corners.
class FilterSheet : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The shape is extended 16 px below the widget, so its lower rounded corners fall outside
        // and are clipped. What remains visible is rounded at the top and square at the bottom.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 16), 16, 16);
        p.fillPath(path, entityPalette(this).surface);
    }
};

// The dates are written in the given format with the joiner between them: the filter fields use
// full dates with " ~ ", the applied chip uses month and day with " - ". A missing range gives an
// empty string, so a caller that needs a placeholder supplies its own.
QString rangeText(const std::optional<DebtDateRange> &range, const QString &format, const QString &joiner) {
    if (!range)
        return {};
    return range->first.toString(format) + joiner + range->second.toString(format);
}

}  // namespace

// Shows the applied-filter bar at its full height inside a clip whose height eases to the
// bar's (or to nothing), so the list below slides instead of jumping.
class DebtFilterBarReveal : public QWidget {
public:
    static constexpr int kSizeMs = 220;

    // Takes the bar as a child, since a child is clipped to its parent and the bar can then keep
    // its full height while this widget is shorter. The last line sets height 0 while closed, so
    // the reveal starts hidden.
    DebtFilterBarReveal(QWidget *bar, QWidget *parent) : QWidget(parent), m_bar(bar) {
        m_bar->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_anim = new QVariantAnimation(this);
        m_anim->setDuration(kSizeMs);
        m_anim->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setHeightNow(v.toInt()); });
        // Repeats the end value when the run completes, so the height lands exactly on its target
        // and a finished close goes through the hiding step in setHeightNow.
        connect(m_anim, &QVariantAnimation::finished, this, [this] { setHeightNow(m_anim->endValue().toInt()); });
        setHeightNow(0);
    }

    // Can be called at any time, also during a run and with an unchanged state. A run already
    // heading for the right height is left alone, and one heading elsewhere restarts from the
    // height now shown. If a bar 60 high is reopened when its closing has reached 24, it grows
    // from 24 to 60 without a jump.
    void setOpen(bool open) {
        m_open = open;
        if (open) {
            // A finished close has hidden this widget, so it must be shown before the height can
            // be seen to grow.
            show();
            m_bar->show();
        }
        const int to = targetHeight();
        if (m_anim->state() == QAbstractAnimation::Running) {
            if (m_anim->endValue().toInt() == to)
                return;
            m_anim->stop();
        } else if (to == m_height) {
            // Nothing to animate, but the call still matters: when closed at height 0 it hides the
            // widget again and so takes its spacing out of the column.
            setHeightNow(to);
            return;
        }
        m_anim->setStartValue(m_height);
        m_anim->setEndValue(to);
        m_anim->start();
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        // The bar gets its full height whatever the height of this widget; the difference is what
        // the clip cuts off during the animation.
        m_bar->setGeometry(0, 0, width(), barHeight());
        // A new width can change the bar's height: follow it, or aim the running change at it.
        const int to = targetHeight();
        if (m_anim->state() == QAbstractAnimation::Running)
            m_anim->setEndValue(to);
        else if (to != m_height)
            setHeightNow(to);
    }

private:
    // heightForWidth returns -1 for a widget whose height does not depend on its width, and in
    // that case the size hint decides.
    int barHeight() const {
        const int h = m_bar->heightForWidth(width());
        return h >= 0 ? h : m_bar->sizeHint().height();
    }
    int targetHeight() const { return m_open ? barHeight() : 0; }
    void setHeightNow(int h) {
        // Stored before setFixedHeight because that call can lead straight into resizeEvent, which
        // compares the target with m_height. With the old value still there it would set the
        // height a second time.
        m_height = h;
        setFixedHeight(h);
        // Closed and shrunk away: out of the column, so its spacing goes too.
        if (h == 0 && !m_open)
            hide();
    }

    QWidget *m_bar;
    QVariantAnimation *m_anim;
    bool m_open = false;
    int m_height = -1;
};

// Both panels exist before the subscriptions are made, because onStateChanged and updateTableArgs
// touch widgets of both forms whichever one is visible. The skeleton is added first, and a stacked
// layout makes its first widget the current one, so it shows until a state for this buyer arrives.
BuyerDebtDetailDebtView::BuyerDebtDetailDebtView(std::optional<DebtBuyerItem> buyer, QWidget *parent)
    : QWidget(parent), m_state(StateContainer::instance()), m_buyer(std::move(buyer)) {
    setObjectName(QStringLiteral("BuyerDebtDetailDebtView"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_skeleton = new StatisticListLoadingView(QStringLiteral("正在加载欠账记录"), false, this);
    m_phone = buildPhonePanel();
    m_tabletPanel = buildTabletPanel();
    m_stack->addWidget(m_skeleton);
    m_stack->addWidget(m_phone);
    m_stack->addWidget(m_tabletPanel);

    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    // The press data is checked again when the timer fires: a release sets m_pressItem to -1, and
    // a press on the image chip opens a picture instead of starting a selection.
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        if (m_pressItem >= 0 && !m_pressOnChip)
            onDragSelectStart(m_pressItem);
    });

    if (StateContainer *c = m_state) {
        // The table's columns are worked out from the user info, so a change there rebuilds the
        // table arguments with no rows kept, even though the rows themselves are the same.
        m_subscriptions << c->subscribe(BuyerDetailProvider::debtBuyerDetailState, this, [this] { onStateChanged(); })
                        << c->subscribe(UserProviders::userInfo, this, [this] { updateTableArgs(0); });
    }
    // Run once by hand because the holder may already contain this buyer's rows, in which case no
    // change might follow to trigger the subscription.
    onStateChanged();
    relayout();
}

BuyerDebtDetailDebtView::~BuyerDebtDetailDebtView() = default;

// Builds the filters passed to fetchData. Both end dates are inclusive: the start is the first
// timestamp of the first day and the end is the last timestamp of the last day, so a range of one
// day covers that whole day. An absent range or empty goods name leaves its key out instead of
// sending an empty value.
JsonValue BuyerDebtDetailDebtView::filterMap(qint64 buyerId, const QString &goods,
                                             const std::optional<DebtDateRange> &range) {
    JsonValue map = JsonValue::makeObject();
    map.insert(QStringLiteral("buyer_id"), JsonValue(buyerId));
    if (range) {
        const auto first = MoDateUtils::getDateRangeTimestamps(range->first.year(), range->first.month(), range->first.day());
        const auto last = MoDateUtils::getDateRangeTimestamps(range->second.year(), range->second.month(), range->second.day());
        map.insert(QStringLiteral("start_date"), JsonValue(first.start));
        map.insert(QStringLiteral("end_date"), JsonValue(last.end));
    }
    if (!goods.isEmpty())
        map.insert(QStringLiteral("goods_name"), JsonValue(goods));
    return map;
}

QWidget *BuyerDebtDetailDebtView::appliedFilterArea() const { return m_appliedReveal; }

// Each form has its own bar, so the result changes when relayout switches forms; ask again instead
// of keeping the pointer.
BuyerDebtRepayBar *BuyerDebtDetailDebtView::repayBar() const { return m_tablet ? m_tabletBar : m_phoneBar; }

void BuyerDebtDetailDebtView::setPhoneInset(const QMargins &inset) {
    m_phoneInset = inset;
    // The bottom inset is left out here because the repay bar, not the edge of the panel, comes
    // below the body.
    m_phoneBody->layout()->setContentsMargins(inset.left(), inset.top(), inset.right(), 0);
    applyStackInset();
}

void BuyerDebtDetailDebtView::applyStackInset() {
    // The skeleton has no bar, so it keeps the whole padding.
    m_stack->setContentsMargins(m_stack->currentWidget() == m_skeleton ? m_phoneInset : QMargins());
}

bool BuyerDebtDetailDebtView::showsSkeleton() const { return m_stack->currentWidget() == m_skeleton; }

QString BuyerDebtDetailDebtView::headerCountText() const { return m_count->text(); }

// ---- building ----------------------------------------------------------------------------------

QWidget *BuyerDebtDetailDebtView::buildPhonePanel() {
    auto *panel = new QWidget(this);
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    // The list and its header get a container of their own so that setPhoneInset can pad them
    // while the repay bar below keeps the panel's full width.
    m_phoneBody = new QWidget(panel);
    auto *col = new QVBoxLayout(m_phoneBody);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    outer->addWidget(m_phoneBody, 1);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(2, 0, 2, 0);
    header->setSpacing(8);
    m_count = new KitText(QString(), 15, 700, [](const QWidget *w) { return entityPalette(w).strongText; }, panel);
    m_count->setObjectName(QStringLiteral("debtCount"));
    TextScaleScope::setBasePixelSize(m_count, 15);
    header->addWidget(m_count, 1);
    // The click asks for the opposite of the current all-selected value, so the same button
    // selects and clears. Its label and circle are not changed here; they follow in syncHeader
    // when the new flags come back. syncHeader casts the stored pointer to PillButton, so the
    // button has to stay of that type.
    auto *selectAll = new PillButton(
        QStringLiteral("全选"), kAccent, [](QPainter *p, const QRectF &r, const QColor &c) { paintDebtCheckCircle(p, r, c, false); },
        [c = m_state] {
            if (c)
                c->notifier(BuyerDetailProvider::debtBuyerDetailState).selectAll(!c->read(BuyerDetailProvider::isAllSelected));
        },
        panel);
    selectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_selectAll = selectAll;
    header->addWidget(selectAll);
    auto *filter = new PillButton(QStringLiteral("筛选"), kFilterAmber, paintFunnel, [this] { openFilterSheet(); }, panel);
    filter->setObjectName(QStringLiteral("filterButton"));
    m_filterButton = filter;
    header->addWidget(filter);
    col->addLayout(header);

    // The applied filters.
    m_appliedBar = new AppliedFilterBox(panel);
    m_appliedBar->setObjectName(QStringLiteral("appliedFilterBar"));
    auto *bar = new QVBoxLayout(m_appliedBar);
    bar->setContentsMargins(10, 8, 8, 10);
    bar->setSpacing(6);
    auto *barTop = new QHBoxLayout;
    barTop->addWidget(new FilterBadge(m_appliedBar));
    auto *title = new KitText(QStringLiteral("当前筛选"), 13, 700, [](const QWidget *w) { return entityPalette(w).strongText; },
                              m_appliedBar);
    barTop->addWidget(title, 1);
    auto *clear = new StyledButton(
        QStringLiteral("✕ 清除"),
        [](const QWidget *w) {
            ButtonStyle s = pillStyle(w, kFilterAmber);
            s.background = Qt::transparent;
            s.foreground = KitInk::readable(kFilterAmber, appliedBarGround(w));
            // No icon in front: the text sits in the middle of its outline.
            s.padding = QMargins(12, 0, 12, 0);
            return s;
        },
        [this] { resetFilters(); }, m_appliedBar);
    clear->setObjectName(QStringLiteral("clearFiltersButton"));
    clear->setAccessibleName(QStringLiteral("清除"));
    clear->setClickOnEnter(true);
    barTop->addWidget(clear);
    bar->addLayout(barTop);
    m_appliedChips = new QWidget(m_appliedBar);
    auto *chips = new QHBoxLayout(m_appliedChips);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    // This stretch keeps the chips at the left and has to remain the last item: syncAppliedBar
    // removes items from the front until one is left and inserts new chips before it.
    chips->addStretch(1);
    bar->addWidget(m_appliedChips);
    m_appliedReveal = new DebtFilterBarReveal(m_appliedBar, panel);
    col->addWidget(m_appliedReveal);

    // The cards.
    m_list = new AppListView(panel);
    m_list->setObjectName(QStringLiteral("debtList"));
    m_list->setAccessibleName(QStringLiteral("欠账记录"));
    m_list->setRowInsets(1, int(BuyerDebtEntryTile::kRowGap));
    // The list asks for heights through rowHeight, which caches them. Whatever changes the width,
    // the text scale or the rows has to clear that cache as well.
    m_list->setItemExtentBuilder([this](int item) { return rowHeight(item); });
    m_list->setRowPainter([this](QPainter *p, const QRect &rect, int item, const AppListView::RowState &st) {
        const QList<SaleItem> &shown = rows();
        // The list can still hold its old item count while rows() is already empty, for example
        // when the holder has moved on to another buyer, so the index is checked on each paint.
        // The flags list is checked separately because it may be shorter than the rows.
        if (item < 0 || item >= shown.size())
            return;
        const bool on = item < m_flags.size() && m_flags.at(item);
        BuyerDebtEntryTile::paint(p, QRectF(rect), shown.at(item), item, on, m_list, TextScaleScope::of(m_list), st.pressed);
    });
    // Returns a new builder on each call, so that both swipe directions offer the same action. The
    // sale is copied into the action, so a reload between the swipe and the tap cannot make it
    // open another record.
    const auto detailAction = [this]() {
        QPointer<BuyerDebtDetailDebtView> self(this);
        return [self](int item) -> QList<SwipeAction> {
            if (!self || item < 0 || item >= self->rows().size())
                return {};
            const SaleItem sale = self->rows().at(item);
            return {SwipeAction{QStringLiteral("详情"), kAccent,
                                [self, sale](int) {
                                    if (self)
                                        self->showDetailDialog(sale);
                                },
                                80, 18}};
        };
    };
    m_list->setSwipeActions(detailAction());
    m_list->setLeadingSwipeActions(detailAction());
    connect(m_list, &AppListView::itemClicked, this, [c = m_state](int item) {
        if (c)
            c->notifier(BuyerDetailProvider::debtBuyerDetailState).selectDebt(item);
    });
    // The image chip, the drag handle and long-press selection are all handled in eventFilter,
    // ahead of the list's own mouse handling.
    m_list->viewport()->installEventFilter(this);
    m_list->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_phoneStatus = new StatisticQueryStatusView(m_list, QStringLiteral("正在加载欠账记录"), false, panel);
    col->addWidget(m_phoneStatus, 1);

    // Without a buyer the bar gets a default item. The callback goes through a QPointer because a
    // result may arrive after this view has been destroyed.
    m_phoneBar = new BuyerDebtRepayBar(true, m_buyer.value_or(DebtBuyerItem()),
                                       [self = QPointer<BuyerDebtDetailDebtView>(this)](const QVariant &r) {
                                           if (self)
                                               self->onRepayResult(r);
                                       },
                                       panel);
    outer->addWidget(m_phoneBar);
    setTabOrder(m_selectAll, m_filterButton);
    setTabOrder(m_filterButton, m_list);
    return panel;
}

QWidget *BuyerDebtDetailDebtView::buildTabletPanel() {
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *top = new QWidget(inner);
    // The figures and the filters share one row where the card is wide enough (relayout).
    auto *topCol = new QBoxLayout(QBoxLayout::TopToBottom, top);
    // Kept as a QBoxLayout, not a QVBoxLayout, because relayout turns its direction at run time.
    m_tabletTop = topCol;
    topCol->setContentsMargins(16, 6, 16, 6);
    topCol->setSpacing(10);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(10);
    auto *icon = new LineIcon(LineIcon::Kind::bill, 18,
                              [](const QWidget *) { return KitInk::iconInk(kAccent, Qt::transparent, KitTheme::hardestSurface()); }, top);
    figures->addWidget(icon);
    figures->addWidget(new KitText(QStringLiteral("欠账记录"), 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; }, top));
    const auto divider = [top] {
        auto *d = new QWidget(top);
        d->setFixedSize(1, 14);
        d->setAutoFillBackground(true);
        QPalette pal = d->palette();
        pal.setColor(QPalette::Window, entityPalette(top).outline);
        d->setPalette(pal);
        return d;
    };
    figures->addWidget(divider());
    m_tabletCount = new KitText(QString(), 13, 400, [](const QWidget *w) { return entityPalette(w).mutedText; }, top);
    m_tabletCount->setScaleDown(true);
    figures->addWidget(m_tabletCount);
    figures->addWidget(divider());
    m_tabletSelected = new KitText(QString(), 13, 600, [](const QWidget *) { return KitInk::color(KitInk::Role::remaining); }, top);
    m_tabletSelected->setObjectName(QStringLiteral("tabletSelected"));
    m_tabletSelected->setScaleDown(true);
    figures->addWidget(m_tabletSelected);
    m_tabletAmount = new KitText(QString(), 15, 800, [](const QWidget *) { return KitInk::color(KitInk::Role::debtStrong); }, top);
    m_tabletAmount->setScaleDown(true);
    figures->addWidget(m_tabletAmount);
    figures->addStretch(1);
    topCol->addLayout(figures);
    auto *line = new QWidget(top);
    line->setFixedHeight(1);
    // relayout finds the line by this name, gives it its colour and hides it when figures and
    // filters share a row. Renaming it here alone would leave it uncoloured and permanently in the
    // layout.
    line->setObjectName(QStringLiteral("topDivider"));
    topCol->addWidget(line);
    topCol->addWidget(buildFilterPanel(false, top));
    col->addWidget(top);

    m_table = new DebtTable(inner);
    m_table->setObjectName(QStringLiteral("debtTable"));
    // The panel card is its frame.
    m_table->setEmbedded(true);
    m_tableStatus = new StatisticQueryStatusView(m_table, QStringLiteral("正在加载欠账记录"), false, inner);
    col->addWidget(m_tableStatus, 1);
    m_tableFooter = new LoadMoreFooter(true, inner);
    m_tableFooter->hide();
    col->addWidget(m_tableFooter);
    col->addSpacing(8);
    m_tabletBar = new BuyerDebtRepayBar(false, m_buyer.value_or(DebtBuyerItem()),
                                        [self = QPointer<BuyerDebtDetailDebtView>(this)](const QVariant &r) {
                                            if (self)
                                                self->onRepayResult(r);
                                        },
                                        inner);
    col->addWidget(m_tabletBar);
    auto *card = new DebtPanelCard(inner, QMargins(4, 2, 4, 6), this);
    card->setObjectName(QStringLiteral("tabletDebtPanel"));
    return card;
}

// Builds the filter controls in a column for the phone sheet or in a row for the tablet card. Each
// call adds its goods field and date text to the lists that syncFilterFields walks, so all live
// copies show the same pending values. The sheet's controls disappear with the sheet, which is why
// those entries are guarded pointers.
QWidget *BuyerDebtDetailDebtView::buildFilterPanel(bool sheet, QWidget *host) {
    auto *panel = new QWidget(host);
    const int h = sheet ? 38 : 40;
    QBoxLayout *lay = sheet ? static_cast<QBoxLayout *>(new QVBoxLayout(panel)) : new QHBoxLayout(panel);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(10);

    SearchTextField::Options o;
    o.hintText = QStringLiteral("选择货品");
    o.readOnly = true;
    o.height = h;
    QPointer<QWidget> panelGuard(panel);
    o.onTap = [this, panelGuard] { pickGoods(panelGuard ? panelGuard.data() : this); };
    o.onClear = [this] { setGoodsText(QString()); };
    auto *goods = new SearchTextField(o, panel);
    goods->setObjectName(QStringLiteral("goodsFilterField"));
    goods->lineEdit()->setAccessibleName(QStringLiteral("选择货品"));
    goods->lineEdit()->installEventFilter(this);
    // Marks the field for eventFilter, which recognises it by this property and not by its
    // address, since there can be several goods fields at once.
    goods->lineEdit()->setProperty("debtGoodsField", true);
    if (!sheet)
        goods->setMaximumWidth(220);
    m_goodsFields << goods;
    lay->addWidget(goods, sheet ? 0 : 0);

    auto *date = new StyledButton(
        QString(),
        [h](const QWidget *w) {
            ButtonStyle s;
            s.background = entityPalette(w).softBackground;
            s.foreground = entityPalette(w).bodyText;
            s.radius = 12;
            s.minHeight = h;
            s.minWidth = -1;
            // The 34 on the left clears the calendar icon, which covers x 12 to 28. The date text
            // is a separate child placed at the same x 34, so the two numbers belong together.
            s.padding = QMargins(34, 0, 12, 0);
            s.fontPx = 14;
            s.fontWeight = 500;
            s.contentAlign = Qt::AlignLeft | Qt::AlignVCenter;
            return s;
        },
        [this, panelGuard] { handleDateSelection(panelGuard ? panelGuard.data() : this); }, panel);
    date->setObjectName(QStringLiteral("dateFilterField"));
    date->setClickOnEnter(true);
    auto *calendar = new LineIcon(LineIcon::Kind::calendar, 16, [](const QWidget *w) { return entityPalette(w).mutedText; }, date);
    calendar->move(12, (h - 16) / 2);
    // The icon and the text lie on top of the button; letting the mouse pass through them keeps
    // the whole surface clickable.
    calendar->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *dateText = new KitText(QString(), 14, 500, [](const QWidget *w) { return entityPalette(w).bodyText; }, date);
    dateText->setAttribute(Qt::WA_TransparentForMouseEvents);
    dateText->setGeometry(34, 0, 400, h);
    m_dateTexts << dateText;
    lay->addWidget(date, sheet ? 0 : 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *reset = new StyledButton(
        QStringLiteral("重置"), [h](const QWidget *w) {
            ButtonStyle s = EntityControlStyles::secondaryOutlined(w, h, 10);
            s.minWidth = 72;
            return s;
        },
        [this, sheet, panelGuard] {
            // The filters are reset before the sheet closes, and the panel is tested through its
            // guard afterwards because it may no longer exist. In the tablet form there is no
            // layer to close.
            resetFilters();
            if (sheet && panelGuard)
                if (OverlayLayer *l = OverlayLayer::containing(panelGuard))
                    l->close();
        },
        panel);
    reset->setObjectName(QStringLiteral("resetButton"));
    reset->setClickOnEnter(true);
    auto *search = new StyledButton(
        QStringLiteral("搜索"), [h](const QWidget *w) {
            ButtonStyle s = EntityControlStyles::primaryElevated(w, h, 10);
            s.minWidth = 72;
            return s;
        },
        [this, sheet, panelGuard] {
            fetchWithFilters();
            if (sheet && panelGuard)
                if (OverlayLayer *l = OverlayLayer::containing(panelGuard))
                    l->close();
        },
        panel);
    search->setObjectName(QStringLiteral("searchButton"));
    search->setClickOnEnter(true);
    buttons->addWidget(reset, sheet ? 1 : 0);
    buttons->addWidget(search, sheet ? 1 : 0);
    lay->addLayout(buttons);
    // Fills the new controls at once, so a sheet opened later starts with the goods and range
    // already pending.
    syncFilterFields();
    return panel;
}

// ---- state -------------------------------------------------------------------------------------

void BuyerDebtDetailDebtView::onStateChanged() {
    const DebtBuyerDetailState *s = holderState(m_state);
    if (!s)
        return;
    // The holder is shared and can describe another buyer while this one's data is still to come.
    // The skeleton is shown then, and rows, flags and header are left untouched. With no buyer
    // set, whatever the holder contains is accepted.
    const bool other = m_buyer && s->buyerId != m_buyer->id;
    if (other) {
        m_stack->setCurrentWidget(m_skeleton);
        applyStackInset();
        return;
    }
    // The rows come first because syncHeader and the empty check below read the m_rowCount that
    // syncRows updates.
    syncRows();
    syncHeader();
    const bool empty = m_rowCount == 0;
    m_phoneStatus->setStatus(s->isLoaded, s->isLoading, empty);
    m_tableStatus->setStatus(s->isLoaded, s->isLoading, empty);
    m_tableFooter->setVisible(s->isLoadingMore);
    m_list->setPaging(true, s->isLoadingMore, {});
    m_stack->setCurrentWidget(m_tablet ? m_tabletPanel : m_phone);
    applyStackInset();
}

// Sorts a state change into three cases by version and row count, and expects the caller to have
// checked that a state exists. Same version and count: only flags can differ, so only those rows
// repaint. Same version with 20 rows grown to 40: a page was appended, and 20 rows with their
// heights are kept. Anything else, such as a new version: nothing is kept and the heights are
// measured again.
void BuyerDebtDetailDebtView::syncRows() {
    const DebtBuyerDetailState *s = holderState(m_state);
    const QList<SaleItem> &rows = s->buyerDebtDetail.data;
    const QList<bool> &flags = s->selectedDebtList;
    const bool sameRows = s->rowsVersion == m_rowsVersion && rows.size() == m_rowCount;
    if (sameRows) {
        if (flags != m_flags) {
            const QList<bool> before = m_flags;
            m_flags = flags;
            repaintFlags(before, flags);
            dropStaleMark();
        }
        return;
    }
    // A page arriving mid-drag ends the drag: its snapshot no longer fits.
    if (m_dragActive)
        onDragSelectEnd();
    // A further page extends the rows shown; anything else replaced them.
    const bool appended = m_rowCount > 0 && s->rowsVersion == m_rowsVersion && rows.size() > m_rowCount;
    if (!appended)
        m_heights.clear();
    const int kept = appended ? m_rowCount : 0;
    m_rowsVersion = s->rowsVersion;
    m_rowCount = int(rows.size());
    // The new flags and row count are stored before the list and table are told, because their
    // painters and builders read these members.
    m_flags = flags;
    m_list->setItemCount(m_rowCount, kept);
    updateTableArgs(kept);
    dropStaleMark();
}

void BuyerDebtDetailDebtView::dropStaleMark() {
    // The table fills the row last tapped; here a tap selects, so that fill reads as "selected".
    // A row no longer selected (a second tap, "取消全选", the reload after a repayment) loses it.
    StatisticSpreadsheetView *v = m_table->view();
    // value() gives false for an index past the end, so a mark on a row that no longer exists is
    // cleared too.
    if (v && v->highlightedRow() && !m_flags.value(*v->highlightedRow()))
        v->clearHighlight();
}

void BuyerDebtDetailDebtView::repaintFlags(const QList<bool> &before, const QList<bool> &after) {
    // Only the rows in view whose flag changed repaint.
    const auto changed = [&](int i) { return before.value(i) != after.value(i); };
    if (!m_tablet) {
        QWidget *vp = m_list->viewport();
        const QModelIndex top = m_list->indexAt(QPoint(1, 0));
        const QModelIndex bottom = m_list->indexAt(QPoint(1, vp->height() - 1));
        const int first = top.isValid() ? top.row() : 0;
        // No row at the bottom edge means that the rows end above it, so the scan runs to the end
        // of the longer list.
        const int last = bottom.isValid() ? bottom.row() : int(std::max(before.size(), after.size())) - 1;
        QRegion region;
        for (int i = first; i <= last; ++i)
            if (changed(i))
                region += m_list->visualRect(m_list->model()->index(i, 0));
        if (!region.isEmpty())
            vp->update(region);
        return;
    }
    StatisticSpreadsheetView *v = m_table->view();
    if (!v)
        return;
    QWidget *vp = v->viewport();
    const std::optional<int> top = v->rowAtPoint(QPointF(1, v->headerCellRect(0).bottom() + 1));
    const std::optional<int> bottom = v->rowAtPoint(QPointF(1, vp->height() - 2));
    const int first = top.value_or(0);
    const int last = bottom.value_or(int(std::max(before.size(), after.size())) - 1);
    // The region starts with the header's first cell because the select-all mark there depends on
    // all flags, including those of rows scrolled out of view.
    QRegion region(v->headerCellRect(0).toAlignedRect());
    for (int i = first; i <= last; ++i)
        if (changed(i))
            region += v->rowPartRect(i, true).toAlignedRect();
    vp->update(region);
}

void BuyerDebtDetailDebtView::syncHeader() {
    const DebtBuyerDetailState *s = holderState(m_state);
    // The reported count covers pages not loaded yet, so it wins when it is at least 1: with 57
    // reported and 20 loaded the header says 57. With 0 reported it falls back to the 20 loaded
    // rows.
    const qint64 total = s->buyerDebtDetail.list_count >= 1 ? s->buyerDebtDetail.list_count : m_rowCount;
    const QString count = QStringLiteral("共 %1 笔").arg(total);
    m_count->setText(count);
    m_tabletCount->setText(count);
    // Worked out from the state itself: the derived holders may not have heard of it yet.
    const QList<bool> &flags = s->selectedDebtList;
    // An empty list contains no false either, so it is excluded explicitly; otherwise a buyer
    // without records would be offered "取消全选".
    const bool all = !flags.isEmpty() && !flags.contains(false);
    static_cast<PillButton *>(m_selectAll)->setLabel(all ? QStringLiteral("取消全选") : QStringLiteral("全选"));
    static_cast<PillButton *>(m_selectAll)->setIcon([all](QPainter *p, const QRectF &r, const QColor &col) {
        paintDebtCheckCircle(p, r, col, all);
    });
    m_tabletSelected->setText(QStringLiteral("已选 %1 笔").arg(flags.count(true)));
    m_tabletAmount->setText(MoneyText::yuan(BuyerDetailProvider::selectedAmountOf(s->buyerDebtDetail.data, flags)));
}

// Adapts the shared sale table to this page: its first two columns give way to one selection
// column. Rows are built on demand from the holder's current data, while the row count is fixed at
// this call, so it has to run again whenever the count or the user info changes.
void BuyerDebtDetailDebtView::updateTableArgs(int keptRows) {
    StateContainer *c = m_state;
    if (!c)
        return;
    QList<StatisticTableColumn> base = StatisticSaleItemTableConfig::columnsFor(c->read(UserProviders::userInfo));
    QList<StatisticTableColumn> columns;
    StatisticTableColumn select;
    select.width = 92;
    select.header = std::make_shared<BuyerDebtTableSelectAllHeader>();
    columns << select;
    // Starting at 2 has to match the mid(2) in rowBuilder, or cells would shift against their
    // headers. A base of 8 columns becomes 7: the selection column, then base 2 to base 7.
    for (int i = 2; i < base.size(); ++i)
        columns << base[i];
    // Index 2 here is base column 3, since two columns were dropped and one was put in front. The
    // access has no range check, so the base needs at least four columns.
    columns[2].width = 220;  // 记账明细
    QPointer<BuyerDebtDetailDebtView> self(this);
    StatisticTableArgs args;
    args.itemCount = m_rowCount;
    args.columns = columns;
    args.rowBuilder = [self](int index) -> QList<StatisticTableCellData> {
        if (!self || index < 0 || index >= self->rows().size())
            return {};
        QList<StatisticTableCellData> cells = StatisticSaleItemTableConfig::buildRow(self->rows().at(index), index).mid(2);
        cells.prepend({QString(), {}, {}, std::make_shared<BuyerDebtTableSelectIndicator>(index)});
        return cells;
    };
    args.hasMore = false;
    args.onRefresh = [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        // A lambda coroutine's captures live in the lambda object and not in the coroutine's
        // frame, so self is used before the first suspension and not after it. Once the task is
        // awaited, neither the view nor this lambda has to survive.
        QCoro::Task<bool> running = self->refreshBuyerDetail();
        co_return co_await std::move(running);
    };
    args.rowTapBuilder = [c](int index) -> std::function<void()> {
        return [c, index] {
            if (c)
                c->notifier(BuyerDetailProvider::debtBuyerDetailState).selectDebt(index);
        };
    };
    args.rowActions = [self](int index) -> QList<StatisticTableRowAction> {
        if (!self || index < 0 || index >= self->rows().size())
            return {};
        const SaleItem sale = self->rows().at(index);
        return {StatisticTableRowAction{paintEye, QStringLiteral("查看详情"), [self, sale] {
                                            if (self)
                                                self->showDetailDialog(sale);
                                        }}};
    };
    args.frozenColumnCount = 1;
    static_cast<DebtTable *>(m_table)->setArguments(std::move(args), keptRows);
}

// The one place that decides which rows may be shown: another buyer's data or a missing container
// yields the shared empty list. The result is a reference into the holder's state, so it must not
// be kept across a call that can change that state, and an index from an earlier event needs a new
// range check.
const QList<SaleItem> &BuyerDebtDetailDebtView::rows() const {
    static const QList<SaleItem> none;
    const DebtBuyerDetailState *s = holderState(m_state);
    if (!s || (m_buyer && s->buyerId != m_buyer->id))
        return none;
    return s->buyerDebtDetail.data;
}

// Measures cards lazily and keeps the heights by item number. A new width discards them all; after
// an append only the missing ones are added, so with 20 cached and 40 rows items 20 to 39 are
// measured. An item without a record behind it gets the fixed height of 56.
int BuyerDebtDetailDebtView::rowHeight(int item) const {
    const int width = m_list->viewport()->width();
    if (width != m_heightsWidth) {
        m_heights.clear();
        m_heightsWidth = width;
    }
    const QList<SaleItem> &shown = rows();
    if (m_heights.size() < shown.size()) {
        // The scope's scale is looked up through the parents: once per batch, not per card.
        const double scale = TextScaleScope::of(m_list);
        while (m_heights.size() < shown.size())
            m_heights << BuyerDebtEntryTile::height(shown.at(m_heights.size()), width, scale);
    }
    return item >= 0 && item < m_heights.size() ? m_heights[item] : 56;
}

// ---- layout ------------------------------------------------------------------------------------

void BuyerDebtDetailDebtView::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
}

void BuyerDebtDetailDebtView::relayout() {
    const bool tablet = DebtAdaptiveLayout::useTableForm(this, width());
    if (tablet != m_tablet) {
        m_tablet = tablet;
        // Dragging belongs to the phone list, so a change of form in mid-drag ends it and leaves
        // the flags as they were last applied.
        if (m_dragActive)
            onDragSelectEnd();
    }
    // A visible skeleton stays: width alone cannot tell whether this buyer's data has arrived, and
    // onStateChanged makes that switch.
    if (m_stack->currentWidget() != m_skeleton)
        m_stack->setCurrentWidget(m_tablet ? m_tabletPanel : m_phone);
    applyStackInset();
    const bool oneRow = width() >= kOneRowTopWidth;
    m_tabletTop->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (auto *line = m_tabletPanel->findChild<QWidget *>(QStringLiteral("topDivider"))) {
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, entityPalette(this).outline);
        line->setAutoFillBackground(true);
        line->setPalette(pal);
        line->setVisible(!oneRow);
    }
    // The card heights follow the width and the text scale.
    m_heights.clear();
    // No real width equals -1, so the next rowHeight call starts from an empty cache. The reload
    // comes last because it makes the list ask for its heights again.
    m_heightsWidth = -1;
    m_list->reloadRows();
}

// ---- filters -----------------------------------------------------------------------------------

void BuyerDebtDetailDebtView::setGoodsText(const QString &text) {
    // Changes the pending filter only. The list and the applied bar stay as they are until
    // fetchWithFilters copies the pending values over.
    m_goodsText = text;
    syncFilterFields();
}

void BuyerDebtDetailDebtView::setPendingRange(std::optional<DebtDateRange> range) {
    m_pendingRange = std::move(range);
    syncFilterFields();
}

void BuyerDebtDetailDebtView::syncFilterFields() {
    // Entries whose sheet has been destroyed are null and are skipped. The text is compared first
    // so that a field already showing it is not set again.
    for (const QPointer<SearchTextField> &f : std::as_const(m_goodsFields))
        if (f && f->lineEdit()->text() != m_goodsText)
            f->lineEdit()->setText(m_goodsText);
    const QString text = m_pendingRange ? rangeText(m_pendingRange, QStringLiteral("yyyy-MM-dd"), QStringLiteral(" ~ "))
                                        : QStringLiteral("选择时间范围");
    for (const QPointer<KitText> &t : std::as_const(m_dateTexts)) {
        if (!t)
            continue;
        t->setText(text);
        t->setColorFn(m_pendingRange ? KitText::ColorFn([](const QWidget *w) { return entityPalette(w).bodyText; })
                                     : KitText::ColorFn([](const QWidget *w) { return entityPalette(w).mutedText; }));
        // The button's own text is empty because a child draws the date, so the visible text has
        // to be passed on as the accessible name.
        if (QWidget *button = t->parentWidget())
            button->setAccessibleName(text);
    }
}

void BuyerDebtDetailDebtView::pickGoods(QWidget *context) {
    QPointer<BuyerDebtDetailDebtView> self(this);
    showGoodsPicker(context, std::nullopt, [self](const std::optional<GoodsItem> &goods) {
        // Leaving the picker without a choice gives no goods and keeps the previous filter;
        // clearing it is done through the field's clear action or the reset.
        if (self && goods)
            self->setGoodsText(goods->name);
    });
}

void BuyerDebtDetailDebtView::handleDateSelection(QWidget *context) {
    OverlayLayer *layer = DateRangePickerDialog::present(context, QDate(2014, 1, 1), QDate(2100, 1, 1), m_pendingRange);
    if (!layer)
        return;
    QPointer<BuyerDebtDetailDebtView> self(this);
    // The dialog outlives this call, so the view is guarded. A close that carries no range leaves
    // the pending one unchanged.
    layer->onClosed([self](const QVariant &result) {
        if (!self)
            return;
        if (const auto range = DateRangePickerDialog::rangeOf(result))
            self->setPendingRange(*range);
    });
}

void BuyerDebtDetailDebtView::fetchWithFilters() {
    if (!m_buyer)
        return;
    // Pending values become applied ones here, and the bar is updated before the request, so it
    // already names the filters while the rows are still loading. Without a buyer nothing is
    // applied or fetched.
    m_appliedGoods = m_goodsText;
    m_appliedRange = m_pendingRange;
    syncAppliedBar();
    if (StateContainer *c = m_state)
        (void)c->notifier(BuyerDetailProvider::debtBuyerDetailState).fetchData(filterMap(m_buyer->id, m_goodsText, m_pendingRange));
}

// Clears pending and applied values together, so that fields, bar and request agree again. The
// fields and the bar are cleared even without a buyer; only the fetch needs one, and it then sends
// just the buyer id.
void BuyerDebtDetailDebtView::resetFilters() {
    m_pendingRange.reset();
    m_goodsText.clear();
    m_appliedGoods.clear();
    m_appliedRange.reset();
    syncFilterFields();
    syncAppliedBar();
    if (!m_buyer)
        return;
    if (StateContainer *c = m_state)
        (void)c->notifier(BuyerDetailProvider::debtBuyerDetailState).fetchData(filterMap(m_buyer->id, QString(), std::nullopt));
}

// Rebuilds the chips from the applied values and then opens or closes the bar. The chips have to
// be in place before setOpen, which measures the bar to find its target height. In the tablet form
// the bar stays closed.
void BuyerDebtDetailDebtView::syncAppliedBar() {
    const bool on = hasAppliedFilters();
    static_cast<PillButton *>(m_filterButton)->setDot(on);
    auto *chips = static_cast<QHBoxLayout *>(m_appliedChips->layout());
    // Stops at one item, which is the trailing stretch. takeAt hands over the layout item without
    // its widget being deleted, so both are deleted here.
    while (chips->count() > 1) {
        QLayoutItem *item = chips->takeAt(0);
        delete item->widget();
        delete item;
    }
    int at = 0;
    if (!m_appliedGoods.isEmpty())
        chips->insertWidget(at++, new FilterChip(QStringLiteral("货品"), m_appliedGoods, kFilterAmber, m_appliedChips));
    if (m_appliedRange)
        chips->insertWidget(at++, new FilterChip(QStringLiteral("时间"),
                                                 rangeText(m_appliedRange, QStringLiteral("MM/dd"), QStringLiteral(" - ")),
                                                 kAccent, m_appliedChips));
    TextScaleScope::refresh(m_appliedBar);
    m_appliedReveal->setOpen(on && !m_tablet);
}

void BuyerDebtDetailDebtView::openFilterSheet() {
    QWidget *win = window();
    auto *sheet = new FilterSheet;
    sheet->setObjectName(QStringLiteral("debtFilterSheet"));
    auto *col = new QVBoxLayout(sheet);
    col->setContentsMargins(16, 16, 16, 12);
    col->setSpacing(12);
    col->addWidget(buildFilterPanel(true, sheet));
    col->addStretch(1);
    // At least 38 percent of the window's height and not below 220: a window 800 high gives 304,
    // while one 500 high would give 190 and gets 220.
    sheet->setMinimumHeight(int(std::max(220.0, KitMetrics::windowSize(win).height() * 0.38)));
    OverlayHost::SheetOptions options;
    options.maxWidth = [](int width) { return width; };
    OverlayHost::of(this)->showBottomSheet(sheet, options);
    // buildFilterPanel has just appended the sheet's goods field, so the last entry is the one in
    // this sheet. It is focused after the sheet is shown, which lets the keyboard reach the
    // filters directly.
    if (!m_goodsFields.isEmpty() && m_goodsFields.last())
        m_goodsFields.last()->lineEdit()->setFocus(Qt::TabFocusReason);
}

void BuyerDebtDetailDebtView::onRepayResult(const QVariant &result) {
    // Other results, including an empty one from a closed dialog, leave the list as it is.
    if (result.toString() == QStringLiteral("refresh_debt"))
        (void)refreshBuyerDetail();
}

// Reloads with the filters of the last fetch, so a refresh after a repayment keeps the current
// search. If those belong to another buyer they are dropped, and only this buyer's id is sent.
// Without a buyer or container the result is a finished task holding false, so callers can await
// it in either case.
QCoro::Task<bool> BuyerDebtDetailDebtView::refreshBuyerDetail() {
    StateContainer *c = m_state;
    if (!m_buyer || !c)
        return []() -> QCoro::Task<bool> { co_return false; }();
    DebtBuyerDetailStateNotifier &detail = c->notifier(BuyerDetailProvider::debtBuyerDetailState);
    JsonValue filters = detail.lastFilters();
    if (DebtBuyerDetailStateNotifier::readBuyerId(filters) != m_buyer->id)
        filters = filterMap(m_buyer->id, QString(), std::nullopt);
    return detail.fetchData(filters);
}

// ---- detail ------------------------------------------------------------------------------------

void BuyerDebtDetailDebtView::showDetailDialog(const SaleItem &sale) {
    m_list->closeAllSwipes();
    StateContainer *c = m_state;
    if (!c)
        return;
    // The id is taken now, by value, because the callback may run after this view and its m_buyer
    // are gone.
    const qint64 buyerId = m_buyer ? m_buyer->id : sale.buyer_id;
    QPointer<StateContainer> owner(c);
    // The data part runs also when this tab is gone by then.
    auto onDeleted = [owner, buyerId] {
        if (!owner)
            return;
        DataRefreshUtils::refreshBuyerDetail(*owner, buyerId);
        owner->holder(HomeProvider::shouldRefreshHomeProvider).setState(true);
        owner->holder(DebtBuyerProvider::shouldRefreshSaleRepayProvider).setState(true);
    };
    SaleDetailBottomSheet::show(this, sale, onDeleted, true, true, 16);
}

// ---- drag selection ----------------------------------------------------------------------------

void BuyerDebtDetailDebtView::onDragSelectStart(int index) {
    // Reached from the long-press timer and from a vertical pull on the handle; the first check
    // lets whichever comes second do nothing.
    if (m_dragActive || index < 0 || index >= m_flags.size())
        return;
    m_list->closeAllSwipes();
    m_dragActive = true;
    m_dragAnchor = index;
    m_dragLast = index;
    // The whole drag sets one value, the opposite of the first row's flag: starting on an
    // unselected row selects, starting on a selected one clears.
    m_dragTarget = !m_flags.at(index);
    m_dragSnapshot = m_flags;
    // Applied at once, so the first row changes even if the pointer never moves to another one.
    applyDragSelectRange(index);
}

void BuyerDebtDetailDebtView::onDragSelectUpdate(const QPoint &globalPos) {
    if (!m_dragActive)
        return;
    const std::optional<int> row = debtIndexAt(globalPos);
    // Moves within the same row are dropped, so the state is replaced once per row crossed and not
    // once per mouse event.
    if (!row || row == m_dragLast)
        return;
    m_dragLast = row;
    applyDragSelectRange(*row);
}

void BuyerDebtDetailDebtView::applyDragSelectRange(int row) {
    if (!m_dragSnapshot || !m_dragAnchor || !m_dragTarget)
        return;
    const int lo = std::min(*m_dragAnchor, row);
    const int hi = std::max(*m_dragAnchor, row);
    // Each step starts from the flags saved at the start of the drag, so rows regain their old
    // value when the range shrinks. With only row 1 of four selected and a start at row 0,
    // dragging to row 3 selects all four; going back to row 1 leaves rows 0 and 1 selected and
    // rows 2 and 3 clear.
    QList<bool> next = *m_dragSnapshot;
    if (lo > next.size() - 1)
        return;
    for (int i = lo; i <= std::min<int>(hi, int(next.size()) - 1); ++i)
        next[i] = *m_dragTarget;
    if (StateContainer *c = m_state)
        c->notifier(BuyerDetailProvider::debtBuyerDetailState).replaceSelectedDebtList(next);
}

// Ends the drag without touching the flags, which have already gone to the state at each step.
// Calling it with no drag active does nothing.
void BuyerDebtDetailDebtView::onDragSelectEnd() {
    if (!m_dragActive)
        return;
    m_dragActive = false;
    m_dragAnchor.reset();
    m_dragLast.reset();
    m_dragTarget.reset();
    m_dragSnapshot.reset();
}

// Maps a screen position to a record. A pointer that has been dragged above the list counts as
// being at its top edge, so the range still follows it; footer rows and positions without a record
// give nothing.
std::optional<int> BuyerDebtDetailDebtView::debtIndexAt(const QPoint &globalPos) const {
    QWidget *vp = m_list->viewport();
    if (!vp->isVisible() || vp->width() <= 0 || vp->height() <= 0)
        return std::nullopt;
    QPointF local = vp->mapFromGlobal(QPointF(globalPos));
    local.setX(std::clamp<qreal>(local.x(), 0, vp->width() - 0.1));
    local.setY(std::clamp<qreal>(local.y(), 0, vp->height() - 0.1));
    const QModelIndex idx = m_list->indexAt(local.toPoint());
    if (!idx.isValid() || m_list->isFooterRow(idx.row()))
        return std::nullopt;
    const int item = m_list->itemForRow(idx.row());
    return item >= 0 && item < rows().size() ? std::optional<int>(item) : std::nullopt;
}

// Serves the goods fields, which get keyboard access to their picker, and the list's viewport,
// where presses are sorted into chip, handle and long press. Returning true keeps an event from
// the list, so a press withheld from it must have its moves and release withheld too.
bool BuyerDebtDetailDebtView::eventFilter(QObject *watched, QEvent *event) {
    if (watched->property("debtGoodsField").toBool() && event->type() == QEvent::KeyPress) {
        // The read-only goods field opens its picker from the keyboard too.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            pickGoods(static_cast<QWidget *>(watched));
            return true;
        }
        return false;
    }
    if (watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    const QPoint pos = me->position().toPoint();
    const double scale = TextScaleScope::of(m_list);
    if (type == QEvent::MouseButtonPress) {
        m_pressItem = -1;
        m_pressOnHandle = m_pressOnChip = false;
        // While a swipe is open, or for another button, the press is left to the list. m_pressItem
        // stays at -1, so the later move and release start nothing here.
        if (me->button() != Qt::LeftButton || m_list->openSwipeItem() >= 0)
            return false;
        const QModelIndex idx = m_list->indexAt(pos);
        if (!idx.isValid() || m_list->isFooterRow(idx.row()))
            return false;
        const int item = m_list->itemForRow(idx.row());
        if (item < 0 || item >= rows().size())
            return false;
        const QRectF row = QRectF(m_list->visualRect(idx));
        m_pressItem = item;
        m_pressPos = pos;
        m_pressOnChip = BuyerDebtEntryTile::imageChipRect(row, rows().at(item), scale).contains(pos);
        m_pressOnHandle = BuyerDebtEntryTile::handleRect(row, scale).contains(pos);
        // The press on the picture is swallowed, so the list sees no click and the record's
        // selection does not change.
        if (m_pressOnChip)
            return true;
        m_longPress.start();
        return false;
    }
    if (type == QEvent::MouseMove) {
        if (m_dragActive) {
            onDragSelectUpdate(me->globalPosition().toPoint());
            return true;
        }
        if (m_pressItem >= 0 && (me->buttons() & Qt::LeftButton)) {
            const QPoint d = pos - m_pressPos;
            // Any real movement cancels the long press, so scrolling or swiping does not turn into
            // a selection.
            if (d.manhattanLength() > QApplication::startDragDistance())
                m_longPress.stop();
            // The handle starts selecting without waiting, but only on a mainly vertical pull.
            // With a drag distance of 10, a move of (4, 12) starts the selection; (8, 5) only
            // stops the timer, as 5 is below the distance.
            if (m_pressOnHandle && std::abs(d.y()) > QApplication::startDragDistance() && std::abs(d.y()) >= std::abs(d.x())) {
                onDragSelectStart(m_pressItem);
                // The pointer may already have left the first row by the time the distance is
                // reached, so the range is extended right away.
                onDragSelectUpdate(me->globalPosition().toPoint());
                return true;
            }
        }
        return m_pressOnChip;
    }
    // Release.
    m_longPress.stop();
    // Cleared before anything else so that no later event sees a stale item, while the local copy
    // still serves the chip check below.
    const int pressed = std::exchange(m_pressItem, -1);
    if (m_dragActive) {
        onDragSelectEnd();
        // The list's own press ends where nothing is, so no tap follows the drag.
        QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-10, -10), me->globalPosition(), me->button(),
                         me->buttons(), me->modifiers());
        // The list did receive the press, so it needs a release to end it. The filter is taken off
        // while that release is sent, or it would come back into this method and never reach the
        // list.
        m_list->viewport()->removeEventFilter(this);
        QApplication::sendEvent(m_list->viewport(), &away);
        m_list->viewport()->installEventFilter(this);
        return true;
    }
    if (m_pressOnChip) {
        m_pressOnChip = false;
        const QModelIndex idx = m_list->indexAt(pos);
        // The picture opens only if the release is on the same record's chip as the press. The
        // index is checked again because the rows may have been reloaded in between.
        if (idx.isValid() && m_list->itemForRow(idx.row()) == pressed && pressed < rows().size() &&
            BuyerDebtEntryTile::imageChipRect(QRectF(m_list->visualRect(idx)), rows().at(pressed), scale).contains(pos))
            showSaleImageDialog(this, rows().at(pressed).img_url);
        return true;
    }
    return false;
}
