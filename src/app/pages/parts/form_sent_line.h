#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QScrollArea;
class QShortcut;

// One line beside a form's button that names what a press would send from fields the user cannot
// see whole in the form's scrolling content ("本次保存：应收 ¥165 · 已收 ¥37 · 含备注"), and says so
// when a notice lies out of view there. A click on it, Enter or Space on it (Tab reaches it) or
// Alt+↓ anywhere in the form scrolls to the first of them (the notice first) and gives it the keys.
// Hidden while everything it would name is in view; at a narrow width it ends in an ellipsis.
class FormSentLine : public QWidget {
    Q_OBJECT
public:
    static inline const QString kSentPrefix = QStringLiteral("本次保存：");
    static inline const QString kNoticeText = QStringLiteral("提示在表单末尾，点此查看（Alt+↓）");
    static inline const QString kSeparator = QStringLiteral(" · ");

    struct Value {
        // The row it is typed or shown in; none, hidden or whole in view: not named.
        std::function<QWidget *()> field;
        // What the line says of it ("已收 ¥37", "含备注"); empty: nothing of it goes out.
        std::function<QString()> text;
    };

    explicit FormSentLine(QScrollArea *content, QWidget *parent = nullptr);

    // The values a press sends, in the order the line names them.
    void setValues(QList<Value> values);
    // Notices read before pressing (the foot moved them to the fields' end).
    void setNotices(const QList<QWidget *> &notices);
    // Looks again, once the events in hand are handled (a value changed).
    void refresh();

    QString text() const { return m_text; }
    // `w` is, or lies in, a field or notice the line names now.
    bool names(const QWidget *w) const;
    bool namesNotice() const { return m_notice; }
    // Scrolls to the first thing named and puts the keys on its first control.
    void goToFirst();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Shown, hidden or another text: a page that places it by hand places it again.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void look();
    void ensureKey();
    bool wholeInView(const QWidget *w) const;
    QFont lineFont() const;

    QPointer<QScrollArea> m_content;
    QPointer<QShortcut> m_key;
    QList<Value> m_values;
    QList<QPointer<QWidget>> m_notices;
    QList<QPointer<QWidget>> m_named;
    QString m_text;
    bool m_notice = false;
    bool m_queued = false;
};
