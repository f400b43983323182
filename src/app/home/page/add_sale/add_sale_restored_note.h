#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class KitText;
class SaleTextField;
class StyledButton;

// Says, at the top of a sale form, that it opened with what the last unsaved sale left in it and
// names it ("已恢复上次未保存的记录：李四，已收 37，备注“abZ”"), until the user changes a value or
// presses 知道了. Hidden when nothing was left.
class AddSaleRestoredNote : public QWidget {
    Q_OBJECT
public:
    static inline const QString kLead = QStringLiteral("已恢复上次未保存的记录：");

    explicit AddSaleRestoredNote(QWidget *parent = nullptr);

    // What the form opened with, each already named ("李四", "已收 37"); none: the note stays hidden.
    void setRestored(const QStringList &named);
    // The user changed a value: the note has been read or no longer holds.
    void dismiss();
    // Dismissed once the text of one of `fields` changes from what it is now (a caret or a
    // selection moving is no change).
    void endOnChange(const QList<SaleTextField *> &fields);
    QString text() const;
    StyledButton *dismissButton() const { return m_dismiss; }
    // A note given as named: "备注“…”", its text cut to a few characters.
    static QString noteNamed(const QString &note);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void dismissed();

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    KitText *m_text;
    StyledButton *m_dismiss;
};
