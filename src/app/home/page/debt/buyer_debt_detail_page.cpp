/*
 * Shows one buyer's open debt account as a header card of totals above a tab for each total that
 * is over zero. The buyer comes in as the route argument, while the figures come from a shared
 * state holder, so static helpers first decide from both whether the page has tabs, an error, a
 * loading view or nothing to show. A state report first passes the check that may close the page
 * and then goes to render, which rebuilds the tabs only if their labels changed, picks the body
 * and asks for a load where one is due. Layout values such as the tablet flag and the side insets
 * are computed in relayout and read by the header, the strip and the tab views.
 */
#include "home/page/debt/buyer_debt_detail_page.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "pages/parts/entity_loading_view.h"
#include "data/buyer_provider.h"
#include "widgets/entity_palette.h"
#include "widgets/entity_section_header.h"
#include "widgets/kit_spinner.h"
#include "widgets/load_error_view.h"
#include "widgets/page_loading_cover.h"
#include "home/page/debt/buyer_debt_detail_debt_view.h"
#include "home/page/debt/buyer_debt_detail_money_view.h"
#include "pages/metrics/debt_adaptive_layout.h"
#include "routers/route_navigator.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "state/state_container.h"
#include "util/string_extension.h"
#include "util/utils.h"
#include "widgets/entity_control_styles.h"
#include "widgets/frame_callback.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_theme.h"
#include "widgets/line_icon.h"
#include "widgets/my_app_bar.h"
#include "widgets/text_scale_scope.h"

