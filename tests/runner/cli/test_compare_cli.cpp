// Runs held against earlier ones, as a user does it. --baseline: a batch run twice, the second
// time with a controller that does worse, regresses with the figure, its values and its
// tolerance named on the console, in JUnit and in results.json; a scenario of its own tolerance
// passes; a new scenario is new; a baseline that cannot be read runs nothing. compare: its table
// and exit status for two and three folders, and its usage errors.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Lockstep controllers that answer each inp.txt: one always drives the horizontal axis away
// from home; the other turns it round every third answer.
const char* const kStraight =
    "#!/bin/sh\n"
    "cd \"$1\" || exit 2\n"
    "while :; do\n"
    "  if [ -e inp.txt ]; then rm -f inp.txt; printf 'S=2\\r\\n' > out.tmp && mv out.tmp out.txt; fi\n"
    "  sleep 0.002\n"
    "done\n";
// n counts the answers and n / 3 % 2 picks the side: answers 1 and 2 give S=2, 3 to 5 give S=1, 6
// to 8 S=2 again. The input is removed before the answer appears, so that a new one is not deleted
// by mistake, and mv puts out.txt in place whole, so that no half-written answer can be read.
const char* const kWobbly =
    "#!/bin/sh\n"
    "cd \"$1\" || exit 2\n"
    "n=0\n"
    "while :; do\n"
    "  if [ -e inp.txt ]; then\n"
    "    rm -f inp.txt; n=$((n + 1)); s=2; [ $((n / 3 % 2)) = 1 ] && s=1\n"
    "    printf 'S=%s\\r\\n' $s > out.tmp && mv out.tmp out.txt\n"
    "  fi\n"
    "  sleep 0.002\n"
    "done\n";

// extra is placed among the top-level keys, ahead of steps, so it must be whole lines that end in
// a newline.
QByteArray scenario(const QByteArray& name, const QByteArray& extra = {}) {
    return "name: " + name + "\nclock: lockstep\nstart: {speed: 60}\n" + extra + "steps:\n  - delay: 60 cycles\n";
}

// A temporary folder with the controllers and scenarios, in which the runner is started, so that
// the tests can name files and run folders by relative paths. It is deleted with the fixture.
struct Fixture {
    QTemporaryDir root;

