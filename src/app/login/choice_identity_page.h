/*
 * Declares a tappable identity card and a page that holds two of them in one box layout. A card
 * takes its texts, accent, icon and tap action through its constructor, and the page keeps both
 * pointers to hand out through its accessors.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

#include "widgets/line_icon.h"
#include "widgets/tap_area.h"

class AuthScrollBody;
class KitText;
class QBoxLayout;

// One tappable identity: icon tile, title, description and a forward arrow in the accent colour.
class IdentityCard : public TapArea {
public:
    IdentityCard(const QString &title, const QString &description, const QColor &accent, LineIcon::Kind icon,
                  std::function<void()> onTap, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;

protected:
    void paintEvent(QPaintEvent *) override;
    qreal focusRingRadius() const override { return 18; }

private:
    QColor m_accent;
    KitText *m_title;
};

// First step of a registration: supplier (seller) or buyer ledger.
class ChoiceIdentityPage : public QWidget {
public:
    explicit ChoiceIdentityPage(QWidget *parent = nullptr);

    IdentityCard *supplierCard() const { return m_supplier; }
    IdentityCard *buyerCard() const { return m_buyer; }
    bool cardsSideBySide() const { return m_sideBySide; }
    AuthScrollBody *body() const { return m_body; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void applyWidth(int w);

    AuthScrollBody *m_body = nullptr;
    // Typed as QBoxLayout, whose direction can be changed in place, so the same two cards can form
    // a row or a column.
    QBoxLayout *m_cards = nullptr;
    IdentityCard *m_supplier = nullptr;
    IdentityCard *m_buyer = nullptr;
    // False until a layout pass says otherwise.
    bool m_sideBySide = false;
};
