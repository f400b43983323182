/*
 * Supplies the common parts of a report page: the role-dependent wording, the capped body, the
 * painted header figures, the counterparty filter and the frame that joins them. On a resize the
 * frame works out its form from the width, passes it to the body, which swaps header and filter
 * card and sets its insets, and then lets the derived page follow. The filter and the page share
 * one query object: a choice or a clear edits `buyer_id` there and then runs the page's reload. A
 * derived page has to create `m_body` before the first resize event, since the frame uses it
 * unconditionally.
 */
#include "pages/frames/report_frame.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include "common/clock.h"
#include "pages/pickers/buyer_filter_field.h"
#include "pages/pickers/buyer_picker_sheet.h"
#include "pages/dialogs/sale_detail_bottom_sheet.h"
#include "common/sale_role_labels.h"
#include "common/user_providers.h"
#include "pages/metrics/statistic_adaptive_layout.h"
#include "provider/page_calls.h"
#include "state/state_container.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/text_controller.h"
#include "widgets/text_scale_scope.h"

namespace ReportPages {

QString roleTitle(const std::optional<UserInfo> &user, const QString &seller, const QString &buyer) {
    return SaleRoleLabels(user).isBuyerAccount() ? buyer : seller;
}

std::optional<UserInfo> signedInUser() {
    if (StateContainer *c = StateContainer::instance())
        return c->read(UserProviders::userInfo);
    return std::nullopt;
}

QString buyerFieldName() { return QStringLiteral("筛选") + SaleRoleLabels(signedInUser()).counterpartyLabel(); }

// The year is read on each call, so a page left open over New Year gets the new range the next
// time it asks.
MoDateUtils::DateRange currentYear() { return MoDateUtils::getDateRangeTimestamps(Clock::now().date().year()); }

}  // namespace ReportPages

// The cap goes to the inner body and is also kept here, because setTablet lifts it and has to
// restore it later.
ReportBody::ReportBody(QWidget *column, int cap, QWidget *parent) : QWidget(parent), m_cap(cap) {
    auto *lay = new QVBoxLayout(this);
    m_body = new StatisticAdaptiveBody(column, cap);
    lay->addWidget(m_body);
    // Needs the layout created above. The width is not final yet, so resizeEvent works the insets
    // out again.
    applyInsets();
}

namespace {

QWidget *listColumn(QWidget *tabletHeader, QWidget *filterCard, QWidget *content) {
    // The scaffold shows and hides what it is given; the card is shown or hidden inside a host.
    auto *filterHost = new QWidget;
    auto *filterLayout = new QVBoxLayout(filterHost);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->addWidget(filterCard);
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(tabletHeader);
    // The stretch of 1 gives the scaffold all the height the tablet header leaves, or the full
    // height while that header is hidden.
    col->addWidget(new StatisticAdaptiveListScaffold(new QWidget, filterHost, content, false, false), 1);
    return column;
}

}  // namespace

// listColumn puts the widgets into one column first, and the delegated constructor wraps it. The
// two pointers are kept only for setTablet; the header starts hidden because `m_tablet` starts
// false.
ReportBody::ReportBody(QWidget *tabletHeader, QWidget *filterCard, QWidget *content, int cap, QWidget *parent)
    : ReportBody(listColumn(tabletHeader, filterCard, content), cap, parent) {
    m_tabletHeader = tabletHeader;
    m_filterCard = filterCard;
    m_tabletHeader->hide();
}

void ReportBody::setTablet(bool tablet) {
    // Both pointers are null when the body was built from a plain column. The visibility is set
    // before the early return below, so a first call with false still puts header and card in
    // their right state.
    if (m_tabletHeader) {
        m_tabletHeader->setVisible(tablet);
        m_filterCard->setVisible(!tablet);
    }
    if (tablet == m_tablet)
        return;
    m_tablet = tablet;
    // No value means no cap, so the tablet table can use the full width.
    m_body->setMaxWidth(tablet ? std::nullopt : std::optional<int>(m_cap));
    applyInsets();
}

void ReportBody::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    applyInsets();
}

void ReportBody::applyInsets() {
    // The tablet insets are fixed, while the other padding depends on the width, which is why
    // every resize comes through here.
    const QMargins pad = m_tablet ? QMargins(10, 6, 10, 8) : StatisticAdaptiveLayout::pagePadding(width(), this);
    if (layout()->contentsMargins() != pad)
        layout()->setContentsMargins(pad);
}

ReportMetric::ReportMetric(const QString &label, ColorFn valueColor, qreal px, QWidget *parent)
    : QWidget(parent), m_label(label), m_color(std::move(valueColor)), m_px(px) {
    // Never narrower than label and value need; a row with room may widen it.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void ReportMetric::setValue(const QString &value) {
    if (value == m_value)
        return;
    m_value = value;
    // The size hint is measured from the text, so the parent layout has to ask for it again; a
    // repaint alone would keep the old width.
    updateGeometry();
    update();
}

void ReportMetric::setLabel(const QString &label) {
    if (label == m_label)
        return;
    m_label = label;
    updateGeometry();
    update();
}

// The label is measured one pixel size below the value. A label 40 wide and a value 60.2 wide give
// 40 + 8 + 60.2 = 108.2, rounded up to 109. Painting uses a gap of 6, so 2 of the 8 are slack.
QSize ReportMetric::sizeHint() const {
    const double s = TextScaleScope::of(this);
    const QFontMetricsF lf(KitMetrics::font((m_px - 1) * s)), vf(KitMetrics::font(m_px * s, 800));
    return QSize(int(std::ceil(lf.horizontalAdvance(m_label) + 8 + vf.horizontalAdvance(m_value))),
                 int(std::ceil(std::max(lf.height(), vf.height()) + 4)));
}

