/*
 * Builds a card around one column: an optional header, then the given controls in order. The text
 * fields among the controls first decide a common side inset, and each row, header lines included,
 * passes through one wrapper that adds it where needed. The finished column goes to the base card
 * last.
 */
#include "pages/parts/entity_form_section.h"

#include <QVBoxLayout>

#include <algorithm>

#include "widgets/entity_palette.h"
#include "widgets/kit_text.h"
#include "widgets/text_field_item.h"

EntityFormSection::EntityFormSection(const QString &title, const QString &subtitle,
                                     const QList<QWidget *> &children, bool compact, bool showHeader,
                                     QWidget *parent)
    : EntitySurfaceCard(nullptr, compact ? QMargins(10, 10, 10, 10) : QMargins(14, 14, 14, 14), {}, parent) {
    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // A subtitle without a title is not shown, since the header depends on the title.
    m_headerShown = showHeader && !title.isEmpty();
    // A card of labelled fields lines everything up with the fields' own side inset: the header,
    // the buttons and any row that does not bring that inset itself.
    const auto sideInset = [](const QWidget *w) { return w->layout() ? w->layout()->contentsMargins().left() : 0; };
    int fieldInset = 0;
    // Margins are read once, here, so fields need their layout and margins before they are passed
    // in.
    for (QWidget *c : children)
        if (dynamic_cast<TextFieldItem *>(c)) fieldInset = std::max(fieldInset, sideInset(c));
    const auto inset = [fieldInset, sideInset](QWidget *w) -> QWidget * {
        // With fields inset by 12, a button without a layout gets a box with 12 on both sides,
        // while the fields stay as they are. The column then holds the box, not the button.
        if (fieldInset <= 0 || sideInset(w) >= fieldInset) return w;
        auto *box = new QWidget;
        auto *lay = new QVBoxLayout(box);
        lay->setContentsMargins(fieldInset, 0, fieldInset, 0);
        lay->setSpacing(0);
        lay->addWidget(w);
        return box;
    };
    if (m_headerShown) {
        auto *t = new KitText(title, compact ? 14 : 16, 700, [](const QWidget *w) { return entityPalette(w).strongText; });
        t->setObjectName(QStringLiteral("sectionTitle"));
        m_column->addWidget(inset(t));
        if (!subtitle.isEmpty()) {
            m_column->addSpacing(compact ? 2 : 4);
            auto *st = new KitText(subtitle, 12, 400,
                                   [](const QWidget *w) { return entityPalette(w).mutedText; });
            st->setObjectName(QStringLiteral("sectionSubtitle"));
            m_column->addWidget(inset(st));
        }
        m_column->addSpacing(compact ? 5 : 8);
    }
    for (QWidget *c : children) m_column->addWidget(inset(c));
    setChild(body);
}
