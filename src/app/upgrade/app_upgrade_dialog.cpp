/*
 * Builds the upgrade card and hands the user's choice back to the coroutine that showed it. A
 * button closes the surrounding overlay layer with the choice as an integer, and
 * showAppUpgradeDialog() turns that result into an action. Sizes come from the parent's window, so
 * the parent must be given at construction. A forced release loses the "later" button, ignores
 * Escape and stays open even after the download page has opened.
 */
#include "upgrade/app_upgrade_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScreen>
#include <QVBoxLayout>

#include "widgets/entity_palette.h"
#include "widgets/entity_control_styles.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/overlay_host.h"

namespace {

QColor accent() { return QColor::fromRgba(EntityControlStyles::kPrimary); }

// Round badge with a "download into the device" glyph.
class UpgradeBadge : public QWidget {
public:
    UpgradeBadge(int size, int icon, QWidget *parent) : QWidget(parent), m_icon(icon) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(accent());
        p.drawEllipse(rect());
        const QPointF c = QRectF(rect()).center();
        // The glyph is drawn in units of half its size. With an icon of 28 this is 14, so the
        // shaft runs from 11.2 above the centre to 3.5 below it; the pen width does not scale.
        const qreal s = m_icon / 2.0;
        QPen pen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(c.x(), c.y() - s * 0.8), QPointF(c.x(), c.y() + s * 0.25));
        p.drawPolyline(QPolygonF({QPointF(c.x() - s * 0.45, c.y() - s * 0.15), QPointF(c.x(), c.y() + s * 0.3),
                                  QPointF(c.x() + s * 0.45, c.y() - s * 0.15)}));
        p.drawLine(QPointF(c.x() - s * 0.7, c.y() + s * 0.75), QPointF(c.x() + s * 0.7, c.y() + s * 0.75));
    }

private:
    int m_icon;
};

// Asks for its tint at each paint instead of keeping a colour.
class TintedHeader : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), entityTintedBackground(this, accent()));
    }
};

}  // namespace

AppUpgradeDialog::AppUpgradeDialog(const AppUpgradeInfo &info, QWidget *parent) : QWidget(parent), m_info(info) {
    // The area outside the card's rounded corners must let the window behind show through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Decided once: resizing the window later does not change the paddings and font sizes chosen
    // here.
    const bool small = compact();
    const int pad = small ? 16 : 22;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new TintedHeader(this);
    auto *hl = new QVBoxLayout(header);
    hl->setContentsMargins(pad, pad, pad, small ? 12 : 16);
    hl->setSpacing(6);
    hl->addWidget(new UpgradeBadge(small ? 52 : 56, small ? 26 : 28, header), 0, Qt::AlignHCenter);
    auto *title = new KitText(QStringLiteral("发现新版本"), small ? 18 : 20, 700,
                              [](const QWidget *w) { return entityPalette(w).strongText; }, header);
    title->setAlignment(Qt::AlignCenter);
    hl->addWidget(title);
    auto *version = new KitText(QStringLiteral("v") + m_info.currentVersion, 14, 600,
                                [](const QWidget *) { return accent(); }, header);
    version->setAlignment(Qt::AlignCenter);
    hl->addWidget(version);
    if (m_info.isForceUpgrade) {
        auto *note = new KitText(QStringLiteral("当前版本过低，需要升级后才能继续使用"), 13, 500,
                                 [](const QWidget *) { return KitInk::anywhere(QColor::fromRgba(EntityControlStyles::kDestructive)); },
                                 header);
        note->setAlignment(Qt::AlignCenter);
        note->setMaxLines(3);
        hl->addWidget(note);
    }
    column->addWidget(header);

    auto *notes = new QWidget;
    auto *nl = new QVBoxLayout(notes);
    nl->setContentsMargins(pad, 14, pad, 8);
    nl->setSpacing(8);
    nl->addWidget(new KitText(QStringLiteral("更新内容"), 15, 700,
                              [](const QWidget *w) { return entityPalette(w).strongText; }, notes));
    // Release notes keep the server's line breaks, so a wrapping label rather than KitText.
    auto *log = new QLabel(m_info.displayLog(), notes);
    log->setWordWrap(true);
    // The notes come from the server, so any markup in them is shown as text and not interpreted.
    log->setTextFormat(Qt::PlainText);
    log->setFont(KitMetrics::font(small ? 14 : 15));
    QPalette pal = log->palette();
    pal.setColor(QPalette::WindowText, entityPalette(this).bodyText);
    log->setPalette(pal);
    nl->addWidget(log);
    nl->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus);  // a frame, not a control: Tab passes it by
    scroll->setFrameShape(QFrame::NoFrame);
    // The notes follow the width of the viewport, so long lines wrap; with the horizontal bar off
    // they could not be reached otherwise.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(notes);
    // Lets the surface painted in paintEvent() show behind the notes.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    const int notesMax = int(screenSize().height() * 0.34);
    // The same width rule as in sizeHint(); the two must stay in step, or the height below is
    // measured for another width. A window 400 wide gives 368.
    const int cardW = qMin(KitMetrics::isWide(screenSize().width()) ? 460 : 420, screenSize().width() - 32);
    scroll->setMaximumHeight(notesMax);
    // Short notes are shown whole and long ones scroll. In a window 1000 high the limit is 340:
    // notes needing 200 get a minimum of 200, notes needing 500 are held at 340.
    scroll->setMinimumHeight(qMin(notesMax, notes->layout()->heightForWidth(cardW)));
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(pad, 8, pad, pad);
    buttons->setSpacing(12);
    // For a forced release m_later stays null, and so does what laterButton() returns.
    if (!m_info.isForceUpgrade) {
        m_later = new StyledButton(QStringLiteral("稍后再说"),
                                   [](const QWidget *w) { return EntityControlStyles::secondaryOutlined(w); },
                                   [this] { finish(QVariant::fromValue(int(AppUpgradeAction::later))); }, this);
        buttons->addWidget(m_later, 1);
    }
    m_upgrade = new StyledButton(QStringLiteral("前往官网下载"),
                                 [](const QWidget *w) { return EntityControlStyles::primaryElevated(w); },
                                 [this] { openStore(); }, this);
    buttons->addWidget(m_upgrade, 1);
    column->addLayout(buttons);
}

