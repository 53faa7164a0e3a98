// The example controllers alone (the C++ one and the Python one), fed hand-written inp.txt files
// by a stand-in bench on either clock (every test runs for each controller in real time and in
// lockstep): the bits they choose, their patience with files they cannot read or write, their
// command line, and their manners on the way out. A drive's patience counts the bench's cycles,
// the same in either clock: lockstep waits out a whole travel at once, the wall clock takes 15 s
// or more, so on the wall clock only the C++ follower waits out one.

#include <QtTest>
#include <csignal>
#include <sys/stat.h>

#include "exchange_dir.h"
#include "world/limits.h"

// The axes' whole travels, in steps, one a cycle.
constexpr int kHorizontalTravel = static_cast<int>(tb::kPosOMax);
constexpr int kVerticalTravel = tb::kPosVMax;

Q_DECLARE_METATYPE(SensorInputs)
Q_DECLARE_METATYPE(BenchClock)

class SunFollowerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();

    void answersTheReadingsWithMotorBits_data();
    void answersTheReadingsWithMotorBits();
    void waitsOutFilesItCannotRead_data();
    void waitsOutFilesItCannotRead();
    void answersEveryInputAlsoWithTheSameCommand();
    void repeatsItsCommandForARestartedBench();
    void sendsACommandOnceOutTxtCanBeWrittenAgain();
    void holdsStillAfterCrossingTheSun();
    void parksForTheNightUntilDaylightReturns();
    void stowsInTheWindAndStaysAtHome();
    void restsAtTheFarEndWhenNothingChanges();
    void triesARestingDriveAgainAfterAPause();
    void restsAStowedAxisWhoseSwitchNeverCloses();
    void leavesOutASensorAtOddsWithTheOthers_data();
    void leavesOutASensorAtOddsWithTheOthers();
    void leavesOutASensorStuckAtAReadingLightGivesUntilItChanges();
    void stopsTheMotorsWhenTheBenchStops();
    void keepsAnAnswerTheBenchHasNotTaken();
    void refusesABadCommandLine_data();
    void refusesABadCommandLine();
    void stopsTheMotorsWhenTerminated_data();
    void stopsTheMotorsWhenTerminated();

private:
    // The follower started afresh answers these readings with this command.
    void expectAnswer(const SensorInputs& inputs, const QByteArray& answer) const;
    void start(const ExchangeDir&, QProcess&) const;
    // Whether this run waits out a drive's patience: in lockstep, and for the C++ follower on the
    // wall clock too.
    bool waitsOutPatience() const;

    QStringList follower_;  // the program under test and its first arguments
    BenchClock clock_ = BenchClock::Real;
};

void SunFollowerTest::initTestCase_data() {
    QTest::addColumn<QStringList>("follower");
    QTest::addColumn<BenchClock>("clock");
    const QStringList cpp{QStringLiteral(SUN_FOLLOWER_EXE)};
    const QStringList python{QStandardPaths::findExecutable(QStringLiteral("python3")), QStringLiteral(SUN_FOLLOWER_PY)};
    QTest::newRow("C++, real time") << cpp << BenchClock::Real;
    QTest::newRow("C++, lockstep") << cpp << BenchClock::Lockstep;
    QTest::newRow("Python, real time") << python << BenchClock::Real;
    QTest::newRow("Python, lockstep") << python << BenchClock::Lockstep;
}

void SunFollowerTest::init() {
    QFETCH_GLOBAL(QStringList, follower);
    QFETCH_GLOBAL(BenchClock, clock);
    if (follower.first().isEmpty()) QSKIP("python3 is not on PATH");
    follower_ = follower;
    clock_ = clock;
}

void SunFollowerTest::start(const ExchangeDir& dir, QProcess& follower) const {
    dir.startFollower(follower, follower_);
}

bool SunFollowerTest::waitsOutPatience() const {
    return clock_ == BenchClock::Lockstep || follower_.first() == QStringLiteral(SUN_FOLLOWER_EXE);
}

