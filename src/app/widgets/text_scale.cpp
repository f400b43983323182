/*
 * Keeps one process-wide text scale and, when it changes, resizes the application font before
 * telling listeners through changed().
 */
#include "widgets/text_scale.h"

#include <QApplication>
#include <QFont>

#include <cmath>

#include "widgets/kit_metrics.h"

TextScale *TextScale::instance() {
    static TextScale *scale = new TextScale;
    return scale;
}

double TextScale::current() { return instance()->m_scale; }

void TextScale::set(double scale) {
    TextScale *self = instance();
    // The negated test also refuses NaN, which a plain scale <= 0 would let through.
    if (!(scale > 0) || self->m_scale == scale)
        return;
    self->m_scale = scale;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QFont font = QApplication::font();
        font.setPixelSize(KitMetrics::textPx(kBasePx * scale));
        QApplication::setFont(font);
    }
    Q_EMIT self->changed(scale);
}