QSize ReportMetric::minimumSizeHint() const {
    // The label whole; the value may shrink.
    const double s = TextScaleScope::of(this);
    const QFontMetricsF lf(KitMetrics::font((m_px - 1) * s));
    return QSize(int(std::ceil(lf.horizontalAdvance(m_label) + 8 + 24 * s)), sizeHint().height());
}

qreal ReportMetric::labelWidth() const {
    // The label whole while the value keeps the little room the minimum size holds for it: a long
    // value shrinks before the label goes.
    const double s = TextScaleScope::of(this);
    const qreal label = QFontMetricsF(KitMetrics::font((m_px - 1) * s)).horizontalAdvance(m_label);
    // At scale 1 and width 100 the label gets at most 100 - 6 - 24 = 70. At the minimum width the
    // limit is the label's own width plus 2, so it still fits whole.
    return std::min<qreal>(label, std::max<qreal>(0, width() - 6 - 24 * s));
}

QString ReportMetric::shownLabel() const {
    const QFontMetricsF fm(KitMetrics::font((m_px - 1) * TextScaleScope::of(this)));
    // The half pixel keeps a label that fits exactly from being elided through rounding;
    // paintEvent widens its rectangle by the same amount.
    return fm.elidedText(m_label, Qt::ElideRight, labelWidth() + 0.5);
}

void ReportMetric::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const EntityThemePalette pal = entityPalette(this);
    const double s = TextScaleScope::of(this);
    const QFont lf = KitMetrics::font((m_px - 1) * s);
    const qreal labelW = labelWidth();
    p.setFont(lf);
    p.setPen(pal.mutedText);
    p.drawText(QRectF(0, 0, labelW + 0.5, height()), Qt::AlignLeft | Qt::AlignVCenter, shownLabel());
    // A figure in its own colour (a debt's red, a count's blue) reads on whatever surface holds it.
    p.setPen(m_color ? KitInk::anywhere(m_color(this)) : pal.strongText);
    KitMetrics::drawFitted(&p, QRectF(labelW + 6, 0, width() - labelW - 6, height()), m_value, m_px * s, 800,
                           Qt::AlignRight);
}

ReportDivider::ReportDivider(int height, QWidget *parent) : QWidget(parent) { setFixedSize(1, height); }

void ReportDivider::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), KitMetrics::withAlpha(entityPalette(this).outline, 0.75));
}

ReportBuyerFilter::ReportBuyerFilter(QWidget *page, std::shared_ptr<JsonValue> query, std::function<void()> reload)
    : QObject(page), m_page(page), m_query(std::move(query)), m_reload(std::move(reload)),
      m_text(new TextController(QString(), this)) {}

BuyerFilterField *ReportBuyerFilter::makeField(QMargins padding, std::optional<int> height) {
    // Every field made here shares `m_text`, so all of them show the same name. The callbacks hold
    // a plain `this`, so a field must not outlive the filter.
    auto *field = new BuyerFilterField(m_text, [this] { pick(); }, [this] { clear(); }, padding, height);
    field->setAccessibleName(ReportPages::buyerFieldName());
    return field;
}

void ReportBuyerFilter::pick() {
    if (!m_page)
        return;
    std::optional<qint64> current;
    const JsonValue id = m_query->value(QStringLiteral("buyer_id"));
    // A missing or non-integer id opens the picker with no current buyer.
    if (id.isInt())
        current = id.toInt();
    // The picker's callback can run after the page and this filter are gone, so it checks a
    // guarded pointer before touching any member.
    QPointer<ReportBuyerFilter> self(this);
    showBuyerPicker(m_page, current, [self](const std::optional<BuyerItem> &buyer) {
        if (!self || !self->m_page || !buyer)
            return;
        // Name and query change before the reload, which would otherwise run with the previous
        // buyer.
        self->m_text->setText(buyer->name);
        self->m_query->insert(QStringLiteral("buyer_id"), JsonValue(buyer->id));
        self->m_reload();
    });
}

void ReportBuyerFilter::clear() {
    m_text->clear();
    m_query->remove(QStringLiteral("buyer_id"));
    m_reload();
}

ReportFrame::ReportFrame(std::function<void()> reload, QWidget *parent)
    : QWidget(parent), TapCardDetailGuideMixin(this) {
    PageCalls::tieToAccount(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // `m_query` already exists here through its member initializer, so filter and page hold the
    // same object.
    m_buyers = new ReportBuyerFilter(this, m_query, std::move(reload));
}

void ReportFrame::_pickBuyer() { m_buyers->pick(); }

void ReportFrame::_clearBuyer() { m_buyers->clear(); }

void ReportFrame::showSaleSheet(const SaleItem &sale, std::function<void()> reload) {
    SaleDetailBottomSheet::show(this, sale, std::move(reload), true, true, 8);
}

void ReportFrame::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    const RecordsForm form = PageMetrics::recordsForm(this, width());
    const std::optional<RecordsForm> before = m_form;
    // Stored before the calls below, so isTabletLayout already answers for the new form inside
    // followForm. That call comes on every resize, even with the form unchanged; a page compares
    // `form` with `before` to find a real switch.
    m_form = form;
    m_body->setTablet(form == RecordsForm::tabletTable);
    followForm(form, before);
}

void ReportFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
