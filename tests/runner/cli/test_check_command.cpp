// tracker-bench-run --check as a user runs it: every mistake in every file and command line named
// with its file and line, exit 0 or 2, and nothing run, not even an output folder made.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char* const kGood = "name: good\ncontroller: ./ctl.sh {dir}\nsteps:\n  - delay: 1s\n";
// Line 3: a key no scenario has.
const char* const kUnknownKey = "name: unknown key\nsteps: []\nspeed: 10\n";
// Line 2: a program that is not there.
const char* const kMissingProgram = "name: missing program\ncontroller: ./nowhere.sh {dir}\nsteps: []\n";
// Line 4: a condition that does not parse.
const char* const kBadCondition = "name: bad condition\nsteps:\n  - delay: 1s\n  - expect: \"error <\"\n";

// Lines 2, 4, 5 and 6: a key no scenario has, a bad duration, a fault on no target there is and
// a figure no condition knows; each stands on its own.
const char* const kFourMistakes = "name: four mistakes\nsped: 10\nsteps:\n  - delay: 5 sec\n"
                                  "  - fault: {motor: 1, stall: true}\n  - expect: \"erorr < 10\"\n";
const QStringList kFourNamed{"four-mistakes.yaml:2:1: unknown key 'sped'", "four-mistakes.yaml:4:12: 'delay': bad duration",
                             "four-mistakes.yaml:5:13: unknown fault 'motor'",
                             "four-mistakes.yaml:6:14: condition 'erorr < 10': unknown name 'erorr'"};

// The same as annotations for GitHub Actions.
const QStringList kFourAnnotated{"::error file=four-mistakes.yaml,line=2,col=1::unknown key 'sped'",
                                 "::error file=four-mistakes.yaml,line=4,col=12::'delay': bad duration",
                                 "::error file=four-mistakes.yaml,line=5,col=13::unknown fault 'motor'",
                                 "::error file=four-mistakes.yaml,line=6,col=14::condition 'erorr < 10'"};

// Each line of text begins with its start, in order.
void verifyLinesStart(const QString& text, const QStringList& starts) {
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), starts.size());
    for (qsizetype i = 0; i < starts.size(); ++i) QVERIFY2(lines[i].startsWith(starts[i]), qPrintable(lines[i]));
}

struct CheckRun {
    int status = -1;
    QString out, err;
};

}  // namespace

class CheckCommandTest : public QObject {
    Q_OBJECT
    QTemporaryDir root_;

    void write(const QString& name, const char* text) {
        QFile f(root_.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    CheckRun check(const QStringList& arguments) { return runner(QStringList{"--check"} + arguments); }
    CheckRun runner(const QStringList& arguments) {
        QProcess p;
        p.setWorkingDirectory(root_.path());
        p.start(TRACKER_BENCH_RUN_EXE, arguments);
        p.waitForFinished(30000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void initTestCase() {
        write("good.yaml", kGood);
        write("unknown-key.yaml", kUnknownKey);
        write("missing-program.yaml", kMissingProgram);
        write("bad-condition.yaml", kBadCondition);
        write("four-mistakes.yaml", kFourMistakes);
        write("ctl.sh", "#!/bin/sh\nexec sleep 600\n");
        QVERIFY(QFile::setPermissions(root_.filePath("ctl.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void checks_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("said");  // on stdout for 0, on stderr for 2, each in its own line
        QTest::newRow("good") << QStringList{"good.yaml"} << 0 << QStringList{"1 scenario file checked: no errors"};
        QTest::newRow("good, two controllers")
            << QStringList{"--controller", "a=./ctl.sh {dir}", "--controller", "b=sh ctl.sh {dir}", "good.yaml", "good.yaml"}
            << 0 << QStringList{"2 scenario files checked with 2 controllers: no errors"};
        QTest::newRow("every file's mistake")
            << QStringList{"unknown-key.yaml", "good.yaml", "missing-program.yaml", "absent.yaml", "bad-condition.yaml"} << 2
            << QStringList{"unknown-key.yaml:3:1: unknown key 'speed'", "missing-program.yaml:2:13: controller:",
                           "absent.yaml: no such file", "bad-condition.yaml:4:", "4 errors in 5 scenario files"};
        QTest::newRow("every mistake of a file") << QStringList{"four-mistakes.yaml", "bad-condition.yaml"} << 2
                                                 << kFourNamed + QStringList{"bad-condition.yaml:4:", "5 errors in 2 scenario files"};
        QTest::newRow("every mistake once, with two controllers")
            << QStringList{"--controller", "a=./ctl.sh {dir}", "--controller", "b=sh ctl.sh {dir}", "four-mistakes.yaml"} << 2
            << kFourNamed + QStringList{"4 errors in 1 scenario file with 2 controllers"};
        QTest::newRow("a controller that cannot run, and a file")
            << QStringList{"--controller", "a=./nowhere {dir}", "--controller", "b=./ctl.sh {dir}", "good.yaml",
                           "unknown-key.yaml"}
            << 2 << QStringList{"--controller a: ", "unknown-key.yaml:3:1:", "2 errors in 2 scenario files with 2 controllers"};
        QTest::newRow("the link and the command line disagree")
            << QStringList{"--link", "modbus", "good.yaml"} << 2 << QStringList{"good.yaml:", "{port}", "1 error in 1 scenario file"};
    }
    void checks() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, said);
        const CheckRun r = check(arguments);
        QCOMPARE(r.status, status);
        const QString& text = status == 0 ? r.out : r.err;
        int from = 0;
        for (const QString& part : said) {
            const int at = text.indexOf(part, from);
            QVERIFY2(at >= 0, qPrintable("'" + part + "' missing from, or out of order in:\n" + text));
            from = at + int(part.size());
        }
        if (status == 0) QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // Nothing was run: no run folder, no page, no results anywhere.
        QVERIFY(!QDir(root_.filePath("tracker-bench-runs")).exists());
    }

    // For GitHub Actions, each mistake is an annotation at its file, line and column as well.
    void annotations() {
        const CheckRun r = check({"--annotate", "github", "--controller", "a=./nowhere {dir}", "--controller", "b=./ctl.sh {dir}",
                                  "four-mistakes.yaml"});
        QCOMPARE(r.status, 2);
        verifyLinesStart(r.out, QStringList{"::error::--controller a: "} + kFourAnnotated);
    }

    // A run refuses the file as --check does, naming every mistake, and runs nothing.
    void runNamesEveryMistake() {
        const CheckRun r = runner({"--annotate", "github", "--out", "runs", "good.yaml", "four-mistakes.yaml"});
        QCOMPARE(r.status, 2);
        int from = 0;
        for (const QString& part : kFourNamed) {
            const int at = r.err.indexOf(part, from);
            QVERIFY2(at >= 0, qPrintable("'" + part + "' missing from, or out of order in:\n" + r.err));
            from = at + int(part.size());
        }
        verifyLinesStart(r.out, kFourAnnotated);
        QVERIFY(!QDir(root_.filePath("runs")).exists());
    }
};

QTEST_MAIN(CheckCommandTest)
#include "test_check_command.moc"
