// The error over the run so far, kept in a fixed number of columns: each column's least and
// greatest error, the span doubling (and neighbours merging) once the run outgrows it.

#include <QtTest>
#include <cmath>

#include "runner/live/error_history.h"

using namespace tb::run;

namespace {

constexpr double kColumnSeconds = ErrorHistory::kFirstSpan / ErrorHistory::kColumns;

int filledColumns(const ErrorHistory& h) {
    int n = 0;
    for (std::size_t i = 0; i < ErrorHistory::kColumns; ++i) n += h.column(i).has_value();
    return n;
}

}  // namespace

class ErrorHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void columnsKeepTheirLeastAndGreatest() {
        ErrorHistory h;
        h.add(0, 5);
        h.add(kColumnSeconds / 2, 9);
        h.add(kColumnSeconds / 4, 2);
        h.add(3.5 * kColumnSeconds, 40);
        h.add(3.7 * kColumnSeconds, std::nan(""));  // no error known: nothing to show
        QCOMPARE(filledColumns(h), 2);
        QCOMPARE(h.column(0)->least, 2.0);
        QCOMPARE(h.column(0)->greatest, 9.0);
        QCOMPARE(h.column(3)->least, 40.0);
        QCOMPARE(h.column(3)->greatest, 40.0);
        QCOMPARE(h.greatest(), 40.0);
        QCOMPARE(h.span(), ErrorHistory::kFirstSpan);
    }

    // A run three spans long: the span doubles twice, and what was seen stays, merged.
    void spanGrowsWithTheRun() {
        ErrorHistory h;
        h.add(0, 100);
        h.add(kColumnSeconds, 1);  // column 1, merged into column 0 at the first doubling
        h.add(ErrorHistory::kFirstSpan / 2, 50);
        h.add(3 * ErrorHistory::kFirstSpan, 3);
        QCOMPARE(h.span(), 4 * ErrorHistory::kFirstSpan);
        QCOMPARE(filledColumns(h), 3);
        QCOMPARE(h.column(0)->least, 1.0);
        QCOMPARE(h.column(0)->greatest, 100.0);
        QCOMPARE(h.column(ErrorHistory::kColumns / 8)->greatest, 50.0);
        QCOMPARE(h.column(3 * ErrorHistory::kColumns / 4)->greatest, 3.0);
    }

    // However long the run, the span keeps up with it and never runs far ahead.
    void spanKeepsUpWithALongRun() {
        ErrorHistory h;
        for (int t = 0; t < 100000; t += 7) h.add(t, t % 13);
        QVERIFY(h.span() > 100000);
        QVERIFY(h.span() <= 2 * 100000);
        QVERIFY(h.column(0));
        QVERIFY(!h.column(ErrorHistory::kColumns - 1));
    }
};

QTEST_GUILESS_MAIN(ErrorHistoryTest)
#include "test_error_history.moc"
