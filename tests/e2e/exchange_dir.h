#pragma once
// A scratch directory holding the two exchange files, seen from the controller's side or the
// bench's, and the two programs under test started against it.
//
// As a stand-in for the bench it keeps either clock. In real time it puts inp.txt in place again
// every 10 ms, whatever the controller does, as the bench does on the wall clock. In lockstep it
// puts the next inp.txt in place only once the controller has answered the last one with an
// out.txt, as the scenario runner does with `clock: lockstep`.

#include <QFileSystemWatcher>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

struct SensorInputs {
    int port = 0;
    int left = 0, right = 0, bottom = 0, top = 0;  // CDAS1 to CDAS4
};

enum class BenchClock { Real, Lockstep };

class ExchangeDir {
public:
    explicit ExchangeDir(BenchClock clock = BenchClock::Real);

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }

    // inp.txt as the bench leaves it, or nothing while it is missing or not in its five-line form.
    std::optional<SensorInputs> inputs() const;
    // Puts inp.txt in place whole, as the bench does in every cycle. In real time it is put in
    // place again with the same text every 10 ms while events are processed, until
    // stopCycling(); in lockstep only by nextAnswer().
    bool writeInputs(const QByteArray& text);
    bool writeInputs(const SensorInputs&);
    // No more inp.txt: a bench that has stopped.
    void stopCycling() { rewrite_.stop(); }

    // out.txt's text, or a null array while there is none; taking it deletes it, as the bench does.
    QByteArray output() const;
    QByteArray takeOutput() const;
    // Waits up to `ms`, on inotify, for an out.txt to be put in place; whether one came.
    bool waitForOutput(int ms);
    // The same, and takes it; a null array if none came.
    QByteArray awaitOutput(int ms);

    // The controller's command for these readings. In lockstep that is its answer to the one
    // inp.txt that holds them. In real time answers to the readings before may still be on
    // their way (the controller answers each inp.txt, and the last one may have been read just
    // before these were put in place), so it is the answer it settles on: the same three times
    // in a row. A null array if no answer came.
    QByteArray answerTo(const SensorInputs&);
    // The next answer: in lockstep after one more inp.txt with the same readings; in real time
    // the next one the controller gives to the readings put in place again and again.
    QByteArray nextAnswer();
    // Takes answers until one is `answer`, at most `maxAnswers` of them. Returns how many it took
    // before that one (in lockstep, the bench's cycles that passed), or -1 if it never came.
    int answersUntil(const QByteArray& answer, int maxAnswers);

    // Copies the bench beside the exchange files and starts it offscreen.
    bool startBench(QProcess&) const;
    // Starts the C++ example controller, or `command` (a program and its first arguments),
    // with this directory as its last argument.
    void startFollower(QProcess&) const;
    void startFollower(QProcess&, const QStringList& command) const;

private:
    QString file(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    bool replaceInputs(const QByteArray& text) const;

    BenchClock clock_;
    QTemporaryDir dir_;
    QByteArray lastInputs_;
    QTimer rewrite_;
    QFileSystemWatcher watcher_;
};

// Stops a process started by a test, politely first.
void stop(QProcess&);
