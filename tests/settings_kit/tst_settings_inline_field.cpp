#include <QtTest/QTest>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "pages/parts/settings_inline_field.h"
#include "widgets/text_scale_scope.h"
#include "widgets/kit_text.h"
#include "widgets/text_controller.h"

namespace {

// A form that counts the Enter keys no child kept for itself.
class Form : public QWidget {
public:
    int enters = 0;

protected:
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            ++enters;
        else
            QWidget::keyPressEvent(e);
    }
};

SettingsInlineField::Options options(const QString &label, const QString &suffix = {}) {
    SettingsInlineField::Options o;
    o.label = label;
    o.hint = QStringLiteral("请输入") + label;
    o.suffix = suffix;
    o.labelWidth = 72;
    return o;
}

}  // namespace

// The inline row of the settings kit: its three columns, its text, and the keys it keeps.
class TestSettingsInlineField : public QObject {
    Q_OBJECT

    std::unique_ptr<Form> m_form;
    QVBoxLayout *m_column = nullptr;

    SettingsInlineField *add(TextController *controller, const SettingsInlineField::Options &o) {
        auto *f = new SettingsInlineField(controller, o, m_form.get());
        m_column->addWidget(f);
        return f;
    }
    void show() {
        m_form->resize(420, 400);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QApplication::setActiveWindow(m_form.get());
    }

private Q_SLOTS:
    void init() {
        m_form = std::make_unique<Form>();
        m_column = new QVBoxLayout(m_form.get());
        m_column->setContentsMargins(0, 0, 0, 0);
    }
    void cleanup() { m_form.reset(); }

