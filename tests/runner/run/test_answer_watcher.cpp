// The lockstep wait for a controller's answer: which changes in the exchange directory end it.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "runner/run/answer_watcher.h"

using namespace tb::run;
using namespace std::chrono_literals;

namespace {

void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// What lands in the exchange directory, and when: at once (before the wait) or while waiting.
enum class Arrival { RenamedOnto, WrittenInPlace, OnlyInputsReplaced, DirectoryAtOutTxt, Nothing };

void arrive(Arrival a, const QDir& dir) {
    switch (a) {
        case Arrival::RenamedOnto:
            writeFile(dir.filePath(".out.tmp"), "S=2\r\n");
            QVERIFY(QFile::rename(dir.filePath(".out.tmp"), dir.filePath("out.txt")));
            break;
        case Arrival::WrittenInPlace: writeFile(dir.filePath("out.txt"), "S=2\r\n"); break;
        case Arrival::OnlyInputsReplaced:
            writeFile(dir.filePath(".inp.tmp"), "INP PORT= 3\r\n");
            QVERIFY(QFile::rename(dir.filePath(".inp.tmp"), dir.filePath("inp.txt")));
            break;
        case Arrival::DirectoryAtOutTxt: QVERIFY(dir.mkdir("out.txt")); break;
        case Arrival::Nothing: break;
    }
}

}  // namespace

class AnswerWatcherTest : public QObject {
    Q_OBJECT
private slots:
    void endsOnAnAnswerInPlace_data() {
        QTest::addColumn<Arrival>("arrival");
        QTest::addColumn<bool>("beforeTheWait");
        QTest::addColumn<AnswerWatcher::Outcome>("outcome");
        using O = AnswerWatcher::Outcome;
        QTest::newRow("renamed onto, before") << Arrival::RenamedOnto << true << O::Answered;
        QTest::newRow("renamed onto, while waiting") << Arrival::RenamedOnto << false << O::Answered;
        QTest::newRow("written in place, while waiting") << Arrival::WrittenInPlace << false << O::Answered;
        QTest::newRow("inp.txt replaced") << Arrival::OnlyInputsReplaced << false << O::TimedOut;
        QTest::newRow("directory at out.txt") << Arrival::DirectoryAtOutTxt << false << O::TimedOut;
        QTest::newRow("nothing") << Arrival::Nothing << false << O::TimedOut;
    }
    void endsOnAnAnswerInPlace() {
        QFETCH(Arrival, arrival);
        QFETCH(bool, beforeTheWait);
        QFETCH(AnswerWatcher::Outcome, outcome);
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        AnswerWatcher watcher(tmp.path());
        QVERIFY2(watcher.isValid(), qPrintable(watcher.error()));
        if (beforeTheWait) arrive(arrival, dir);
        else QTimer::singleShot(20, [&] { arrive(arrival, dir); });
        // An answer ends the wait long before its timeout; without one the wait lasts it out.
        QCOMPARE(watcher.wait(outcome == AnswerWatcher::Outcome::Answered ? 5000ms : 50ms), outcome);
    }

    // The answer read by the cycle before does not end the next wait.
    void anAnswerAlreadyReadIsOld() {
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        AnswerWatcher watcher(tmp.path());
        arrive(Arrival::RenamedOnto, dir);
        QCOMPARE(watcher.wait(5000ms), AnswerWatcher::Outcome::Answered);
        QVERIFY(QFile::remove(dir.filePath("out.txt")));  // as the bench's next cycle does
        QCOMPARE(watcher.wait(50ms), AnswerWatcher::Outcome::TimedOut);
    }

    // A wait for ever ends when something stops it: a signal, the controller's end.
    void stopEndsAWaitForEver() {
        QTemporaryDir tmp;
        AnswerWatcher watcher(tmp.path());
        bool stop = false;
        QTimer::singleShot(20, [&] { stop = true; });
        QCOMPARE(watcher.wait(std::nullopt, [&] { return stop; }), AnswerWatcher::Outcome::Stopped);
    }

    void aMissingDirectoryIsAnError() {
        AnswerWatcher watcher("/nonexistent/exchange");
        QVERIFY(!watcher.isValid());
        QVERIFY(watcher.error().contains("/nonexistent/exchange"));
    }
};

QTEST_GUILESS_MAIN(AnswerWatcherTest)
#include "test_answer_watcher.moc"
