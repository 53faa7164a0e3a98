// The four light sensors: head placement, shade, sun direction, sectors and daylight.

#include <QtTest>

#include "support/fakes.h"
#include "world/world.h"

using namespace tb;
using tb::test::Bench;

// Puts sun, cloud, daylight and head at chosen places and compares what the four sensors show.
// readAt fills the state first and calls PlaceHead last, because placing the head is also what
// works out the readings from that state. The sector test leaves the scene out and asks
// inSensorSector directly, and the tracking test measures from the placed head element. Sensors
// are numbered from 1 to 4, their bars from 0 to 3.
Q_DECLARE_METATYPE(QList<int>)

namespace {
// Filled by position with light first, although the data columns put light last. Swapping two
// fields of the same type would still compile and mix up the readings.
struct Scene {
    int light;
    double sunX;
    int sunY;
    double cloudX;
    int cloudY;
    double headX;
    int headY;
};

// Returns the readings in sensor order, or an empty list when a sensor's colour is not a grey
// equal to its bar. The expected lists hold four numbers, so an empty one fails the comparison.
QList<int> readAt(Bench& b, const Scene& sc) {
    b.s.Light = static_cast<std::int16_t>(sc.light);
    b.s.SunX = sc.sunX;
    b.s.SunY = static_cast<std::int16_t>(sc.sunY);
    b.s.CloudX = sc.cloudX;
    b.s.CloudY = static_cast<std::int16_t>(sc.cloudY);
    PlaceHead(b.s, b.model, sc.headX, static_cast<std::int16_t>(sc.headY));
    QList<int> k;
    for (int n = 1; n <= 4; ++n) {
        const Rgb grey = b[FT(n)].back;
        // The sensor's grey level and its bar always agree.
        if (grey.r != b[CAD(n - 1)].value || grey.g != grey.r || grey.b != grey.r) return {};
        k << b[CAD(n - 1)].value;
    }
    return k;
}
}  // namespace

class SensorsTest : public QObject {
    Q_OBJECT
private slots:
    void readings_data() {
        QTest::addColumn<double>("sunX");
        QTest::addColumn<int>("sunY");
        QTest::addColumn<double>("cloudX");
        QTest::addColumn<int>("cloudY");
        QTest::addColumn<double>("headX");
        QTest::addColumn<int>("headY");
        QTest::addColumn<int>("light");
        QTest::addColumn<QList<int>>("k");
        // Reference scenes: start-up, sun in each quarter, twilight, shade, dx = 0, sun close to the left.
        QTest::newRow("start-up") << 107.36 << 194 << 193.0 << 100 << 65.0 << 320 << 255 << QList<int>{132, 110, 110, 110};
        // The sun's direction is taken from a point 2 px right of and 4 px below the head's
        // centre: here 98 px right and 204 px up, about 64 degrees, which raises sensor 1.
        QTest::newRow("high upper right") << 500.0 << 100 << 100.0 << 300 << 400.0 << 300 << 255 << QList<int>{132, 110, 110, 110};
        QTest::newRow("about 45 degrees") << 498.0 << 200 << 100.0 << 300 << 400.0 << 300 << 255 << QList<int>{132, 110, 110, 132};
        QTest::newRow("upper left") << 107.36 << 194 << 400.0 << 100 << 400.0 << 300 << 255 << QList<int>{110, 132, 110, 110};
        QTest::newRow("twilight right") << 640.0 << 390 << 400.0 << 100 << 400.0 << 300 << 105 << QList<int>{51, 51, 51, 61};
        QTest::newRow("behind the cloud") << 350.0 << 50 << 330.0 << 40 << 400.0 << 300 << 255 << QList<int>{46, 46, 46, 46};
        // For a head at 400 that point's x is 402. A sun exactly above has no sideways distance,
        // and sensor 4 is raised, not sensor 1 as for other high suns.
        QTest::newRow("dx = 0 straight above") << 402.0 << 100 << 100.0 << 300 << 400.0 << 300 << 255 << QList<int>{110, 110, 110, 132};
        QTest::newRow("left, head 2 px above") << 300.0 << 302 << 100.0 << 100 << 400.0 << 300 << 255 << QList<int>{110, 132, 110, 110};
        QTest::newRow("left, very close") << 129.0 << 202 << 600.0 << 300 << 129.0 << 200 << 255 << QList<int>{110, 110, 110, 110};
        // Daylight for a clear sun, unraised / raised (sun high, upper right).
        QTest::newRow("light 245") << 500.0 << 100 << 100.0 << 300 << 400.0 << 300 << 245 << QList<int>{127, 106, 106, 106};
        // The raise is about a fifth at each light level: 51 becomes 61 here, as 110 becomes 132
        // at light 255.
        QTest::newRow("light 105") << 500.0 << 100 << 100.0 << 300 << 400.0 << 300 << 105 << QList<int>{61, 51, 51, 51};
        QTest::newRow("light 15") << 500.0 << 100 << 100.0 << 300 << 400.0 << 300 << 15 << QList<int>{19, 16, 16, 16};
        QTest::newRow("light 5") << 500.0 << 100 << 100.0 << 300 << 400.0 << 300 << 5 << QList<int>{14, 12, 12, 12};
        // dx = 0 below the head also raises only sensor 4.
        QTest::newRow("dx = 0 straight below") << 402.0 << 500 << 100.0 << 100 << 400.0 << 300 << 255 << QList<int>{110, 110, 110, 132};
        // dx = dy = 0.
        QTest::newRow("dx = dy = 0") << 402.0 << 304 << 100.0 << 100 << 400.0 << 300 << 255 << QList<int>{110, 110, 110, 132};
        // The shade's edge: s = 60 exactly is clear, just under is shaded; s = 0 holds at 0.
        QTest::newRow("shade s = 60") << 500.0 << 100 << 468.0 << 56 << 400.0 << 300 << 255 << QList<int>{132, 110, 110, 110};
        // Shade is measured to the point 504, 104. A cloud at 468, 56 is 36 px and 48 px away from
        // it, 60 in a straight line, and 468.001 brings it just under. The level is still 110
        // there, but in the shade sensor 1 loses its raise.
        QTest::newRow("shade s < 60") << 500.0 << 100 << 468.001 << 56 << 400.0 << 300 << 255 << QList<int>{110, 110, 110, 110};
        QTest::newRow("shade s = 0") << 500.0 << 100 << 504.0 << 104 << 400.0 << 300 << 255 << QList<int>{0, 0, 0, 0};
        QTest::newRow("shade at night") << 500.0 << 100 << 504.0 << 104 << 400.0 << 300 << 5 << QList<int>{0, 0, 0, 0};
    }
    void readings() {
        QFETCH(double, sunX);
        QFETCH(int, sunY);
        QFETCH(double, cloudX);
        QFETCH(int, cloudY);
        QFETCH(double, headX);
        QFETCH(int, headY);
        QFETCH(int, light);
        QFETCH(QList<int>, k);
        Bench b;
        const Scene scene{light, sunX, sunY, cloudX, cloudY, headX, headY};
        QCOMPARE(readAt(b, scene), k);
        // No reading depends on an earlier one.
        QCOMPARE(readAt(b, scene), k);
    }

