// The cloud's placement and drop, and the anemometer.

#include <QtTest>

#include "support/fakes.h"
#include "world/world.h"

using namespace tb;
using tb::test::Bench;

// Drives the cloud and the anemometer through the form and the world functions and reads the
// results back from the state and the elements. The drop tests hand coordinates to Form_DragDrop
// after prologue has placed the cloud. The anemometer tests tick a bare state, set the phase by
// hand and draw once, or let whole cycles redraw it while the tracker moves.
class CloudWindTest : public QObject {
    Q_OBJECT
private slots:
    void startPlacement() {
        Bench b;
        b.form.prologue();
        QCOMPARE(b[Id::LabNuv].left, 193.0);
        QCOMPARE(b[Id::LabNuv].top, 100.0);
        QCOMPARE(b[Nuv(0)].left, 138.0);
        QCOMPARE(b[Nuv(0)].top, 45.0);
        QCOMPARE(b[Nuv(1)].left, 128.0);
        QCOMPARE(b[Nuv(1)].top, 75.0);
        QCOMPARE(b[Nuv(2)].left, 158.0);
        QCOMPARE(b[Nuv(2)].top, 65.0);
        QCOMPARE(b.s.CloudX, 193.0);
        QCOMPARE(b.s.CloudY, 100);
        QCOMPARE(b[Id::Label2].caption, std::string("x=193"));
        QCOMPARE(b[Id::Label3].caption, std::string("y=100"));
    }

    void dropRounding_data() {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<double>("cloudX");
        QTest::addColumn<int>("cloudY");
        QTest::addColumn<QString>("xCaption");
        // y goes to the nearest whole number with halves to the even one: 100.5 becomes 100, while
        // 101.5 becomes 102. x is not rounded and keeps its fraction.
        QTest::newRow("tie down to even") << 300.5f << 100.5f << 300.5 << 100 << "x=300.5";
        QTest::newRow("tie up to even") << 300.25f << 101.5f << 300.25 << 102 << "x=300.25";
        // 100.3f is no longer 100.3 once widened to double, so the expected position is the
        // widened float, while the caption shows the short single-precision form.
        QTest::newRow("single-precision x") << 100.3f << 7.6f << double(100.3f) << 8 << "x=100.3";
    }
    void dropRounding() {
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(double, cloudX);
        QFETCH(int, cloudY);
        QFETCH(QString, xCaption);
        Bench b;
        b.form.prologue();
        b.form.Form_DragDrop(x, y);
        QCOMPARE(b.s.CloudX, cloudX);
        QCOMPARE(b.s.CloudY, cloudY);
        QCOMPARE(b[Id::LabNuv].left, cloudX);
        QCOMPARE(b[Id::LabNuv].top, double(cloudY));
        QCOMPARE(QString::fromStdString(b[Id::Label2].caption), xCaption);
        QCOMPARE(QString::fromStdString(b[Id::Label3].caption), "y=" + QString::number(cloudY));
    }

    // A cloud dropped on the sun in daylight darkens all four sensors to 0.
    void cloudOnTheSun() {
        Bench b;
        b.form.prologue();
        b.form.cycle();
        // The shade is measured to the point 4 px right of and below SunX, SunY, so this drop
        // makes the distance 0. The sensors show it after the next cycle.
        b.form.Form_DragDrop(float(b.s.SunX + 4), float(b.s.SunY + 4));
        b.form.cycle();
        for (int i = 0; i < 4; ++i) QCOMPARE(b[CAD(i)].value, 0);
    }

    void phaseWrap() {
        State s;
        QList<int> seen;
        for (int i = 0; i < 16; ++i) {
            TimAnem_Timer(s);
            seen << s.AnemPhase;
        }
        // The phase goes up by 2 a tick: 15 ticks bring it to 30 and the sixteenth to 0, so 32 is
        // never seen.
        QCOMPARE(seen, (QList<int>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 0}));
    }

    void anemometer_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<double>("cup0");
        QTest::addColumn<double>("cup1");
        QTest::addColumn<double>("armX1");
        QTest::addColumn<double>("armX2");
        QTest::newRow("phase 0") << 0 << 116.0 << 148.0 << 125.0 << 152.0;
        // From phase 0 to 30, cup 0 goes 30 px right, 116 to 146, and cup 1 goes 30 px left, 148
        // to 118. The arm's ends keep 9 and 4 px to the right of their cups.
        QTest::newRow("phase 30") << 30 << 146.0 << 118.0 << 155.0 << 122.0;
    }
    void anemometer() {
        QFETCH(int, phase);
        QFETCH(double, cup0);
        QFETCH(double, cup1);
        QFETCH(double, armX1);
        QFETCH(double, armX2);
        Bench b;
        b.s.AnemPhase = static_cast<std::int16_t>(phase);
        DrawAnemometer(b.s, b.model);
        QCOMPARE(b[Ane(0)].left, cup0);
        QCOMPARE(b[Ane(1)].left, cup1);
        QCOMPARE(b[Id::Anel].x1, armX1);
        QCOMPARE(b[Id::Anel].x2, armX2);
        QCOMPARE(b[Id::Asta].x1, 140.0);
        QCOMPARE(b[Id::Asta].x2, 140.0);
        QCOMPARE(b[Braccio(3)].left, 108.0);
        // The y coordinates never change.
        QCOMPARE(b[Ane(0)].top, 224.0);
        QCOMPARE(b[Id::Anel].y1, 232.0);
        QCOMPARE(b[Id::Asta].y2, 432.0);
    }

    // With the wind off the cups keep their place relative to the moving mast.
    void travelsWithTheTracker() {
        Bench b;
        b.form.prologue();
        b.form.cycle();
        const double offset = b[Ane(0)].left - b[Id::Asta].x1;
        // With Chk(1) on, each cycle steps the axis 0.3 px away from home, so ten cycles move the
        // mast about 3 px. Sums of 0.3 are inexact, hence the tolerances below.
        b.model.click(Chk(1));
        for (int i = 0; i < 10; ++i) b.form.cycle();
        QVERIFY(qAbs(b[Id::Asta].x1 - (b.s.BaseX + 80)) < 1e-12);
        QVERIFY(qAbs(b[Ane(0)].left - b[Id::Asta].x1 - offset) < 1e-9);
    }
};

QTEST_APPLESS_MAIN(CloudWindTest)
#include "test_cloud_wind.moc"