void SunFollowerTest::answersTheReadingsWithMotorBits_data() {
    QTest::addColumn<SensorInputs>("inputs");  // port, left, right, bottom, top
    QTest::addColumn<QByteArray>("answer");
    // Out bits: 1 slide left (toward home), 2 slide right, 4 head down (toward home), 8 head up.
    // Port bits: 1 horizontal at home, 2 vertical at home, 4 wind.
    QTest::newRow("sun above to the right, at home") << SensorInputs{3, 110, 132, 110, 132} << QByteArray("S=10\r\n");
    QTest::newRow("sun straight above") << SensorInputs{0, 110, 110, 110, 132} << QByteArray("S=8\r\n");
    QTest::newRow("sun below to the left") << SensorInputs{0, 132, 110, 132, 110} << QByteArray("S=5\r\n");
    QTest::newRow("sun below to the left, both at home") << SensorInputs{3, 132, 110, 132, 110} << QByteArray("S=0\r\n");
    QTest::newRow("sun below, only the vertical at home") << SensorInputs{2, 132, 110, 132, 110} << QByteArray("S=1\r\n");
    QTest::newRow("behind the cloud") << SensorInputs{0, 46, 46, 46, 46} << QByteArray("S=0\r\n");
    QTest::newRow("behind the cloud, as dark as night") << SensorInputs{0, 12, 12, 12, 12} << QByteArray("S=0\r\n");
    QTest::newRow("darkest twilight, sun above") << SensorInputs{0, 16, 16, 16, 19} << QByteArray("S=8\r\n");
    QTest::newRow("night: park") << SensorInputs{0, 12, 14, 12, 14} << QByteArray("S=5\r\n");
    QTest::newRow("night, vertical at home") << SensorInputs{2, 12, 12, 14, 12} << QByteArray("S=1\r\n");
    QTest::newRow("night, parked") << SensorInputs{3, 12, 12, 14, 12} << QByteArray("S=0\r\n");
    QTest::newRow("wind, sun to the right: stow") << SensorInputs{4, 110, 132, 110, 110} << QByteArray("S=5\r\n");
    QTest::newRow("wind, horizontal at home") << SensorInputs{5, 110, 132, 110, 132} << QByteArray("S=4\r\n");
    QTest::newRow("wind, stowed") << SensorInputs{7, 110, 132, 110, 132} << QByteArray("S=0\r\n");
}

void SunFollowerTest::expectAnswer(const SensorInputs& inputs, const QByteArray& answer) const {
    ExchangeDir dir(clock_);
    QProcess follower;
    start(dir, follower);
    QCOMPARE(dir.answerTo(inputs), answer);
    stop(follower);
}

void SunFollowerTest::answersTheReadingsWithMotorBits() {
    QFETCH(SensorInputs, inputs);
    QFETCH(QByteArray, answer);
    expectAnswer(inputs, answer);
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
    ExchangeDir dir(clock_);
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(dir.path() + "/inp.txt").constData(), 0600), 0);
    else
        QVERIFY(dir.writeInputs(unreadable));
    QProcess follower;
    start(dir, follower);
    QVERIFY(dir.awaitOutput(300).isNull());  // in real time several bad files
    QCOMPARE(follower.state(), QProcess::Running);
    if (pipe) QVERIFY(QFile::remove(dir.path() + "/inp.txt"));
    QCOMPARE(dir.answerTo({3, 110, 132, 110, 110}), QByteArray("S=2\r\n"));
    stop(follower);
}

// A bench in lockstep waits for an answer to every inp.txt before its next cycle, so the
// controller answers each one, also when its command stays the same; and only once.
void SunFollowerTest::answersEveryInputAlsoWithTheSameCommand() {
    ExchangeDir dir(clock_);
    QProcess follower;
    start(dir, follower);
    QCOMPARE(dir.answerTo({0, 110, 132, 110, 110}), QByteArray("S=2\r\n"));
    QCOMPARE(dir.answerTo({0, 106, 127, 106, 106}), QByteArray("S=2\r\n"));
    for (int cycle = 0; cycle < 50; ++cycle) QCOMPARE(dir.nextAnswer(), QByteArray("S=2\r\n"));
    // In real time the inp.txt files keep coming, and so do the answers.
    if (clock_ == BenchClock::Lockstep) QVERIFY(dir.awaitOutput(300).isNull());
    // The sun straight above: the horizontal command goes, the vertical one comes.
    QCOMPARE(dir.answerTo({0, 110, 110, 110, 132}), QByteArray("S=8\r\n"));
    stop(follower);
}

// A restarted bench starts with all motors off and has not seen the command the controller sent
// to its predecessor; the controller says it again with the next inp.txt.
void SunFollowerTest::repeatsItsCommandForARestartedBench() {
    ExchangeDir dir(clock_);
    QProcess follower;
    start(dir, follower);
    QCOMPARE(dir.answerTo({3, 110, 132, 110, 132}), QByteArray("S=10\r\n"));
    for (int repeat = 0; repeat < 2; ++repeat) QCOMPARE(dir.nextAnswer(), QByteArray("S=10\r\n"));
    stop(follower);
}

