/*
 * Builds a labelled one-line input: a label row with an optional star and counter above a line
 * edit that paints its own box. Where a mode or limit calls for it, a validator rewrites or
 * refuses what is typed. textChanged then leads to updateLength, which stores the count that the
 * counter's text and colour are worked out from. Validator and counter both measure with
 * characterCount, so they agree on what a character is.
 */
#include "widgets/text_field_item.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "widgets/entity_palette.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_text.h"
#include "widgets/kit_theme.h"
#include "widgets/single_line_input.h"

int KitInputValidator::characterCount(const QString &text) {
    // Characters as the user sees them: an emoji or a letter with its accents counts once.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary returns -1 once the end is passed, so empty text counts 0.
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

KitInputValidator::KitInputValidator(Mode mode, int maxLength, QObject *parent)
    : QValidator(parent), m_mode(mode), m_maxLength(maxLength) {}

// Never answers Intermediate: input is accepted, perhaps rewritten in place, or refused, and then
// the line edit keeps its former text while the user types. Empty input is accepted in every mode.
QValidator::State KitInputValidator::validate(QString &input, int &pos) const {
    if (m_mode == Mode::Digits) {
        // Letters and signs are dropped, digits pass.
        QString kept;
        // The cursor steps back once for each dropped character before it: "1a2" with pos 3
        // becomes "12" with pos 2.
        int newPos = pos;
        for (int i = 0; i < input.size(); ++i) {
            if (input[i] >= QLatin1Char('0') && input[i] <= QLatin1Char('9')) kept += input[i];
            else if (i < pos) --newPos;
        }
        input = kept;
        pos = std::max(0, newPos);
    } else if (m_mode == Mode::Decimal) {
        // A lone point gets its leading zero, and the cursor goes behind the point so that
        // decimals can follow.
        if (input == QLatin1String(".")) {
            input = QStringLiteral("0.");
            pos = 2;
        } else if (!input.isEmpty()) {
            // Plain decimal spelling only: digits with at most one point, at most two decimals.
            int dot = -1;
            for (int i = 0; i < input.size(); ++i) {
                const QChar c = input[i];
                if (c == QLatin1Char('.')) {
                    if (dot >= 0) return Invalid;
                    dot = i;
                } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                    return Invalid;
                }
            }
            // For "12.345" this is 6 - 2 - 1 = 3 decimals, so it is refused; "12.34" gives 2 and
            // passes.
            if (dot >= 0 && input.size() - dot - 1 > 2) return Invalid;
            bool ok = false;
            const double v = input.toDouble(&ok);
            // The bound itself is allowed: 1000000 passes, 1000000.01 does not.
            if (!ok || v > 1000000.0) return Invalid;
        }
    }
    // Measured after the rewriting above, so dropped characters do not use up the limit. Zero or
    // less means no limit.
    if (m_maxLength > 0 && characterCount(input) > m_maxLength) return Invalid;
    return Acceptable;
}

namespace {

// The field's box: soft fill, 1 px outline, 1.5 px primary outline while focused.
class FieldEdit : public QLineEdit {
public:
    FieldEdit() {
        setFrame(false);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        setFixedHeight(40);
        setTextMargins(12, 0, 12, 0);
        setFont(KitMetrics::font(16));
    }

protected:
    void paintEvent(QPaintEvent *e) override {
        const EntityThemePalette pal = entityPalette(this);
        {
            // The block ends this painter before QLineEdit::paintEvent opens its own on the same
            // widget.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const qreal bw = hasFocus() ? 1.5 : 1.0;
            QPainterPath path;
            // Inset by half the pen width, 0.75 while focused, so the whole stroke stays inside
            // the widget.
            path.addRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 8, 8);
            p.fillPath(path, pal.softBackground);
            p.setPen(QPen(hasFocus() ? KitTheme::current().primary : pal.outline, bw));
            p.drawPath(path);
        }
        QPalette qp = palette();
        // setPalette can bring on another paint, so it is called only when a text colour differs
        // from the theme's. The transparent base keeps the line edit from filling over the box
        // drawn above.
        if (qp.color(QPalette::Text) != pal.strongText || qp.color(QPalette::PlaceholderText) != pal.mutedText) {
            qp.setColor(QPalette::Text, pal.strongText);
            qp.setColor(QPalette::PlaceholderText, pal.mutedText);
            qp.setColor(QPalette::Base, Qt::transparent);
            setPalette(qp);
        }
        QLineEdit::paintEvent(e);
    }
};

}  // namespace

