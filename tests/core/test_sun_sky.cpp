// The sun's course from start-up, the time-of-day bands and the "+" and "-" buttons.

#include <QtTest>

#include "support/fakes.h"
#include "world/world.h"

using namespace tb;
using tb::test::Bench;

namespace {
// Runs ticks 2..n after the one that start-up runs itself.
void tickUpTo(Bench& b, int tick) {
    // At tick 1 the body never runs, so such a row checks exactly what start-up leaves behind.
    for (int i = 2; i <= tick; ++i) TimSun_Timer(b.s, b.model);
}
}  // namespace

// Each test function builds its own Bench, so ticks and clicks never carry over from one data row
// to the next. The sun's timer is not awaited anywhere: TimSun_Timer is called directly, once per
// tick.
class SunSkyTest : public QObject {
    Q_OBJECT
private slots:
    void course_data() {
        QTest::addColumn<int>("tick");
        QTest::addColumn<double>("sunAng");
        QTest::addColumn<double>("sunX");
        QTest::addColumn<int>("sunY");
        // The angle falls by 0.0003 per tick: from 2.5129 at tick 1, the 3140 ticks to culmination
        // take off 0.942 and leave 1.5709.
        QTest::newRow("start-up tick") << 1 << 2.5129 << 107.36 << 194;
        QTest::newRow("culmination 1") << 3141 << 1.5709 << 349.97 << 50;
        QTest::newRow("culmination 2") << 3142 << 1.5706 << 350.06 << 50;
        QTest::newRow("last of day") << 8143 << 0.0703 << 649.26 << 375;
        QTest::newRow("first twilight") << 8144 << 0.0700 << 649.27 << 376;
        QTest::newRow("twilight") << 8200 << 0.0532 << 649.58 << 381;
        QTest::newRow("night") << 8373 << 0.0013 << 650.00 << 400;
        QTest::newRow("lowest point") << 13609 << -1.5695 << 350.39 << 750;
        // The angle is not wrapped at minus pi; it runs on below it through sunrise, so the
        // morning rows hold values under -3.1416.
        QTest::newRow("sunrise twilight") << 18855 << -3.1433 << 50.00 << 399;
        QTest::newRow("day again") << 19083 << -3.2117 << 50.74 << 375;
    }
    void course() {
        QFETCH(int, tick);
        QFETCH(double, sunAng);
        QFETCH(double, sunX);
        QFETCH(int, sunY);
        Bench b;
        tickUpTo(b, tick);
        // The tolerance is half of the table's last decimal place, well under the 0.0003 of one
        // tick, so a course that is one tick off fails.
        QVERIFY(qAbs(b.s.SunAng - sunAng) < 0.00005);
        QVERIFY2(qAbs(b.s.SunX - sunX) < 0.005, qPrintable(QString::number(b.s.SunX, 'f', 4)));
        QCOMPARE(b.s.SunY, sunY);
    }

