// A form that builds its fields again (or moves them to another column) under a FocusKeeper: the
// keys come back to the same field with its caret and selection, no other field gets them on the
// way, a field the new build lacks leaves them on the form, and keys outside the form stay put.
// A resize or relayout brings the focused field back into view (FocusInView); a field in view and
// a scroll the user made stay as they are.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

#include "widgets/focus_keeper.h"
#include "widgets/layer_stack.h"

namespace {

// A column of fields, each named by its accessible name; "note" is a plain-text field. Every field
// counts the focus it got.
class Form : public QWidget {
public:
    explicit Form(QWidget *parent) : QWidget(parent) { new QVBoxLayout(this); }

    // The old fields go as a form's rebuild lets them: hidden now, deleted later.
    void build(const QStringList &names) {
        for (QWidget *old : std::as_const(fields)) {
            old->hide();
            old->deleteLater();
        }
        fields.clear();
        for (const QString &name : names) {
            QWidget *field = name == QLatin1String("note") ? static_cast<QWidget *>(new QPlainTextEdit(this))
                                                           : new QLineEdit(this);
            field->setAccessibleName(name);
            field->installEventFilter(this);
            layout()->addWidget(field);
            field->show();
            fields << field;
        }
    }
    QWidget *field(const QString &name) const {
        for (QWidget *f : fields)
            if (f->accessibleName() == name)
                return f;
        return nullptr;
    }

    QList<QWidget *> fields;
    QStringList focusedOnTheWay;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FocusIn)
            focusedOnTheWay << static_cast<QWidget *>(watched)->accessibleName();
        return false;
    }
};

void setText(QWidget *field, const QString &text) {
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->setText(text);
    else
        static_cast<QPlainTextEdit *>(field)->setPlainText(text);
}

// "12|3", "1[23]" (caret at the end of the selection), "1]23[" (caret at its start).
QString marked(QWidget *field) {
    int anchor = 0, caret = 0;
    QString text;
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        text = line->text();
        caret = line->cursorPosition();
        anchor = caret;
        if (line->hasSelectedText())
            anchor = caret == line->selectionStart() ? line->selectionEnd() : line->selectionStart();
    } else {
        const QTextCursor c = static_cast<QPlainTextEdit *>(field)->textCursor();
        text = static_cast<QPlainTextEdit *>(field)->toPlainText();
        caret = c.position();
        anchor = c.anchor();
    }
    if (anchor == caret)
        return text.insert(caret, QLatin1Char('|'));
    const bool forward = anchor < caret;
    text.insert(std::max(anchor, caret), forward ? QLatin1Char(']') : QLatin1Char('['));
    return text.insert(std::min(anchor, caret), forward ? QLatin1Char('[') : QLatin1Char(']'));
}

void place(QWidget *field, int anchor, int caret) {
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        line->setSelection(anchor, caret - anchor);
        if (anchor == caret)
            line->setCursorPosition(caret);
        return;
    }
    auto *plain = static_cast<QPlainTextEdit *>(field);
    QTextCursor c = plain->textCursor();
    c.setPosition(anchor);
    c.setPosition(caret, QTextCursor::KeepAnchor);
    plain->setTextCursor(c);
}

}  // namespace

class TstFocusKeeper : public QObject {
    Q_OBJECT

public:
    // What happens around a focused field in a scroll area.
    enum class Change { LowerWindow, RowsAbove, BuiltAgainElsewhere, SmallerWindowStillShowingIt, UserScroll };
    Q_ENUM(Change)

private:

    std::unique_ptr<QWidget> m_window;
    QPushButton *m_outside = nullptr;
    QWidget *m_page = nullptr;  // the keeper's scope: the form and the column beside it
    Form *m_form = nullptr;
    Form *m_side = nullptr;

