// The running figures on scripted runs: acquisition, the error's quantiles over daylight with
// the sun clear, motion, end stops and the link's counts.

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <random>

#include "runner/report/figures.h"
#include "runner/report/segment_figures.h"
#include "runner/scenario/scenario.h"

using namespace tb::run;

Q_DECLARE_METATYPE(CycleObservation)

namespace {

// A daylight cycle, sun clear, nothing moving: the tests change what they look at.
CycleObservation dayCycle(long cycle, double error) {
    CycleObservation o;
    o.cycle = cycle;
    o.time = 0.01 * double(cycle);
    o.error = error;
    o.day = true;
    return o;
}

QList<double> numbers(const QString& text) {
    QList<double> values;
    for (const auto& word : text.split(' ', Qt::SkipEmptyParts)) values << word.toDouble();
    return values;
}

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

class FiguresTest : public QObject {
    Q_OBJECT
private slots:
    // A hand-worked run: not acquired, acquired, then cycles that are and are not counted.
    void scriptedRun() {
        RunFigures f(10);
        struct Row {
            CycleObservation o;
            double acquiredAfter, median, p95, max, onSun;
        };
        const double nan = std::nan("");
        auto at = [](long cycle, double error, bool day, bool shaded, bool night) {
            auto o = dayCycle(cycle, error);
            o.day = day;
            o.shaded = shaded;
            o.night = night;
            return o;
        };
        const Row rows[] = {
            {at(1, 50, true, false, false), nan, nan, nan, nan, nan},
            {at(2, std::nan(""), true, false, false), nan, nan, nan, nan, nan},
            {at(3, 10, true, false, false), nan, nan, nan, nan, nan},  // at the threshold is not under it
            {at(4, 9, true, false, false), 0.04, 9, 9, 9, 1},          // acquired
            {at(5, 30, true, true, false), 0.04, 9, 9, 9, 1},          // shaded: not counted
            {at(6, 40, false, false, true), 0.04, 9, 9, 9, 1},         // night: not counted
            {at(7, 20, false, false, false), 0.04, 9, 9, 9, 1},        // dusk: not counted
            {at(8, 4, true, false, false), 0.04, 6.5, 9, 9, 1},        // {4 9}
            {at(9, 15, true, false, false), 0.04, 9, 15, 15, 2.0 / 3}, // {4 9 15}
            {at(10, 10, true, false, false), 0.04, 9.5, 15, 15, 0.5},  // {4 9 10 15}
        };
        for (const auto& row : rows) {
            f.add(row.o);
            const QByteArray where = "cycle " + QByteArray::number(qlonglong(row.o.cycle));
            QVERIFY2(same(f.acquiredAfter(), row.acquiredAfter), where);
            QVERIFY2(same(f.errorMedian(), row.median), where);
            QVERIFY2(same(f.errorP95(), row.p95), where);
            QVERIFY2(same(f.errorMax(), row.max), where);
            QVERIFY2(same(f.onSun(), row.onSun), where);
            QCOMPARE(f.acquired(), !std::isnan(row.acquiredAfter));
        }
    }

    // After acquisition, a cycle in which a controller cannot or should not be on the sun is
    // not counted: the figures and the count of tracked cycles stay as the one cycle made them.
    void untrackedCycles_data() {
        QTest::addColumn<CycleObservation>("cycle");
        auto with = [](auto change) {
            auto o = dayCycle(2, 50);
            change(o);
            return o;
        };
        QTest::newRow("shaded") << with([](auto& o) { o.shaded = true; });
        QTest::newRow("night") << with([](auto& o) { o.day = false; o.night = true; });
        QTest::newRow("dusk") << with([](auto& o) { o.day = false; });
        QTest::newRow("wind") << with([](auto& o) { o.wind = true; });
        QTest::newRow("out of reach") << with([](auto& o) { o.outOfReach = true; });
    }
    void untrackedCycles() {
        QFETCH(CycleObservation, cycle);
        RunFigures f(10);
        f.add(dayCycle(1, 4));
        f.add(cycle);
        QCOMPARE(f.trackedCycles(), 1L);
        QCOMPARE(f.errorMedian(), 4.0);
        QCOMPARE(f.errorMax(), 4.0);
        QCOMPARE(f.onSun(), 1.0);
        f.add(dayCycle(3, 50));
        QCOMPARE(f.trackedCycles(), 2L);
        QCOMPARE(f.onSun(), 0.5);

        // Counting every cycle, the same one counts.
        RunFigures all(10, CountedCycles::All);
        all.add(dayCycle(1, 4));
        all.add(cycle);
        QCOMPARE(all.trackedCycles(), 2L);
        QCOMPARE(all.errorMax(), 50.0);
        QCOMPARE(all.onSun(), 0.5);
    }

