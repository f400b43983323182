/*
 * Checks how EntryArguments splits a UTF-16 command line into UTF-8 arguments without the program
 * name, and that it undoes what QuoteArgument writes. The _data functions supply lines with their
 * expected lists, and Qt Test runs the slot of the matching name once per row. Results pass
 * through toList() so that they can be compared as QStringLists.
 */
#include <QString>
#include <QStringList>
#include <QtTest/QTest>

#include "command_line.h"

using namespace runner;

namespace {

QStringList toList(const std::vector<std::string> &args) {
    QStringList out;
    for (const std::string &a : args)
        out << QString::fromUtf8(a.data(), qsizetype(a.size()));
    return out;
}

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entryArguments_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain and quoted") << "prog.exe a \"b c\"" << QStringList{"a", "b c"};
        QTest::newRow("no arguments") << "prog.exe" << QStringList{};
        QTest::newRow("empty line") << "" << QStringList{};
        QTest::newRow("trailing blanks") << "prog.exe   " << QStringList{};
        QTest::newRow("quoted program with blank") << "\"C:\\Program Files\\m.exe\" a" << QStringList{"a"};
        // The program name follows its own rule: the quote in it opens no quoted stretch, or the
        // blank before a would fall inside that stretch and the list would be empty.
        QTest::newRow("program keeps backslashes") << "C:\\m\\prog.exe\\\"x a" << QStringList{"a"};
        QTest::newRow("blanks and tabs") << "prog a  \t b" << QStringList{"a", "b"};
        QTest::newRow("backslashes alone are literal") << "prog a\\\\b c\\" << QStringList{"a\\\\b", "c\\"};
        QTest::newRow("odd backslashes escape a quote") << "prog a\\\"b" << QStringList{"a\"b"};
        // Before a quote, each pair of backslashes gives one, and an odd one left over makes the
        // quote literal: three and a quote give one backslash and a quote.
        QTest::newRow("three backslashes and quote") << "prog a\\\\\\\"b" << QStringList{"a\\\"b"};
        // Two backslashes give one and leave none to escape the quote, which therefore closes the
        // stretch and lets b be a separate argument.
        QTest::newRow("even backslashes then quote toggles") << "prog \"a\\\\\" b" << QStringList{"a\\", "b"};
        QTest::newRow("two backslashes open quotes") << "prog a\\\\\"b c\"" << QStringList{"a\\b c"};
        QTest::newRow("doubled quote inside quotes") << "prog \"a\"\"b\"" << QStringList{"a\"b"};
        // The pair of quotes alone makes an argument, so x stays second.
        QTest::newRow("empty quoted argument") << "prog \"\" x" << QStringList{"", "x"};
        QTest::newRow("unterminated quote runs to the end") << "prog \"a b" << QStringList{"a b"};
        QTest::newRow("quotes inside a word") << "prog ab\"c d\"e f" << QStringList{"abc de", "f"};
        QTest::newRow("chinese text in utf-8") << QString::fromUtf8("prog 岚舟 \"记 账\"")
                                               << QStringList{QString::fromUtf8("岚舟"), QString::fromUtf8("记 账")};
        QTest::newRow("astral character") << QString::fromUtf8("prog 😀") << QStringList{QString::fromUtf8("😀")};
    }

    void entryArguments() {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        QCOMPARE(toList(EntryArguments(line.toStdU16String())), expected);
    }

    void invalidUtf16BecomesEmptyInPlace_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("lone high surrogate")
            << QStringLiteral("prog a ") + QChar(0xD800) + QStringLiteral(" c") << QStringList{"a", "", "c"};
        // One unpaired unit empties the whole argument, x and y included, while z keeps its
        // position.
        QTest::newRow("lone low surrogate inside a word")
            << QStringLiteral("prog x") + QChar(0xDC01) + QStringLiteral("y z") << QStringList{"", "z"};
        QTest::newRow("high surrogate at the end")
            << QStringLiteral("prog a b") + QChar(0xD83D) << QStringList{"a", ""};
    }

    void invalidUtf16BecomesEmptyInPlace() {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        QCOMPARE(toList(EntryArguments(line.toStdU16String())), expected);
    }

    void noCommandLineGivesNoArguments() { QVERIFY(EntryArguments(std::nullopt).empty()); }

    // Linux joins its argv with QuoteArgument and splits it again: nothing may change on the way.
    void quotedArgumentsSplitBackUnchanged() {
        const QStringList args{"plain", "with blank", "", "tab\there", "quote\"inside", "\"",
                               "end\\", "end\\\\", "dir\\ with\\", "a\\\"b", "\"\"", QString::fromUtf8("岚 舟")};
        // EntryArguments drops the first word, so a program name has to lead or "plain" would be
        // lost.
        std::u16string line = u"\"prog\"";
        for (const QString &a : args)
            line += u' ' + QuoteArgument(a.toStdU16String());
        QCOMPARE(toList(EntryArguments(line)), args);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
