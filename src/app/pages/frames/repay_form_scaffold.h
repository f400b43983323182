#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <functional>

#include "widgets/kit_metrics.h"
#include "widgets/kit_ink.h"

class CappedWidthBody;
class EntityPrimaryButton;
class EntitySurfaceCard;
class FormActionFoot;
class FormSentLine;
class KitText;
class MyAppBar;
class QBoxLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class StyledButton;
class TapArea;

// The note of the repayment forms: at most `maxLength` characters, one line that grows to two as
// the text wraps. Enter is left to the form, which submits.
class RepayNoteEdit : public QPlainTextEdit {
public:
    explicit RepayNoteEdit(int maxLength, QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    int shownLines() const { return m_lines; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void fitHeight();
    int m_maxLength;
    int m_lines = 1;
};

// The frame shared by the repayment form and the draw / loan-repay form: app bar, the buyer
// header, one card of labelled rows with thin dividers and what follows it in one scrolling
// column, the submit button under it as wide as the card (pinned to the window's foot while the
// column scrolls). From a body width of 760 the layout is wide (page padding of the prepayment
// pages, the card at most 520 and centred, no width text scaling, larger type); below it is compact
// (padding 10 across and 8 down, the home area's text scale, at most 920). The column leaves its
// cards' shadows their room, out of that padding.
class RepayFormScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = KitMetrics::kWideWidth;
    static constexpr int kWideColumn = 520;
    static constexpr int kCompactMax = 920;
    static constexpr int kNoteMax = 15;

    // The body wrapper of the page (the repayment form's or the prepayment pages').
    using BodyFactory = std::function<CappedWidthBody *(QWidget *column)>;

    RepayFormScaffold(const QString &title, const BodyFactory &body, QWidget *parent = nullptr);
    // "<buyer>-<action>" ("张三-还货款"); "-<action>" without a buyer.
    static QString titleFor(const QString &buyerName, const QString &action);

    MyAppBar *appBar() const { return m_appBar; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // Beside the button: the values a press sends from rows out of view.
    FormSentLine *sentLine() const;
    bool isWide() const { return m_wide; }
    QString buyerLabelText() const;
    QString buyerNameText() const;

    // A labelled row of the card; `stackOnCompact` puts the label on its own line above the
    // content in the compact layout.
    QWidget *addRow(const QString &label, QWidget *content, bool stackOnCompact = false);
    void setRowShown(QWidget *row, bool shown);
    // Below the card, in the scrolling column.
    void addBelowCard(QWidget *w, int gapAbove);
    // Under the scrolling column and in view at any window height: the submit button and what
    // has to be read with it, in the order added.
    void pinUnder(QWidget *w);
    // Pinned like pinUnder, a warning read with the button; one that would make the pinned part
    // take more than two thirds of the height goes to the column's end and scrolls with it.
    void pinWarning(QWidget *w);

    // The pieces the forms put into rows.
    struct DateRow {
        TapArea *tap = nullptr;
        KitText *text = nullptr;
    };
    DateRow makeDateRow(std::function<void()> onTap);
    // "¥" and a right-aligned bold field in `tone`, hint "请输入金额", any text accepted.
    struct AmountRow {
        QWidget *box = nullptr;
        StyledButton *fill = nullptr;
        QLineEdit *edit = nullptr;
    };
    AmountRow makeAmountRow(const QString &fillText, KitInk::Role tone, std::function<void()> onFill);
    // Hint "备注信息（最多15字）", at most 15 characters, with a counter; one line growing to two.
    struct NoteRow {
        QWidget *box = nullptr;
        RepayNoteEdit *edit = nullptr;
        KitText *counter = nullptr;
    };
    NoteRow makeNoteRow();
    // A right-aligned bold amount ("¥ 300").
    KitText *makeValueText(KitInk::Role color);

    void setBuyerName(const QString &name);

Q_SIGNALS:
    void layoutSwitched(bool wide);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    struct Row {
        QWidget *row;
        QWidget *divider;
        KitText *label;
        QBoxLayout *box;
        bool stack;
    };
    void relayout();

    MyAppBar *m_appBar;
    QScrollArea *m_scroll;
    FormActionFoot *m_foot;
    CappedWidthBody *m_body;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    QWidget *m_header;
    KitText *m_buyerLabel;
    KitText *m_buyerName;
    EntitySurfaceCard *m_card;
    QVBoxLayout *m_rowsLayout;
    QList<Row> m_rows;
    QString m_name;
    bool m_wide = false;
    bool m_laidOut = false;
};
