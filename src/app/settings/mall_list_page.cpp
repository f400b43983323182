/*
 * Lays out an app bar above a padded, width-limited column with a hero card, a gap and a paged
 * list bound to the mall state. A subclass passes the hero to the constructor, builds its list
 * view and then calls setBinding(), which adds the list and starts the first load. Width changes
 * set the page insets first and then, once a binding exists, reach the subclass through
 * applyWidth().
 */
#include "settings/mall_list_page.h"

#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "settings/mall_provider.h"
#include "pages/metrics/settings_adaptive_layout.h"
#include "settings/settings_cards.h"
#include "provider/list_source.h"
#include "state/state_container.h"
#include "widgets/entity_palette.h"
#include "widgets/my_app_bar.h"

MallListPage::MallListPage(const QString &title, const QString &actionLabel, SettingsHeroCard *hero, QWidget *parent)
    : QWidget(parent), m_hero(hero) {
    // The action may be triggered when the page is already gone, so it goes through a guarded
    // pointer.
    QPointer<MallListPage> self(this);
    QList<ActionItem> actions;
    if (!actionLabel.isEmpty())
        actions << ActionItem{actionLabel, [self] {
                                  if (self)
                                      self->onAction();
                              }};
    m_appBar = new MyAppBar(QString(), title, actions);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_appBar);

    auto *inner = new QWidget;
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_hero->setObjectName(QStringLiteral("mallHero"));
    m_column->addWidget(m_hero);
    // A widget rather than layout spacing, so that relayout() can hide it together with the hero.
    m_heroGap = new QWidget;
    m_heroGap->setFixedHeight(12);
    m_column->addWidget(m_heroGap);

    auto *pad = new QWidget;
    m_pad = new QVBoxLayout(pad);
    m_pad->addWidget(new SettingsAdaptiveBody(inner, kMaxWidth));
    outer->addWidget(pad, 1);
}

// Call it after the subclass has created what its applyWidth() touches, because relayout() runs in
// here.
void MallListPage::setBinding(PagedListView view, std::function<int()> count,
                              std::function<bool(const MallState &)> loaded,
                              std::function<QCoro::Task<bool>(MallStateNotifier &)> fetch, const QString &emptyText) {
    StateContainer *c = &StateContainer::required();
    PagedListSource source =
        ListSource::of(MallProvider::mallState, {}, *c)
            .bind({.firstPage = [c, fetch] { return fetch(c->notifier(MallProvider::mallState)); },
                   .count = std::move(count),
                   .loaded = [c, loaded = std::move(loaded)] { return loaded(c->read(MallProvider::mallState)); }});
    m_binding = new PagedListBinding(std::move(source), std::move(view),
                                     {.emptyText = emptyText, .pullToRefresh = true, .statesInList = true});
    m_column->addWidget(m_binding, 1);
    // Resizes before this point set the insets but skipped applyWidth(), so the current width is
    // applied now.
    relayout(width());
    (void)m_binding->load();
}

void MallListPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    m_pad->setContentsMargins(SettingsAdaptiveLayout::pagePadding(e->size().width()));
    // Without a binding the subclass may still be under construction, so its applyWidth() is held
    // back.
    if (m_binding)
        relayout(e->size().width());
}

void MallListPage::relayout(int width) {
    applyWidth(width);
    // Runs after applyWidth(), which may show or hide the hero. isHidden() gives the explicit
    // setting, whereas isVisible() would be false as long as the window is not shown.
    m_heroGap->setVisible(!m_hero->isHidden());
}

void MallListPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), entityPageBackgroundColor(this));
}
