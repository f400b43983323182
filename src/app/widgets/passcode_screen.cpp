/*
 * Runs a passcode page, a title and a row of dots over a number pad, for unlocking or for creating
 * a code. Clicks on the pad and keys handed to takeKey() meet in pressDigit() and pressDelete(),
 * which change the entry and then call refreshKeys() to bring dots and keys in line. The last
 * digit has the entry judged at once. Success clears it before the callback runs; a mismatch locks
 * the pad and shakes the dots until a timer clears the entry. Create mode keeps the first entry
 * and compares the second with it.
 */
#include "widgets/passcode_screen.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"

namespace {

const QColor kWhite(Qt::white);

// Pixel sizes that differ between the two layouts. metricsFor() fills them by position, so the
// order of the fields matters.
struct LockMetrics {
    int key;
    qreal digitLabel;
    qreal actionLabel;
    int aboveDots;
    int belowDots;
};

// The wide layout is the smaller one: with the row gaps from applyMetrics(), its four rows take 4
// * 54 + 3 * 12 = 252 px, against 4 * 62 + 3 * 16 = 296 px.
LockMetrics metricsFor(bool wide) {
    return wide ? LockMetrics{54, 24, 16, 12, 24} : LockMetrics{62, 30, 18, 16, 36};
}

}  // namespace

// ---- PasscodeKey

PasscodeKey::PasscodeKey(Kind kind, const QString &label, QWidget *parent) : QAbstractButton(parent), m_kind(kind) {
    setText(label);
    // A clicked key does not take the keyboard focus; if it did, Space would press it again.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(m_diameter, m_diameter);
}

void PasscodeKey::setDiameter(int px, qreal labelPx) {
    m_diameter = px;
    m_labelPx = labelPx;
    setFixedSize(px, px);
    update();
}

