#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "widgets/line_icon.h"

class QLineEdit;
class QStackedWidget;
class KitSpinner;
class KitText;
class OverlayLayer;
class StyledButton;

// One chip of a picker grid.
struct PickerChip {
    qint64 id = 0;
    QString label;
    bool favourite = false;

    friend bool operator==(const PickerChip &, const PickerChip &) = default;
};

// The grid of name chips: painted, one widget for all chips. Arrow keys move a focus ring,
// Enter or Space picks the ringed chip, a click picks the chip under the pointer.
class PickerChipGrid : public QAbstractScrollArea {
public:
    static constexpr int kChipHeight = 46;
    static constexpr int kSpacing = 6;

    struct Look {
        QColor accent;
        qreal markedDarkAlpha = 0.2;
        bool favouriteBorder = false;  // favourites get a faint accent border
    };

    explicit PickerChipGrid(Look look, QWidget *parent = nullptr);

    // 6 columns from 840, 5 from 640, else 4.
    static int columnsFor(int width);

    void setChips(QList<PickerChip> chips, std::optional<qint64> selectedId);
    const QList<PickerChip> &chips() const { return m_chips; }
    std::optional<qint64> selectedId() const { return m_selected; }
    int columns() const;
    // The chip's box in viewport coordinates.
    QRect chipRect(int index) const;
    int indexAt(const QPoint &viewportPos) const;

    struct ChipLook {
        QColor fill, border, text;
        qreal borderWidth = 1;
    };
    ChipLook chipLook(int index) const;

    // The keyboard ring: -1 when none.
    int ringIndex() const { return m_ring; }
    void setRingIndex(int index);

    std::function<void(int index)> onPick;
    // Up from the first row, or typed text: back to the search field.
    std::function<void(const QString &typed)> onLeaveUp;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void leaveEvent(QEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    void updateScroll();
    void ensureVisible(int index);
    void paintChip(QPainter &p, int index, const QRect &box);

    Look m_look;
    QList<PickerChip> m_chips;
    std::optional<qint64> m_selected;
    int m_ring = -1;
    int m_pressed = -1;
    int m_hover = -1;
    bool m_keyboard = false;  // the ring shows once the keyboard brought the focus here
};

// The search box of the pickers: icon, text and a clear mark shown only while there is text.
class PickerSearchField : public QWidget {
public:
    PickerSearchField(const QString &hint, QWidget *parent = nullptr);
    QLineEdit *lineEdit() const { return m_edit; }
    bool clearShown() const;
    QRect clearRect() const;
    QSize sizeHint() const override { return {200, 40}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QLineEdit *m_edit;
};

// The frame shared by the buyer and the goods picker: a centred dialog when the window's shortest
// side is at least 600, else a bottom sheet; a header row of search, "新增" and "关闭"; below it
// a spinner, an empty state or the chip grid. It follows window resizes, switching between
// dialog and sheet.
class EntityPickerFrame : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QColor accent;
        qreal markedDarkAlpha = 0.2;
        bool favouriteBorder = false;
        QString searchHint;
        QString searchKey;      // object name of the search field
        QString noMatchText;    // shown for a query without matches
        QString emptyText;      // shown for an empty list
        QString emptyAddLabel;  // the add button of the empty state
        LineIcon::Kind emptyIcon = LineIcon::Kind::person;
        LineIcon::Kind emptyAddIcon = LineIcon::Kind::plus;
    };

    struct Geometry {
        bool sheet = false;
        QSize size;
    };
    // Where the picker goes in a window of `window` size.
    static Geometry geometryFor(const QSize &window);

    enum class Body { spinner, empty, grid };

    EntityPickerFrame(Style style, bool isSheet, QWidget *parent = nullptr);

    bool isSheet() const { return m_sheet; }
    QLineEdit *searchEdit() const;
    PickerSearchField *searchField() const { return m_search; }
    StyledButton *addButton() const { return m_add; }
    StyledButton *closeButton() const { return m_close; }
    StyledButton *emptyAddButton() const { return m_emptyAdd; }
    PickerChipGrid *grid() const { return m_grid; }
    Body body() const { return m_body; }
    QString emptyMessage() const;
    // The trimmed, lower-cased search text.
    QString query() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }  // its height is its own

    // Presents `frame` over `context`'s window as the geometry asks; the layer closes with none
    // on a tap outside or Esc.
    static OverlayLayer *present(QWidget *context, EntityPickerFrame *frame);

protected:
    // Shows the spinner, the empty state or the chips.
    void showChips(bool loading, bool loaded, QList<PickerChip> chips, std::optional<qint64> selectedId);
    // Closes the picker's layer; the subclass hands its result over before (`chosen`: the
    // focus goes on to the next field of the form).
    void closeLayer(bool chosen = false);

    virtual void queryChanged() = 0;
    virtual void pickChip(int index) = 0;
    virtual void addPressed() = 0;

    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followWindow();
    void enterFromSearch();

    Style m_style;
    bool m_sheet;
    Body m_body = Body::grid;
    PickerSearchField *m_search;
    StyledButton *m_add;
    StyledButton *m_close;
    QStackedWidget *m_stack;
    KitSpinner *m_spinner;
    QWidget *m_empty;
    LineIcon *m_emptyIcon;
    KitText *m_emptyText;
    StyledButton *m_emptyAdd;
    PickerChipGrid *m_grid;
    QWidget *m_handleGap;
};
