/*
 * Lays out one numbered line of explanation: a painted badge of fixed size on the left and a
 * wrapping text that takes the remaining width.
 */
#include "settings/reward_method_item.h"

#include <QHBoxLayout>
#include <QPainter>

#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_text.h"
#include "widgets/text_scale_scope.h"

namespace {

class NumberBadge : public QWidget {
public:
    NumberBadge(int number, const QColor &tint) : m_number(number), m_tint(tint) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Worked out at each paint from the widget's current palette, so a theme change needs only
        // a repaint. The number's ink below is derived from this same fill to suit it.
        const QColor fill = entityTintedBackground(this, m_tint, 0.26, 0.14);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        // Replaces the NoPen set for the circle; without a pen the number would not be drawn.
        p.setPen(KitInk::markInk(m_tint, fill, entityPalette(this).surface));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    QColor m_tint;
};

}  // namespace

RewardMethodItem::RewardMethodItem(int number, const QString &text, const QColor &tint, QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(10);
    // Aligned to the top so the badge stays beside the first line when the text wraps, up to its
    // four lines.
    row->addWidget(new NumberBadge(number, tint), 0, Qt::AlignTop);
    m_text = new KitText(text, 13, 400, [](const QWidget *w) { return entityPalette(w).bodyText; });
    TextScaleScope::setBasePixelSize(m_text, 13);
    m_text->setMaxLines(4);
    m_text->setLineHeight(1.45);
    row->addWidget(m_text, 1);
}