    Fixture() {
        for (const auto& [name, text] : {std::pair{"straight.sh", kStraight}, std::pair{"wobbly.sh", kWobbly}}) {
            write(name, text);
            // The runner is given ./straight.sh as the program itself, not as an argument of sh,
            // so the script must be executable.
            QFile::setPermissions(root.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        write("steady.yaml", scenario("steady"));
        write("sunrise.yaml", scenario("sunrise"));
        // The file has another name but the scenario is still called steady: the scenario's name
        // is what ties it to the baseline and names its run folder.
        write("steady-loose.yaml", scenario("steady", "baseline: {reversals-o: 100}\n"));
        // Serves twice: as TMPDIR of the runner, and as a folder without results in
        // unreadableBaselineRunsNothing.
        QDir().mkpath(root.filePath("tmp"));
    }
    // A failed QVERIFY marks the test as failed but returns from this method only, so the caller
    // goes on. Text given as a plain literal ends at its first NUL; content with one needs a
    // QByteArray of explicit length.
    void write(const QString& name, const QByteArray& text) {
        QFile f(root.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    struct Result {
        int exitCode;
        QString output;
    };
    // Runs the runner in the fixture's folder and waits for it; TMPDIR keeps its temporary files
    // inside that folder.
    Result run(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", root.filePath("tmp"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(root.path());
        p.start(TRACKER_BENCH_RUN_EXE, args);
        p.waitForFinished(120000);
        // A crash gives -1, which no test expects. Standard output comes first and standard error
        // after it, so a check on how the output ends also needs standard error to be empty.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    }
    // A file that is missing or does not parse gives an empty object, so the caller's comparison
    // of a value fails instead.
    QJsonObject json(const QString& path) {
        QFile f(root.filePath(path));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    // A first batch with the straight controller, as the baseline.
    void runBaseline() {
        // Only steady is run here, which makes sunrise a new scenario to later batches. This
        // controller does not turn round, so reversals-o is 0, the value the tests compare with.
        const auto r = run({"--out", "before", "--controller", "./straight.sh {dir}", "steady.yaml"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    }
};

}  // namespace

// Exit statuses run through all the tests: 0 for nothing worse, 1 for a failed or regressed
// scenario or a worse comparison, 2 for a request that is refused. Each test builds its own
// fixture and so makes its own baseline by a real run.
class CompareCliTest : public QObject {
    Q_OBJECT
private slots:
    void worseControllerRegresses() {
        Fixture f;
        f.runBaseline();
        const auto r = f.run({"--out", "after", "--baseline", "before", "--junit", "after.xml", "--controller",
                              "./wobbly.sh {dir}", "steady.yaml", "sunrise.yaml"});
        // Both scenarios get through their steps, so the regression alone makes the status 1;
        // compareFolders runs the same batch without a baseline and gets 0.
        QCOMPARE(r.exitCode, 1);
        // 20% of 0 is still 0, so a single reversal would be too many. The count itself is left
        // open, as the test depends only on its being worse.
        QVERIFY2(r.output.contains(QRegularExpression("steady  baseline: regressed  reversals-o 0 → \\d+ \\(allowed \\+20%\\)")),
                 qPrintable(r.output));
        QVERIFY2(r.output.contains("sunrise  baseline: new\n"), qPrintable(r.output));
        QVERIFY2(r.output.contains("2 scenarios: 1 passed, 0 failed, 1 regressed"), qPrintable(r.output));

        // results.json and the run's own result.json carry the verdict and the changes.
        const QJsonArray scenarios = f.json("after/results.json").value("scenarios").toArray();
        QCOMPARE(scenarios.size(), 2);
        // Found by name, so that the order of the scenarios in results.json does not matter.
        const QJsonObject steady = scenarios[0].toObject().value("name") == "steady" ? scenarios[0].toObject()
                                                                                     : scenarios[1].toObject();
        QCOMPARE(steady.value("verdict").toString(), QString("regressed"));
        // The run is described twice, inside results.json and in its own folder, and both must
        // tell the same.
        for (const QJsonObject& run : {steady.value("runs").toArray()[0].toObject(), f.json("after/steady/result.json")}) {
            QCOMPARE(run.value("verdict").toString(), QString("regressed"));
            QCOMPARE(run.value("baseline").toString(), QString("compared"));
            // Without this flag an empty list of changes would pass, since the loop would check
            // nothing. Other figures may have changed too and are passed over.
            bool found = false;
            for (const auto c : run.value("baseline-changes").toArray()) {
                if (c.toObject().value("figure") != "reversals-o") continue;
                found = true;
                QCOMPARE(c.toObject().value("before").toDouble(), 0.0);
                QVERIFY(c.toObject().value("regressed").toBool());
            }
            QVERIFY(found);
        }
        QCOMPARE(f.json("after/sunrise/result.json").value("baseline").toString(), QString("new"));
        // With nothing to be held against, a new scenario keeps the verdict of its own steps.
        QCOMPARE(f.json("after/sunrise/result.json").value("verdict").toString(), QString("pass"));

        // JUnit: the regression is the case's failure.
        QFile junit(f.root.filePath("after.xml"));
        QVERIFY(junit.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(junit.readAll());
        QVERIFY2(xml.contains(QRegularExpression("<failure message=\"worse than the baseline: reversals-o 0 → \\d+ "
                                                 "\\(allowed \\+20%\\)\" type=\"regressed\"")),
                 qPrintable(xml));
    }

    // The scenario's own tolerance allows what the default does not, and a baseline can be named
    // by its results.json.
    void scenarioToleranceAllows() {
        Fixture f;
        f.runBaseline();
        // The wobbly controller is the one that regresses under the default tolerance, so the
        // scenario's own is all that can make this pass.
        const auto r = f.run({"--out", "after", "--baseline", "before/results.json", "--controller", "./wobbly.sh {dir}",
                              "steady-loose.yaml"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY2(r.output.contains("steady  baseline: as before\n"), qPrintable(r.output));
        const QJsonObject run = f.json("after/steady/result.json");
        // The plain 100 of the scenario is an absolute allowance, reported with its sign: from 0,
        // up to 100 reversals are accepted.
        QCOMPARE(run.value("tolerances").toObject().value("reversals-o").toString(), QString("+100"));
    }

    void compareFolders() {
        Fixture f;
        f.runBaseline();
        QCOMPARE(f.run({"--out", "same", "--controller", "./straight.sh {dir}", "steady.yaml"}).exitCode, 0);
        QCOMPARE(f.run({"--out", "worse", "--controller", "./wobbly.sh {dir}", "steady.yaml", "sunrise.yaml"}).exitCode, 0);

        // Nothing changed: no scenario is shown but the totals, unless every one is asked for.
        auto r = f.run({"compare", "before", "same/results.json"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        // A column is headed by its folder even when results.json was named. The empty line right
        // after the totals shows that no scenario is listed.
        QVERIFY2(r.output.startsWith("scenario / figure  before  same  change\nscenarios passed   1/1     1/1\n\n"),
                 qPrintable(r.output));
        QVERIFY2(r.output.endsWith("same against before: 1 scenario: 0 improved, 0 regressed, 0 fixed, 0 broken, 0 new, "
                                   "0 missing\n"),
                 qPrintable(r.output));
        r = f.run({"compare", "--all", "before", "same/results.json"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY2(r.output.contains("\nsteady             PASS    PASS\n"), qPrintable(r.output));
        QVERIFY2(r.output.contains("\n  reversals-o      0       0\n"), qPrintable(r.output));

        // With three folders the change is that of the last against the first; the one between is
        // shown but not judged. The slash after worse must not reach the heading.
        r = f.run({"compare", "before", "same", "worse/"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.output.startsWith("scenario / figure  before  same  worse  change\n"), qPrintable(r.output));
        // The back reference makes the change repeat the last value: from 0, a count of 19 must
        // read +19.
        QVERIFY2(r.output.contains(QRegularExpression("\n  reversals-o +0 +0 +(\\d+) +\\+\\1  REGRESSED \\(allowed \\+20%\\)\n")),
                 qPrintable(r.output));
        QVERIFY2(r.output.contains(QRegularExpression("\nsunrise +- +- +PASS +new\n")), qPrintable(r.output));
        QVERIFY2(!r.output.contains("  commands "), qPrintable(r.output));  // within its tolerance: not shown
        // Kept in a variable because the console and the page must carry the same sentence.
        const QString worse = "worse against before: 2 scenarios: 0 improved, 1 regressed (steady), 0 fixed, 0 broken, 1 new, 0 missing";
        QVERIFY2(r.output.endsWith(worse + '\n'), qPrintable(r.output));

        // The same as a page, which a later comparison replaces.
        for (int time = 0; time < 2; ++time) {
            // The second pass finds the page of the first and may replace it; a file that is no
            // such page is refused, as compareUsage checks. The status stays 1, page or not.
            QCOMPARE(f.run({"compare", "--html", "page.html", "before", "worse"}).exitCode, 1);
            QFile page(f.root.filePath("page.html"));
            QVERIFY(page.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(page.readAll());
            QVERIFY(html.startsWith("<!DOCTYPE html>"));
            QVERIFY(html.contains(worse));
            QVERIFY(html.contains("<td>reversals-o</td>"));
        }

        // Fewer reversals are better; a scenario the last did not run is missing, and worse.
        r = f.run({"compare", "worse", "before"});
        // The order is now reversed: steady has improved, so it is the missing sunrise alone that
        // makes the status 1.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.output.contains(QRegularExpression("\nsteady +PASS +PASS +improved\n  reversals-o +\\d+ +0 +-\\d+  IMPROVED\n")),
                 qPrintable(r.output));
        QVERIFY2(r.output.endsWith("before against worse: 2 scenarios: 1 improved, 0 regressed, 0 fixed, 0 broken, 0 new, "
                                   "1 missing (sunrise)\n"),
                 qPrintable(r.output));
    }

    // A version that turns a failing scenario into a pass is fixed, never regressed, though the
    // run that failed early never moved as much as the whole run does; the other way it is broken.
    void aFixIsNoRegression() {
        Fixture f;
        // The straight controller makes no reversal, so the wait runs out after 30 cycles and the
        // run fails. The wobbly one has turned twice by its sixth answer and goes on for 60 cycles
        // more.
        f.write("turns.yaml", "name: turns\nclock: lockstep\nstart: {speed: 60}\nsteps:\n"
                              "  - wait-until: {condition: reversals-o >= 2, timeout: 30 cycles}\n  - delay: 60 cycles\n");
        QCOMPARE(f.run({"--out", "before", "--controller", "./straight.sh {dir}", "turns.yaml"}).exitCode, 1);
        auto r = f.run({"--out", "after", "--baseline", "before", "--controller", "./wobbly.sh {dir}", "turns.yaml"});
        // The longer run has more reversals than the failed one, and compared figure by figure it
        // would be worse; the change from FAIL to PASS has to come first.
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY2(r.output.contains("turns  baseline: fixed (FAIL → PASS)\n"), qPrintable(r.output));
        r = f.run({"compare", "before", "after"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY2(r.output.contains(QRegularExpression("\nturns +FAIL +PASS +fixed\n")), qPrintable(r.output));
        QVERIFY2(r.output.contains(": 0 improved, 0 regressed, 1 fixed, 0 broken"), qPrintable(r.output));
        // The same two folders the other way round, so that the pass is what gets lost.
        r = f.run({"compare", "after", "before"});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.output.contains(QRegularExpression("\nturns +PASS +FAIL +broken\n")), qPrintable(r.output));
    }

    // Two files of one name would be one scenario to every report and comparison: refused
    // before anything runs, naming both.
    void sameNameRefused() {
        Fixture f;
        f.write("steady-again.yaml", scenario("steady"));
        const auto r = f.run({"--out", "after", "--controller", "./straight.sh {dir}", "steady.yaml", "steady-again.yaml"});
        // Status 2 marks a refusal; a scenario that ran and failed would give 1.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.output.contains("steady-again.yaml: the scenario 'steady' has the name of steady.yaml's"), qPrintable(r.output));
        QVERIFY(!QFileInfo::exists(f.root.filePath("after/results.json")));
    }

    // An invocation that ran nothing says so, and nothing compares as no worse against it.
    void ranNothing() {
        Fixture f;
        f.runBaseline();
        // One scenario cannot fill two shards, so the second is empty and the batch leaves results
        // without a scenario.
        auto r = f.run({"--out", "none", "--shard", "2/2", "--controller", "./straight.sh {dir}", "steady.yaml"});
        QVERIFY2(r.output.contains("warning: no scenario ran"), qPrintable(r.output));
        // Both orders must fail, even the one in which steady counts as new, which elsewhere is
        // not worse.
        for (const QStringList& order : {QStringList{"before", "none"}, QStringList{"none", "before"}}) {
            r = f.run(QStringList{"compare"} + order);
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.output.contains("compare: warning: none ran no scenario"), qPrintable(r.output));
        }
        // r still holds the last order, none before before, where steady is new; the next call
        // asks for the other order, where it is missing.
        QVERIFY2(r.output.contains(" 1 new, 0 missing"), qPrintable(r.output));
        r = f.run({"compare", "before", "none"});
        QVERIFY2(r.output.contains(" 0 new, 1 missing (steady)"), qPrintable(r.output));
    }

    // args follows the word compare and names files that the fixture or compareUsage itself
    // writes; message is a part of the output, not all of it.
    void compareUsage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "Exit status: 0 the last is no worse than the first";
        QTest::newRow("one folder") << QStringList{"before"} << 2 << "compare: give two or more";
        // Both folders are good, so the option is the one thing wrong.
        QTest::newRow("unknown option") << QStringList{"--fast", "before", "before"} << 2 << "Unknown option 'fast'";
        QTest::newRow("unreadable") << QStringList{"before", "nowhere"} << 2 << "compare: nowhere: No such file or directory";
        QTest::newRow("not results") << QStringList{"before", "steady.yaml"} << 2 << "compare: steady.yaml: not JSON";
        QTest::newRow("--html over a file of the user's")
            << QStringList{"--html", "steady.yaml", "before", "before"} << 2
            << "compare: --html steady.yaml: already there, and not a page of tracker-bench-run, so it is left alone";
        // Writing the page here would destroy the results being compared, so the clash is looked
        // for even when one operand is the folder and the other its results.json.
        QTest::newRow("--html over the results")
            << QStringList{"--html", "before/results.json", "before", "before/results.json"} << 2
            << "one of the results compared";
        QTest::newRow("--html a folder") << QStringList{"--html", "before", "before", "before"} << 2 << "--html before: ";
        // Results that a comparison would have to read wrongly are refused, saying what is wrong.
        QTest::newRow("a scenario twice") << QStringList{"before", "twice.json"} << 2
                                          << "compare: twice.json: the scenario 'steady' is in it twice";
        QTest::newRow("an unknown verdict") << QStringList{"before", "maybe.json"} << 2
                                            << "compare: maybe.json: a run of 'steady': \"verdict\" 'maybe' is not a verdict";
        QTest::newRow("a NUL byte") << QStringList{"before", "nul.json"} << 2 << "compare: nul.json: not JSON: a NUL byte at offset 1";
    }
    void compareUsage() {
        QFETCH(QStringList, args);
        Fixture f;
        f.runBaseline();
        // Left open inside the scenarios array: each file below adds its entries and closes it
        // with ]}. The head is valid, so each file is refused for its own mistake.
        const QByteArray head = "{\"format\": \"tracker-bench-results\", \"format-version\": 1, \"scenarios\": [";
        const QByteArray steady = "{\"name\": \"steady\", \"runs\": [{\"name\": \"steady\", \"verdict\": \"pass\"}]}";
        f.write("twice.json", head + steady + ", " + steady + "]}");
        f.write("maybe.json", head + "{\"name\": \"steady\", \"runs\": [{\"name\": \"steady\", \"verdict\": \"maybe\"}]}]}");
        // The length is given because the literal would otherwise end at its NUL, leaving a lone
        // brace. The NUL is the second of the three bytes, which is offset 1.
        f.write("nul.json", QByteArray("{\0}", 3));
        const auto r = f.run(QStringList{"compare"} + args);
        QTEST(r.exitCode, "exitCode");
        QFETCH(QString, message);
        QVERIFY2(r.output.contains(message), qPrintable(r.output));
    }

    void unreadableBaselineRunsNothing_data() {
        QTest::addColumn<QString>("baseline");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "nowhere" << "--baseline: nowhere: No such file or directory";
        QTest::newRow("a folder without results") << "tmp" << "--baseline: tmp/results.json: No such file";
        QTest::newRow("not JSON") << "steady.yaml" << "--baseline: steady.yaml: not JSON";
        // Well-formed JSON with a scenarios array but without the format key that the runner's
        // results carry.
        QTest::newRow("other JSON") << "other.json" << "not the results of tracker-bench-run";
        // A pipe that nobody writes to would block a plain open for reading, so it has to be
        // refused without waiting for data.
        QTest::newRow("a pipe") << "pipe" << "--baseline: pipe: ";
    }
    void unreadableBaselineRunsNothing() {
        QFETCH(QString, baseline);
        QFETCH(QString, message);
        Fixture f;
        f.write("other.json", "{\"scenarios\": []}");
        // Made for every row, though one row uses it; encodeName turns the path into the bytes the
        // system call needs.
        QCOMPARE(::mkfifo(QFile::encodeName(f.root.filePath("pipe")).constData(), 0600), 0);
        const auto r = f.run({"--out", "after", "--baseline", baseline, "--controller", "./straight.sh {dir}", "steady.yaml"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.output.contains(message), qPrintable(r.output));
        // Not even the output folder may exist: the baseline has to be read before anything is
        // made or run.
        QVERIFY(!QFileInfo::exists(f.root.filePath("after")));
    }
};

QTEST_GUILESS_MAIN(CompareCliTest)
#include "test_compare_cli.moc"
