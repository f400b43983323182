// Names of users and the server inside the program's own sentences (confirmations, titles, the
// greeting, history lines, the success note): whatever a name holds (a right-to-left override,
// a right-to-left script, emoji, combining marks, stray direction marks), the sentence around it
// still reads in its own order.
#include <QFont>
#include <QTextLayout>
#include <QTextOption>
#include <QtTest/QTest>

#include <functional>

#include "data/add_sale_item.h"
#include "data/buyer_item.h"
#include "data/goods_item.h"
#include "data/operation_logs_provider.h"
#include "data/operator_info.h"
#include "home/page/add_sale/buyer_record_line.h"
#include "pages/parts/sale_save_success_overlay.h"
#include "home/page/buyer/buyer_list_page.h"
#include "home/page/goods/goods_list_page.h"
#include "home/page/main/debt_summary_card.h"
#include "pages/frames/repay_form_scaffold.h"
#include "home/page/statistic/operate_logs_detail_page.h"
#include "home/page/statistic/operate_logs_list_page.h"
#include "settings/operator_page.h"
#include "util/string_extension.h"
#include "widgets/kit_metrics.h"

namespace {

// U+2068 opens an isolate that takes its direction from its own first strong character, and U+2069
// ends it. Direction marks between the two cannot reorder the text outside them.
constexpr char16_t kOpen = 0x2068;
constexpr char16_t kClose = 0x2069;

// Why the program's own characters of `sentence` (those outside its isolates) are not drawn
// left to right in the order they are written, as a paragraph whose direction comes from the
// text; empty when they are.
QString outOfOrder(const QString &sentence) {
    QTextLayout layout(sentence, KitMetrics::font(15));
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The width is far beyond any of these sentences, so the single line created here holds the
    // whole text and one horizontal axis orders its characters.
    line.setLineWidth(100000);
    layout.endLayout();
    int depth = 0;
    qreal lastX = -1;
    int lastIndex = -1;
    for (int i = 0; i < sentence.size(); ++i) {
        const char16_t u = sentence[i].unicode();
        // U+2066 to U+2068 are the isolate openers, and they nest. A closing mark at depth 0
        // matches nothing and leaves the depth at 0, so the text after it still counts as the
        // program's own.
        if (u >= 0x2066 && u <= 0x2068) {
            ++depth;
            continue;
        }
        if (u == kClose) {
            depth = std::max(0, depth - 1);
            continue;
        }
        // Text inside an isolate may run right to left, so its positions are not compared. The low
        // half of a surrogate pair has no cursor position of its own and would look like a step
        // that did not advance.
        if (depth > 0 || sentence[i].isLowSurrogate())
            continue;
        const qreal x = line.cursorToX(i);
        // Positions must grow strictly: after a character at 30, one at 30 or at 12 is reported.
        // An isolate between the two just leaves a gap.
        if (lastIndex >= 0 && x <= lastX)
            return QStringLiteral("\"%1\" (at %2) is drawn left of \"%3\" (at %4)")
                .arg(sentence[i])
                .arg(i)
                .arg(sentence[lastIndex])
                .arg(lastIndex);
        lastX = x;
        lastIndex = i;
    }
    return {};
}

}  // namespace

