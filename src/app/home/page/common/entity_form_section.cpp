/*
 * Builds a card around one column: an optional title and subtitle, then the given controls in list
 * order. The column lives in a plain body widget that is handed to the surface card as its child,
 * and compact mode tightens the padding, fonts and gaps.
 */
#include "home/page/common/entity_form_section.h"

#include <QVBoxLayout>

#include "widgets/entity_palette.h"
#include "widgets/kit_text.h"

EntityFormSection::EntityFormSection(const QString &title, const QString &subtitle,
                                     const QList<QWidget *> &children, bool compact, bool showHeader,
                                     QWidget *parent)
    : EntitySurfaceCard(nullptr, compact ? QMargins(10, 10, 10, 10) : QMargins(14, 14, 14, 14), {}, parent) {
    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // An empty title drops the whole header, subtitle included, even when showHeader is true.
    m_headerShown = showHeader && !title.isEmpty();
    if (m_headerShown) {
        auto *t = new KitText(title, compact ? 14 : 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
        t->setObjectName(QStringLiteral("sectionTitle"));
        m_column->addWidget(t);
        if (!subtitle.isEmpty()) {
            m_column->addSpacing(compact ? 2 : 4);
            auto *st = new KitText(subtitle, compact ? 10 : 12, 400,
                                   [](const QWidget *w) { return entityPalette(w).mutedText; });
            st->setObjectName(QStringLiteral("sectionSubtitle"));
            m_column->addWidget(st);
        }
        m_column->addSpacing(compact ? 5 : 8);
    }
    for (QWidget *c : children) m_column->addWidget(c);
    // The body has no parent until this call puts it into the card's layout.
    setChild(body);
}