// A directory in the way of out.txt makes every send fail. A failed send must not count as sent:
// once the directory is gone, the command arrives.
void SunFollowerTest::sendsACommandOnceOutTxtCanBeWrittenAgain() {
    ExchangeDir dir(clock_);
    const QString out = dir.path() + "/out.txt";
    QVERIFY(QDir().mkdir(out));
    QProcess follower;
    start(dir, follower);
    QVERIFY(dir.writeInputs({3, 110, 132, 110, 110}));
    QVERIFY(dir.awaitOutput(300).isNull());  // in real time several failed sends
    QCOMPARE(follower.state(), QProcess::Running);
    QVERIFY(QDir().rmdir(out));
    QCOMPARE(dir.nextAnswer(), QByteArray("S=2\r\n"));
    // Nothing of the failed attempts is left behind.
    stop(follower);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"inp.txt", "out.txt"}));
}

// The brighter side flipping means the head has just crossed the sun: it waits for the sun
// rather than turning back at once, which would hunt a step either side of it.
void SunFollowerTest::holdsStillAfterCrossingTheSun() {
    ExchangeDir dir(clock_);
    QProcess follower;
    start(dir, follower);
    QCOMPARE(dir.answerTo({0, 110, 132, 110, 110}), QByteArray("S=2\r\n"));
    QCOMPARE(dir.answerTo({0, 132, 110, 110, 110}), QByteArray("S=0\r\n"));
    // The sun stays on the other side: after the hold the head goes back to it. The hold counts
    // the bench's cycles: many, but not the thousands a second of the bench in lockstep.
    const int held = dir.answersUntil("S=1\r\n", 1000);
    QVERIFY2(held >= 0, "the head never went back to the sun");
    if (clock_ == BenchClock::Lockstep) QVERIFY2(held >= 50, QByteArray::number(held));
    stop(follower);
}

void SunFollowerTest::parksForTheNightUntilDaylightReturns() {
    ExchangeDir dir(clock_);
    QProcess follower;
    start(dir, follower);
    QCOMPARE(dir.answerTo({0, 12, 14, 12, 14}), QByteArray("S=5\r\n"));
    // A cloud at night says nothing about the daylight: the tracker goes on home.
    QCOMPARE(dir.answerTo({0, 11, 11, 11, 11}), QByteArray("S=5\r\n"));
    QCOMPARE(dir.answerTo({3, 12, 12, 12, 14}), QByteArray("S=0\r\n"));
    QCOMPARE(dir.answerTo({3, 16, 19, 16, 19}), QByteArray("S=10\r\n"));
    stop(follower);
}

void SunFollowerTest::stowsInTheWindAndStaysAtHome() {
    ExchangeDir dir(clock_);
    QProcess follower;
    start(dir, follower);
    QCOMPARE(dir.answerTo({0, 110, 132, 110, 132}), QByteArray("S=10\r\n"));
    QCOMPARE(dir.answerTo({4, 110, 132, 110, 132}), QByteArray("S=5\r\n"));
    QCOMPARE(dir.answerTo({6, 110, 132, 110, 132}), QByteArray("S=1\r\n"));
    QCOMPARE(dir.answerTo({7, 110, 132, 110, 132}), QByteArray("S=0\r\n"));
    QCOMPARE(dir.answerTo({7, 110, 132, 110, 132}), QByteArray("S=0\r\n"));  // the wind lasts
    QCOMPARE(dir.answerTo({3, 110, 132, 110, 132}), QByteArray("S=10\r\n"));
    stop(follower);
}

// The far end has no switch the controller can see: driving away for longer than the whole travel
// with the readings standing still means the axis is at its end and the sun beyond reach. In
// real time about 15 s.
void SunFollowerTest::restsAtTheFarEndWhenNothingChanges() {
    if (!waitsOutPatience()) QSKIP("the same count of cycles as in lockstep, and the C++ follower's on the wall clock");
    ExchangeDir dir(clock_);
    QProcess follower;
    start(dir, follower);
    QCOMPARE(dir.answerTo({0, 110, 110, 110, 132}), QByteArray("S=8\r\n"));
    const int driven = dir.answersUntil("S=0\r\n", 2 * kVerticalTravel);
    QVERIFY2(driven >= 0, "the head never came to rest");
    // In real time a controller may see fewer inp.txt files than the bench wrote, never more.
    if (clock_ == BenchClock::Lockstep) QVERIFY2(driven >= kVerticalTravel, QByteArray::number(driven));
    // The readings of the other axis move: that axis may go; this one still rests, since its own
    // sensors say nothing new.
    QCOMPARE(dir.answerTo({0, 110, 132, 110, 132}), QByteArray("S=2\r\n"));
    stop(follower);
}

