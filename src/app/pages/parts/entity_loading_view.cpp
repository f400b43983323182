/*
 * Stacks a spinner over a message and keeps the pair at mid-height with equal stretches above and
 * below, whatever height the widget is given.
 */
#include "pages/parts/entity_loading_view.h"

#include <QVBoxLayout>

#include "widgets/entity_palette.h"
#include "widgets/kit_spinner.h"
#include "widgets/kit_text.h"

EntityLoadingView::EntityLoadingView(const QString &message, QWidget *parent) : QWidget(parent) {
    auto *lay = new QVBoxLayout(this);
    lay->addStretch(1);
    auto *spin = new KitSpinner(36, 3.5);
    lay->addWidget(spin, 0, Qt::AlignHCenter);
    lay->addSpacing(12);
    // The colour is passed as a lookup on a widget, not as a fixed value.
    auto *t = new KitText(message, 14, 400, [](const QWidget *w) { return entityPalette(w).mutedText; });
    t->setAlignment(Qt::AlignCenter);
    lay->addWidget(t, 0, Qt::AlignHCenter);
    lay->addStretch(1);
}
