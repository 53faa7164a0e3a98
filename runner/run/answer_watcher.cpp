#include "runner/run/answer_watcher.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include "exchange/exchange_names.h"

namespace tb::run {

AnswerWatcher::AnswerWatcher(const QString& exchangeDir)
    : outPath_(QDir(exchangeDir).filePath(QString::fromLatin1(kOutputFileName))),
      watcher_(QFile::encodeName(exchangeDir).toStdString(), DirectoryWatcher::Inputs),
      error_(QString::fromStdString(watcher_.error())) {
    if (!watcher_.isValid()) return;
    notifier_ = std::make_unique<QSocketNotifier>(watcher_.fd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { arrived_ = drain() || arrived_; });
}

AnswerWatcher::~AnswerWatcher() { notifier_.reset(); }

bool AnswerWatcher::answerInPlace() const {
    struct stat st {};
    return ::stat(QFile::encodeName(outPath_).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool AnswerWatcher::drain() {
    bool answered = false;
    watcher_.readEvents([&](ExchangeEvent e) {
        // A rename onto out.txt, or a write into it that was closed; not its creation, after
        // which a controller writing in place has not written anything yet. An overflowed queue
        // may have lost the answer's event: look for the file itself.
        if (e == ExchangeEvent::OutputMovedIn || e == ExchangeEvent::OutputClosed || e == ExchangeEvent::EventsLost)
            answered = true;
    });
    return answered;
}

AnswerWatcher::Outcome AnswerWatcher::wait(std::optional<std::chrono::milliseconds> timeout,
                                            const std::function<bool()>& stopWhen) {
    // What happened before this wait (the bench's own inp.txt, an answer already read) is old.
    drain();
    arrived_ = false;
    if (answerInPlace()) return Outcome::Answered;
    bool timedOut = false;
    QTimer timer;
    if (timeout) {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [&] { timedOut = true; });
        timer.start(*timeout);
    }
    for (;;) {
        if (stopWhen && stopWhen()) return Outcome::Stopped;
        // An event for out.txt may stand for a file already gone again, or for something that is
        // not a file: only a regular file in place is an answer.
        if (arrived_ && answerInPlace()) return Outcome::Answered;
        arrived_ = false;
        if (timedOut) return Outcome::TimedOut;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace tb::run
