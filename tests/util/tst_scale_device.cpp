/*
 * Checks the sizing of text and the description of the host: the layout scale from the window
 * size, the user's font option snapped and combined with it, the device id, system version and
 * model cut from raw strings, and the application version. Most cases are tables run through
 * static functions. The screen configuration, the storage and the version name are process-wide,
 * so tests that use them set them up first, and the version test relies on nothing having
 * initialised the version before it.
 */
#include <QtTest/QTest>

#include <QWidget>

#include <coroutine>

#include "common/build_settings.h"
#include "common/mo_storage.h"
#include "support/test_env.h"
#include "util/device.h"
#include "util/font_scale_utils.h"
#include "util/screen_utils.h"
#include "util/version_utils.h"

class TestScaleDevice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The scale is the width divided by 375: 1200 gives 3.2 and 300 gives 0.8. A tablet has a
    // shortest side of at least 600, so 900 by 599 is still a phone. Phones use the scale for text
    // as it is, tablets get 1.08. A tablet is at least 600 wide and so has a scale of at least
    // 1.6, which puts every one of them above that cap.
    void layoutTextScale_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<double>("textScale");
        QTest::newRow("phone") << QSize(375, 667) << 1.0 << false << 1.0;
        QTest::newRow("wide phone is not limited") << QSize(750, 500) << 2.0 << false << 2.0;
        QTest::newRow("tablet capped") << QSize(1200, 800) << 3.2 << true << 1.08;
        QTest::newRow("narrow tablet") << QSize(620, 900) << 620 / 375.0 << true << 1.08;
        QTest::newRow("tablet at the floor") << QSize(600, 600) << 1.6 << true << 1.08;
        QTest::newRow("shortest side 599") << QSize(900, 599) << 2.4 << false << 2.4;
        QTest::newRow("small phone") << QSize(300, 500) << 0.8 << false << 0.8;
        // No width yet gives 1.0, since a scale of 0 would leave text without a size.
        QTest::newRow("zero width") << QSize(0, 700) << 1.0 << false << 1.0;
    }
    void layoutTextScale() {
        QFETCH(QSize, size);
        QFETCH(double, scale);
        QFETCH(bool, tablet);
        QFETCH(double, textScale);
        ScreenUtils::config(size);
        QCOMPARE(ScreenUtils::width(), size.width());
        QCOMPARE(ScreenUtils::scale(), scale);
        QCOMPARE(ScreenUtils::isTablet(), tablet);
        QCOMPARE(ScreenUtils::layoutTextScale(), textScale);
    }

    // The root widget is read live, so a resize needs no second config().
    void followsRootWidget() {
        auto root = std::make_unique<QWidget>();
        root->resize(375, 667);
        // ScreenUtils keeps looking at this widget. At 750 by 500 the shortest side is below 600,
        // so the text scale is 750 / 375 = 2.0 with no tablet cap.
        ScreenUtils::config(root.get());
        QCOMPARE(ScreenUtils::layoutTextScale(), 1.0);
        root->resize(750, 500);
        QCOMPARE(ScreenUtils::layoutTextScale(), 2.0);
        // Once the root is destroyed the scale falls back to 1.0, so the reference held to it has
        // to notice the deletion.
        root.reset();
        QCOMPARE(ScreenUtils::layoutTextScale(), 1.0);
    }

    // The options are 0.8, 1.0, 1.12 and 1.24, and the nearest one wins. Both ties in the table go
    // to the option farther from 1.0: 0.9 to 0.8 and 1.06 to 1.12.
    void snapToOption_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("option");
        QTest::addColumn<QString>("label");
        QTest::newRow("0.85") << 0.85 << 0.8 << "小";
        QTest::newRow("0.9 tie below 1 keeps smaller") << 0.9 << 0.8 << "小";
        QTest::newRow("0.95") << 0.95 << 1.0 << "标准";
        QTest::newRow("1.05") << 1.05 << 1.0 << "标准";
        QTest::newRow("1.06 tie above 1 takes larger") << 1.06 << 1.12 << "大";
        QTest::newRow("1.17") << 1.17 << 1.12 << "大";
        // Not a tie in spite of its decimals: as doubles, 1.18 - 1.12 comes out slightly smaller
        // than 1.24 - 1.18, so the tie rule does not apply.
        QTest::newRow("1.18 nearer 1.12 in binary") << 1.18 << 1.12 << "大";
        QTest::newRow("1.19") << 1.19 << 1.24 << "特大";
        QTest::newRow("below range") << 0.5 << 0.8 << "小";
        QTest::newRow("above range") << 1.5 << 1.24 << "特大";
        QTest::newRow("exact 1.0") << 1.0 << 1.0 << "标准";
        QTest::newRow("exact 1.24") << 1.24 << 1.24 << "特大";
    }
    void snapToOption() {
        QFETCH(double, value);
        QFETCH(double, option);
        QFETCH(QString, label);
        QCOMPARE(FontScaleUtils::snapToOption(value), option);
        // label() gets the raw value and snaps it itself, so 0.85 is named like 0.8.
        QCOMPARE(FontScaleUtils::label(value), label);
    }

    void combine_data() {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("option");
        QTest::addColumn<double>("combined");
        // The product is limited at both ends: 2.0 * 1.24 = 2.48 comes down to 1.4, and 0.5 * 0.8
        // = 0.4 comes up to 0.72. The tablet row, 1.08 * 1.24 = 1.3392, stays under the upper
        // limit.
        QTest::newRow("upper limit") << 2.0 << 1.24 << 1.4;
        QTest::newRow("lower limit") << 0.5 << 0.8 << 0.8 * 0.9;
        QTest::newRow("within") << 1.0 << 1.12 << 1.12;
        QTest::newRow("option is snapped first") << 1.0 << 1.19 << 1.24;
        QTest::newRow("tablet with largest") << 1.08 << 1.24 << 1.08 * 1.24;
    }
    void combine() {
        QFETCH(double, base);
        QFETCH(double, option);
        QFETCH(double, combined);
        QCOMPARE(FontScaleUtils::combine(base, option), combined);
    }

    void currentScaleFromStore() {
        TestStore store;
        // With the storage closed the current option reads as 1.0, so scales can be asked for
        // before init().
        MoStorage::closeForTesting();
        QCOMPARE(FontScaleUtils::currentScale(), 1.0);
        QCOMPARE(FontScaleUtils::combine(1.0), 1.0);
        MoStorage::init();
        // 1.5 lies above the largest option and reads back as 1.24. The one-argument combine()
        // takes the option from the storage.
        MoStorage::setFontScale(1.5);
        QCOMPARE(FontScaleUtils::currentScale(), 1.24);
        QCOMPARE(FontScaleUtils::label(MoStorage::fontScale()), QString("特大"));
        QCOMPARE(FontScaleUtils::combine(1.08), 1.08 * 1.24);
        MoStorage::setFontScale(0.9);
        QCOMPARE(FontScaleUtils::currentScale(), 0.8);
        MoStorage::closeForTesting();
    }

    void deviceId_data() {
        QTest::addColumn<QString>("hostName");
        QTest::addColumn<QString>("id");  // empty: none
        QTest::newRow("plain") << "desk-01" << "desk-01";
        QTest::newRow("trimmed") << "  desk-01 \n" << "desk-01";
        QTest::newRow("60 characters cut to 50") << QString(60, u'h') << QString(50, u'h');
        // The order shows here: 52 characters are trimmed to 51 and then cut to 50, which keeps
        // the b. Cutting first would spend one place on the blank and lose it.
        QTest::newRow("cut after trimming") << " " + QString(49, u'a') + "bc" << QString(49, u'a') + "b";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("empty") << "" << "";
    }
    void deviceId() {
        QFETCH(QString, hostName);
        QFETCH(QString, id);
        const auto result = Device::deviceIdFromHostName(hostName);
        // A blank host name gives no id at all, not an empty one.
        QCOMPARE(result.has_value(), !id.isEmpty());
        if (result)
            QCOMPARE(*result, id);
    }

    void osVersionText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("systemVer");
        QTest::addColumn<QString>("model");
        QTest::newRow("linux") << "\"Debian GNU/Linux 12 (bookworm)\" 6.1.0-13-amd64" << "6.1.0"
                               << "Debian GNU/Linux 12 (bookworm)";
        // The version is the first run of three numbers joined by points. "10.0" has two, so the
        // result falls back to "Windows"; a fourth number, as in the next row, is left off.
        QTest::newRow("windows") << "\"Windows 10 Pro\" 10.0 (Build 19045)" << "Windows"
                                 << "Windows 10 Pro";
        QTest::newRow("first run of three") << "1.2 then 10.0.22631.3007" << "10.0.22631"
                                            << "Windows";
        QTest::newRow("empty quotes") << "\"  \" 10.0.19045" << "10.0.19045" << "Windows";
        // Trimming comes before the cut: cutting to 32 first would count the two leading blanks
        // and leave 30 letters.
        QTest::newRow("model trimmed and cut to 32")
            << "\"  " + QString(40, u'm') + " \" 1.2.3" << "1.2.3" << QString(32, u'm');
        // Ten digits, a point and nine more digits make the 20 characters that are kept.
        QTest::newRow("version cut to 20") << "\"x\" 1234567890.1234567890.1" << "1234567890.123456789"
                                           << "x";
        QTest::newRow("first quoted part") << "\"A\" \"B\"" << "Windows" << "A";
        QTest::newRow("unclosed quote") << "\"abc 1.2.3" << "1.2.3" << "Windows";
    }
    void osVersionText() {
        QFETCH(QString, text);
        QFETCH(QString, systemVer);
        QFETCH(QString, model);
        QCOMPARE(Device::systemVerFrom(text), systemVer);
        QCOMPARE(Device::deviceModelFrom(text), model);
    }

    // The real values differ from host to host, so only their presence and the length limits from
    // the tables above are checked.
    void deviceValuesOnThisHost() {
        QVERIFY(!Device::isOhos());
        QVERIFY(!Device::systemVer().isEmpty());
        QVERIFY(Device::systemVer().size() <= 20);
        QVERIFY(!Device::deviceModel().isEmpty());
        QVERIFY(Device::deviceModel().size() <= 32);
    }

    void versionNameAfterInit() {
        // This holds only while nothing in the process has called initVersionInfo(); a slot that
        // does so has to run after this one.
        QVERIFY(!VersionUtils::appVerName().has_value());
        auto task = VersionUtils::initVersionInfo();
        // The task is complete on return, so the name can be read without running an event loop.
        QVERIFY(task.isReady());
        QCOMPARE(VersionUtils::appVerName(), std::optional<QString>(BuildSettings::versionName()));
    }
};

QTEST_MAIN(TestScaleDevice)
#include "tst_scale_device.moc"
