/*
 * Lays out a page as an app bar over a row that holds a scrolling main column and, in wide
 * windows, a side column. Resizes, and the first show if no resize came before it, go through
 * applyWidth, which sets margins and widths and calls applyColumns when the number of columns
 * changes. A page answers by moving its existing widgets with place, so their state survives. The
 * first pinned action and the refresh indicator each put a wrapper around the main column in the
 * row.
 */
#include "settings/settings_page_frame.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "pages/parts/entity_surface_card.h"
#include "pages/parts/form_action_foot.h"
#include "routers/route_navigator.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "state/state_container.h"
#include "util/toast.h"
#include "widgets/entity_palette.h"
#include "widgets/focus_keeper.h"
#include "widgets/kit_metrics.h"
#include "widgets/my_app_bar.h"
#include "widgets/my_scroll_view.h"
#include "widgets/text_scale_scope.h"

namespace {

// Between the columns the cards keep this much of their shadows' room.
constexpr int kNarrowRoom = 2;

MyScrollView *column(const QString &name) {
    auto *area = new MyScrollView({});
    area->setObjectName(name);
    TextScaleScope::makeTransparent(area);
    useThinScrollBar(area);
    return area;
}

}  // namespace

SettingsPageFrame::SettingsPageFrame(Options options, QWidget *parent)
    : QWidget(parent), m_state(StateContainer::instance()), m_o(std::move(options)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = m_o.centeredTitle ? new MyAppBar(QString(), m_o.title, {}, std::nullopt, this)
                                 : new MyAppBar(m_o.title, {}, {}, std::nullopt, this);
    outer->addWidget(m_appBar);

    auto *inner = new QWidget;
    auto *row = m_row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *main = column(QStringLiteral("settingsMainColumn"));
    m_mainArea = main;
    m_mainColumn = static_cast<QVBoxLayout *>(main->column()->layout());
    if (m_o.sideColumn) {
        auto *side = column(QStringLiteral("settingsSideColumn"));
        m_sideArea = side;
        m_sideColumn = static_cast<QVBoxLayout *>(side->column()->layout());
    }
    if (m_sideArea && m_o.side == Side::Left)
        row->addWidget(m_sideArea);
    row->addWidget(main, 1);
    if (m_sideArea && m_o.side == Side::Right)
        row->addWidget(m_sideArea);

    m_body = new SettingsAdaptiveBody(inner, m_o.maxWidth);
    auto *pad = new QWidget;
    m_pad = new QVBoxLayout(pad);
    m_pad->addWidget(m_body);
    outer->addWidget(pad, 1);
}

// The fixed width less the extra shadow room gives back the configured one: with 330 and 8 extra
// the area is 338 wide and the result 330. It is 0 while there is one column.
int SettingsPageFrame::sideColumnWidth() const {
    return m_sideArea && m_twoColumn ? m_sideArea->width() - m_extraSideRoom : 0;
}

void SettingsPageFrame::place(QBoxLayout *column, QWidget *w, int index) {
    if (column->indexOf(w) == index)
        return;
    // The old layout gives the widget up first, so the index counts the column without it.
    if (QWidget *holder = w->parentWidget(); holder && holder->layout())
        holder->layout()->removeWidget(w);
    column->insertWidget(index, w);
    w->show();
}

AppRefreshIndicator *SettingsPageFrame::enablePullToRefresh(AppRefreshIndicator::Action action) {
    if (m_refresh)
        return m_refresh;
    // Read before the indicator is built around the main column, which can take that out of the
    // row.
    const int at = m_row->indexOf(m_mainArea);
    m_refresh = new AppRefreshIndicator(std::move(action), m_mainArea);
    m_row->insertWidget(at, m_refresh, 1);
    return m_refresh;
}

SettingsPageFrame::SaveOutcome SettingsPageFrame::beginSave(bool *saving, std::function<void()> refresh,
                                                            const QString &doneText) {
    *saving = true;
    refresh();
    QPointer<SettingsPageFrame> self(this);
    // The toast appears even if the page has gone; only the closing needs the page. The saving
    // flag stays set on this path.
    return {[self, doneText] {
                Toast::show(doneText);
                if (self)
                    NavigatorUtils::pop(self, true);
            },
            [self, saving, refresh] {
                // Checked before `saving` is written: the flag has to live as long as the page,
                // but need not outlive it.
                if (!self)
                    return;
                *saving = false;
                refresh();
            }};
}

bool SettingsPageFrame::checksPass(std::initializer_list<std::pair<bool, QString>> checks) {
    // The caller worked out all the flags before this loop, so no check may rely on an earlier one
    // having stopped it.
    for (const auto &[failed, message] : checks) {
        if (failed) {
            Toast::show(message);
            return false;
        }
    }
    return true;
}

