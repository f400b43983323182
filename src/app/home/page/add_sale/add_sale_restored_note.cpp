/*
 * Draws a rounded strip with a sentence about restored draft values and a button that ends it. A
 * caller passes the named values to setRestored, which shows the strip or, for an empty list,
 * hides it. The button and an edit in a watched field both lead to dismiss, which hides the strip
 * and emits dismissed. Height and child positions come from the same width formula, so the two
 * must change together.
 */
#include "home/page/add_sale/add_sale_restored_note.h"

#include <QPainter>

#include <algorithm>

#include "data/sale_input_manager.h"
#include "widgets/entity_control_styles.h"
#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_metrics.h"
#include "widgets/kit_text.h"
#include "widgets/text_scale_scope.h"

namespace {

constexpr int kPadX = 10;
constexpr int kPadY = 6;
constexpr int kGap = 8;
constexpr int kNoteChars = 8;

}  // namespace

AddSaleRestoredNote::AddSaleRestoredNote(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("restoredDraftNote"));
    m_text = new KitText(QString(), 13, 600, [](const QWidget *w) { return entityPalette(w).strongText; }, this);
    m_text->setMaxLines(0);
    TextScaleScope::setBasePixelSize(m_text, 13);
    m_dismiss = new StyledButton(
        QStringLiteral("知道了"),
        [](const QWidget *w) {
            // The height stops growing at scale 1.5 while the font keeps growing: at scale 2 the
            // button is 42 high with a 24 px font.
            ButtonStyle s = EntityControlStyles::secondaryOutlined(w, int(28 * std::clamp(TextScaleScope::of(w), 1.0, 1.5)), 14);
            s.fontPx = 12 * TextScaleScope::of(w);
            s.padding = QMargins(10, 0, 10, 0);
            return s;
        },
        [this] { dismiss(); }, this);
    m_dismiss->setAccessibleName(QStringLiteral("知道了"));
    setHidden(true);
}

// Line breaks and runs of spaces become single spaces before counting, so the note stays on one
// line. Eight characters stay whole; ten become the first eight plus an ellipsis.
QString AddSaleRestoredNote::noteNamed(const QString &note) {
    const QString t = note.simplified();
    return QStringLiteral("备注“") + (t.size() > kNoteChars ? t.left(kNoteChars) + QStringLiteral("…") : t) +
           QStringLiteral("”");
}

void AddSaleRestoredNote::setRestored(const QStringList &named) {
    m_text->setText(named.isEmpty() ? QString() : kLead + named.join(QStringLiteral("，")));
    setAccessibleName(m_text->text());
    setHidden(named.isEmpty());
    updateGeometry();
}

void AddSaleRestoredNote::dismiss() {
    // Tests the explicit hidden flag, not on-screen visibility, so a note in a form not yet shown
    // can still be dismissed. It also keeps later edits from emitting dismissed again.
    if (isHidden())
        return;
    hide();
    updateGeometry();
    Q_EMIT dismissed();
}

void AddSaleRestoredNote::endOnChange(const QList<SaleTextField *> &fields) {
    for (SaleTextField *field : fields) {
        if (!field)
            continue;
        // The text is captured at connection time, so fields must already hold their restored
        // values when this is called.
        connect(field, &SaleTextField::changed, this, [this, field, was = field->text()] {
            if (field->text() != was)
                dismiss();
        });
    }
}

QString AddSaleRestoredNote::text() const { return isHidden() ? QString() : m_text->text(); }

int AddSaleRestoredNote::heightForWidth(int w) const {
    const QSize button = m_dismiss->sizeHint();
    // With w 360 and a button 60 wide, the text gets 360 - 20 - 8 - 60 = 272. The floor of 40
    // keeps the width positive in a very narrow form.
    const int textW = std::max(40, w - 2 * kPadX - kGap - button.width());
    return std::max(m_text->heightForWidth(textW), button.height()) + 2 * kPadY;
}

QSize AddSaleRestoredNote::sizeHint() const { return {360, heightForWidth(width() > 0 ? width() : 360)}; }

void AddSaleRestoredNote::resizeEvent(QResizeEvent *) {
    const QSize button = m_dismiss->sizeHint();
    const int textW = std::max(40, width() - 2 * kPadX - kGap - button.width());
    const int textH = m_text->heightForWidth(textW);
    m_text->setGeometry(kPadX, (height() - textH) / 2, textW, textH);
    m_dismiss->setGeometry(width() - kPadX - button.width(), (height() - button.height()) / 2, button.width(),
                           button.height());
}

void AddSaleRestoredNote::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pal = entityPalette(this);
    p.setPen(QPen(KitMetrics::withAlpha(pal.outline, 0.8), 1));
    p.setBrush(pal.softBackground);
    // The half-pixel inset keeps the 1 px outline, centred on its path, inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