    // Each stretch counts from the cycle after its mark to the next mark: nothing before its mark
    // is known, a later mark freezes it, and its mark set again begins it afresh. Its
    // acquired-after is counted from its own first cycle.
    void stretchesFromMarks() {
        SegmentFigures f(10, {"a", "b"});
        auto figure = [&](std::size_t mark, Var v) { return f.values()[mark * kFigureCount + std::size_t(figureIndex(v))]; };
        f.add(dayCycle(1, 2));
        QVERIFY(std::isnan(figure(0, Var::OnSun)));
        QCOMPARE(figure(0, Var::TrackedCycles), 0.0);
        f.markSet("a");
        f.add(dayCycle(2, 30));
        f.add(dayCycle(3, 4));
        QCOMPARE(figure(0, Var::AcquiredAfter), 0.01);
        QCOMPARE(figure(0, Var::TrackedCycles), 1.0);
        f.markSet("b");
        f.add(dayCycle(4, 50));
        QCOMPARE(figure(0, Var::OnSun), 1.0);
        QVERIFY(std::isnan(figure(1, Var::AcquiredAfter)));
        f.markSet("unnamed");  // ends b without a stretch of its own
        f.add(dayCycle(5, 1));
        QVERIFY(std::isnan(figure(1, Var::AcquiredAfter)));
        f.markSet("a");
        QCOMPARE(figure(0, Var::TrackedCycles), 0.0);
        f.add(dayCycle(6, 1));
        QCOMPARE(figure(0, Var::AcquiredAfter), 0.0);
        QCOMPARE(f.named(0).front(), (std::pair<std::string, double>{"acquired-after", 0.0}));
    }

    // Acquired while shaded: the time is known, the error figures are not until a clear cycle.
    void acquiredBehindTheCloud() {
        RunFigures f(10);
        auto o = dayCycle(1, 3);
        o.shaded = true;
        f.add(o);
        QCOMPARE(f.acquiredAfter(), 0.01);
        QVERIFY(std::isnan(f.errorMedian()));
        QVERIFY(std::isnan(f.errorP95()));
        QVERIFY(std::isnan(f.errorMax()));
        QVERIFY(std::isnan(f.onSun()));
        f.add(dayCycle(2, 12));
        QCOMPARE(f.errorMedian(), 12.0);
        QCOMPARE(f.onSun(), 0.0);
    }

    // The threshold is the scenario's, for acquisition and for on-sun alike.
    void ownThreshold() {
        RunFigures f(2.5);
        f.add(dayCycle(1, 3));
        QVERIFY(!f.acquired());
        f.add(dayCycle(2, 2.4));
        f.add(dayCycle(3, 2.5));
        QCOMPARE(f.acquiredAfter(), 0.02);
        QCOMPARE(f.onSun(), 0.5);
    }

    // Median (mean of the middle two for an even count) and nearest-rank p95 of known sets,
    // fed in the order given.
    void quantiles_data() {
        QTest::addColumn<QString>("values");
        QTest::addColumn<double>("median");
        QTest::addColumn<double>("p95");
        QTest::addColumn<double>("max");
        QTest::newRow("one") << "7" << 7.0 << 7.0 << 7.0;
        QTest::newRow("two") << "8 2" << 5.0 << 8.0 << 8.0;
        QTest::newRow("three descending") << "3 2 1" << 2.0 << 3.0 << 3.0;
        QTest::newRow("ties") << "5 1 5 5" << 5.0 << 5.0 << 5.0;
        // 1..20: ranks 10 and 11 for the median, rank 19 for p95.
        QTest::newRow("1..20 shuffled") << "14 3 20 8 1 17 11 6 19 2 9 16 5 13 18 4 12 7 15 10" << 10.5 << 19.0 << 20.0;
        // 1..21: rank 11; p95 at rank ceil(19.95) = 20.
        QTest::newRow("1..21 shuffled") << "21 14 3 20 8 1 17 11 6 19 2 9 16 5 13 18 4 12 7 15 10" << 11.0 << 20.0
                                        << 21.0;
        QTest::newRow("fractions") << "0.5 0.25 0.75 0.125" << 0.375 << 0.75 << 0.75;
    }
    void quantiles() {
        QFETCH(QString, values);
        QFETCH(double, median);
        QFETCH(double, p95);
        QFETCH(double, max);
        RunFigures f(1e9);  // everything counts as on the sun
        long cycle = 0;
        for (const double v : numbers(values)) f.add(dayCycle(++cycle, v));
        QCOMPARE(f.errorMedian(), median);
        QCOMPARE(f.errorP95(), p95);
        QCOMPARE(f.errorMax(), max);
        QCOMPARE(f.onSun(), 1.0);
    }