    void sectorBounds_data() {
        QTest::addColumn<double>("d");
        QTest::addColumn<QList<int>>("raised");
        QTest::newRow("35") << 35.0 << QList<int>{4};
        QTest::newRow("55") << 55.0 << QList<int>{1};
        QTest::newRow("125") << 125.0 << QList<int>{1};
        QTest::newRow("145") << 145.0 << QList<int>{2};
        QTest::newRow("-35") << -35.0 << QList<int>{4};
        QTest::newRow("-55") << -55.0 << QList<int>{3};
        QTest::newRow("-125") << -125.0 << QList<int>{3};
        // Sector 2 lies across the half turn, so it takes 145 and -145 alike.
        QTest::newRow("-145") << -145.0 << QList<int>{2};
        QTest::newRow("45.0013 overlap") << 45.0013 << QList<int>{1, 4};
        QTest::newRow("-181.12") << -181.12 << QList<int>{2};
        // Angles are not wrapped: -200 is the same direction as 160, yet no sector takes it.
        QTest::newRow("-200") << -200.0 << QList<int>{};
        QTest::newRow("200") << 200.0 << QList<int>{};
        QTest::newRow("-225") << -225.0 << QList<int>{};
    }
    void sectorBounds() {
        QFETCH(double, d);
        QFETCH(QList<int>, raised);
        QList<int> got;
        for (int n = 1; n <= 4; ++n)
            if (inSensorSector(n, d)) got << n;
        QCOMPARE(got, raised);
    }

    // The head's left is kept in single precision and its centre read back from it.
    void headPlacement() {
        Bench b;
        PlaceHead(b.s, b.model, 65.3, 319);
        // 65.3 - 29 is 36.3, which single precision keeps as about 36.2999992; a comparison with
        // plain 36.3 would fail.
        QCOMPARE(b[Testa(0)].left, double(float(65.3 - 29)));
        QCOMPARE(b[Testa(0)].top, 290.0);
    }

    // The error is measured from the head element's centre to the aim point, not from HeadX/HeadY.
    void trackingError_data() {
        QTest::addColumn<double>("sunX");
        QTest::addColumn<int>("sunY");
        QTest::addColumn<double>("headX");
        QTest::addColumn<int>("headY");
        QTest::addColumn<double>("error");
        QTest::newRow("on the aim point") << 402.0 << 304 << 400.0 << 300 << 0.0;
        // The aim point is 402, 304 for this head, so the sun is 3 px right of it and 4 px below,
        // a distance of 5.
        QTest::newRow("3 right, 4 below") << 405.0 << 308 << 400.0 << 300 << 5.0;
        QTest::newRow("far upper left") << 100.0 << 104 << 400.0 << 300 << std::hypot(302.0, 200.0);
    }
    void trackingError() {
        QFETCH(double, sunX);
        QFETCH(int, sunY);
        QFETCH(double, headX);
        QFETCH(int, headY);
        QFETCH(double, error);
        Bench b;
        b.s.SunX = sunX;
        b.s.SunY = static_cast<std::int16_t>(sunY);
        PlaceHead(b.s, b.model, headX, static_cast<std::int16_t>(headY));
        // Cleared only after the head is placed: an error computed from HeadX and HeadY would now
        // be measured from 0, 0 and miss the expected value.
        b.s.HeadX = b.s.HeadY = 0;
        const Point head = headCentre(b.model);
        QCOMPARE(head.x, headX);
        QCOMPARE(head.y, double(headY));
        // The tb:: is needed because the test method of the same name hides the function.
        QCOMPARE(tb::trackingError(b.s, b.model), error);
    }

    // Start-up leaves the sensors red until the first cycle.
    void redBeforeFirstCycle() {
        Bench b;
        b.form.prologue();
        for (int n = 1; n <= 4; ++n) QCOMPARE(b[FT(n)].back, colours::red);
        b.form.cycle();
        // The same readings as the start-up row, since prologue has put the head at 65, 320 and
        // the cloud at 193, 100.
        QCOMPARE(b[FT(1)].back, (Rgb{132, 132, 132}));
        for (int n = 2; n <= 4; ++n) QCOMPARE(b[FT(n)].back, (Rgb{110, 110, 110}));
    }
};

QTEST_APPLESS_MAIN(SensorsTest)
#include "test_sensors.moc"