    // Every element of the band's column, and the daylight, at the band edges.
    void bands_data() {
        QTest::addColumn<int>("tick");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("light");
        QTest::addColumn<int>("cloud");   // grey level of the ovals
        QTest::addColumn<int>("meadow");  // green level
        QTest::addColumn<int>("sky");  // 0xRRGGBB
        QTest::addColumn<bool>("sunShown");
        // The number in a row's name is SunY at that tick. The rows sit on both sides of the band
        // edges, 375 to 376 and 399 to 400.
        QTest::newRow("375 day") << 8143 << "good morning" << 255 << 250 << 255 << 0xC8C8FF << true;
        // Through twilight the daylight, the ovals, the meadow and the sky's blue lose 10 per unit
        // of SunY, and the sky's red and green lose 8. From 376 to 381 that takes 245 to 195 and
        // 0xC0 to 0x98.
        QTest::newRow("376 twilight") << 8144 << ". . . . ." << 245 << 245 << 245 << 0xC0C0F5 << true;
        QTest::newRow("381 twilight") << 8200 << ". . . . ." << 195 << 195 << 195 << 0x9898C3 << true;
        QTest::newRow("399 twilight") << 18855 << ". . . . ." << 15 << 15 << 15 << 0x08080F << true;
        // Night does not continue the twilight slope: the ovals go up from 15 to 50 and the meadow
        // from 15 to 25, while the daylight drops to 5.
        QTest::newRow("400 night") << 8373 << "good night" << 5 << 50 << 25 << 0x000019 << false;
    }
    void bands() {
        QFETCH(int, tick);
        QFETCH(QString, caption);
        QFETCH(int, light);
        QFETCH(int, cloud);
        QFETCH(int, meadow);
        QFETCH(int, sky);
        QFETCH(bool, sunShown);
        Bench b;
        tickUpTo(b, tick);
        QCOMPARE(QString::fromStdString(b[Id::PTxt].caption), caption);
        QCOMPARE(b.s.Light, light);
        const auto c = static_cast<std::uint8_t>(cloud);
        for (int i = 0; i < 3; ++i) QCOMPARE(b[Nuv(i)].back, (Rgb{c, c, c}));
        QCOMPARE(b[Id::Prato].back, (Rgb{0, static_cast<std::uint8_t>(meadow), 0}));
        const Rgb back = b.model.formBackColor();
        // The shifts bind tighter than the ors, so the three channels pack into one number laid
        // out like the table's 0xRRGGBB.
        QCOMPARE(back.r << 16 | back.g << 8 | back.b, sky);
        QCOMPARE(b[Id::Sun].visible, sunShown);
        QCOMPARE(b[Id::Moon].visible, !sunShown);
    }

    // Daylight steps at each band change, evening and morning.
    void daylightSteps() {
        Bench b;
        QList<int> changes;
        int last = b.s.Light;
        for (int i = 2; i <= 19083; ++i) {
            TimSun_Timer(b.s, b.model);
            // An edge is a tick where exactly one of the two values is full day, or exactly one is
            // night. A step inside twilight, such as 245 to 235, is neither and is not recorded.
            const bool bandEdge = (last == 255) != (b.s.Light == 255) || (last == 5) != (b.s.Light == 5);
            if (bandEdge) changes << last << b.s.Light;
            last = b.s.Light;
        }
        // Four edges, each stored as the value before and the value after, make the eight numbers.
        QCOMPARE(changes, (QList<int>{255, 245, 15, 5, 5, 15, 245, 255}));
    }

    void buttons_data() {
        QTest::addColumn<bool>("plus");
        QTest::addColumn<double>("sunX");
        QTest::addColumn<int>("sunY");
        QTest::newRow("+") << true << 127.19 << 166;
        QTest::newRow("-") << false << 90.29 << 225;
    }
    void buttons() {
        QFETCH(bool, plus);
        QFETCH(double, sunX);
        QFETCH(int, sunY);
        Bench b;
        const State before = b.s;
        b.model.click(plus ? Id::SunPlus : Id::SunMinus);
        // Only the angle changes until the next tick.
        QCOMPARE(b.s.SunX, before.SunX);
        QCOMPARE(b.s.SunY, before.SunY);
        QCOMPARE(b.s.Light, before.Light);
        // The outer qAbs covers both directions, since "+" lowers the angle and "-" raises it. The
        // step uses 3.1415 rather than pi, and the tolerance is tight enough to tell them apart.
        QVERIFY(qAbs(qAbs(b.s.SunAng - before.SunAng) - 3.1415 / 30) < 1e-12);
        TimSun_Timer(b.s, b.model);
        // 2.5129 less the click's 0.1047167 and the tick's 0.0003 gives 2.4078833.
        if (plus) QVERIFY(qAbs(b.s.SunAng - 2.4078833) < 1e-7);
        QVERIFY(qAbs(b.s.SunX - sunX) < 0.005);
        QCOMPARE(b.s.SunY, sunY);
    }

    // 26 clicks on "+" from start-up bring the night.
    void nightByClicks() {
        Bench b;
        for (int i = 0; i < 26; ++i) b.model.click(Id::SunPlus);
        // The clicks move only the angle, to about -0.21 with this tick's share; SunY and the
        // daylight follow when the tick runs.
        TimSun_Timer(b.s, b.model);
        QVERIFY(b.s.SunY >= 400);
        QCOMPARE(b.s.Light, 5);
        QVERIFY(b[Id::Moon].visible);
    }
};

QTEST_APPLESS_MAIN(SunSkyTest)
#include "test_sun_sky.moc"