    // The running quantiles agree with a sort of the same values after every cycle.
    void quantilesAgreeWithSort() {
        std::mt19937 random(20260301);
        std::uniform_real_distribution<double> spread(0, 60);
        std::bernoulli_distribution clear(0.8);
        RunFigures f(10);
        std::vector<double> counted;
        long onSun = 0;
        f.add(dayCycle(1, 1));  // acquired at once
        counted.push_back(1);
        onSun = 1;
        for (long cycle = 2; cycle <= 4000; ++cycle) {
            // Halves of pixels, so that equal values are common.
            auto o = dayCycle(cycle, std::round(spread(random) * 2) / 2);
            o.shaded = !clear(random);
            f.add(o);
            if (!o.shaded) {
                counted.insert(std::upper_bound(counted.begin(), counted.end(), o.error), o.error);
                onSun += o.error < 10;
            }
            const std::size_t n = counted.size();
            const double median = n % 2 ? counted[n / 2] : (counted[n / 2 - 1] + counted[n / 2]) / 2;
            const double p95 = counted[(95 * n + 99) / 100 - 1];
            if (f.errorMedian() != median || f.errorP95() != p95 || f.errorMax() != counted.back() ||
                f.onSun() != double(onSun) / double(n))
                QFAIL(qPrintable(QStringLiteral("cycle %1: median %2 (sort %3), p95 %4 (sort %5)")
                                     .arg(cycle)
                                     .arg(f.errorMedian())
                                     .arg(median)
                                     .arg(f.errorP95())
                                     .arg(p95)));
        }
        QVERIFY(counted.size() > 3000);
    }

    // Steps and reversals of each axis from its positions cycle by cycle.
    void motion_data() {
        QTest::addColumn<QString>("positionsO");
        QTest::addColumn<QString>("positionsV");
        QTest::addColumn<int>("stepsO");
        QTest::addColumn<int>("reversalsO");
        QTest::addColumn<int>("stepsV");
        QTest::addColumn<int>("reversalsV");
        QTest::newRow("still") << "0 0 0" << "5 5 5" << 0 << 0 << 0 << 0;
        QTest::newRow("away only") << "0 1 2 3" << "0 0 0 0" << 3 << 0 << 0 << 0;
        // The first step toward home is no reversal: there was no step before it.
        QTest::newRow("home first") << "3 2 1" << "0 0 0" << 2 << 0 << 0 << 0;
        QTest::newRow("hunting") << "5 6 5 6 5" << "0 0 0 0 0" << 4 << 3 << 0 << 0;
        // A pause does not forget the direction: away, rest, away again is no reversal.
        QTest::newRow("pause keeps direction") << "0 1 1 1 2 2 1" << "0 0 0 0 0 0 0" << 3 << 1 << 0 << 0;
        QTest::newRow("axes apart") << "0 1 2 1 0" << "9 8 8 9 9" << 4 << 1 << 2 << 1;
    }
    void motion() {
        QFETCH(QString, positionsO);
        QFETCH(QString, positionsV);
        const auto o = numbers(positionsO), v = numbers(positionsV);
        RunFigures f(kDefaultAcquired);
        for (qsizetype i = 1; i < o.size(); ++i) {
            auto c = dayCycle(long(i), 50);
            c.prevPosO = o[i - 1];
            c.posO = o[i];
            c.prevPosV = v[i - 1];
            c.posV = v[i];
            f.add(c);
        }
        QTEST(int(f.stepsO()), "stepsO");
        QTEST(int(f.reversalsO()), "reversalsO");
        QTEST(int(f.stepsV()), "stepsV");
        QTEST(int(f.reversalsV()), "reversalsV");
    }

