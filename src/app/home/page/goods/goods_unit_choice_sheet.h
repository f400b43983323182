#pragma once

#include <QAbstractScrollArea>
#include <QStringList>
#include <QWidget>

#include <functional>

class OverlayLayer;
class StyledButton;

// The painted grid of unit tiles: arrows move a focus ring, Enter or Space picks.
class UnitTileGrid : public QAbstractScrollArea {
public:
    UnitTileGrid(QStringList units, QWidget *parent = nullptr);

    void setGrid(int columns, qreal ratio);
    int columns() const { return m_columns; }
    qreal ratio() const { return m_ratio; }
    QRect tileRect(int index) const;
    int indexAt(const QPoint &viewportPos) const;
    int ringIndex() const { return m_ring; }

    std::function<void(const QString &unit)> onPick;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    int tileHeight() const;
    void updateScroll();

    QStringList m_units;
    int m_columns = 3;
    qreal m_ratio = 2.7;
    int m_ring = -1;
    int m_pressed = -1;
    bool m_keyboard = false;  // the ring shows once the keyboard is in use
};

// The sheet of the 11 common units; a tile hands its unit to the callback and closes the sheet.
class GoodsUnitChoiceSheet : public QWidget {
    Q_OBJECT
public:
    static const QStringList &commonUnits();
    static bool isCommonUnit(const QString &unit);

    struct Layout {
        int maxWidth;  // the window width when the sheet spans it
        int height;
        int columns;
        qreal ratio;
    };
    static Layout layoutFor(int windowWidth);

    explicit GoodsUnitChoiceSheet(std::function<void(const QString &unit)> onChosen, QWidget *parent = nullptr);

    // Shows the sheet over `context`'s window.
    static OverlayLayer *present(QWidget *context, std::function<void(const QString &unit)> onChosen);

    UnitTileGrid *grid() const { return m_grid; }
    StyledButton *closeButton() const { return m_close; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }  // its height is its own

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void followWindow();

    std::function<void(const QString &)> m_onChosen;
    UnitTileGrid *m_grid;
    StyledButton *m_close;
};