    // Label column of the given width, the box, then 8 pixels and the unit column when there is a
    // unit (or one is reserved).
    void columns_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("reserve");
        QTest::addColumn<bool>("unitColumn");
        QTest::newRow("unit") << "斤" << false << true;
        QTest::newRow("no unit") << "" << false << false;
        QTest::newRow("reserved") << "" << true << true;
    }
    void columns() {
        QFETCH(QString, suffix);
        QFETCH(bool, reserve);
        QFETCH(bool, unitColumn);
        SettingsInlineField::Options o = options(QStringLiteral("总重量"), suffix);
        o.reserveSuffix = reserve;
        SettingsInlineField *f = add(nullptr, o);
        m_column->addStretch(1);
        show();
        QCOMPARE(f->labelText()->width(), 72);
        QCOMPARE(f->boxRect().left(), 72);
        QCOMPARE(bool(f->suffixText()), unitColumn);
        if (unitColumn) {
            QCOMPARE(f->suffixText()->width(), 18);
            QCOMPARE(f->suffixText()->geometry().left(), f->boxRect().right() + 1 + 8);
            QCOMPARE(f->suffixText()->text(), suffix);
        } else {
            QCOMPARE(f->boxRect().right(), f->width() - 1);
        }
        QCOMPARE(f->lineEdit()->placeholderText(), QStringLiteral("请输入总重量"));
        // One line: label and box share a centre line.
        QVERIFY(qAbs(f->labelText()->geometry().center().y() - f->boxRect().center().y()) <= 1);
    }

    // The label column holds as many characters at every text scale: at 1.2 a five-character
    // label that fits 72 at 1.0 still takes one line, in a column 1.2 times as wide.
    void labelColumnFollowsTheTextScale() {
        SettingsInlineField::Options o = options(QStringLiteral("装卸搬运费"), QStringLiteral("元"));
        o.wrapLabel = true;
        SettingsInlineField *f = add(nullptr, o);
        m_column->addStretch(1);
        show();
        TextScaleScope::setScale(m_form.get(), 1.2);
        QTRY_COMPARE(f->labelText()->width(), int(std::ceil(72 * 1.2)));
        QCOMPARE(kitWrapLines(f->labelText()->text(), f->labelText()->currentFont(), f->labelText()->width()).size(), 1);
        TextScaleScope::setScale(m_form.get(), 1.0);
        QTRY_COMPARE(f->labelText()->width(), 72);
    }

    // A row of several lines is top-aligned, its label 10 pixels down; a hidden text is always
    // one line.
    void multiLine() {
        SettingsInlineField::Options note = options(QStringLiteral("备注"));
        note.maxLines = 2;
        SettingsInlineField *f = add(nullptr, note);
        SettingsInlineField::Options secret = options(QStringLiteral("密码"));
        secret.maxLines = 3;
        secret.obscureText = true;
        SettingsInlineField *hidden = add(nullptr, secret);
        m_column->addStretch(1);
        show();
        QVERIFY(f->isMultiLine());
        QVERIFY(f->textEdit());
        QVERIFY(!f->lineEdit());
        QCOMPARE(f->labelText()->mapTo(f, QPoint()).y(), f->boxRect().top() + 10);
        QVERIFY(!hidden->isMultiLine());
        QVERIFY(hidden->lineEdit());
        QCOMPARE(hidden->lineEdit()->echoMode(), QLineEdit::Password);
    }

    // The caller's controller holds the text both ways.
    void controllerHoldsTheText() {
        TextController text(QStringLiteral("12"));
        TextController note;
        SettingsInlineField *f = add(&text, options(QStringLiteral("总件数")));
        SettingsInlineField::Options n = options(QStringLiteral("备注"));
        n.maxLines = 2;
        SettingsInlineField *noteField = add(&note, n);
        show();
        QCOMPARE(f->lineEdit()->text(), QStringLiteral("12"));
        f->lineEdit()->setFocus();
        QTest::keyClicks(f->lineEdit(), QStringLiteral("3"));
        QCOMPARE(text.text(), QStringLiteral("123"));
        text.setText(QStringLiteral("9"));
        QCOMPARE(f->lineEdit()->text(), QStringLiteral("9"));
        noteField->textEdit()->setPlainText(QStringLiteral("第一车"));
        QCOMPARE(note.text(), QStringLiteral("第一车"));
        f->setLabel(QStringLiteral("件数"));
        QCOMPARE(f->labelText()->text(), QStringLiteral("件数"));
        QCOMPARE(f->lineEdit()->accessibleName(), QStringLiteral("件数"));
    }

    // Enter belongs to the form, also in a row of several lines; Shift+Enter starts a new line
    // there. A read-only row is reached by Tab and opens its picker by keyboard or tap.
    void keys() {
        int taps = 0;
        SettingsInlineField::Options date = options(QStringLiteral("扎账日期"));
        date.readOnly = true;
        date.onTap = [&] { ++taps; };
        SettingsInlineField *picker = add(nullptr, date);
        SettingsInlineField *count = add(nullptr, options(QStringLiteral("总件数")));
        SettingsInlineField::Options n = options(QStringLiteral("备注"));
        n.maxLines = 2;
        SettingsInlineField *note = add(nullptr, n);
        show();

        count->lineEdit()->setFocus();
        QTest::keyClick(count->lineEdit(), Qt::Key_Return);
        QCOMPARE(m_form->enters, 1);
        note->textEdit()->setFocus();
        QTest::keyClicks(note->textEdit(), QStringLiteral("a"));
        QTest::keyClick(note->textEdit(), Qt::Key_Return);
        QCOMPARE(m_form->enters, 2);
        QTest::keyClick(note->textEdit(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(note->textEdit(), QStringLiteral("b"));
        QCOMPARE(m_form->enters, 2);
        QCOMPARE(note->text(), QStringLiteral("a\nb"));

        QTest::keyClick(note->textEdit(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), picker->lineEdit());
        QTest::keyClicks(picker->lineEdit(), QStringLiteral("7"));
        QCOMPARE(picker->text(), QString());
        QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
        QTest::keyClick(picker->lineEdit(), Qt::Key_Space);
        QCOMPARE(taps, 2);
        QCOMPARE(m_form->enters, 2);
        QTest::mouseClick(picker->lineEdit(), Qt::LeftButton);
        QCOMPARE(taps, 3);
    }
};

QTEST_MAIN(TestSettingsInlineField)
#include "tst_settings_inline_field.moc"
