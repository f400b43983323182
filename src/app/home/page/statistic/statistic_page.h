#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "state/subscription_scope.h"
#include "widgets/line_icon.h"

class QBoxLayout;
class QScrollArea;
class QVBoxLayout;
class StatisticSectionCard;
class VipReportSection;

// The home shell's report tab: the business-report card above four sections of report tiles
// (sales, prepayments, loans, change history), in two columns from 760 wide. It loads nothing;
// the account's role picks the wording and whether the truck-load tile shows.
class StatisticPage : public QWidget {
public:
    struct TileSpec {
        QString title;
        QString subtitle;
        LineIcon::Kind icon;
        QColor hue;
        QString route;
        QVariant arguments;
    };
    struct SectionSpec {
        QString title;
        QString subtitle;
        QList<TileSpec> tiles;
    };
    // The sections for a seller (false) or buyer (true) account, in display order.
    static QList<SectionSpec> sections(bool buyer);

    explicit StatisticPage(QWidget *parent = nullptr);

    bool twoColumns() const { return m_twoColumns; }
    VipReportSection *reportCard() const { return m_reportCard; }
    QList<StatisticSectionCard *> sectionCards() const { return m_sections; }

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void rebuild();
    void place();

    SubscriptionScope m_subscriptions;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_sectionHost = nullptr;
    VipReportSection *m_reportCard = nullptr;
    QList<StatisticSectionCard *> m_sections;
    std::optional<bool> m_builtForBuyer;
    bool m_twoColumns = false;
    bool m_placed = false;
};