TextFieldItem::TextFieldItem(const QString &label, bool isRequired, const QString &hintText,
                             KeyboardType keyboardType, int maxLength, bool readOnly,
                             std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_label(label), m_maxLength(maxLength), m_onTap(std::move(onTap)) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 8, 16, 8);
    col->setSpacing(0);
    auto *labelRow = new QHBoxLayout;
    labelRow->setSpacing(0);
    if (isRequired) {
        auto *star = new KitText(QStringLiteral("*"), 14, 700, [](const QWidget *) { return KitInk::anywhere(QColor(0xE5, 0x39, 0x35)); });
        star->setObjectName(QStringLiteral("requiredMark"));
        labelRow->addWidget(star);
    }
    auto *lbl = new KitText(label, 14, 400, [](const QWidget *w) { return entityPalette(w).strongText; });
    labelRow->addWidget(lbl);
    labelRow->addStretch(1);
    if (maxLength > 0) {
        m_counter = new KitText(QString(), 12, 400, [this](const QWidget *w) {
            return counterOverLimit() ? QColor(0xE5, 0x39, 0x35) : entityPalette(w).mutedText;
        });
        m_counter->setObjectName(QStringLiteral("lengthCounter"));
        labelRow->addWidget(m_counter);
    }
    col->addLayout(labelRow);
    col->addSpacing(5);
    m_edit = new FieldEdit;
    m_edit->setPlaceholderText(hintText.isEmpty() ? QStringLiteral("请输入") + label : hintText);
    m_edit->setReadOnly(readOnly);
    KitInputValidator::Mode mode = KitInputValidator::Mode::Text;
    // Number and Phone both keep digits only, so a leading plus in a phone number is dropped.
    if (keyboardType == KeyboardType::Decimal) mode = KitInputValidator::Mode::Decimal;
    else if (keyboardType == KeyboardType::Number || keyboardType == KeyboardType::Phone) mode = KitInputValidator::Mode::Digits;
    if (mode != KitInputValidator::Mode::Text || maxLength > 0)
        m_edit->setValidator(new KitInputValidator(mode, maxLength, m_edit));
    // The other two modes already drop or refuse line breaks, as they do anything that is not a
    // digit or a point.
    if (mode == KitInputValidator::Mode::Text)
        SingleLineInput::install(m_edit);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, [this] { updateLength(); });
    col->addWidget(m_edit);
    col->addSpacing(10);
    // textChanged has not fired yet, so the counter is filled here; with a limit of 50 it starts
    // as 0/50.
    updateLength();
}

QString TextFieldItem::counterText() const {
    if (m_maxLength <= 0) return {};
    return QString::number(m_length) + QLatin1Char('/') + QString::number(m_maxLength);
}

// The validator holds back typing past the limit, but QLineEdit::setText does not refuse such
// text, so a longer value set from code can still get here.
bool TextFieldItem::counterOverLimit() const { return m_maxLength > 0 && m_length > m_maxLength; }

void TextFieldItem::updateLength() {
    m_length = KitInputValidator::characterCount(m_edit->text());
    // Null when the field has no limit. The repaint is asked for because the colour depends on
    // m_length too.
    if (m_counter) {
        m_counter->setText(counterText());
        m_counter->update();
    }
}

bool TextFieldItem::eventFilter(QObject *watched, QEvent *event) {
    // The callback runs on a release inside the field, before the edit handles that event itself;
    // the filter returns false so that it still does. Being read-only makes no difference here.
    if (watched == m_edit && event->type() == QEvent::MouseButtonRelease && m_onTap) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (m_edit->rect().contains(me->position().toPoint())) m_onTap();
    }
    return false;
}