// The parent's window counts before the screen, since the card has to fit inside that window. The
// fixed size is the last resort when neither is there.
QSize AppUpgradeDialog::screenSize() const {
    if (const QWidget *w = parentWidget() ? parentWidget()->window() : nullptr)
        return w->size();
    if (const QScreen *s = screen())
        return s->availableSize();
    return {800, 600};
}

bool AppUpgradeDialog::compact() const { return screenSize().width() < 420; }

QSize AppUpgradeDialog::sizeHint() const {
    const QSize screen = screenSize();
    const int maxW = KitMetrics::isWide(screen.width()) ? 460 : 420;
    const int w = qMin(maxW, screen.width() - 32);
    // heightForWidth() gives a negative value when the layout's height does not depend on its
    // width; the plain size hint is used then. Either way the card is held to 78% of the height,
    // 780 of 1000.
    const int h = qMin(layout()->heightForWidth(w) > 0 ? layout()->heightForWidth(w) : layout()->sizeHint().height(),
                       int(screen.height() * 0.78));
    return {w, h};
}

void AppUpgradeDialog::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const EntityThemePalette pal = entityPalette(this);
    QPainterPath card;
    // The half-pixel inset puts the one-pixel outline on whole pixels and inside the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    p.fillPath(card, pal.surface);
    p.setPen(QPen(pal.outline, 1));
    p.drawPath(card);
}

// Installed on the overlay layer, not on the card. Escape is consumed in both cases, so the layer
// does not get to handle it even when a forced release ignores it.
bool AppUpgradeDialog::eventFilter(QObject *watched, QEvent *event) {
    // A back request closes an ordinary release without a result; a forced one stays.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        if (!m_info.isForceUpgrade)
            finish({});
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Outside an overlay layer there is nothing to close and the call has no effect.
void AppUpgradeDialog::finish(const QVariant &result) {
    if (OverlayLayer *layer = OverlayLayer::containing(this))
        layer->close(result);
}

QCoro::Task<void> AppUpgradeDialog::openStore() {
    // A second click while the page is still being opened is ignored.
    if (m_opening)
        co_return;
    QPointer<AppUpgradeDialog> self(this);
    m_opening = true;
    // The awaited coroutine belongs to this object. A local copy outlives the dialog, which may be
    // destroyed during the wait.
    const AppUpgradeInfo info = m_info;
    bool opened = false;
    try {
        auto opening = info.openStore();
        opened = co_await std::move(opening);
    } catch (...) {
        opened = false;
    }
    if (!self)
        co_return;
    m_opening = false;
    // A forced release keeps its dialog whatever happened.
    if (opened && !m_info.isForceUpgrade)
        finish(QVariant::fromValue(int(AppUpgradeAction::upgrade)));
}

// The release is taken by value because a reference could dangle once the coroutine is suspended.
QCoro::Task<std::optional<AppUpgradeAction>> showAppUpgradeDialog(QWidget *context, AppUpgradeInfo info) {
    OverlayHost *host = OverlayHost::of(context);
    // The host's window is the parent so that the constructor measures the window the card will
    // appear in.
    auto *dialog = new AppUpgradeDialog(info, host->window());
    OverlayLayer *layer = host->showDialog(dialog, false);
    layer->installEventFilter(dialog);
    auto closing = OverlayLayer::result(layer);
    const QVariant result = co_await std::move(closing);
    // Closing without a choice, as Escape does, leaves an invalid value. Converting it would give
    // 0, which is the same as "later".
    if (!result.isValid())
        co_return std::nullopt;
    co_return static_cast<AppUpgradeAction>(result.toInt());
}