void SettingsPageFrame::placeFormSideButton(bool twoColumn, QWidget *form, QWidget *side, QWidget *button) {
    // A null gap marks the first call, and the button is pinned just this once. The column's own
    // spacing goes to 0 because the gap widget makes the 12 between form and side.
    if (!m_sideGap) {
        m_mainColumn->setSpacing(0);
        m_sideGap = new QWidget;
        m_sideGap->setFixedHeight(12);
        pinAction(button);
    }
    place(m_mainColumn, form, 0);
    if (twoColumn && m_sideColumn) {
        m_sideGap->hide();
        place(m_sideColumn, side, 0);
    } else {
        place(m_mainColumn, m_sideGap, 1);
        place(m_mainColumn, side, 2);
    }
}

void SettingsPageFrame::pinAction(QWidget *w) {
    if (!m_foot) {
        // The main column and the foot under it take the main column's place in the row; a side
        // column beside them keeps the whole height. The foot is as wide as the column's cards,
        // inside its room for their shadows.
        m_foot = new FormActionFoot(m_mainArea, m_mainColumn->parentWidget(), footInset());
        const int at = m_row->indexOf(m_mainArea);
        m_row->removeWidget(m_mainArea);
        m_row->insertWidget(at, FormActionFoot::stack(m_mainArea, m_foot), 1);
    }
    m_foot->add(w);
}

QMargins SettingsPageFrame::footInset() const {
    const QMargins room = m_mainColumn->contentsMargins();
    return QMargins(room.left(), 0, room.right(), 0);
}

void SettingsPageFrame::applyWidth(int width) {
    const bool two = m_sideArea && width >= KitMetrics::kWideWidth;
    // The columns clip their cards' shadows: at the page's sides, above and below they leave them
    // the room they reach, out of the page's padding, so that the cards keep their place and width.
    const QMargins pad = SettingsAdaptiveLayout::pagePadding(width);
    const QMargins reach = EntitySurfaceCard::shadowReach();
    // The room at each side is split between page padding and column margin, and the sum stays at
    // padding + 2. With a padding of 16 and a reach of 10, side is 10, the page keeps 8 and the
    // column 10, together 18; with a reach of 30, side is 18 and the page keeps 0.
    const int side = std::min({reach.left(), reach.right(), pad.left() + kNarrowRoom, pad.right() + kNarrowRoom});
    const int above = std::min(reach.top(), pad.top() + kNarrowRoom);
    const int below = reach.bottom();
    m_pad->setContentsMargins(pad.left() + kNarrowRoom - side, pad.top() + kNarrowRoom - above,
                              pad.right() + kNarrowRoom - side, std::max(0, pad.bottom() - below));
    m_extraSideRoom = side - kNarrowRoom;
    // The columns' outer margins hold the extra room, so the limit grows by it on both sides and
    // the cards stay as wide: an extra of 8 turns 1120 into 1136.
    m_body->setMaxWidth(m_o.maxWidth + 2 * m_extraSideRoom);
    const bool sideLeft = m_o.side == Side::Left;
    const auto columnRoom = [&](bool innerLeft, bool innerRight) {
        return QMargins(innerLeft ? kNarrowRoom : side, above, innerRight ? kNarrowRoom : side, below);
    };
    // With one column both edges are at the page's sides; with two, the edge towards the side
    // column gets the narrow room.
    m_mainColumn->setContentsMargins(columnRoom(two && sideLeft, two && !sideLeft));
    if (m_sideColumn)
        m_sideColumn->setContentsMargins(columnRoom(!sideLeft, sideLeft));
    if (m_foot && m_foot->column() == m_mainColumn->parentWidget())
        m_foot->setColumn(m_mainColumn->parentWidget(), footInset());
    // A card that goes to the other column takes its focused field along, caret and selection
    // included (hidden with the side column or moved as it is, the field would drop the focus).
    std::optional<FocusKeeper> keeper;
    if (two != m_twoColumn || !m_applied)
        keeper.emplace(this);
    if (m_sideArea) {
        m_sideArea->setVisible(two);
        // Its cards keep their width beside the room at the page's side.
        m_sideArea->setFixedWidth((width >= KitMetrics::kExtraWideWidth ? m_o.sideWidthWide : m_o.sideWidth) +
                                  m_extraSideRoom);
    }
    // The first pass has to call applyColumns even for one column, as m_twoColumn starts out
    // false; later resizes that keep the column count don't reach it. Both flags are set first, so
    // isTwoColumn() is already right inside the call.
    if (two != m_twoColumn || !m_applied) {
        m_twoColumn = two;
        m_applied = true;
        applyColumns(two);
    }
}

void SettingsPageFrame::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    applyWidth(e->size().width());
}

void SettingsPageFrame::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!m_applied)
        applyWidth(width());
}

void SettingsPageFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