    bool open() {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 400);
        auto *outer = new QHBoxLayout(m_window.get());
        m_outside = new QPushButton(QStringLiteral("outside"), m_window.get());
        outer->addWidget(m_outside);
        m_page = new QWidget(m_window.get());
        outer->addWidget(m_page);
        auto *row = new QHBoxLayout(m_page);
        m_form = new Form(m_page);
        row->addWidget(m_form);
        m_side = new Form(m_page);
        row->addWidget(m_side);
        m_window->show();
        m_window->activateWindow();
        return QTest::qWaitForWindowActive(m_window.get());
    }

private Q_SLOTS:
    void cleanup() { m_window.reset(); }

    void keysComeBack_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QStringList>("after");  // none: the field moves to the other column
        QTest::addColumn<QString>("expected");   // the field that has the keys after ("": the form)
        QTest::addColumn<QString>("shown");      // its text, caret and selection
        const QStringList fields{"count", "price", "real", "note"};
        QTest::newRow("a field in the middle, caret") << fields << "price" << 1 << 1 << fields << "price" << "1|23";
        QTest::newRow("a selection made forwards") << fields << "price" << 1 << 3 << fields << "price" << "1[23]";
        QTest::newRow("a selection made backwards") << fields << "real" << 3 << 1 << fields << "real" << "1]23[";
        QTest::newRow("the note") << fields << "note" << 0 << 2 << fields << "note" << "[12]3";
        QTest::newRow("rows above it gone") << fields << "real" << 2 << 2 << QStringList{"real", "note"} << "real"
                                            << "12|3";
        QTest::newRow("its row gone") << fields << "price" << 1 << 1 << QStringList{"count", "real", "note"} << ""
                                      << "";
        QTest::newRow("moved to another column") << fields << "real" << 1 << 2 << QStringList() << "real" << "1[2]3";
    }
    void keysComeBack() {
        QFETCH(QStringList, before);
        QFETCH(QString, focused);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        QFETCH(QStringList, after);
        QFETCH(QString, expected);
        QFETCH(QString, shown);
        QVERIFY(open());
        m_form->build(before);
        for (QWidget *f : m_form->fields)
            setText(f, QStringLiteral("123"));
        QWidget *field = m_form->field(focused);
        field->setFocus(Qt::TabFocusReason);
        place(field, anchor, caret);
        m_form->focusedOnTheWay.clear();
        {
            const FocusKeeper keeper(m_page);
            if (after.isEmpty()) {
                // As a page frame moves a card: the same widget, in another column.
                m_form->fields.removeAll(field);
                m_side->layout()->addWidget(field);
                field->show();
                m_side->fields << field;
            } else {
                m_form->build(after);
                for (QWidget *f : m_form->fields)
                    setText(f, QStringLiteral("123"));
            }
        }
        // No other field got the keys on the way; without the field they wait on the form.
        QCOMPARE(m_form->focusedOnTheWay, expected.isEmpty() ? QStringList() : QStringList{expected});
        QWidget *now = QApplication::focusWidget();
        if (expected.isEmpty()) {
            QCOMPARE(now, m_page);
            return;
        }
        QVERIFY(now && now->isVisible());
        QCOMPARE(now->accessibleName(), expected);
        QCOMPARE(marked(now), shown);
    }

    // Keys outside the form stay there; keys given to something else meanwhile are left there.
    void keysElsewhereStay() {
        QVERIFY(open());
        m_form->build({"count", "price"});
        m_outside->setFocus(Qt::TabFocusReason);
        {
            const FocusKeeper keeper(m_page);
            m_form->build({"count", "price"});
        }
        QCOMPARE(QApplication::focusWidget(), m_outside);
        m_form->field(QStringLiteral("price"))->setFocus(Qt::TabFocusReason);
        {
            const FocusKeeper keeper(m_page);
            m_form->build({"count", "price"});
            m_outside->setFocus(Qt::OtherFocusReason);  // a dialog, say, took them
        }
        QCOMPARE(QApplication::focusWidget(), m_outside);
    }

    void focusedFieldStaysInSight_data() {
        QTest::addColumn<int>("field");  // of 14, 40 apart, in a view 400 high at first
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("scrolls");  // the view moves to show the field
        QTest::newRow("a lower window") << 6 << Change::LowerWindow << true;
        QTest::newRow("rows shown above it") << 6 << Change::RowsAbove << true;
        // Laid out again at once, under a keeper, the view's size the same: only the keeper knows.
        QTest::newRow("built again further down") << 1 << Change::BuiltAgainElsewhere << true;
        QTest::newRow("still whole in view") << 1 << Change::SmallerWindowStillShowingIt << false;
        QTest::newRow("the user scrolls it away") << 0 << Change::UserScroll << false;
    }
    void focusedFieldStaysInSight() {
        QFETCH(int, field);
        QFETCH(Change, change);
        QFETCH(bool, scrolls);
        m_window = std::make_unique<QWidget>();
        m_window->resize(300, 400);
        LayerStack::of(m_window.get());  // the app's windows have one: it watches the resizes
        auto *area = new QScrollArea(m_window.get());
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        (new QVBoxLayout(m_window.get()))->addWidget(area);
        m_window->layout()->setContentsMargins(0, 0, 0, 0);
        auto *form = new Form(nullptr);
        auto *column = static_cast<QVBoxLayout *>(form->layout());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto *above = new QWidget;
        above->setFixedHeight(200);
        above->hide();
        column->addWidget(above);
        QStringList names;
        for (int i = 0; i < 14; ++i)
            names << QStringLiteral("f%1").arg(i);
        const auto build = [&](const QStringList &order) {
            form->build(order);
            for (QWidget *f : std::as_const(form->fields))
                f->setFixedHeight(32);
        };
        build(names);
        area->setWidget(form);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        const QString name = names[field];
        form->field(name)->setFocus(Qt::MouseFocusReason);
        QScrollBar *bar = area->verticalScrollBar();
        const auto inView = [&] {
            const QWidget *f = QApplication::focusWidget();
            return f && area->viewport()->rect().contains(QRect(f->mapTo(area->viewport(), QPoint(0, 0)), f->size()));
        };
        QVERIFY(inView());
        const int before = bar->value();
        switch (change) {
        case Change::LowerWindow:
        case Change::SmallerWindowStillShowingIt: {
            const int height = change == Change::LowerWindow ? 200 : 300;
            m_window->resize(300, height);
            QTRY_COMPARE(area->viewport()->height(), height);
            break;
        }
        case Change::RowsAbove:
            above->show();
            QTRY_VERIFY(form->field(name)->mapTo(form, QPoint(0, 0)).y() > 400);
            break;
        case Change::BuiltAgainElsewhere: {
            const FocusKeeper keeper(form);
            QStringList reversed(names.crbegin(), names.crend());
            build(reversed);
            column->activate();
            QVERIFY(form->field(name)->mapTo(form, QPoint(0, 0)).y() > 400);
            break;
        }
        case Change::UserScroll:
            bar->setValue(bar->maximum());
            QVERIFY(!inView());
            break;
        }
        QCOMPARE(QApplication::focusWidget(), form->field(name));
        if (scrolls) {
            QTRY_VERIFY(inView());
            // The least move: the field 16 clear of the view's foot.
            const QWidget *f = QApplication::focusWidget();
            QCOMPARE(f->mapTo(area->viewport(), QPoint(0, f->height() + 16)).y(), area->viewport()->height());
        } else {
            // Whatever the change queued has run: a call posted after it comes back.
            bool done = false;
            QMetaObject::invokeMethod(qApp, [&done] { done = true; }, Qt::QueuedConnection);
            QTRY_VERIFY(done);
            QCOMPARE(bar->value(), change == Change::UserScroll ? bar->maximum() : before);
        }
    }
};

QTEST_MAIN(TstFocusKeeper)
#include "tst_focus_keeper.moc"
