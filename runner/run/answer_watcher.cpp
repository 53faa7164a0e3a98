/*
 * Waits for an out.txt that answers the last inp.txt while Qt's events keep running. Directory
 * events reach rule_ through takePending(), called by the socket notifier and by wait() itself;
 * wait() asks rule_ for its verdict after each round of events. An answer is only reported here,
 * its file left in place unless dropAnswer() removes it.
 */
#include "runner/run/answer_watcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include "exchange/exchange_names.h"

namespace tb::run {

namespace {
std::filesystem::path fsPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
}  // namespace

AnswerWatcher::AnswerWatcher(const QString& exchangeDir)
    : outPath_(QDir(exchangeDir).filePath(QString::fromLatin1(kOutputFileName))),
      watcher_(fsPath(exchangeDir), DirectoryWatcher::Inputs | DirectoryWatcher::Answers),
      rule_(fsPath(outPath_)),
      error_(QString::fromStdString(watcher_.error())) {
    if (!watcher_.isValid()) return;
    notifier_ = std::make_unique<QSocketNotifier>(watcher_.fd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { takePending(); });
}

AnswerWatcher::~AnswerWatcher() { notifier_.reset(); }

void AnswerWatcher::takePending() {
    watcher_.readEvents([this](ExchangeEvent e) { rule_.take(e); });
}

void AnswerWatcher::dropAnswer() {
    struct stat st {};
    const QByteArray path = QFile::encodeName(outPath_);
    // lstat looks at the name itself, so a symbolic link or a directory there is left alone; rule_
    // is told the answer is taken either way.
    if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.constData());
    rule_.answerTaken();
}

AnswerWatcher::Outcome AnswerWatcher::wait(std::optional<std::chrono::milliseconds> timeout,
                                            const std::function<bool()>& stopWhen) {
    takePending();
    bool timedOut = false;
    QTimer timer;
    if (timeout) {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&] { timedOut = true; });
        timer.start(*timeout);
    }
    const auto ended = [this](Outcome o) {
        rule_.waitEnded();
        return o;
    };
    // The order settles ties: a stop goes before an answer, and an answer that comes in the same
    // round as the time-out still counts, since timedOut is tested last.
    for (;;) {
        if (stopWhen && stopWhen()) return ended(Outcome::Stopped);
        switch (rule_.look()) {
            case AnswerRule::Answer::Given:
                // What looks linked in may be a write in place closed just now: its close is
                // pending already, and taking it tells the two apart the same way every time.
                if (rule_.takenForLinkedIn()) {
                    takePending();
                    // The break leaves the switch, not the loop: the wait goes on for a later
                    // event.
                    if (rule_.look() != AnswerRule::Answer::Given) break;
                }
                writtenInPlace_ = rule_.writtenInPlace();
                return ended(Outcome::Answered);
            case AnswerRule::Answer::SymbolicLink: symbolicLinkSeen_ = true; break;
            case AnswerRule::Answer::None: break;
        }
        if (timedOut) return ended(Outcome::TimedOut);
        // Sleeps until some event comes; the timer's time-out is one too, so a silent directory
        // cannot hold the wait beyond it.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace tb::run