namespace {

// The amount stays the string the state delivered; it is parsed only for the comparison with zero
// and formatted only when shown.
struct Total {
    QString label;
    QString amount;
    KitInk::Role ink;
};

// The header metrics, the tab labels and the automatic close are all derived from this list, so
// they cannot disagree. The order here is the tab order: amounts of 120, 0 and 30 give 欠账 and then
// 借款, with 预存 left out.
QList<Total> totalsAbove0(const BuyerDebtDetail &d) {
    QList<Total> out;
    const QList<Total> all{{QStringLiteral("欠账"), d.debt_amount, KitInk::Role::owing},
                           {QStringLiteral("预存"), d.prepay_amount, KitInk::Role::prepay},
                           {QStringLiteral("借款"), d.borrow_amount, KitInk::Role::loan}};
    for (const Total &t : all)
        if (Utils::getDouble(t.amount) > 0)
            out << t;
    return out;
}

// True for a holder that has no buyer and no load running, finished or failed. render takes this
// as the sign that the data must be requested again, even after the page has made its first
// request.
bool isEmptyState(const DebtBuyerDetailState &s) {
    return s.buyerId == 0 && !s.isLoading && !s.isLoaded && !s.hasError;
}

// The header card: one metric per total above zero and, with a number, the phone button.
class HeaderCard : public QWidget {
public:
    explicit HeaderCard(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("debtHeaderCard"));
        auto *row = new QHBoxLayout(this);
        row->addStretch(1);
        m_phone = new StyledButton(
            QString(),
            [](const QWidget *w) {
                ButtonStyle s = EntityControlStyles::iconCompact(36);
                s.radius = 18;
                s.background = entityTintedBackground(w, KitTheme::current().primary);
                // The number is read when the button is clicked, so set() can change it without
                // touching the button.
                return s;
            },
            [this] { Utils::launchTelURL(m_number); }, this);
        m_phone->setObjectName(QStringLiteral("phoneButton"));
        m_phone->setFixedSize(36, 36);
        m_phone->setClickOnEnter(true);
        auto *icon = new LineIcon(
            LineIcon::Kind::phone, 18,
            [](const QWidget *w) {
                const QColor primary = KitTheme::current().primary;
                return KitInk::iconInk(primary, entityTintedBackground(w, primary), entityPalette(w).surface);
            },
            m_phone);
        // An 18 pixel icon in a 36 pixel button leaves (36 - 18) / 2 = 9 pixels on each side.
        icon->move(9, 9);
        // The icon covers the middle of the button, so clicks there have to pass through it to
        // reach the button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_phone, 0, Qt::AlignVCenter);
    }
    // Takes over the figures and sizes the card for the layout. The margins set here are also what
    // paintEvent reads to place the metrics, so the button and the painted text share one frame.
    void set(const QList<Total> &totals, const QString &phone, bool tablet) {
        m_totals = totals;
        m_number = phone;
        m_tablet = tablet;
        m_phone->setVisible(!phone.isEmpty());
        m_phone->setToolTip(phone);
        m_phone->setAccessibleName(phone.isEmpty() ? QString() : QStringLiteral("电话 ") + phone);
        layout()->setContentsMargins(tablet ? 10 : 8, tablet ? 4 : 3, tablet ? 10 : 8, tablet ? 4 : 3);
        // On wider windows each total is one line, label and amount side by side.
        setFixedHeight(tablet ? std::max(48, int(std::ceil(24 * TextScaleScope::of(this))) + 12)
                              : int(50 * TextScaleScope::of(this)));
        update();
    }
    QString number() const { return m_number; }
    QStringList metricTexts() const {
        QStringList out;
        for (const Total &t : m_totals)
            out << t.label + QStringLiteral(" ") + StringExtension::toCurrency(t.amount);
        return out;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const EntityThemePalette pal = entityPalette(this);
        const double s = TextScaleScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel keeps the one pixel outline sharp, and the extra space at the bottom
        // leaves room for the shadow, which is drawn 1.5 pixels lower.
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(KitMetrics::withAlpha(pal.shadow, 0.06));
        p.drawRoundedRect(card.translated(0, 1.5), 10, 10);
        p.setBrush(pal.surface);
        p.setPen(QPen(pal.outline, 1));
        p.drawRoundedRect(card, 10, 10);
        // The card itself is drawn even with no totals, but the cell width below divides by their
        // number.
        if (m_totals.isEmpty())
            return;
        const QMargins m = layout()->contentsMargins();
        // With the button hidden the metrics may use the full width up to the right margin;
        // otherwise they stop 8 pixels before it.
        const qreal right = m_phone->isVisible() ? m_phone->geometry().left() - 8 : width() - m.right();
        const QRectF area(m.left(), m.top(), right - m.left(), height() - m.top() - m.bottom());
        // Equal cells with 4 pixel gaps: three totals in an area 300 wide get (300 - 8) / 3, about
        // 97.3 each, and the second cell starts about 101.3 from the left.
        const qreal w = (area.width() - 4 * (m_totals.size() - 1)) / m_totals.size();
        for (int i = 0; i < m_totals.size(); ++i) {
            const Total &t = m_totals[i];
            const QRectF cell(area.left() + i * (w + 4), area.top(), w, area.height());
            if (m_tablet) {
                const qreal labelPx = 13 * s;
                const qreal valuePx = 18 * s;
                const QString value = StringExtension::toCurrency(t.amount);
                const QFont lf = KitMetrics::font(labelPx);
                const qreal lw = QFontMetricsF(lf).horizontalAdvance(t.label) + 8;
                // The label keeps its full width and the value gets at most what remains of the
                // cell, never less than zero. In a cell 200 wide, a label part of 40 and a value
                // of 80 leave 80 over, so the pair starts 40 from the cell's left edge.
                const qreal vw = std::min(QFontMetricsF(KitMetrics::font(valuePx, 800)).horizontalAdvance(value) + 2,
                                          std::max<qreal>(0, cell.width() - lw));
                const qreal left = cell.left() + std::max<qreal>(0, (cell.width() - lw - vw) / 2);
                p.setPen(pal.mutedText);
                p.setFont(lf);
                p.drawText(QRectF(left, cell.top(), lw, cell.height()), Qt::AlignLeft | Qt::AlignVCenter, t.label);
                p.setPen(KitInk::colorOn(t.ink, pal.surface));
                KitMetrics::drawFitted(&p, QRectF(left + lw, cell.top(), vw, cell.height()), value, valuePx, 800, Qt::AlignLeft);
                continue;
            }
            const qreal labelPx = 12 * s;
            const qreal valuePx = 18 * s;
            // Line heights are estimated from the font sizes: at scale 1 they are 16.2 and 22.5,
            // so in a 44 pixel cell the two lines start 2.65 below its top.
            const qreal lh = labelPx * 1.35, vh = valuePx * 1.25;
            const qreal top = cell.top() + (cell.height() - lh - vh) / 2;
            p.setPen(pal.mutedText);
            p.setFont(KitMetrics::font(labelPx));
            p.drawText(QRectF(cell.left(), top, cell.width(), lh), Qt::AlignCenter, t.label);
            p.setPen(KitInk::colorOn(t.ink, pal.surface));
            KitMetrics::drawFitted(&p, QRectF(cell.left(), top + lh, cell.width(), vh), StringExtension::toCurrency(t.amount),
                                   valuePx, 800, Qt::AlignHCenter);
        }
    }

private:
    QList<Total> m_totals;
    QString m_number;
    bool m_tablet = false;
    StyledButton *m_phone;
};

}  // namespace

