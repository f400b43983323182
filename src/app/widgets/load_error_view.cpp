/*
 * Shows a failed load as a centred column: an icon, a title, an optional message and, when a
 * callback is given, a retry button. Colours are looked up through callbacks at paint time, from
 * the look once one is set and otherwise from the entity palette. Title and message are changed
 * together, so that they never repeat each other.
 */
#include "widgets/load_error_view.h"

#include <QPainter>
#include <QVBoxLayout>

#include "widgets/entity_palette.h"
#include "widgets/kit_text.h"
#include "widgets/toast_layer.h"

namespace {

// Draws a ring with an exclamation mark; `color` must not be empty, as it is called without a
// check.
class ErrorIcon : public QWidget {
public:
    explicit ErrorIcon(std::function<QColor(const QWidget *)> color) : m_color(std::move(color)) { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = m_color(this);
        p.setPen(QPen(c, 3));
        p.drawEllipse(QRectF(4.5, 4.5, 27, 27));
        // The round cap makes the point below a round dot.
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 11), QPointF(18, 20));
        p.drawPoint(QPointF(18, 25.5));
    }

private:
    std::function<QColor(const QWidget *)> m_color;
};

}  // namespace

LoadErrorView::LoadErrorView(std::function<void()> onRetry, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loadErrorView"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 12, 24, 12);
    lay->setSpacing(0);
    lay->addStretch(1);
    // Capturing `this` works because the icon is the view's child and does not outlive it.
    lay->addWidget(new ErrorIcon([this](const QWidget *w) {
                       return m_look ? m_look->message : entityPalette(w).mutedText;
                   }),
                   0, Qt::AlignHCenter);
    lay->addSpacing(10);
    m_title = new KitText(QString(), 15, 600,
                          [this](const QWidget *w) { return m_look ? m_look->title : entityPalette(w).strongText; });
    m_title->setObjectName(QStringLiteral("errorTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setMaxLines(2);
    lay->addWidget(m_title);
    lay->addSpacing(4);
    m_message = new KitText(QString(), 13, 400,
                            [this](const QWidget *w) { return m_look ? m_look->message : entityPalette(w).bodyText; });
    m_message->setObjectName(QStringLiteral("errorMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setMaxLines(4);
    m_message->setLineHeight(1.4);
    lay->addWidget(m_message);
    // Without a callback no button is made and `m_retry` is not assigned here, so later code
    // checks it first.
    if (onRetry) {
        lay->addSpacing(14);
        m_retry = new StyledButton(
            QStringLiteral("重试"),
            [this](const QWidget *self) {
                if (m_look)
                    return m_look->retry;
                ButtonStyle s = EntityControlStyles::secondaryOutlined(self, 36);
                s.padding = QMargins(28, 0, 28, 0);
                return s;
            },
            std::move(onRetry));
        m_retry->setObjectName(QStringLiteral("retryButton"));
        m_retry->setAccessibleName(QStringLiteral("重试"));
        m_retry->setFocusPolicy(Qt::StrongFocus);
        lay->addWidget(m_retry, 0, Qt::AlignHCenter);
    }
    lay->addStretch(1);
    // Gives the view its default title and hides the empty message until a failure is set.
    setFailure(QStringLiteral("获取数据失败"), QString());
    // The failure's toast often comes with it: it must not hide what failed nor "重试".
    ToastLayer::keepClearOf(this);
}

void LoadErrorView::setFailure(const QString &title, const QString &message) {
    const QString shownTitle = title.trimmed().isEmpty() ? QStringLiteral("获取数据失败") : title.trimmed();
    // A message equal to the title is dropped: an empty title with the message "获取数据失败" shows that
    // text once.
    const QString shownMessage = message.trimmed() == shownTitle ? QString() : message.trimmed();
    m_title->setText(shownTitle);
    m_message->setText(shownMessage);
    m_message->setVisible(!shownMessage.isEmpty());
}

void LoadErrorView::setLook(const Look &look) {
    m_look = look;
    // The icon is not kept in a member, so it is repainted through the view.
    update();
    m_title->update();
    m_message->update();
    if (m_retry)
        m_retry->update();
}

QString LoadErrorView::title() const { return m_title->text(); }

// Asks for visibility relative to the view, so the text is also returned while the view itself is
// not on screen.
QString LoadErrorView::message() const { return m_message->isVisibleTo(this) ? m_message->text() : QString(); }