// A drive that seemed stalled (a deaf link, a jam) may move again: the rest lasts a while, then
// the controller commands it once more.
void SunFollowerTest::triesARestingDriveAgainAfterAPause() {
    if (clock_ == BenchClock::Real) QSKIP("the same count of cycles as in lockstep, where it takes no wall time");
    ExchangeDir dir(clock_);
    QProcess follower;
    start(dir, follower);
    QCOMPARE(dir.answerTo({0, 110, 110, 110, 132}), QByteArray("S=8\r\n"));
    QVERIFY2(dir.answersUntil("S=0\r\n", 2 * kVerticalTravel) >= 0, "the head never came to rest");
    const int rested = dir.answersUntil("S=8\r\n", 3 * kVerticalTravel);
    QVERIFY2(rested >= 0, "the drive was given up for good");
    QVERIFY2(rested >= kVerticalTravel, QByteArray::number(rested));
    stop(follower);
}

// A home switch stuck open never says that a stowing axis is home: once nothing of the axis's
// own has changed for longer than its whole travel, it is home all the same and rests, the
// vertical axis first, its travel being the shorter.
void SunFollowerTest::restsAStowedAxisWhoseSwitchNeverCloses() {
    if (clock_ == BenchClock::Real) QSKIP("the same count of cycles as in lockstep, where it takes no wall time");
    ExchangeDir dir(clock_);
    QProcess follower;
    start(dir, follower);
    QCOMPARE(dir.answerTo({4, 110, 110, 110, 132}), QByteArray("S=5\r\n"));
    const int vertical = dir.answersUntil("S=1\r\n", 2 * kVerticalTravel);
    QVERIFY2(vertical >= kVerticalTravel, QByteArray::number(vertical));
    const int horizontal = dir.answersUntil("S=0\r\n", 2 * kHorizontalTravel);
    QVERIFY2(horizontal >= 0, "the horizontal axis was commanded home for ever");
    QVERIFY2(vertical + horizontal >= kHorizontalTravel, QByteArray::number(vertical + horizontal));
    stop(follower);
}

void SunFollowerTest::leavesOutASensorAtOddsWithTheOthers_data() {
    QTest::addColumn<SensorInputs>("inputs");  // port, left, right, bottom, top
    QTest::addColumn<QByteArray>("answer");
    // Trusted, the faulty sensor would add or turn a direction.
    QTest::newRow("bottom dead, sun level to the right") << SensorInputs{0, 110, 132, 0, 110} << QByteArray("S=2\r\n");
    QTest::newRow("bottom dead, sun above") << SensorInputs{0, 110, 110, 0, 132} << QByteArray("S=8\r\n");
    QTest::newRow("right 40 too high, sun to the left") << SensorInputs{0, 132, 150, 110, 110} << QByteArray("S=1\r\n");
    QTest::newRow("top 30 too low, sun above to the right") << SensorInputs{0, 110, 132, 110, 102} << QByteArray("S=2\r\n");
    QTest::newRow("left stuck by day at night") << SensorInputs{0, 110, 12, 14, 12} << QByteArray("S=5\r\n");
    QTest::newRow("top stuck by day behind the cloud") << SensorInputs{0, 46, 46, 46, 110} << QByteArray("S=0\r\n");
}

void SunFollowerTest::leavesOutASensorAtOddsWithTheOthers() {
    QFETCH(SensorInputs, inputs);
    QFETCH(QByteArray, answer);
    expectAnswer(inputs, answer);
}

// Top and bottom both raised is what light cannot give: the top sensor, which has not changed
// since the bottom one rose, is stuck and left out until it reads something else.
void SunFollowerTest::leavesOutASensorStuckAtAReadingLightGivesUntilItChanges() {
    ExchangeDir dir(clock_);
    QProcess follower;
    start(dir, follower);
    QCOMPARE(dir.answerTo({0, 110, 110, 110, 132}), QByteArray("S=8\r\n"));
    // The bottom sensor rises: the head has crossed the sun, and waits.
    QCOMPARE(dir.answerTo({0, 110, 110, 132, 132}), QByteArray("S=0\r\n"));
    // Trusted, the top sensor would say "above"; left out, it says nothing.
    QCOMPARE(dir.answerTo({0, 110, 132, 110, 132}), QByteArray("S=2\r\n"));
    QCOMPARE(dir.answerTo({0, 110, 132, 110, 110}), QByteArray("S=2\r\n"));
    // Taken back: "above" again, at once or after the wait that follows crossing the sun.
    if (dir.answerTo({0, 110, 132, 110, 132}) != "S=10\r\n")
        QVERIFY2(dir.answersUntil("S=10\r\n", 1000) >= 0, "the top sensor was never taken back");
    stop(follower);
}