// ---- derived values ----------------------------------------------------------------------------

std::optional<DebtBuyerItem> BuyerDebtDetailPage::buyerOf(const QVariant &argument) {
    // The type has to match exactly. A variant of another type yields no buyer, where value()
    // alone could hand back a default item that looks like a real one.
    if (argument.metaType() == QMetaType::fromType<DebtBuyerItem>())
        return argument.value<DebtBuyerItem>();
    return std::nullopt;
}

bool BuyerDebtDetailPage::isCurrent(const std::optional<DebtBuyerItem> &buyer, const DebtBuyerDetailState &s) {
    // A holder with buyer id 0 counts as current, since it carries nobody else's figures. Only a
    // different, nonzero id marks the state as belonging to another buyer.
    return !buyer || s.buyerId == 0 || s.buyerId == buyer->id;
}

bool BuyerDebtDetailPage::showsError(const std::optional<DebtBuyerItem> &buyer, const DebtBuyerDetailState &s) {
    // A page without a buyer is in error whatever the holder says. An error held for another buyer
    // is not shown, and a running retry hides the previous one.
    return !buyer || (isCurrent(buyer, s) && s.hasError && !s.isLoading);
}

bool BuyerDebtDetailPage::showsLoading(const std::optional<DebtBuyerItem> &buyer, const DebtBuyerDetailState &s) {
    // Another buyer's state counts as loading, so their figures are not shown while this buyer's
    // request is pending. The error test comes first, which keeps the two conditions from holding
    // together.
    return !showsError(buyer, s) && (!isCurrent(buyer, s) || s.isLoading || !s.isLoaded);
}

QStringList BuyerDebtDetailPage::tabLabelsFor(const std::optional<DebtBuyerItem> &buyer, const DebtBuyerDetailState &s) {
    QStringList out;
    // Labels stay available while the same buyer is reloading, as long as the state still has
    // amounts; that is what lets the tabs remain under the cover. An error returns no labels, so a
    // failed reload removes the tabs.
    if (!isCurrent(buyer, s) || showsError(buyer, s))
        return out;
    for (const Total &t : totalsAbove0(s.buyerDebtDetail))
        out << t.label;
    return out;
}

// ---- the page ----------------------------------------------------------------------------------

