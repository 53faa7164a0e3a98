#include "runner/run/controller_process.h"

#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

namespace tb::run {

ControllerProcess::~ControllerProcess() { stop(); }

bool ControllerProcess::start(const QString& program, const QStringList& arguments, const QString& workingDir,
                              ControllerLog& log) {
    log_ = &log;
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setWorkingDirectory(workingDir);
    // A pipe rather than the file itself, so that the log stays within its size however much the
    // controller prints; read while the bench waits between its cycles.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardInputFile(QProcess::nullDevice());
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readOutput(); });
    // In the child, before exec: a group of its own, so that a stop reaches whatever the
    // controller starts, and that Ctrl+C at the terminal reaches the runner, which then stops it;
    // and an end with the runner should the runner itself be killed.
    process_.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    process_.start(QIODevice::ReadOnly);
    if (!process_.waitForStarted(5000)) {
        error_ = process_.errorString();
        return false;
    }
    group_ = process_.processId();
    started_ = true;
    return true;
}

void ControllerProcess::readOutput() {
    const QByteArray output = process_.readAllStandardOutput();
    printed_ += output.size();
    log_->append(output);
    if (observer_ && !output.isEmpty()) observer_(output);
}

bool ControllerProcess::hasExited() {
    if (!started_) return true;
    // Qt notices the end while the bench's wait processes events.
    if (process_.state() != QProcess::NotRunning) return false;
    readOutput();
    return true;
}

namespace {

// "SIGFPE"; Qt gives a crashed process's signal as its exit code.
std::string signalName(int signal) {
    const char* abbreviation = ::sigabbrev_np(signal);
    return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

}  // namespace

QString ControllerProcess::exitDescription() const {
    if (!started_) return error_;
    if (process_.exitStatus() == QProcess::CrashExit) {
        const char* what = ::strsignal(process_.exitCode());
        return QString::fromStdString("ended by signal " + signalName(process_.exitCode()) +
                                      (what ? std::string(" (") + what + ")" : std::string()));
    }
    return QStringLiteral("exit status %1").arg(process_.exitCode());
}

std::string ControllerProcess::endKind() const {
    if (process_.exitStatus() == QProcess::CrashExit) return "crashed (" + signalName(process_.exitCode()) + ")";
    return "exited (status " + std::to_string(process_.exitCode()) + ")";
}

void ControllerProcess::stop(int graceMs) {
    if (!started_ || stopped_) return;
    stopped_ = true;
    // The group outlives its leader while anything it started still runs: signal it whatever
    // the leader's state.
    ::kill(static_cast<pid_t>(-group_), SIGTERM);
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(graceMs)) {
        ::kill(static_cast<pid_t>(-group_), SIGKILL);
        process_.waitForFinished(graceMs);
    }
    ::kill(static_cast<pid_t>(-group_), SIGKILL);
    readOutput();
}

void ControllerProcess::kill() {
    if (!started_ || stopped_) return;
    stopped_ = true;
    ::kill(static_cast<pid_t>(-group_), SIGKILL);
    process_.waitForFinished(5000);
    readOutput();
}

}  // namespace tb::run
