// The example controller alone, fed hand-written inp.txt files: the bits it chooses, its
// patience with files it cannot read, and its manners on the way out.

#include <QtTest>
#include <sys/stat.h>

#include "exchange_dir.h"

Q_DECLARE_METATYPE(SensorInputs)

class SunFollowerTest : public QObject {
    Q_OBJECT

private slots:
    void answersTheReadingsWithMotorBits_data();
    void answersTheReadingsWithMotorBits();
    void waitsOutFilesItCannotRead_data();
    void waitsOutFilesItCannotRead();
    void writesOnlyWhenTheCommandChanges();
    void stopsTheMotorsWhenTerminated();

private:
    static QByteArray answerTo(const ExchangeDir&, const SensorInputs&);
};

// Writes the readings and waits for out.txt; a fresh controller always states its first command.
QByteArray SunFollowerTest::answerTo(const ExchangeDir& dir, const SensorInputs& in) {
    if (!dir.writeInputs(in)) return "cannot write inp.txt";
    QByteArray answer;
    if (!QTest::qWaitFor([&] { return !(answer = dir.takeOutput()).isNull(); }, 10000)) return "no out.txt";
    return answer;
}

void SunFollowerTest::answersTheReadingsWithMotorBits_data() {
    QTest::addColumn<SensorInputs>("inputs");  // port, left, right, bottom, top
    QTest::addColumn<QByteArray>("answer");
    // Out bits: 1 slide left (toward home), 2 slide right, 4 head down (toward home), 8 head up.
    QTest::newRow("sun above to the right, at home") << SensorInputs{3, 110, 132, 110, 132} << QByteArray("S=10\r\n");
    QTest::newRow("sun straight above") << SensorInputs{0, 110, 110, 110, 132} << QByteArray("S=8\r\n");
    QTest::newRow("sun below to the left") << SensorInputs{0, 132, 110, 132, 110} << QByteArray("S=5\r\n");
    QTest::newRow("sun to the right, wind on") << SensorInputs{4, 110, 132, 110, 110} << QByteArray("S=2\r\n");
    QTest::newRow("sun below to the left, both at home") << SensorInputs{3, 132, 110, 132, 110} << QByteArray("S=0\r\n");
    QTest::newRow("sun below, only the vertical at home") << SensorInputs{2, 132, 110, 132, 110} << QByteArray("S=1\r\n");
    QTest::newRow("behind the cloud") << SensorInputs{0, 46, 46, 46, 46} << QByteArray("S=0\r\n");
    QTest::newRow("twilight, sun above") << SensorInputs{0, 16, 16, 16, 19} << QByteArray("S=8\r\n");
    QTest::newRow("night, within the dead band") << SensorInputs{0, 12, 14, 12, 14} << QByteArray("S=0\r\n");
}

void SunFollowerTest::answersTheReadingsWithMotorBits() {
    QFETCH(SensorInputs, inputs);
    QFETCH(QByteArray, answer);
    ExchangeDir dir;
    QProcess follower;
    dir.startFollower(follower);
    QCOMPARE(answerTo(dir, inputs), answer);
    stop(follower);
}

void SunFollowerTest::waitsOutFilesItCannotRead_data() {
    QTest::addColumn<QByteArray>("unreadable");
    QTest::addColumn<bool>("pipe");  // inp.txt is a named pipe that nobody writes
    QTest::newRow("pipe") << QByteArray() << true;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("cut short") << QByteArray("INP PORT= 3\r\nCDAS1=110\r\nCDAS2=1") << false;
    QTest::newRow("not numbers") << QByteArray("INP PORT= x\r\nCDAS1=a\r\nCDAS2=b\r\nCDAS3=c\r\nCDAS4=d\r\n") << false;
    QTest::newRow("out of range") << QByteArray("INP PORT= 3\r\nCDAS1=110\r\nCDAS2=99999999999\r\nCDAS3=1\r\nCDAS4=1\r\n") << false;
    QTest::newRow("lines swapped") << QByteArray("CDAS1=110\r\nINP PORT= 3\r\nCDAS2=132\r\nCDAS3=110\r\nCDAS4=110\r\n") << false;
    QTest::newRow("binary") << QByteArray("\0\xff\r\n=\n\n\n\n=\n", 11) << false;
    QTest::newRow("endless first line") << "INP PORT= " + QByteArray(1 << 20, '9') << false;
}

void SunFollowerTest::waitsOutFilesItCannotRead() {
    QFETCH(QByteArray, unreadable);
    QFETCH(bool, pipe);
    ExchangeDir dir;
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(dir.path() + "/inp.txt").constData(), 0600), 0);
    else
        QVERIFY(dir.writeInputs(unreadable));
    QProcess follower;
    dir.startFollower(follower);
    QTest::qWait(200);  // several rounds of the controller against the bad file
    QVERIFY(dir.output().isNull());
    QCOMPARE(follower.state(), QProcess::Running);
    if (pipe) QVERIFY(QFile::remove(dir.path() + "/inp.txt"));
    QCOMPARE(answerTo(dir, {3, 110, 132, 110, 110}), QByteArray("S=2\r\n"));
    stop(follower);
}

void SunFollowerTest::writesOnlyWhenTheCommandChanges() {
    ExchangeDir dir;
    QProcess follower;
    dir.startFollower(follower);
    QCOMPARE(answerTo(dir, {0, 110, 132, 110, 110}), QByteArray("S=2\r\n"));
    // New readings, same command: the bench already holds it, so nothing is written.
    QVERIFY(dir.writeInputs({0, 106, 127, 106, 106}));
    QTest::qWait(200);
    QVERIFY(dir.output().isNull());
    QCOMPARE(answerTo(dir, {0, 132, 110, 110, 110}), QByteArray("S=1\r\n"));
    stop(follower);
}

void SunFollowerTest::stopsTheMotorsWhenTerminated() {
    ExchangeDir dir;
    QProcess follower;
    dir.startFollower(follower);
    QCOMPARE(answerTo(dir, {3, 110, 132, 110, 132}), QByteArray("S=10\r\n"));
    follower.terminate();
    QVERIFY(follower.waitForFinished(5000));
    QCOMPARE(follower.exitStatus(), QProcess::NormalExit);
    QCOMPARE(follower.exitCode(), 0);
    QCOMPARE(dir.output(), QByteArray("S=0\r\n"));
}

QTEST_GUILESS_MAIN(SunFollowerTest)
#include "test_sun_follower.moc"