BuyerDebtDetailPage::BuyerDebtDetailPage(const QVariant &argument, QWidget *parent)
    : QWidget(parent), m_buyer(buyerOf(argument)) {
    setObjectName(QStringLiteral("BuyerDebtDetailPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_appBar = new MyAppBar(m_buyer ? m_buyer->name : QString(), {}, {}, std::nullopt, this);
    col->addWidget(m_appBar);

    m_content = new QWidget;
    m_stack = new QStackedLayout(m_content);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_tabArea = new QWidget(m_content);
    m_tabArea->setObjectName(QStringLiteral("tabArea"));
    // This layout stays for the life of the page; rebuildTabArea only empties and refills it.
    new QVBoxLayout(m_tabArea);
    m_tabArea->layout()->setContentsMargins(0, 0, 0, 0);
    m_errorHost = new QWidget(m_content);
    new QVBoxLayout(m_errorHost);
    m_loading = new EntityLoadingView(QStringLiteral("正在加载中"), m_content);
    m_loading->setObjectName(QStringLiteral("pageLoadingView"));
    m_nothing = new QWidget(m_content);
    for (QWidget *w : {m_tabArea, m_errorHost, m_loading, m_nothing})
        m_stack->addWidget(w);
    m_body = new DebtAdaptiveBody(m_content, 1120, [](const QWidget *, int width) {
        return SettingsAdaptiveLayout::pageTextScale(width);
    });
    col->addWidget(m_body, 1);
    // Over the body during a reload: it takes every click, and the keys wait on it.
    m_loadingLayer = new PageLoadingCover(new EntityLoadingView(QStringLiteral("正在加载中")), this);
    m_loadingLayer->setObjectName(QStringLiteral("reloadLayer"));

    StateContainer &c = StateContainer::required();
    QPointer<BuyerDebtDetailPage> self(this);
    m_subscriptions << c.subscribe(BuyerDetailProvider::debtBuyerDetailState, this,
                                   [this](const DebtBuyerDetailState &next) {
                                       // This comes before render, and only a state report reaches
                                       // it. render on its own, as called from the constructor or
                                       // a resize, never closes the page.
                                       onStateReported(next);
                                       render();
                                   })
                    << c.subscribe(BuyerProvider::buyerState, this, [this] { render(); });
    // The first render also schedules the first load, because no request has been made yet.
    render();
}

BuyerDebtDetailPage::~BuyerDebtDetailPage() = default;

bool BuyerDebtDetailPage::loadingLayerShown() const { return m_loadingLayer->isShown(); }

QString BuyerDebtDetailPage::phoneNumber() const {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return {};
    // The number in the buyer's detail wins, and one made only of spaces counts as missing. The
    // buyer list is the fallback, which is why a change of that list also triggers render.
    const QString mobile = c->holder(BuyerDetailProvider::debtBuyerDetailState).state().buyerDebtDetail.mobile.trimmed();
    if (!mobile.isEmpty())
        return mobile;
    return c->holder(BuyerProvider::buyerState).state().getBuyerMobileById(m_buyer ? m_buyer->id : 0).value_or(QString());
}

// Brings the whole page in line with the holder's current state. It may run any number of times,
// so the steps that create widgets or start loads are guarded against repeating.
void BuyerDebtDetailPage::render() {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return;
    const DebtBuyerDetailState &s = c->holder(BuyerDetailProvider::debtBuyerDetailState).state();
    const bool error = showsError(m_buyer, s);
    const bool loading = showsLoading(m_buyer, s);
    const QStringList labels = tabLabelsFor(m_buyer, s);
    // Comparing the labels keeps the built views, and the tab the user is on, through reloads that
    // change only the amounts.
    if (labels != m_labels) {
        m_labels = labels;
        rebuildTabArea();
    }
    // Tabs are tested before loading, so a reload with known figures keeps them in view. Whenever
    // there are labels, rebuildTabArea has created the header, which the cast below relies on.
    if (!labels.isEmpty()) {
        m_shown = Body::tabs;
        m_stack->setCurrentWidget(m_tabArea);
        static_cast<HeaderCard *>(m_header)->set(totalsAbove0(s.buyerDebtDetail), phoneNumber(), m_tablet);
    } else if (error) {
        m_shown = Body::error;
        if (!m_buyer)
            showError(QStringLiteral("未找到买家信息"), QString(), false);
        else
            showError(QStringLiteral("获取数据失败"),
                      s.errorMessage.isEmpty() ? QStringLiteral("加载失败，请重试") : s.errorMessage, true);
        m_stack->setCurrentWidget(m_errorHost);
    } else if (loading) {
        m_shown = Body::loading;
        m_stack->setCurrentWidget(m_loading);
    } else {
        // Reached when the load succeeded but no total is above zero; the page stays blank until
        // the scheduled close.
        m_shown = Body::nothing;
        m_stack->setCurrentWidget(m_nothing);
    }
    // The cover is for reloads over existing tabs. Without tabs the loading body is already
    // showing.
    m_loadingLayer->setShown(loading && !labels.isEmpty());
    relayout();
    // After the first request, only a holder that was reset to its empty state leads to another
    // automatic load; an error waits for the user to retry.
    if (m_buyer && (!m_loadRequested || isEmptyState(s)))
        ensureDataLoaded();
}

void BuyerDebtDetailPage::showError(const QString &title, const QString &message, bool retry) {
    const QString shown = title + QLatin1Char('\n') + message;
    // render calls this on each pass, so the view is kept while its text is unchanged. Title and
    // message together form the key.
    if (m_error && m_errorShown == shown)
        return;
    delete m_error;
    m_errorShown = shown;
    // The retry callback is stored in another widget, so it checks that the page still exists
    // before using it.
    QPointer<BuyerDebtDetailPage> self(this);
    m_error = new LoadErrorView(retry ? std::function<void()>([self] {
                                    if (self && self->m_buyer)
                                        self->fetchBuyerDetail(self->m_buyer->id);
                                })
                                      : std::function<void()>(),
                                m_errorHost);
    m_error->setFailure(title, message);
    m_errorHost->layout()->addWidget(m_error);
}

void BuyerDebtDetailPage::rebuildTabArea() {
    // A new set of tabs starts over on the first one, with new views.
    QLayout *lay = m_tabArea->layout();
    // The old widgets are hidden at once but deleted only from the event loop, so a rebuild
    // started by one of them does not destroy it in the middle of its own call. The layout items
    // belong to nobody after takeAt and are deleted here.
    while (QLayoutItem *item = lay->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater(), w->hide();
        delete item;
    }
    // Resizing and the inset code test these pointers, so they must not keep pointing at the
    // discarded widgets, above all when the function returns early without labels.
    m_tabTop = nullptr;
    m_header = nullptr;
    m_strip = nullptr;
    m_tabs = nullptr;
    m_tabKey = m_labels.join(QLatin1Char('|'));
    if (m_labels.isEmpty())
        return;
    auto *col = static_cast<QVBoxLayout *>(lay);
    col->setSpacing(0);
    // Header and strip keep the page padding on phones; the tabs set their own.
    m_tabTop = new QWidget(m_tabArea);
    auto *top = new QBoxLayout(QBoxLayout::TopToBottom, m_tabTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    col->addWidget(m_tabTop);
    m_header = new HeaderCard(m_tabTop);
    QList<DebtLazyTabView::Factory> factories;
    // The factories run later, when their tab is first opened, so each holds its own copy of the
    // buyer.
    const std::optional<DebtBuyerItem> buyer = m_buyer;
    for (const QString &label : std::as_const(m_labels)) {
        // The label text selects the view, so these strings must match the ones in totalsAbove0. A
        // label that matches neither test gets the 借款 view.
        if (label == QStringLiteral("欠账"))
            factories << [buyer] { return static_cast<QWidget *>(new BuyerDebtDetailDebtView(buyer)); };
        else if (label == QStringLiteral("预存"))
            factories << [buyer] { return static_cast<QWidget *>(new BuyerDebtDetailPrepayView(buyer)); };
        else
            factories << [buyer] { return static_cast<QWidget *>(new BuyerDebtDetailBorrowView(buyer)); };
    }
    m_tabs = new DebtLazyTabView(factories, m_tabArea);
    // This has to be set before setCurrentIndex(0) below, which builds the first view and calls
    // it; otherwise that view would start without its insets.
    m_tabs->onBuilt = [this] { applyTabInsets(); };
    // A single tab leaves nothing to switch between, so m_strip stays null and the code that uses
    // it has to check.
    if (m_labels.size() > 1) {
        m_strip = new DebtTabStrip(m_labels, false, m_tabTop);
        QPointer<DebtLazyTabView> tabs = m_tabs;
        m_strip->onChanged = [tabs](int index) {
            if (tabs)
                tabs->setCurrentIndex(index);
        };
    }
    arrangeTabTop();
    col->addWidget(m_tabs, 1);
    m_tabs->setCurrentIndex(0);
    TextScaleScope::refresh(m_body);
    if (m_strip)
        setTabOrder(m_appBar, m_strip);
}

// relayout goes first because it decides m_tablet, which render then passes to the header card.
void BuyerDebtDetailPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    relayout();
    if (m_header)
        render();  // the header card follows the layout
}

void BuyerDebtDetailPage::relayout() {
    // Before the body has been laid out its width is 0, and the page's own width stands in.
    const int w = m_body->width() > 0 ? m_body->width() : width();
    m_tablet = DebtAdaptiveLayout::useTableForm(this, w);
    QMargins pad = SettingsAdaptiveLayout::pagePadding(w);
    if (m_tablet) {
        // On tablets the padding is on the content as a whole and the inset is empty; on phones
        // the inset carries it. Setting both would pad the views twice.
        m_content->setContentsMargins(pad);
        m_sideInset = QMargins();
    } else {
        // The debt tab's repay bar runs edge to edge, so the sides and the bottom are padded
        // inside the tab area instead.
        m_content->setContentsMargins(0, 8, 0, 0);
        m_sideInset = QMargins(pad.left(), 0, pad.right(), pad.bottom());
    }
    for (QWidget *w : {m_errorHost, m_loading, m_nothing})
        w->setContentsMargins(m_sideInset);
    // The header and strip are rearranged only when the window crosses between the two forms, not
    // at each resize step.
    if (m_tabTop && m_arrangedTablet != m_tablet)
        arrangeTabTop();
    applyTabInsets();
    m_body->setMaxWidth(m_tablet ? std::nullopt : std::optional<int>(1120));
    // The cover is in no layout of the page, so it has to be moved along with the body here.
    m_loadingLayer->setGeometry(m_body->geometry());
}

void BuyerDebtDetailPage::arrangeTabTop() {
    if (!m_tabTop)
        return;
    // Phones stack the header card over the strip; wider windows put them in one compact row,
    // so the rows below get the height.
    auto *top = static_cast<QBoxLayout *>(m_tabTop->layout());
    // Taking the items out also drops the old spacings, so switching back and forth does not pile
    // them up. Header and strip remain children of m_tabTop and are added again below.
    while (QLayoutItem *item = top->takeAt(0))
        delete item;  // the widgets stay
    m_arrangedTablet = m_tablet;
    if (m_tablet) {
        top->setDirection(QBoxLayout::LeftToRight);
        top->addWidget(m_header, 1);
        if (m_strip) {
            top->addSpacing(8);
            // The strip keeps its hinted width, 344 for three labels, and the header takes the
            // rest through its stretch of 1.
            m_strip->setFixedWidth(m_strip->sizeHint().width());
            top->addWidget(m_strip, 0, Qt::AlignVCenter);
        }
    } else {
        top->setDirection(QBoxLayout::TopToBottom);
        top->addWidget(m_header);
        if (m_strip) {
            // setFixedWidth in the tablet branch set both the minimum and the maximum width; both
            // must be released for the strip to fill a phone's width.
            m_strip->setMinimumWidth(0);
            m_strip->setMaximumWidth(QWIDGETSIZE_MAX);
            top->addSpacing(6);
            top->addWidget(m_strip);
            top->addSpacing(6);
        } else {
            top->addSpacing(2);
        }
    }
    applyTabInsets();
}

void BuyerDebtDetailPage::applyTabInsets() {
    if (m_tabTop)
        m_tabTop->layout()->setContentsMargins(m_sideInset.left(), 0, m_sideInset.right(), m_tablet ? 8 : 0);
    if (!m_tabs)
        return;
    // Tabs not opened yet have no view and are skipped. They get their insets when onBuilt calls
    // this again.
    for (int i = 0; i < m_tabs->count(); ++i) {
        QWidget *view = m_tabs->viewAt(i);
        // The 欠账 view receives the inset as a value and places it itself, since its bar has to
        // reach the edges; ordinary margins would narrow the bar too.
        if (auto *debt = qobject_cast<BuyerDebtDetailDebtView *>(view))
            debt->setPhoneInset(m_sideInset);
        else if (view)
            view->setContentsMargins(m_sideInset);
    }
}

void BuyerDebtDetailPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}

// ---- loading and the automatic close -------------------------------------------------------------

void BuyerDebtDetailPage::fetchBuyerDetail(qint64 id) {
    StateContainer *c = StateContainer::instance();
    if (!c)
        return;
    // The call's result is dropped because the outcome arrives through the subscription made in
    // the constructor.
    JsonValue map = JsonValue::makeObject();
    map.insert(QStringLiteral("buyer_id"), JsonValue(id));
    (void)c->notifier(BuyerDetailProvider::debtBuyerDetailState).fetchData(map);
    // Make sure the buyer's mobile is known.
    const BuyerState &buyers = c->holder(BuyerProvider::buyerState).state();
    const QString mobile = buyers.getBuyerMobileById(id).value_or(QString()).trimmed();
    // The list is requested only when it could still supply a number. One that is loaded without a
    // number for this buyer is not fetched again, and one already loading is left to finish.
    if (mobile.isEmpty() && !buyers.isLoaded && !buyers.isLoading)
        c->notifier(BuyerProvider::buyerState).fetchBuyerList();
}

void BuyerDebtDetailPage::ensureDataLoaded() {
    // Several renders can ask before the callback runs; the flag turns them into one check.
    if (m_loadCheckScheduled)
        return;
    m_loadCheckScheduled = true;
    QPointer<BuyerDebtDetailPage> self(this);
    // render is often called from a state report, so the load, which changes that same state,
    // waits until after the paint.
    FrameCallback::afterPaint(this, [self] {
        if (!self)
            return;
        // Cleared before any of the returns below, or later renders could not schedule another
        // check.
        self->m_loadCheckScheduled = false;
        StateContainer *c = StateContainer::instance();
        if (!self->m_buyer || !c)
            return;
        // The state is read afresh, since it may have changed between scheduling and now.
        const DebtBuyerDetailState &s = c->holder(BuyerDetailProvider::debtBuyerDetailState).state();
        const qint64 id = self->m_buyer->id;
        // The first check fetches even if the holder already has this buyer, so opening the page
        // brings current figures.
        if (!self->m_loadRequested) {
            self->m_loadRequested = true;
            self->fetchBuyerDetail(id);
            return;
        }
        // A load for this buyer, or one that does not name its buyer yet, is left to answer.
        if (s.isLoading && (s.buyerId == 0 || s.buyerId == id))
            return;
        // An answer for this buyer, good or failed, ends the automatic loading. Accepting failures
        // here prevents an endless series of requests.
        if ((s.isLoaded || s.hasError) && s.buyerId == id)
            return;
        self->fetchBuyerDetail(id);
    });
}

// Closes the page once a finished load shows that nothing is left, for example when the last loan
// was repaid and the three amounts are 0.
void BuyerDebtDetailPage::onStateReported(const DebtBuyerDetailState &next) {
    if (next.isLoading || !next.isLoaded || next.hasError || m_closeScheduled)
        return;
    // The holder is shared, so a report about another buyer must not close this page.
    if (m_buyer && next.buyerId != m_buyer->id)
        return;
    if (!totalsAbove0(next.buyerDebtDetail).isEmpty())
        return;
    // Further reports may come in before the callback runs; without this flag each could pop
    // another page.
    m_closeScheduled = true;
    QPointer<BuyerDebtDetailPage> self(this);
    // render still runs after this in the same report, so the pop waits for the next paint. The
    // page below receives "refresh" as the result.
    FrameCallback::afterPaint(this, [self] {
        if (self)
            NavigatorUtils::pop(self, QStringLiteral("refresh"));
    });
}

// ---- tab strip -----------------------------------------------------------------------------------

DebtTabStrip::DebtTabStrip(const QStringList &labels, bool centered, QWidget *parent)
    : QWidget(parent), m_labels(labels), m_centered(centered) {
    setObjectName(QStringLiteral("debtTabStrip"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("账户分类"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(48);
    // m_on holds how far each segment is lit, from 0 to 1. The first one starts fully lit, without
    // an animation.
    for (int i = 0; i < m_labels.size(); ++i)
        m_on << (i == 0 ? 1.0 : 0.0);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(kColourMs);
    m_anim->setEasingCurve(QEasingCurve::OutQuad);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const qreal t = v.toReal();
        // Each segment moves from its saved level toward 1 if selected and 0 if not: one that was
        // at 0.4 when chosen is at 0.7 halfway through.
        for (int i = 0; i < m_on.size(); ++i)
            m_on[i] = m_onFrom[i] + ((i == m_index ? 1.0 : 0.0) - m_onFrom[i]) * t;
        update();
    });
}

// Each label gets 112 pixels, plus 4 of padding on either side: 232 for two labels, 344 for three.
QSize DebtTabStrip::sizeHint() const { return {int(m_labels.size() * 112 + 8), 48}; }

void DebtTabStrip::setCurrentIndex(int index) {
    // Clamping lets the arrow keys step past either end without a check of their own; the index
    // then equals the current one and nothing happens, not even onChanged.
    index = std::clamp(index, 0, int(m_labels.size()) - 1);
    if (index == m_index)
        return;
    m_index = index;
    // From wherever a running change left the segments.
    m_anim->stop();
    // The animation's handler reads both m_index and m_onFrom, so they have to be set before
    // start(). Copying the current levels makes a quick second switch continue smoothly instead of
    // jumping.
    m_onFrom = m_on;
    m_anim->start();
    update();
    if (onChanged)
        onChanged(index);
}

void DebtTabStrip::setCentered(bool centered) {
    if (centered != m_centered) {
        m_centered = centered;
        update();
    }
}

QRectF DebtTabStrip::stripRect() const {
    if (!m_centered)
        return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A centred strip stays between 260 and 420 wide: two labels ask for 232 and get 260, three
    // get 344, and four ask for 456 and get 420.
    const qreal w = std::clamp<qreal>(m_labels.size() * 112 + 8, 260, 420);
    return QRectF((width() - w) / 2, 0.5, w, height() - 1);
}

// Painting and mouse hits both use this rectangle, so a click lands on the segment that is drawn
// there. The lower bound of 1 avoids a division by zero when there are no labels.
QRectF DebtTabStrip::segmentRect(int index) const {
    const QRectF strip = stripRect().adjusted(4, 4, -4, -4);
    const qreal w = strip.width() / std::max<qsizetype>(1, m_labels.size());
    return QRectF(strip.left() + index * w, strip.top(), w, strip.height());
}

void DebtTabStrip::paintEvent(QPaintEvent *) {
    const EntityThemePalette pal = entityPalette(this);
    const QColor primary = KitTheme::current().primary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(KitMetrics::withAlpha(pal.outline, 0.35), 1));
    p.setBrush(pal.headerBackground);
    p.drawRoundedRect(stripRect(), 14, 14);
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRectF seg = segmentRect(i).adjusted(1, 0, -1, 0);
        const bool on = i == m_index;
        const qreal t = m_on.value(i);
        if (t > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(KitMetrics::withAlpha(primary, 0.25 * t));
            p.drawRoundedRect(seg.translated(0, 2), 11, 11);
        }
        p.setPen(QPen(KitColors::mix(KitMetrics::withAlpha(pal.outline, 0.5), primary, t), 1));
        p.setBrush(KitColors::mix(KitMetrics::withAlpha(pal.surface, 0.45), primary, t));
        p.drawRoundedRect(seg, 11, 11);
        p.setPen(KitColors::mix(pal.mutedText, Qt::white, t));
        // Colours blend gradually, but the weight switches once, at the halfway point.
        p.setFont(KitMetrics::font(14, t >= 0.5 ? 700 : 500));
        p.drawText(seg, Qt::AlignCenter, m_labels[i]);
        // The dashed ring appears only when the window's focus was last moved by keyboard, so a
        // mouse click does not draw it.
        if (on && hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            p.setPen(QPen(pal.strongText, 1.5, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(seg.adjusted(-2, -2, 2, 2), 12, 12);
        }
    }
}

// Presses on the strip's border, outside the segments, change nothing.
void DebtTabStrip::mousePressEvent(QMouseEvent *e) {
    for (int i = 0; i < m_labels.size(); ++i)
        if (segmentRect(i).contains(e->position()))
            setCurrentIndex(i);
}

void DebtTabStrip::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Left)
        setCurrentIndex(m_index - 1);
    else if (e->key() == Qt::Key_Right)
        setCurrentIndex(m_index + 1);
    else
        QWidget::keyPressEvent(e);
}

