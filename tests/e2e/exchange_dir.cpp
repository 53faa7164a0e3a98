/*
 * Exchanges readings and commands with a controller process through two files in a scratch
 * directory. writeInputs remembers its text, and every later inp.txt is made from that copy, by
 * the rewrite timer in real time or by nextAnswer in lockstep. Answers come back through
 * waitForOutput, whose event loop also lets the rewrite timer fire, and takeOutput deletes each
 * one so that the next can be told from it. Call writeInputs before nextAnswer, since in lockstep
 * an empty inp.txt would go out otherwise.
 */
#include "exchange_dir.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <cstdio>

namespace {

// How long a controller may take to answer: far longer than it ever needs, even on a loaded machine.
constexpr int kAnswerTimeoutMs = 10000;
// Answers to earlier readings still on their way in real time are at most two: one in place, one
// being written.
constexpr int kSettledAnswers = 3;

}  // namespace

std::optional<SensorInputs> ExchangeDir::inputs() const {
    QFile in(file("inp.txt"));
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> lines = in.readAll().split('\n');
    constexpr const char* keys[] = {"INP PORT=", "CDAS1=", "CDAS2=", "CDAS3=", "CDAS4="};
    int values[5];
    for (int i = 0; i < 5; ++i) {
        // A missing line, a wrong key or a wrong order rejects the whole file; anything after the
        // fifth line is ignored.
        if (i >= lines.size() || !lines[i].startsWith(keys[i])) return std::nullopt;
        bool ok = false;
        // For "INP PORT= 3\r" the text after the key is " 3\r", and trimming the blank and the
        // carriage return leaves 3.
        values[i] = lines[i].mid(qstrlen(keys[i])).trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    return SensorInputs{values[0], values[1], values[2], values[3], values[4]};
}

ExchangeDir::ExchangeDir(BenchClock clock) : clock_(clock) {
    rewrite_.setInterval(10);
    QObject::connect(&rewrite_, &QTimer::timeout, [this] { replaceInputs(lastInputs_); });
    // The directory is watched, not out.txt, because a watch on a file ends when that file is
    // deleted, and each answer taken deletes it.
    watcher_.addPath(path());
}

bool ExchangeDir::writeInputs(const QByteArray& text) {
    lastInputs_ = text;
    if (clock_ == BenchClock::Real) rewrite_.start();
    return replaceInputs(text);
}

// A new file renamed into place, as the bench does, so a reader never sees half of one.
bool ExchangeDir::replaceInputs(const QByteArray& text) const {
    // The temporary file lies in the same directory because a rename replaces its target in one
    // step only within one file system.
    const QString temporary = file(".inp.txt.stand-in");
    QFile out(temporary);
    const bool written = out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
    out.close();
    // std::rename replaces an inp.txt that is already there, which QFile::rename refuses to do.
    // The file is closed by now, so its buffered text has been flushed.
    return written &&
           std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file("inp.txt")).constData()) == 0;
}

bool ExchangeDir::writeInputs(const SensorInputs& in) {
    return writeInputs(QStringLiteral("INP PORT= %1\r\nCDAS1=%2\r\nCDAS2=%3\r\nCDAS3=%4\r\nCDAS4=%5\r\n")
                           .arg(in.port)
                           .arg(in.left)
                           .arg(in.right)
                           .arg(in.bottom)
                           .arg(in.top)
                           .toLatin1());
}

QByteArray ExchangeDir::output() const {
    QFile out(file("out.txt"));
    return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

QByteArray ExchangeDir::takeOutput() const {
    QByteArray text = output();
    if (!text.isNull()) QFile::remove(file("out.txt"));
    return text;
}

bool ExchangeDir::waitForOutput(int ms) {
    // Only a regular file: something else at out.txt is no answer, and is left alone.
    const auto inPlace = [out = file("out.txt")] { return QFileInfo(out).isFile(); };
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Having the loop as context object ends this connection with the call, before the captured
    // locals are gone, although the watcher lives on.
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &loop, [&] {
        if (inPlace()) loop.quit();
    });
    // The file is tested before the first wait, so an out.txt already in place returns at once. A
    // single-shot timer turns inactive when it fires, which ends the waiting.
    timeout.start(ms);
    while (!inPlace() && timeout.isActive()) loop.exec();
    return inPlace();
}

QByteArray ExchangeDir::awaitOutput(int ms) { return waitForOutput(ms) ? takeOutput() : QByteArray(); }

QByteArray ExchangeDir::answerTo(const SensorInputs& in) {
    if (clock_ == BenchClock::Real) takeOutput();  // an answer to the readings before
    if (!writeInputs(in)) return "cannot write inp.txt";
    QByteArray answer = awaitOutput(kAnswerTimeoutMs);
    // In lockstep no further inp.txt goes out by itself, so waiting for a second answer here would
    // run into the timeout.
    if (clock_ == BenchClock::Lockstep) return answer;
    // Answers A, B, B, B count 1, 1, 2, 3 and return B. A timeout makes the answer null, which
    // ends the loop and is returned.
    for (int same = 1; !answer.isNull() && same < kSettledAnswers;) {
        const QByteArray next = awaitOutput(kAnswerTimeoutMs);
        same = next == answer ? same + 1 : 1;
        answer = next;
    }
    return answer;
}

QByteArray ExchangeDir::nextAnswer() {
    if (clock_ == BenchClock::Lockstep && !replaceInputs(lastInputs_)) return "cannot write inp.txt";
    return awaitOutput(kAnswerTimeoutMs);
}

int ExchangeDir::answersUntil(const QByteArray& answer, int maxAnswers) {
    for (int taken = 0; taken < maxAnswers; ++taken) {
        const QByteArray next = nextAnswer();
        if (next == answer) return taken;
        // A silent controller costs one timeout, not one for each of the remaining answers.
        if (next.isNull()) return -1;
    }
    return -1;
}

bool ExchangeDir::startBench(QProcess& bench) const {
    // The bench keeps its exchange files beside its executable, so it runs from a copy here.
    const QString copy = file("tracker-bench");
    // QFile::copy does not overwrite, so a second start in the same directory returns false.
    if (!QFile::copy(QStringLiteral(TRACKER_BENCH_EXE), copy)) return false;
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    bench.setProcessEnvironment(environment);
    bench.setProcessChannelMode(QProcess::ForwardedChannels);
    bench.start(copy, {});
    return bench.waitForStarted();
}

void ExchangeDir::startFollower(QProcess& follower) const {
    startFollower(follower, {QStringLiteral(SUN_FOLLOWER_EXE)});
}

void ExchangeDir::startFollower(QProcess& follower, const QStringList& command) const {
    follower.setProcessChannelMode(QProcess::ForwardedChannels);
    // The command {program, "S=10"} runs the program with "S=10" and then the directory. An empty
    // command gives an empty program name instead of an index out of range.
    follower.start(command.value(0), command.mid(1) << path());
    follower.waitForStarted();
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    // A process that ignores the request is killed after 5 seconds, then waited for again so that
    // it has normally ended before its QProcess is destroyed.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
