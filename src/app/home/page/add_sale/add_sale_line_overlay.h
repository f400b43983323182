#pragma once

#include <QMargins>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QScrollArea;
class StyledButton;

// Holds a form with padding, so a scroll area sizes it by height-for-width; with a greatest
// width the form is centred.
class AddSaleFormColumn : public QWidget {
    Q_OBJECT
public:
    explicit AddSaleFormColumn(QWidget *child, QWidget *parent = nullptr);
    void setPadding(QMargins padding, int maxWidth = 0);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

    // A frameless vertical scroll area that lets the page colour through, around `content`.
    static QScrollArea *scrollOf(QWidget *content, QWidget *parent);

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *) override;

private:
    int innerWidth(int w) const;
    void relayout();
    QWidget *m_child;
    QMargins m_pad;
    int m_max = 0;
};

// The stage of a line form opened over a list: the page below dimmed, a card with the form
// scrolling above a divider and the "取消" / "确定" row under it. It fills its parent page; a tap
// on the dimmed area changes nothing.
class AddSaleLineOverlay : public QWidget {
    Q_OBJECT
public:
    AddSaleLineOverlay(QWidget *form, std::function<void()> onCancel, std::function<void()> onConfirm,
                       QWidget *parent);

    QScrollArea *scrollArea() const { return m_scroll; }
    QAbstractButton *cancelButton() const;
    QAbstractButton *confirmButton() const;
    QRect cardRect() const;
    // Places the card for the current size and content.
    void relayout();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    AddSaleFormColumn *m_column;
    QScrollArea *m_scroll;
    QWidget *m_card;
    QWidget *m_footer;
    StyledButton *m_cancel;
    StyledButton *m_confirm;
};