// Runs one table of names twice: through the isolating helper alone, then through the code that
// builds the real sentences. A failure in the second run only therefore points at a sentence and
// not at the helper.
class TstNamesInSentences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("陈记水果");
        QTest::newRow("right-to-left override") << QStringLiteral("\u202E老王abc");
        // If this mark were kept, it would end the isolate early and let the override behind it
        // turn the rest of the sentence.
        QTest::newRow("override after a stray closing mark") << QStringLiteral("\u2069\u202Eabc");
        // The inner opener needs a closing mark of its own, or it would use up the outer one.
        // Balanced, the text is U+2068, U+2067, abc, U+2069, U+2069.
        QTest::newRow("isolate left open") << QStringLiteral("\u2067abc");
        QTest::newRow("right-to-left embedding") << QStringLiteral("\u202Babc");
        QTest::newRow("Hebrew") << QStringLiteral("שלום");
        QTest::newRow("Arabic with digits") << QStringLiteral("متجر 12");
        QTest::newRow("emoji") << QStringLiteral("🍎果园👨‍🌾");
        QTest::newRow("combining marks") << QStringLiteral("Zo\u0308e\u0301\u0327");
    }

    // The helper itself: the text unchanged inside one balanced isolate.
    void names() {
        QFETCH(QString, name);
        const QString wrapped = StringExtension::isolated(name);
        QCOMPARE(wrapped.front(), QChar(kOpen));
        QCOMPARE(wrapped.back(), QChar(kClose));
        int depth = 0;
        for (int i = 0; i < wrapped.size(); ++i) {
            const char16_t u = wrapped[i].unicode();
            if (u >= 0x2066 && u <= 0x2068)
                ++depth;
            else if (u == kClose)
                --depth;
            // The depth may reach 0 at the last character only; an earlier 0 would leave the rest
            // of the name outside the isolate.
            QVERIFY2(depth > 0 || i == wrapped.size() - 1, "the isolate closes before its end");
        }
        QCOMPARE(depth, 0);
        // Closing marks are removed from both sides because the helper may drop stray ones and add
        // missing ones. Everything else has to survive, the override included: U+2069 U+202E abc
        // is compared as U+202E abc.
        QString visible = name;
        visible.remove(QChar(kClose));
        QString shown = wrapped.mid(1, wrapped.size() - 2);
        shown.remove(QChar(kClose));
        QCOMPARE(shown, visible);
    }

    void sentences_data() { names_data(); }
    void sentences() {
        QFETCH(QString, name);
        OperatorInfo op;
        op.name = name;
        GoodsItem goods;
        goods.name = name;
        BuyerItem buyer;
        buyer.name = name;
        AddSaleItem line;
        line.goods_name = name;
        OperationLogsItem log;
        log.buyer_name = name;
        log.target_type = QStringLiteral("借款");
        log.oper_name = name;
        log.date = 1741003600;
        log.id = 5;
        // The copy carries the name as its target type as well, in place of a fixed kind such as
        // 借款.
        OperationLogsItem typed = log;
        typed.target_type = name;
        DebtSummaryCard card({});
        DebtSummaryData data;
        data.name = name;
        card.setData(data);
        SaleSaveSuccessInfo success;
        success.buyerName = name;
        success.goodsName = name;
        success.count = 3;

        const QList<std::pair<const char *, QString>> sentences{
            {"operator delete", OperatorPage::deleteQuestion(op)},
            {"goods delete", GoodsListPage::deleteQuestion(goods)},
            {"buyer delete", BuyerListPage::deleteQuestion(buyer)},
            {"line delete", BuyerRecordLine::deleteMessage(line)},
            {"history entry", OperateLogsListPage::cardTexts(log, true).value(2)},
            {"history entry of a named target", OperateLogsListPage::cardTexts(typed, true).value(2)},
            {"history title", OperateLogsDetailPage::titleOf(typed)},
            {"repayment form title", RepayFormScaffold::titleFor(name, QStringLiteral("还借款"))},
            {"greeting", card.greetingText()},
            {"success note", success.subtitle()},
        };
        for (const auto &[what, sentence] : sentences) {
            // A plain name reads in order even when it is not isolated, so outOfOrder() alone
            // would not notice a missing isolate. The name is trimmed because a sentence may be
            // built from the trimmed form.
            QVERIFY2(sentence.contains(StringExtension::isolated(name.trimmed())),
                     qPrintable(QStringLiteral("%1 lacks the isolated name: %2").arg(QLatin1String(what), sentence)));
            const QString why = outOfOrder(sentence);
            QVERIFY2(why.isEmpty(), qPrintable(QLatin1String(what) + QStringLiteral(": ") + why));
        }
    }
};

// QTEST_MAIN creates the application object that the fonts and the card widget need. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstNamesInSentences)
#include "tst_names_in_sentences.moc"