    // A cycle counts when a command pushes an axis against the end it stood at before the cycle,
    // once per axis.
    void endStops_data() {
        QTest::addColumn<double>("prevO");
        QTest::addColumn<double>("prevV");
        QTest::addColumn<int>("commands");  // bits: Chk(0) home-o, Chk(1) away-o, Chk(2) home-v, Chk(3) away-v
        QTest::addColumn<int>("count");
        QTest::newRow("o home, toward home") << 0.0 << 700.0 << 0b0001 << 1;
        QTest::newRow("o home, away") << 0.0 << 700.0 << 0b0010 << 0;
        QTest::newRow("o far, away") << 2200.0 << 700.0 << 0b0010 << 1;
        QTest::newRow("o far, toward home") << 2200.0 << 700.0 << 0b0001 << 0;
        QTest::newRow("o middle") << 1000.0 << 700.0 << 0b0011 << 0;
        QTest::newRow("o one before home") << 1.0 << 700.0 << 0b0001 << 0;
        QTest::newRow("v home, toward home") << 1000.0 << 0.0 << 0b0100 << 1;
        QTest::newRow("v home, away") << 1000.0 << 0.0 << 0b1000 << 0;
        QTest::newRow("v far, away") << 1000.0 << 1400.0 << 0b1000 << 1;
        QTest::newRow("v far, toward home") << 1000.0 << 1400.0 << 0b0100 << 0;
        QTest::newRow("v one before its far end") << 1000.0 << 1399.0 << 0b1000 << 0;
        QTest::newRow("both axes") << 2200.0 << 0.0 << 0b0110 << 2;
        QTest::newRow("no command at an end") << 0.0 << 0.0 << 0 << 0;
        QTest::newRow("both o commands at home: once") << 0.0 << 700.0 << 0b0011 << 1;
    }
    void endStops() {
        QFETCH(double, prevO);
        QFETCH(double, prevV);
        QFETCH(int, commands);
        QFETCH(int, count);
        auto c = dayCycle(1, 50);
        c.prevPosO = c.posO = prevO;
        c.prevPosV = c.posV = prevV;
        c.commandO[0] = commands & 1;
        c.commandO[1] = commands & 2;
        c.commandV[0] = commands & 4;
        c.commandV[1] = commands & 8;
        RunFigures f(kDefaultAcquired);
        f.add(c);
        QCOMPARE(int(f.endStopCycles()), count);
        f.add(c);  // the same again: the count runs on
        QCOMPARE(int(f.endStopCycles()), 2 * count);
    }

    // The end of the axis is judged before the cycle: arriving home is not pushing against it.
    void arrivingIsNotPushing() {
        RunFigures f(kDefaultAcquired);
        auto c = dayCycle(1, 50);
        c.prevPosO = 1;
        c.posO = 0;
        c.commandO[0] = true;
        f.add(c);
        QCOMPARE(f.endStopCycles(), 0L);
        c.prevPosO = 0;
        f.add(c);
        QCOMPARE(f.endStopCycles(), 1L);
    }

    // Commands are the files consumed; bad ones are those of them that were not a number.
    void commands() {
        RunFigures f(kDefaultAcquired);
        auto c = dayCycle(1, 50);
        c.consumed = true;
        f.add(c);
        c.badCommand = true;
        f.add(c);
        f.add(c);
        c.consumed = false;  // no file this cycle: whatever the flag says, nothing was read
        f.add(c);
        QCOMPARE(f.commands(), 3L);
        QCOMPARE(f.badCommands(), 2L);
    }

    // fill writes the figures and nothing else; before acquisition they are NaN.
    void fillWritesTheFigures() {
        RunFigures f(10);
        Sample s;
        s.value.fill(-7);
        auto c = dayCycle(1, 50);
        c.prevPosO = 0;
        c.posO = 1;
        c.consumed = true;
        f.add(c);
        f.fill(s);
        for (int i = 0; i < kVarCount; ++i) {
            const auto v = static_cast<Var>(i);
            const bool figure = i >= int(kFirstFigure) && i <= int(kLastFigure);
            if (!figure) QCOMPARE(s[v], -7.0);
        }
        for (const Var v : {Var::AcquiredAfter, Var::ErrorMedian, Var::ErrorP95, Var::ErrorMax, Var::OnSun})
            QVERIFY2(std::isnan(s[v]), varName(v).data());
        QCOMPARE(s[Var::StepsO], 1.0);
        QCOMPARE(s[Var::StepsV], 0.0);
        QCOMPARE(s[Var::Commands], 1.0);
        QCOMPARE(s[Var::BadCommands], 0.0);
        QCOMPARE(s[Var::Unanswered], 0.0);

        f.add(dayCycle(2, 4));
        f.add(dayCycle(3, 6));
        f.fill(s);
        QCOMPARE(s[Var::AcquiredAfter], 0.02);
        QCOMPARE(s[Var::ErrorMedian], 5.0);
        QCOMPARE(s[Var::ErrorP95], 6.0);
        QCOMPARE(s[Var::ErrorMax], 6.0);
        QCOMPARE(s[Var::OnSun], 1.0);

        // The named list holds the same values under the variables' names, in their order.
        const auto named = f.named();
        QCOMPARE(int(named.size()), int(kLastFigure) - int(kFirstFigure) + 1);
        for (std::size_t k = 0; k < named.size(); ++k) {
            const auto v = static_cast<Var>(int(kFirstFigure) + int(k));
            QCOMPARE(QString::fromStdString(named[k].first), QString::fromLatin1(varName(v).data()));
            QVERIFY(same(named[k].second, s[v]));
        }
    }
};

QTEST_APPLESS_MAIN(FiguresTest)
#include "test_figures.moc"
