/*
 * Declares a surface card that stacks an optional header and controls in one column.
 */
#pragma once

#include <QList>
#include <QString>

#include "pages/parts/entity_surface_card.h"

class QVBoxLayout;

// A card holding a titled column of controls.
class EntityFormSection : public EntitySurfaceCard {
public:
    EntityFormSection(const QString &title, const QString &subtitle, const QList<QWidget *> &children,
                      bool compact = false, bool showHeader = true, QWidget *parent = nullptr);
    bool headerShown() const { return m_headerShown; }
    // Rows added through this later do not get the side inset that the constructor gives.
    QVBoxLayout *column() const { return m_column; }

private:
    QVBoxLayout *m_column;
    bool m_headerShown = false;
};
