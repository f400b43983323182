/*
 * Declares a card that paints its parts itself from values given once to the constructor; without
 * setters, showing other values takes a new card.
 */
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

// The header card of the printer settings page.
class EntitySummaryCard : public QWidget {
public:
    EntitySummaryCard(const QString &title, const QString &subtitle, const QString &statusText,
                      const QIcon &icon, const QColor &accentColor, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_title, m_subtitle, m_status;
    QIcon m_icon;
    QColor m_accent;
};
