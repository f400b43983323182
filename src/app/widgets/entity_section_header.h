#pragma once

#include <QString>
#include <QWidget>

class QPainter;
class QRectF;

// The A-Z group header of the buyer lists.
class EntitySectionHeader : public QWidget {
public:
    explicit EntitySectionHeader(const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // Paints a header into `box` (the box without the bottom margin); list delegates use it.
    static void paintHeader(QPainter *p, const QRectF &box, const QString &label, const QWidget *context);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
};
