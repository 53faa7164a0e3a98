// What a baseline calls a regression: each figure's direction and tolerance, a scenario's own
// tolerances, the floor under a percentage, and figures that are not known.

#include <QtTest>
#include <cmath>

#include "runner/report/regression.h"

using namespace tb::run;

namespace {
const double kUnknown = std::nan("");
}  // namespace

class RegressionTest : public QObject {
    Q_OBJECT
private slots:
    // One figure from before to after under its default tolerance.
    void defaults_data() {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::addColumn<bool>("regressed");
        QTest::addColumn<QString>("allowed");
        // Higher is better, by an amount.
        QTest::newRow("on-sun within") << "on-sun" << 0.93 << 0.91 << false << "-0.02";
        QTest::newRow("on-sun beyond") << "on-sun" << 0.93 << 0.88 << true << "-0.02";
        QTest::newRow("on-sun better") << "on-sun" << 0.5 << 1.0 << false << "-0.02";
        // Lower is better, by a share with a floor under it.
        QTest::newRow("error within 20%") << "error-median" << 10.0 << 11.9 << false << "+20%";
        QTest::newRow("error beyond 20%") << "error-median" << 10.0 << 12.5 << true << "+20%";
        QTest::newRow("error far better") << "error-median" << 10.0 << 0.0 << false << "+20%";
        QTest::newRow("error 0 -> 0.1 px") << "error-p95" << 0.0 << 0.1 << false << "+20%";
        QTest::newRow("error 0 -> 1 px") << "error-p95" << 0.0 << 1.0 << true << "+20%";
        QTest::newRow("acquired a second later") << "acquired-after" << 2.0 << 3.0 << false << "+20%";
        QTest::newRow("acquired much later") << "acquired-after" << 20.0 << 30.0 << true << "+20%";
        QTest::newRow("one reversal more") << "reversals-o" << 0.0 << 1.0 << false << "+20%";
        QTest::newRow("reversals doubled") << "reversals-v" << 10.0 << 20.0 << true << "+20%";
        QTest::newRow("bad commands appear") << "bad-commands" << 0.0 << 3.0 << true << "+20%";
        // A figure since a mark goes as its figure.
        QTest::newRow("on-sun since a mark") << "on-sun since acquired" << 1.0 << 0.9 << true << "-0.02";
        // Not known on either side: nothing to hold it against...
        QTest::newRow("after not known") << "error-median" << 4.0 << kUnknown << false << "+20%";
        QTest::newRow("before not known") << "on-sun" << kUnknown << 0.1 << false << "-0.02";
        QTest::newRow("acquired at last") << "acquired-after" << kUnknown << 40.0 << false << "+20%";
        // ... but the sun acquired before and never after is the worst an acquisition gets.
        QTest::newRow("never acquired") << "acquired-after" << 4.0 << kUnknown << true << "+20%";
    }
    void defaults() {
        QFETCH(QString, figure);
        QFETCH(double, before);
        QFETCH(double, after);
        QFETCH(bool, regressed);
        QFETCH(QString, allowed);
        const auto tolerance = defaultTolerance(figure.toStdString());
        QVERIFY(tolerance);
        const FigureChange c = compareFigure(figure.toStdString(), before, after, *tolerance);
        QCOMPARE(c.regressed, regressed);
        QCOMPARE(QString::fromStdString(c.allowed), allowed);
        QVERIFY(std::isnan(c.before) ? std::isnan(before) : c.before == before);
    }

    // Counts that say how a run went, not how well, are never compared.
    void neitherWayIsNotCompared() {
        for (const char* figure : {"commands", "steps-o", "tracked-cycles"}) QVERIFY(!defaultTolerance(figure));
        const auto changes = compareFigures({{"commands", 10}, {"on-sun", 1}}, {{"commands", 1000}, {"on-sun", 1}}, {});
        QCOMPARE(changes.size(), std::size_t(1));
        QCOMPARE(changes[0].figure, std::string("on-sun"));
    }

    // The scenario's own tolerance replaces the default, a percentage keeping the figure's floor;
    // a figure in only one of the runs is there, not known on the other side.
    void scenarioTolerancesAndMissingFigures() {
        const Figures before{{"on-sun", 0.93}, {"error-median", 10}, {"error-p95", 0}, {"reversals-o", 3}};
        const Figures after{{"on-sun", 0.88}, {"error-median", 11.5}, {"error-p95", 0.3}, {"unanswered", 4}};
        const auto changes = compareFigures(before, after,
                                            {{"on-sun", {0.05, false}}, {"error-median", {10, true}}, {"error-p95", {1, true}}});
        QCOMPARE(changes.size(), std::size_t(5));
        // ... and a figure since a mark takes its figure's.
        const auto since = compareFigures({{"on-sun since calm", 0.93}}, {{"on-sun since calm", 0.9}}, {{"on-sun", {0.05, false}}});
        QCOMPARE(since.size(), std::size_t(1));
        QCOMPARE(since[0].allowed, std::string("-0.05"));
        QVERIFY(!since[0].regressed);
        auto change = [&](const char* figure) {
            for (const FigureChange& c : changes)
                if (c.figure == figure) return c;
            return FigureChange{};
        };
        QVERIFY(!change("on-sun").regressed);  // -0.05 allowed: exactly at it
        QVERIFY(change("error-median").regressed);  // +15% against +10%
        QCOMPARE(change("error-median").allowed, std::string("+10%"));
        QVERIFY(!change("error-p95").regressed);  // 1% of 0, but the floor holds
        QVERIFY(std::isnan(change("unanswered").before));
        QVERIFY(std::isnan(change("reversals-o").after));
        QVERIFY(anyRegressed(changes));
        QCOMPARE(QString::fromStdString(regressionsText(changes)), QString("error-median 10 → 11.5 (allowed +10%)"));
        QCOMPARE(QString::fromStdString(changeText(change("reversals-o"))),
                 QString("reversals-o 3 → n/a (not known: not compared)"));
        const auto lost = compareFigures({{"acquired-after", 4.2}}, {{"acquired-after", kUnknown}}, {});
        QCOMPARE(QString::fromStdString(regressionsText(lost)), QString("acquired-after 4.2 → n/a (never acquired)"));
    }

    // How a scenario file writes a tolerance, and what it cannot.
    void toleranceText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("higherIsBetter");
        QTest::addColumn<QString>("shown");  // empty: refused
        QTest::newRow("amount") << "0.05" << true << "-0.05";
        QTest::newRow("signed the worse way") << "-0.05" << true << "-0.05";
        QTest::newRow("percentage") << "20%" << false << "+20%";
        QTest::newRow("space after the sign") << "+ 12.5 %" << false << "";
        QTest::newRow("percentage with space") << "12.5 %" << false << "+12.5%";
        QTest::newRow("signed the better way") << "+0.05" << true << "";
        QTest::newRow("negative the better way") << "-20%" << false << "";
        QTest::newRow("word") << "lots" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("infinite") << "inf" << false << "";
        QTest::newRow("two signs") << "--1" << true << "";
    }
    void toleranceText() {
        QFETCH(QString, text);
        QFETCH(bool, higherIsBetter);
        QFETCH(QString, shown);
        const Better better = higherIsBetter ? Better::Higher : Better::Lower;
        const auto t = parseTolerance(text.toStdString(), better);
        QCOMPARE(bool(t), !shown.isEmpty());
        if (t) QCOMPARE(QString::fromStdString(tb::run::toleranceText(*t, better)), shown);
    }
};

QTEST_GUILESS_MAIN(RegressionTest)
#include "test_regression.moc"
