// Durations as a scenario writes them, and the answer timeout as the runner hands it on.

#include <QtTest>

#include <stdexcept>

#include "runner/scenario/duration.h"
#include "runner/scenario/run_clock.h"

using namespace tb::run;

// Checks durations in both directions: text is parsed into seconds or cycles, and the value is
// written out again in one standard form. Refused texts must raise std::invalid_argument with a
// message that also shows forms that work. The answer timeout has a stricter rule: its text must
// parse back to an equal value, because it passes from one process to another as text.
class DurationTest : public QObject {
    Q_OBJECT
private slots:
    void valid_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("cycles");  // 0: in seconds
        QTest::addColumn<QString>("written");
        QTest::newRow("seconds") << "90s" << 90.0 << 0 << "90s";
        // Times are written back in seconds whatever unit was used: 500ms becomes 0.5s, and 2min
        // becomes 120s.
        QTest::newRow("milliseconds") << "500ms" << 0.5 << 0 << "0.5s";
        QTest::newRow("minutes") << "2min" << 120.0 << 0 << "120s";
        QTest::newRow("fraction") << "1.5s" << 1.5 << 0 << "1.5s";
        QTest::newRow("blank before unit") << "5 s" << 5.0 << 0 << "5s";
        QTest::newRow("blanks around") << "  20s " << 20.0 << 0 << "20s";
        QTest::newRow("cycles") << "30 cycles" << 0.0 << 30 << "30 cycles";
        QTest::newRow("one cycle") << "1 cycle" << 0.0 << 1 << "1 cycle";
        QTest::newRow("cycles without blank") << "3cycles" << 0.0 << 3 << "3 cycles";
        // 10080 * 60 = 604800 seconds is the longest time accepted; one minute more is refused in
        // invalid_data.
        QTest::newRow("a week") << "10080min" << 604800.0 << 0 << "604800s";
        // Guards the way the number is printed: a short general format would turn 100000 into
        // 1e+05, which the parser does not read.
        QTest::newRow("round number") << "100000s" << 100000.0 << 0 << "100000s";
    }
    void valid() {
        QFETCH(QString, text);
        QFETCH(double, seconds);
        QFETCH(int, cycles);
        QFETCH(QString, written);
        const Duration d = parseDuration(text.toStdString());
        // The two forms exclude each other: a duration in cycles leaves seconds at 0, and one in
        // seconds leaves cycles at 0.
        QCOMPARE(d.inCycles, cycles > 0);
        QCOMPARE(d.seconds, seconds);
        QCOMPARE(d.cycles, long(cycles));
        QCOMPARE(QString::fromStdString(d.text()), written);
    }

    void invalid_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("empty") << "" << "empty";
        QTest::newRow("zero") << "0s" << "more than zero";
        QTest::newRow("zero cycles") << "0 cycles" << "more than zero";
        QTest::newRow("negative") << "-5s" << "does not start with a number";
        QTest::newRow("bare number") << "60" << "it has no unit; 60s for seconds";
        // The hint repeats the user's own number without the blanks around it.
        QTest::newRow("bare fraction") << " 1.5 " << "it has no unit; 1.5s for seconds";
        QTest::newRow("unit only") << "s" << "does not start with a number";
        QTest::newRow("unknown unit") << "5 sec" << "unknown unit 'sec'; the units are ms, s, min and cycles";
        QTest::newRow("hours") << "1h" << "unknown unit 'h'";
        QTest::newRow("two numbers") << "5 5s" << "unknown unit '5s'";
        QTest::newRow("fraction of a cycle") << "2.5 cycles" << "whole number";
        QTest::newRow("bad number") << "1.2.3s" << "bad number";
        QTest::newRow("longer than a week") << "10081min" << "longer than a week";
        // The number ends before the "e", so "e400" is taken for a unit and no value too large for
        // a double arises.
        QTest::newRow("huge") << "1e400" << "unknown unit";
        QTest::newRow("exponent") << "1e30s" << "unknown unit 'e30s'; the number is written without an exponent; the units are";
        QTest::newRow("too many cycles") << "99999999999999999999 cycles" << "too large (at most 60480000 cycles";
        // 2^63 is one more than a signed 64-bit integer can hold, so the limit must apply before
        // the count is stored in one.
        QTest::newRow("2^63 cycles") << "9223372036854775808 cycles" << "too large (at most 60480000 cycles";
        // The last accepted count is 60480000; over the 604800 seconds of a week that makes 100
        // cycles a second.
        QTest::newRow("a cycle more than a week") << "60480001 cycles" << "too large (at most 60480000 cycles";
    }
    void invalid() {
        QFETCH(QString, text);
        QFETCH(QString, phrase);
        try {
            parseDuration(text.toStdString());
            QFAIL("accepted");
        } catch (const std::invalid_argument& e) {
            const QString message = e.what();
            QVERIFY2(message.contains(phrase), e.what());
            QVERIFY2(message.contains("90s, 500ms, 2min, 30 cycles"), e.what());  // says what works
        }
    }

    // The batch hands its --answer-timeout to each run as text: the run reads back the same
    // timeout, to the millisecond, whatever the user wrote.
    void answerTimeoutReadsBackAsWritten_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        QTest::newRow("for ever") << "none" << "none";
        QTest::newRow("milliseconds") << "250ms" << "250ms";
        QTest::newRow("seconds") << "1.5s" << "1500ms";
        QTest::newRow("minutes") << "2min" << "120000ms";
        // Less than a millisecond becomes 1ms and not 0ms; 2.6ms in the next row becomes 3ms.
        QTest::newRow("below a millisecond") << "0.2ms" << "1ms";
        QTest::newRow("fraction of a millisecond") << "2.6ms" << "3ms";
        QTest::newRow("a week") << "10080min" << "604800000ms";
    }
    void answerTimeoutReadsBackAsWritten() {
        QFETCH(QString, given);
        QFETCH(QString, written);
        const AnswerTimeout timeout = parseAnswerTimeout(given.toStdString());
        const std::string text = answerTimeoutText(timeout);
        QCOMPARE(QString::fromStdString(text), written);
        // The text holds whole milliseconds, so this equality needs the rounding to be done
        // already in the first parse: a timeout that still held 2.6 would not equal the 3 read
        // back.
        QCOMPARE(parseAnswerTimeout(text), timeout);
    }
};

QTEST_APPLESS_MAIN(DurationTest)
#include "test_duration.moc"
