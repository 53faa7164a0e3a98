// A batch as a CI job's log reads it: whatever the scenarios are named and whatever their
// controllers print, no line is a workflow command that GitHub Actions would obey, except the
// runner's own annotations.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A name that is a command, in a scenario that fails at its step on line 4.
const char* const kCommandName = "name: \"::error::x\"\nclock: lockstep\nsteps:\n  - expect: \"pos-o > 100000\"\n";
// A controller that prints commands and ends: its last lines are in the run's message.
const char* const kTalker = "name: talker\nclock: lockstep\ncontroller: ./talker.sh {dir}\nsteps:\n  - delay: 50 cycles\n";
const char* const kTalkerScript =
    "#!/bin/sh\necho '::add-mask::secret'\necho '  ::stop-commands::token'\necho 'x ##[error]y'\nexit 3\n";

}  // namespace

class CiLogLinesTest : public QObject {
    Q_OBJECT
    QTemporaryDir root_;

    void write(const QString& name, const char* text) {
        QFile f(root_.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private slots:
    void noLineIsACommandButTheAnnotations() {
        write("command-name.yaml", kCommandName);
        write("talker.yaml", kTalker);
        write("talker.sh", kTalkerScript);
        QVERIFY(QFile::setPermissions(root_.filePath("talker.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcess runner;
        runner.setWorkingDirectory(root_.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("GITHUB_ACTIONS");
        runner.setProcessEnvironment(env);
        runner.start(TRACKER_BENCH_RUN_EXE,
                     {"--annotate", "github", "--out", "runs", "command-name.yaml", "talker.yaml"});
        QVERIFY(runner.waitForFinished(120000));
        const QString out = QString::fromUtf8(runner.readAllStandardOutput());
        const QString err = QString::fromUtf8(runner.readAllStandardError());
        QVERIFY2(runner.exitCode() == 1, qPrintable(out + err));

        QStringList commands;
        for (const QString& line : (out + '\n' + err).split('\n')) {
            // What GitHub Actions trims before it looks for "::"; "##[" it finds anywhere.
            if (line.trimmed().startsWith("::")) commands << line;
            QVERIFY2(!line.contains("##["), qPrintable(line));
        }
        QCOMPARE(commands.size(), 2);
        QVERIFY2(commands[0].startsWith("::error file=command-name.yaml,line=4::"), qPrintable(commands[0]));
        QVERIFY2(commands[1].startsWith("::error file=talker.yaml::"), qPrintable(commands[1]));
        // The name and the controller's lines still read as they were written.
        QVERIFY2(out.contains("\\u003a:error::x  FAIL"), qPrintable(out));
        QVERIFY2(out.contains("\n    \\u003a:add-mask::secret\n      \\u003a:stop-commands::token\n    x ##\\u005berror]y"),
                 qPrintable(out));
    }
};

QTEST_MAIN(CiLogLinesTest)
#include "test_ci_log_lines.moc"