// ---- lazy tab view -------------------------------------------------------------------------------

DebtLazyTabView::DebtLazyTabView(QList<Factory> factories, QWidget *parent)
    : QWidget(parent), m_factories(std::move(factories)) {
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < m_factories.size(); ++i) {
        // m_views and the stack use the same indexes as the factories. The placeholders keep the
        // later positions in place while tabs are still unbuilt.
        m_views << QPointer<QWidget>();
        m_stack->addWidget(new QWidget(this));  // the placeholder of a tab not shown yet
    }
}

void DebtLazyTabView::setCurrentIndex(int index) {
    if (m_factories.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_factories.size()) - 1);
    // A view is created on its first visit and kept, so returning to a tab finds it as it was
    // left.
    if (!m_views[index]) {
        QWidget *view = m_factories[index]();
        QWidget *placeholder = m_stack->widget(index);
        // Inserting at the index pushes the placeholder one place further, and removing it
        // restores the count, so the other tabs keep their positions.
        m_stack->insertWidget(index, view);
        m_stack->removeWidget(placeholder);
        placeholder->deleteLater();
        // Stored before onBuilt runs, because the page's callback looks the new view up through
        // viewAt.
        m_views[index] = view;
        if (onBuilt)
            onBuilt();
        // The new view takes the text scale of the scope it now lies in.
        for (QWidget *w = this; w; w = w->parentWidget())
            TextScaleScope::refresh(w);
    }
    m_current = index;
    m_stack->setCurrentIndex(index);
}

// An index outside the range counts as not built, which lets viewAt return null for it instead of
// reading past the list.
bool DebtLazyTabView::isBuilt(int index) const { return index >= 0 && index < m_views.size() && m_views[index]; }

QWidget *DebtLazyTabView::viewAt(int index) const { return isBuilt(index) ? m_views[index].data() : nullptr; }
