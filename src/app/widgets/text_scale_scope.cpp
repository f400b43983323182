/*
 * Scales the text of a widget subtree through two dynamic properties: one marks a scope root and
 * holds its scale, the other holds a widget's unscaled pixel size. setScale stores the scale and
 * refresh walks the descendants, while setBasePixelSize sizes one widget at once. Sizes are
 * computed from the stored base, so repeated changes do not build up rounding errors.
 */
#include "widgets/text_scale_scope.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QVariant>
#include <QWidget>

#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"

namespace {

constexpr const char *kScaleProperty = "textScaleScope";
constexpr const char *kBaseProperty = "textScaleBasePx";

// Starts at w itself, so a root belongs to its own scope and a nested root hides the outer one.
const QWidget *scopeRootOf(const QWidget *w) {
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (p->property(kScaleProperty).isValid())
            return p;
    }
    return nullptr;
}

void applyTo(QWidget *w, double scale) {
    const double px = w->property(kBaseProperty).toDouble() * scale;
    if (auto *text = qobject_cast<KitText *>(w)) {
        text->setPixelSize(px);
        return;
    }
    QFont f = w->font();
    f.setPixelSize(KitMetrics::textPx(px));
    w->setFont(f);
}

}  // namespace

namespace TextScaleScope {

void setScale(QWidget *root, double scale) {
    if (!root)
        return;
    const QVariant before = root->property(kScaleProperty);
    root->setProperty(kScaleProperty, scale);
    // The first call refreshes even at 1.0, since no earlier value is valid; a repeated scale
    // skips the walk.
    if (before.isValid() && qFuzzyCompare(before.toDouble(), scale))
        return;
    refresh(root);
}

void refresh(QWidget *root) {
    if (!root)
        return;
    const double scale = of(root);
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (!w->property(kBaseProperty).isValid() || scopeRootOf(w) != root)
            continue;
        applyTo(w, scale);
    }
    if (root->property(kBaseProperty).isValid())
        applyTo(root, scale);
}

double of(const QWidget *w) {
    const QWidget *root = scopeRootOf(w);
    return root ? root->property(kScaleProperty).toDouble() : 1.0;
}

void makeTransparent(QAbstractScrollArea *area) {
    area->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; border: none; }"));
    area->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
}

void adoptTexts(QWidget *root) {
    if (!root)
        return;
    QList<KitText *> texts = root->findChildren<KitText *>();
    if (auto *text = qobject_cast<KitText *>(root))
        texts.prepend(text);
    for (KitText *text : std::as_const(texts)) {
        // An existing base is kept, because the pixel size of an already scaled text would be
        // scaled a second time.
        if (!text->property(kBaseProperty).isValid())
            text->setProperty(kBaseProperty, text->pixelSize());
    }
}

void setBasePixelSize(QWidget *w, double px) {
    if (!w)
        return;
    w->setProperty(kBaseProperty, px);
    applyTo(w, of(w));
}

}  // namespace TextScaleScope
