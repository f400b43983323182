/*
 * Works out a placeholder colour from the field's current fill and writes it into the field's
 * palette, again on each polish, style change, show and paint the filter sees. keepReadable()
 * makes one Keeper per call, owned by the field and filtering its events, and mends once straight
 * away so that the colour is right before an event arrives.
 */
#include "widgets/field_placeholder.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPalette>
#include <QWidget>

#include "widgets/entity_palette.h"
#include "widgets/kit_ink.h"
#include "widgets/kit_theme.h"

namespace FieldPlaceholder {
namespace {

class Keeper : public QObject {
public:
    explicit Keeper(QWidget *field) : QObject(field), m_field(field) {}

    void mend() const {
        QPalette qp = m_field->palette();
        const QColor fill = KitColors::over(qp.color(QPalette::Base), entityPalette(m_field).surface);
        const QColor want = KitInk::colorOn(KitInk::Role::muted, fill);
        // Setting the palette can bring further events back through the filter; this test ends the
        // round once the colour is right.
        if (qp.color(QPalette::PlaceholderText) == want)
            return;
        qp.setColor(QPalette::PlaceholderText, want);
        m_field->setPalette(qp);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        switch (e->type()) {
        // A style sheet sets the placeholder when it polishes the field; a theme change repaints.
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::Show:
        case QEvent::Paint:
            mend();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget *m_field;
};

}  // namespace

void keepReadable(QWidget *field) {
    auto *keeper = new Keeper(field);
    field->installEventFilter(keeper);
    // A text edit paints on its viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(field))
        area->viewport()->installEventFilter(keeper);
    keeper->mend();
}

}  // namespace FieldPlaceholder