// Noticing that the bench has stopped altogether (no new inp.txt at all) takes wall time, in
// either clock: the motors are stopped within a second or so.
void SunFollowerTest::stopsTheMotorsWhenTheBenchStops() {
    ExchangeDir dir(clock_);
    QProcess follower;
    start(dir, follower);
    QCOMPARE(dir.answerTo({0, 110, 110, 110, 132}), QByteArray("S=8\r\n"));
    dir.stopCycling();
    QByteArray answer;
    do answer = dir.awaitOutput(5000);
    while (answer == "S=8\r\n");  // in real time the answers to the last inp.txt files
    QCOMPARE(answer, QByteArray("S=0\r\n"));
    stop(follower);
}

// A bench held up (by a loaded machine, say) has not stopped: while the answer it is about to
// read is still in out.txt, no stop is written over it, which would change what it reads.
// Once the answer is taken and no inp.txt follows, the stop comes as above.
void SunFollowerTest::keepsAnAnswerTheBenchHasNotTaken() {
    if (clock_ == BenchClock::Real) QSKIP("in real time the answers to the last inp.txt files may still be on their way");
    ExchangeDir dir(clock_);
    QProcess follower;
    start(dir, follower);
    QCOMPARE(dir.answerTo({0, 110, 110, 110, 132}), QByteArray("S=8\r\n"));
    QVERIFY(dir.writeInputs(SensorInputs{0, 110, 110, 110, 132}));
    QVERIFY(dir.waitForOutput(5000));
    QTest::qWait(2500);  // over twice the second after which a bench counts as stopped
    QCOMPARE(dir.takeOutput(), QByteArray("S=8\r\n"));
    QCOMPARE(dir.awaitOutput(5000), QByteArray("S=0\r\n"));
    stop(follower);
}

void SunFollowerTest::refusesABadCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QByteArray>("says");  // in what it prints, output and errors together
    QTest::newRow("help") << QStringList{"--help"} << true << QByteArray("usage:");
    QTest::newRow("missing directory") << QStringList{"/nonexistent"} << false << QByteArray("/nonexistent");
    QTest::newRow("a file, not a directory") << QStringList{"inp.txt"} << false << QByteArray("not a directory");
    QTest::newRow("unknown option") << QStringList{"--fast"} << false << QByteArray("usage:");
    QTest::newRow("two directories") << QStringList{".", "."} << false << QByteArray("usage:");
}

void SunFollowerTest::refusesABadCommandLine() {
    if (clock_ == BenchClock::Lockstep) QSKIP("no bench takes part: the same in either clock");
    QFETCH(QStringList, arguments);
    QFETCH(bool, succeeds);
    QFETCH(QByteArray, says);
    ExchangeDir dir(clock_);
    QVERIFY(dir.writeInputs({3, 110, 132, 110, 110}));
    QProcess follower;
    follower.setWorkingDirectory(dir.path());
    follower.setProcessChannelMode(QProcess::MergedChannels);
    follower.start(follower_.first(), follower_.mid(1) + arguments);
    QVERIFY(follower.waitForFinished(10000));
    QCOMPARE(follower.exitStatus(), QProcess::NormalExit);
    QCOMPARE(follower.exitCode() == 0, succeeds);
    QVERIFY2(follower.readAll().contains(says), says);
    QVERIFY(dir.output().isNull());
}

void SunFollowerTest::stopsTheMotorsWhenTerminated_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

void SunFollowerTest::stopsTheMotorsWhenTerminated() {
    QFETCH(int, signal);
    ExchangeDir dir(clock_);
    QProcess follower;
    start(dir, follower);
    QCOMPARE(dir.answerTo({3, 110, 132, 110, 132}), QByteArray("S=10\r\n"));
    QCOMPARE(::kill(pid_t(follower.processId()), signal), 0);
    QVERIFY(follower.waitForFinished(5000));
    QCOMPARE(follower.exitStatus(), QProcess::NormalExit);
    QCOMPARE(follower.exitCode(), 0);
    QCOMPARE(dir.output(), QByteArray("S=0\r\n"));
}

QTEST_GUILESS_MAIN(SunFollowerTest)
#include "test_sun_follower.moc"