void PasscodeKey::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel of inset keeps the smoothed edge of the circle inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Digits show their disc at all times, brighter while held; the other kinds show a fainter one
    // only while held.
    if (m_kind == Kind::Digit) {
        p.setPen(Qt::NoPen);
        p.setBrush(KitMetrics::withAlpha(kWhite, isDown() ? 0.30 : 0.16));
        p.drawEllipse(r);
    } else if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(KitMetrics::withAlpha(kWhite, 0.10));
        p.drawEllipse(r);
    }
    qreal alpha = 1.0;
    if (m_kind == Kind::Delete) alpha = 0.92;
    if (m_kind == Kind::Cancel) alpha = 0.88;
    // Comes last so that it overrides the kind's own value: Delete drops from 0.92 to 0.5 while
    // there is nothing to delete.
    if (!isEnabled()) alpha = 0.5;
    const QColor fg = KitMetrics::withAlpha(kWhite, alpha);
    if (m_kind == Kind::Delete) {
        // A backspace mark: a pentagon pointing left with a cross inside, 22 across.
        const qreal s = 22;
        const QPointF c = r.center();
        const QRectF box(c.x() - s / 2, c.y() - s * 0.36, s, s * 0.72);
        QPainterPath outline;
        outline.moveTo(box.left(), box.center().y());
        outline.lineTo(box.left() + s * 0.3, box.top());
        outline.lineTo(box.right(), box.top());
        outline.lineTo(box.right(), box.bottom());
        outline.lineTo(box.left() + s * 0.3, box.bottom());
        outline.closeSubpath();
        p.setPen(QPen(fg, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);
        // The point takes up the left of the outline, so the cross sits right of the middle: 13.64
        // px from the left edge, with arms reaching 3.08 px each way.
        const QPointF x(box.left() + s * 0.62, box.center().y());
        const qreal d = s * 0.14;
        p.drawLine(x + QPointF(-d, -d), x + QPointF(d, d));
        p.drawLine(x + QPointF(-d, d), x + QPointF(d, -d));
        return;
    }
    p.setPen(fg);
    p.setFont(KitMetrics::font(m_labelPx, m_kind == Kind::Digit ? 400 : 500));
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- PasscodeDots

PasscodeDots::PasscodeDots(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PasscodeDots::setCount(int count) {
    // At least one dot, so the number of gaps in the width sums never goes negative.
    m_count = std::max(1, count);
    updateGeometry();
    update();
}

// Needs no range check: painting compares each index with it, so 5 of 4 fills every dot and 0
// fills none.
void PasscodeDots::setFilled(int filled) {
    m_filled = filled;
    update();
}

// Only the painting shifts; the widget stays put and the layout is not run again.
void PasscodeDots::setShakeOffset(qreal dx) {
    m_shake = dx;
    update();
}

// The extra 40 px leave 20 on each side, room for a shake of up to 12 px without clipping.
QSize PasscodeDots::sizeHint() const { return {m_count * kDot + (m_count - 1) * kGap + 40, kDot + 2}; }

void PasscodeDots::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal total = m_count * kDot + (m_count - 1) * kGap;
    qreal x = (width() - total) / 2.0 + m_shake;
    const qreal y = (height() - kDot) / 2.0;
    for (int i = 0; i < m_count; ++i) {
        // The inset of 0.6 is half the pen width, so the ring's outer edge stays within the dot's
        // size.
        const QRectF dot(x + 0.6, y + 0.6, kDot - 1.2, kDot - 1.2);
        p.setPen(QPen(kWhite, 1.2));
        p.setBrush(i < m_filled ? QBrush(kWhite) : QBrush(Qt::NoBrush));
        p.drawEllipse(dot);
        x += kDot + kGap;
    }
}

// ---- PasscodeScreen

PasscodeScreen::PasscodeScreen(Config config, QWidget *parent) : QWidget(parent), m_config(std::move(config)) {
    setObjectName(QStringLiteral("passcodeScreen"));
    setFocusPolicy(Qt::NoFocus);
    // With no digits to enter, pressDigit() would refuse every press and no entry could ever
    // complete.
    m_config.digits = std::max(1, m_config.digits);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(0);
    // This stretch and the one after the pad share the spare height, which centres the column.
    m_column->addStretch(1);

    // Fixed pixel sizes: the page ignores the user's text scale.
    m_title = new KitText(m_config.title, 18, 600, [](const QWidget *) { return QColor(Qt::white); }, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_column->addWidget(m_title);
    // Both gaps are kept as members because applyMetrics() changes their heights.
    m_aboveDots = new QSpacerItem(0, 16, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_column->addSpacerItem(m_aboveDots);
    m_dots = new PasscodeDots(this);
    m_dots->setCount(m_config.digits);
    m_column->addWidget(m_dots);
    m_belowDots = new QSpacerItem(0, 36, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_column->addSpacerItem(m_belowDots);

    auto *pad = new QWidget(this);
    m_grid = new QGridLayout(pad);
    m_grid->setContentsMargins(0, 0, 0, 0);
    const QString order = QStringLiteral("123456789");
    for (int i = 0; i < 10; ++i) {
        const QChar d = i < 9 ? order[i] : QLatin1Char('0');
        auto *k = new PasscodeKey(PasscodeKey::Kind::Digit, QString(d), pad);
        k->setObjectName(QStringLiteral("key_") + d);
        connect(k, &QAbstractButton::clicked, this, [this, d] { pressDigit(d); });
        // Nine digits fill three rows and 0 goes under the 8: index 4 (the 5) lands in row 1,
        // column 1, and index 9 in row 3, column 1.
        m_grid->addWidget(k, i < 9 ? i / 3 : 3, i < 9 ? i % 3 : 1, Qt::AlignCenter);
        m_keys << k;
    }
    // Without a cancel callback there is no such key, and the cell left of 0 stays empty.
    if (m_config.onCancelled) {
        auto *cancel = new PasscodeKey(PasscodeKey::Kind::Cancel, QStringLiteral("取消"), pad);
        cancel->setObjectName(QStringLiteral("key_cancel"));
        connect(cancel, &QAbstractButton::clicked, this, [this] {
            if (m_config.onCancelled) m_config.onCancelled();
        });
        m_grid->addWidget(cancel, 3, 0, Qt::AlignCenter);
        m_keys << cancel;
    }
    auto *del = new PasscodeKey(PasscodeKey::Kind::Delete, QString(), pad);
    del->setObjectName(QStringLiteral("key_del"));
    // The key has no text, only a painted mark, so a screen reader needs this name.
    del->setAccessibleName(QStringLiteral("删除"));
    connect(del, &QAbstractButton::clicked, this, [this] { pressDelete(); });
    m_grid->addWidget(del, 3, 2, Qt::AlignCenter);
    m_keys << del;
    m_column->addWidget(pad, 0, Qt::AlignHCenter);
    m_column->addStretch(1);

    m_shake = new QVariantAnimation(this);
    m_shake->setStartValue(0.0);
    m_shake->setEndValue(1.0);
    // As long as the clear delay, so the dots come to rest about when the entry is emptied.
    m_shake->setDuration(kClearDelayMs);
    connect(m_shake, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const qreal t = v.toReal();
        // Three full swings that fade from 12 px to nothing: at t = 0.25 the offset is sin(1.5 *
        // pi) * 12 * 0.75 = -9 px.
        m_dots->setShakeOffset(std::sin(t * 6 * M_PI) * 12 * (1 - t));
    });
    connect(m_shake, &QVariantAnimation::finished, this, [this] { m_dots->setShakeOffset(0); });
    m_clear = new QTimer(this);
    m_clear->setSingleShot(true);
    m_clear->setInterval(kClearDelayMs);
    connect(m_clear, &QTimer::timeout, this, [this] {
        // Has to drop before resetEntry(), whose refreshKeys() enables the digits according to it.
        m_busy = false;
        resetEntry();
    });

    new WindowSizeFollower(this, [this] { applyMetrics(); });
    applyMetrics();
    refreshKeys();
}

// Goes by the width of the window, not of this widget.
bool PasscodeScreen::isWide() const { return KitMetrics::windowSize(this).width() >= kWideWidth; }

QString PasscodeScreen::heading() const { return m_title->text(); }

qreal PasscodeScreen::headingPixelSize() const { return m_title->pixelSize(); }

bool PasscodeScreen::isShaking() const { return m_shake->state() == QAbstractAnimation::Running; }

// Takes what follows "key_" in the object name, such as "5" or "del"; null when there is no such
// key, as with "cancel" when no cancel callback was given.
PasscodeKey *PasscodeScreen::key(const QString &name) const {
    return findChild<PasscodeKey *>(QStringLiteral("key_") + name);
}

void PasscodeScreen::setBackdrop(const QImage &image) {
    m_backdrop = image;
    update();
}

void PasscodeScreen::applyMetrics() {
    const bool wide = isWide();
    const LockMetrics m = metricsFor(wide);
    m_title->setPixelSize(wide ? 16 : 18);
    m_aboveDots->changeSize(0, m.aboveDots, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_belowDots->changeSize(0, m.belowDots, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_grid->setHorizontalSpacing(wide ? 22 : 26);
    m_grid->setVerticalSpacing(wide ? 12 : 16);
    for (PasscodeKey *k : std::as_const(m_keys)) {
        // Every key gets the same diameter, so the columns stay aligned; only the label size
        // depends on the kind.
        if (k->kind() == PasscodeKey::Kind::Digit) k->setDiameter(m.key, m.digitLabel);
        else if (k->kind() == PasscodeKey::Kind::Cancel) k->setDiameter(m.key, 14);
        else k->setDiameter(m.key, m.actionLabel);
    }
    // Changing a spacer's size does not tell the layout, so without this the old gaps would stay.
    m_column->invalidate();
}

// The sizes are worked out again here because the window may have changed since construction.
// onOpened runs on the first show only, with the flag set beforehand so that a show from inside
// the callback does not repeat it.
void PasscodeScreen::showEvent(QShowEvent *) {
    applyMetrics();
    if (!m_opened) {
        m_opened = true;
        if (m_config.onOpened) m_config.onOpened();
    }
}

void PasscodeScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Drawn from the parent's origin: with the screen at y 100 the image starts 100 px above it,
    // so it stays in place when the screen moves.
    if (!m_backdrop.isNull()) p.drawImage(QRectF(-pos(), QSizeF(m_backdrop.deviceIndependentSize())), m_backdrop);
    p.fillRect(rect(), QColor::fromRgba(kBackground));
}

// Has to run after each change of the entry or the busy flag. Cancel is left out, so the user can
// still leave while the pad is locked.
void PasscodeScreen::refreshKeys() {
    for (PasscodeKey *k : std::as_const(m_keys)) {
        if (k->kind() == PasscodeKey::Kind::Delete) k->setEnabled(!m_busy && !m_entered.isEmpty());
        else if (k->kind() == PasscodeKey::Kind::Digit) k->setEnabled(!m_busy);
    }
    m_dots->setFilled(int(m_entered.size()));
}

void PasscodeScreen::pressDigit(QChar digit) {
    // Checked here as well as through the disabled keys, because takeKey() does not go through the
    // buttons.
    if (m_busy || m_entered.size() >= m_config.digits) return;
    m_entered += digit;
    refreshKeys();
    // Comes after refreshKeys(), so the last dot is already filled when the entry is judged.
    if (m_entered.size() == m_config.digits) entryComplete();
}

bool PasscodeScreen::takeKey(const QKeyEvent *e) {
    // The keypad and Shift do not matter, but a digit with Ctrl or Alt is left to others.
    const Qt::KeyboardModifiers other = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (other != Qt::NoModifier) return false;
    if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) {
        // Qt numbers the digit keys in a row, so Key_7 - Key_0 is 7 and gives '7'. The key counts
        // as taken even when the press has no effect.
        pressDigit(QLatin1Char(char('0' + (e->key() - Qt::Key_0))));
        return true;
    }
    if (e->key() == Qt::Key_Backspace) {
        pressDelete();
        return true;
    }
    return false;
}

void PasscodeScreen::pressDelete() {
    if (m_busy || m_entered.isEmpty()) return;
    m_entered.chop(1);
    refreshKeys();
}

void PasscodeScreen::entryComplete() {
    // A copy, because resetEntry() empties the member before onConfirmed gets the code.
    const QString entered = m_entered;
    if (m_config.mode == Mode::Unlock) {
        // A validator decides alone; correctString counts only when there is none.
        const bool ok = m_config.validator ? m_config.validator(entered) : entered == m_config.correctString;
        if (!ok) {
            reject();
            return;
        }
        // Cleared first: a callback that keeps the page open (its request failed) lets the user retry.
        resetEntry();
        if (m_config.onUnlocked) m_config.onUnlocked();
        return;
    }
    // The first entry in create mode is only stored; the same pad then asks for it again under the
    // confirm title.
    if (!m_confirming) {
        m_first = entered;
        m_confirming = true;
        m_entered.clear();
        m_title->setText(m_config.confirmTitle);
        refreshKeys();
        return;
    }
    if (entered != m_first) {
        reject();
        return;
    }
    // Must follow the comparison, since it also clears the first entry.
    resetEntry();
    if (m_config.onConfirmed) m_config.onConfirmed(entered);
}

// The entry is kept for now, so the dots stay filled while they shake; the timer empties it and
// unlocks the pad.
void PasscodeScreen::reject() {
    m_busy = true;
    refreshKeys();
    m_shake->stop();
    m_shake->start();
    m_clear->start();
}

void PasscodeScreen::resetEntry() {
    // A mismatch in create mode starts over from the first entry.
    m_entered.clear();
    m_first.clear();
    // Unlock mode never sets this flag, so its title stays as it is.
    if (m_confirming) {
        m_confirming = false;
        m_title->setText(m_config.title);
    }
    refreshKeys();
}
