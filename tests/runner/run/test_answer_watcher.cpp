// The lockstep wait for a controller's answer: which changes in the exchange directory end it.

#include <unistd.h>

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
enum class Arrival { RenamedOnto, WrittenInPlace, LinkedIn, SymbolicLink, OnlyInputsReplaced, DirectoryAtOutTxt, Nothing };

void arrive(Arrival a, const QDir& dir) {
    switch (a) {
        case Arrival::RenamedOnto:
            writeFile(dir.filePath(".out.tmp"), "S=2\r\n");
            QVERIFY(::rename(QFile::encodeName(dir.filePath(".out.tmp")), QFile::encodeName(dir.filePath("out.txt"))) == 0);
            break;
        case Arrival::WrittenInPlace: writeFile(dir.filePath("out.txt"), "S=2\r\n"); break;
        case Arrival::LinkedIn:
            writeFile(dir.filePath(".out.tmp"), "S=2\r\n");
            QVERIFY(::link(QFile::encodeName(dir.filePath(".out.tmp")), QFile::encodeName(dir.filePath("out.txt"))) == 0);
            QVERIFY(QFile::remove(dir.filePath(".out.tmp")));
            break;
        case Arrival::SymbolicLink: QVERIFY(QFile::link("/proc/self/mem", dir.filePath("out.txt"))); break;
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
        QTest::addColumn<bool>("inPlace");  // the answer told as written in place
        using O = AnswerWatcher::Outcome;
        QTest::newRow("renamed onto, before") << Arrival::RenamedOnto << true << O::Answered << false;
        QTest::newRow("renamed onto, while waiting") << Arrival::RenamedOnto << false << O::Answered << false;
        QTest::newRow("written in place, before") << Arrival::WrittenInPlace << true << O::Answered << true;
        QTest::newRow("written in place, while waiting") << Arrival::WrittenInPlace << false << O::Answered << true;
        QTest::newRow("linked in, before") << Arrival::LinkedIn << true << O::Answered << false;
        QTest::newRow("linked in, while waiting") << Arrival::LinkedIn << false << O::Answered << false;
        QTest::newRow("a symbolic link") << Arrival::SymbolicLink << false << O::TimedOut << false;
        QTest::newRow("inp.txt replaced") << Arrival::OnlyInputsReplaced << false << O::TimedOut << false;
        QTest::newRow("directory at out.txt") << Arrival::DirectoryAtOutTxt << false << O::TimedOut << false;
        QTest::newRow("nothing") << Arrival::Nothing << false << O::TimedOut << false;
    }
    void endsOnAnAnswerInPlace() {
        QFETCH(Arrival, arrival);
        QFETCH(bool, beforeTheWait);
        QFETCH(AnswerWatcher::Outcome, outcome);
        QFETCH(bool, inPlace);
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        AnswerWatcher watcher(tmp.path());
        QVERIFY2(watcher.isValid(), qPrintable(watcher.error()));
        if (beforeTheWait) arrive(arrival, dir);
        else QTimer::singleShot(20, [&] { arrive(arrival, dir); });
        // An answer ends the wait long before its timeout; without one the wait lasts it out.
        QCOMPARE(watcher.wait(outcome == AnswerWatcher::Outcome::Answered ? 5000ms : 50ms), outcome);
        if (outcome == AnswerWatcher::Outcome::Answered) QCOMPARE(watcher.answerWrittenInPlace(), inPlace);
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

    // Once the bench has written its next inp.txt, only an out.txt put in place after it answers:
    // neither one left in place (an empty one the bench could not consume), nor one that came
    // before it, nor a write still open.
    void onlyWhatCameAfterTheInputsAnswers_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<AnswerWatcher::Outcome>("outcome");
        using O = AnswerWatcher::Outcome;
        QTest::newRow("an empty out.txt left in place") << "empty" << "" << O::TimedOut;
        QTest::newRow("an answer before the inputs") << "answer" << "" << O::TimedOut;
        QTest::newRow("a write still open") << "" << "open" << O::TimedOut;
        QTest::newRow("a write still open, partly written") << "" << "open, write" << O::TimedOut;
        QTest::newRow("a write closed") << "" << "open, write, close" << O::Answered;
        QTest::newRow("renamed in after") << "empty" << "rename" << O::Answered;
    }
    void onlyWhatCameAfterTheInputsAnswers() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(AnswerWatcher::Outcome, outcome);
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        AnswerWatcher watcher(tmp.path());
        arrive(Arrival::RenamedOnto, dir);
        QCOMPARE(watcher.wait(5000ms), AnswerWatcher::Outcome::Answered);  // the first cycle's
        QVERIFY(QFile::remove(dir.filePath("out.txt")));                      // read by the bench
        if (before == "empty") writeFile(dir.filePath("out.txt"), "");
        if (before == "answer") arrive(Arrival::RenamedOnto, dir);
        arrive(Arrival::OnlyInputsReplaced, dir);  // the bench's next inp.txt
        QFile open(dir.filePath("out.txt"));
        if (after.startsWith("open")) QVERIFY(open.open(QIODevice::WriteOnly));
        if (after.startsWith("open, write")) {
            open.write("S=1");
            QVERIFY(open.flush());
        }
        if (after == "open, write, close") open.close();
        if (after == "rename") arrive(Arrival::RenamedOnto, dir);
        QCOMPARE(watcher.wait(outcome == AnswerWatcher::Outcome::Answered ? 5000ms : 50ms), outcome);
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
