/*
 * Declares an icon widget whose picture, size and colour source are set separately, and whose
 * drawing can also be used without the widget.
 */
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

// Small outline icons drawn with the painter, so they take any colour and size.
class LineIcon : public QWidget {
public:
    // Each name needs its own case in `paint`; the order carries no meaning there.
    enum class Kind {
        phone, lock, mail, eye, eyeOff, person, personLock, shop, bag, forward, outward,
        trendUp, check, piggyBank, bill, people, box, calendar, grid, editNote, plus, search, searchOff, personAdd,
        ruler, close, arrowDown,
        book, badge, key, darkMode, textSize, wallet, info, refresh, warning, trash, cloudUpload, support,
        receipt, truck, outbox, inbox, bank, exchange, history, lineChart, barChart, pieChart,
        printer, sms, lightbulb, shield
    };
    using ColorFn = std::function<QColor(const QWidget *)>;

    LineIcon(Kind kind, int size, ColorFn color, QWidget *parent = nullptr);

    // Keeps size and colour.
    void setKind(Kind kind);
    Kind kind() const { return m_kind; }
    void setIconSize(int size);
    QSize sizeHint() const override { return {m_size, m_size}; }

    // Draws centred in `box`, scaled to its shorter side, and leaves the painter's state as it
    // found it.
    static void paint(QPainter *p, const QRectF &box, Kind kind, const QColor &color);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Kind m_kind;
    int m_size;
    ColorFn m_color;
};
