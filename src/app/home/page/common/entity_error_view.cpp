/*
 * Shows a centred error state: a painted icon, the message under it and, when the caller gives a
 * retry callback, a button that runs it. The constructor builds the whole column once, and colours
 * are passed as functions of the widget or read while painting, not fixed as values.
 */
#include "home/page/common/entity_error_view.h"

#include <QPainter>
#include <QVBoxLayout>

#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_text.h"

namespace {

class ErrorIcon : public QWidget {
public:
    ErrorIcon() { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = entityPalette(this).mutedText;
        p.setPen(QPen(c, 3));
        p.drawEllipse(QRectF(4.5, 4.5, 27, 27));
        // The round cap is what turns the point below into a round 3 px dot; the default square
        // cap would draw it as a square.
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 11), QPointF(18, 20));
        p.drawPoint(QPointF(18, 25.5));
    }
};

}  // namespace

EntityErrorView::EntityErrorView(const QString &message, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 0, 24, 0);
    lay->addStretch(1);
    lay->addWidget(new ErrorIcon, 0, Qt::AlignHCenter);
    lay->addSpacing(12);
    auto *t = new KitText(message, 14, 400, [](const QWidget *w) { return entityPalette(w).bodyText; });
    t->setAlignment(Qt::AlignCenter);
    t->setMaxLines(6);
    t->setLineHeight(1.4);
    t->setObjectName(QStringLiteral("errorMessage"));
    lay->addWidget(t);
    // An empty callback leaves m_retry null, so users of retryButton() have to allow for a null
    // result.
    if (onRetry) {
        lay->addSpacing(16);
        m_retry = new StyledButton(
            QStringLiteral("重新加载"),
            [](const QWidget *self) {
                ButtonStyle s;
                s.background = entityTintedBackground(self, QColor::fromRgba(EntityControlStyles::kPrimary), 0.3, 0.16);
                s.foreground = entityIsDark(self) ? QColor(0xA7, 0xD5, 0xB8) : QColor(0x1F, 0x5C, 0x40);
                s.minHeight = 40;
                s.radius = 20;
                s.padding = QMargins(24, 8, 24, 8);
                s.fontPx = 14;
                s.fontWeight = 600;
                return s;
            },
            std::move(onRetry));
        lay->addWidget(m_retry, 0, Qt::AlignHCenter);
    }
    // Pairs with the first stretch: both take an equal share of the spare height, which centres
    // the content.
    lay->addStretch(1);
}
