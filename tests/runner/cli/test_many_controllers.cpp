// Several --controller at once, as a teacher runs them: every scenario with each controller,
// each one's runs in its folder, the table and ranking at the end, a JUnit testcase per scenario
// and controller, and names that cannot be folders refused before anything runs.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Lockstep controllers that answer every cycle, each inp.txt taken away as it is answered: one
// drives both axes away from home, the other leaves them still.
const char* const kMoving =
    "#!/bin/sh\n"
    "cd \"$1\" || exit 2\n"
    "while :; do\n"
    "  if [ -e inp.txt ]; then rm -f inp.txt; printf 'S=10\\r\\n' > out.tmp && mv out.tmp out.txt; fi\n"
    "  sleep 0.002\n"
    "done\n";

// Two short lockstep scenarios that only a moving controller passes.
QByteArray scenario(const QByteArray& name, int steps) {
    return "name: " + name + "\nclock: lockstep\nstart: {speed: 60}\nsteps:\n  - wait-until: {condition: \"pos-o >= " +
           QByteArray::number(steps) + "\", timeout: 3s}\n";
}

struct Fixture {
    QTemporaryDir root;
    QString out = root.filePath("out");
    QString junit = root.filePath("junit.xml");
    QStringList scenarios;

    Fixture() {
        QByteArray still = kMoving;
        still.replace("S=10", "S=0");
        write("moving.sh", kMoving, true);
        write("still.sh", still, true);
        scenarios << write("near.yaml", scenario("near", 5)) << write("far.yaml", scenario("far", 20));
    }
    QString write(const QString& name, const QByteArray& text, bool executable = false) {
        QFile f(root.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        if (executable) f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return f.fileName();
    }
    struct Result {
        int exitCode;
        QString output;
    };
    Result run(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(root.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(TRACKER_BENCH_RUN_EXE, QStringList{"--out", out} + args);
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
    }
    bool has(const QString& path) const { return QFileInfo::exists(QDir(out).filePath(path)); }
    // Each testcase's name in the JUnit report, with whether it failed.
    QMap<QString, bool> testcases() const {
        QFile f(junit);
        f.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&f);
        QMap<QString, bool> cases;
        QString current;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (xml.name() == u"testcase") cases[current = xml.attributes().value("name").toString()] = false;
            if (xml.name() == u"failure") cases[current] = true;
        }
        return cases;
    }
};

}  // namespace

class ManyControllersTest : public QObject {
    Q_OBJECT
private slots:
    // A class list and its grade sheet: a row per controller in the list's order, each
    // scenario's verdict with why it failed, the passes, the score and the rank; with --grade
    // the exit status says the batch ran, not that everyone passed.
    void classListAndGradeSheet() {
        Fixture f;
        const QString list = f.write("class.txt", "# the class\nmover=./moving.sh {dir}\n\n  still=sh still.sh {dir}\n");
        const QString grades = f.root.filePath("grades.csv");
        const auto r = f.run(QStringList{"--jobs", "4", "--controllers", list, "--grades", grades, "--grade"} + f.scenarios);
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QFile sheet(grades);
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        // Neither prints nor leaves anything behind; their CPU time varies.
        const QString health =
            "worst unanswered,worst late,worst in-place,worst controller-cpu,worst printed-bytes,worst reaped\r\n";
        QCOMPARE(QString::fromUtf8(sheet.readAll()).replace(QRegularExpression(",0,[0-9.]+,0,0\r\n"), ",0,CPU,0,0\r\n"),
                 "controller,near,far,passed,score,rank," + health +
                     "mover,pass,pass,2/2,100,1,0,0,0,CPU,0,0\r\n"
                     "still,fail: behaviour,fail: behaviour,0/2,0,2,0,0,0,CPU,0,0\r\n");
        // Without --grade a failure is the batch's failure, as always.
        QCOMPARE(f.run(QStringList{"--controllers", list, "--grades", grades} + f.scenarios).exitCode, 1);
    }
    void classListMistakes_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("message");
        QTest::newRow("a name that is no folder") << QByteArray("ok=./moving.sh {dir}\n../up=./moving.sh {dir}\n")
                                                  << "class.txt:2: ";
        QTest::newRow("a name twice") << QByteArray("a=./moving.sh {dir}\na=sh still.sh {dir}\n") << "a";
    }
    void classListMistakes() {
        QFETCH(QByteArray, list);
        QFETCH(QString, message);
        Fixture f;
        const auto r = f.run(QStringList{"--controllers", f.write("class.txt", list)} + f.scenarios);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.output.contains(message), qPrintable(r.output));
        QVERIFY(!QFileInfo::exists(f.out));
    }

    // Unnamed, each takes its name from what it runs: the program, or the script of a program
    // found on PATH.
    void everyScenarioWithEachController() {
        Fixture f;
        const auto r = f.run(QStringList{"--jobs", "4", "--junit", f.junit, "--controller", "./moving.sh {dir}",
                                         "--controller", "sh still.sh {dir}"} + f.scenarios);
        QVERIFY2(r.exitCode == 1, qPrintable(r.output));
        for (const char* run : {"moving/near", "moving/far", "still/near", "still/far"})
            QVERIFY2(f.has(QString(run) + "/trace.csv"), run);
        QVERIFY(!f.has("near"));
        QVERIFY2(r.output.contains("near (still)  FAIL"), qPrintable(r.output));

        // The table in the command line's order, then the ranking.
        const QString table = "  scenario  moving    still\n"
                              "  near      pass n/a  fail: behaviour\n"
                              "  far       pass n/a  fail: behaviour\n"
                              "controllers by scenarios passed, then on-sun (higher is better):\n"
                              "  1. moving  2/2 passed  on-sun n/a\n"
                              "  2. still   0/2 passed  on-sun n/a\n";
        QVERIFY2(r.output.contains(table), qPrintable(r.output));

        const QMap<QString, bool> cases{{"near (moving)", false}, {"far (moving)", false},
                                        {"near (still)", true}, {"far (still)", true}};
        QCOMPARE(f.testcases(), cases);

        QFile results(QDir(f.out).filePath("results.json"));
        QVERIFY(results.open(QIODevice::ReadOnly));
        const QJsonObject batch = QJsonDocument::fromJson(results.readAll()).object();
        QStringList names;
        for (const auto c : batch.value("controllers").toArray()) names << c.toObject().value("name").toString();
        names.sort();
        QCOMPARE(names, (QStringList{"moving", "still"}));
        for (const auto s : batch.value("scenarios").toArray()) {
            const QJsonObject run = s.toObject().value("runs").toArray().first().toObject();
            QCOMPARE(run.value("controller-name"), s.toObject().value("controller-name"));
            // Relative to results.json, so that the folder can be moved whole.
            QVERIFY(run.value("output-dir").toString().startsWith(run.value("controller-name").toString() + "/"));
        }
    }

    // Runs that end in another order than the command line's (near ends first, far last) are
    // reported in the command line's: scenarios, then controllers, then repeats, whatever
    // --jobs. Two invocations of the same lockstep set differ only in times and in where they
    // wrote: results.json, JUnit, the page and the console's summary alike.
    void stableOutputs() {
        Fixture f;
        const QString mid = f.write("mid.yaml", scenario("mid", 12));
        const QStringList scenarios{f.scenarios[1], f.scenarios[0], mid};  // far, near, mid
        struct Outputs {
            QString results, junit, page, summary;
        };
        auto invocation = [&](const QString& out) {
            QProcess p;
            p.setWorkingDirectory(f.root.path());
            p.setProcessChannelMode(QProcess::MergedChannels);
            const QString junit = out + ".xml";
            p.start(TRACKER_BENCH_RUN_EXE, QStringList{"--out", out, "--jobs", "6", "--repeat", "2", "--junit", junit,
                                                       "--controller", "b=./still.sh {dir}", "--controller",
                                                       "a=./moving.sh {dir}"} + scenarios);
            p.waitForFinished(120000);
            const QString console = QString::fromUtf8(p.readAll());
            auto read = [&out](const QString& path) {
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                return QString::fromUtf8(file.readAll()).replace(out, "OUT");
            };
            Outputs o{read(QDir(out).filePath("results.json")), read(junit), read(QDir(out).filePath("report.html")),
                      console.mid(console.indexOf("3 scenarios x 2 controllers"))};
            // What depends on the wall clock: when it began, how long each run took and how fast,
            // and how much CPU time each controller took.
            QJsonObject batch = QJsonDocument::fromJson(o.results.toUtf8()).object();
            batch.remove("started");
            batch.remove("wall-seconds");
            QJsonArray scenarioList;
            for (const auto entry : batch.value("scenarios").toArray()) {
                QJsonObject e = entry.toObject();
                QJsonArray runs;
                for (const auto run : e.value("runs").toArray()) {
                    QJsonObject r = run.toObject();
                    r.remove("wall-seconds");
                    r.remove("speed-up");
                    QJsonArray figures;
                    for (const auto figure : r.value("figures").toArray()) {
                        QJsonObject named = figure.toObject();
                        if (named.value("name") == "controller-cpu") named.insert("value", QJsonValue());
                        figures.append(named);
                    }
                    r.insert("figures", figures);
                    runs.append(r);
                }
                e.insert("runs", runs);
                scenarioList.append(e);
            }
            batch.insert("scenarios", scenarioList);
            o.results = QJsonDocument(batch).toJson();
            o.junit.replace(QRegularExpression(" (time|timestamp)=\"[^\"]*\""), "");
            // The controllers' CPU time, and the width of its column on the console.
            o.junit.replace(QRegularExpression("controller-cpu(\\.\\w+)?=[^\\n]*"), "controller-cpu\\1=");
            o.summary.replace(QRegularExpression("controller-cpu [0-9.]+ *"), "controller-cpu  ");
            o.page.replace(QRegularExpression("<dt>(Started|Wall time)</dt><dd>[^<]*</dd>"), "")
                .replace(QRegularExpression("<dt>Time</dt><dd>[0-9.]+ s "), "<dt>Time</dt><dd>")
                .replace(QRegularExpression("<dt>controller-cpu</dt><dd>[^<]*</dd>"), "")
                // The wall time's column of a section's runs, after each verdict's.
                .replace(QRegularExpression("(</span></td>)<td class=\"n\" data-v=\"[^\"]*\">[^<]*</td>"), "\\1");
            return std::pair{o, QJsonDocument::fromJson(read(QDir(out).filePath("results.json")).toUtf8()).object()};
        };
        const auto [first, batch] = invocation(f.root.filePath("first"));
        // As a strict consumer takes it.
        QProcess xmllint;
        xmllint.setProcessChannelMode(QProcess::MergedChannels);
        xmllint.start("xmllint", {"--noout", "--schema", JUNIT_XSD, f.root.filePath("first.xml")});
        QVERIFY2(xmllint.waitForFinished(60000) && xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0,
                 qPrintable(xmllint.errorString() + QString::fromUtf8(xmllint.readAll())));
        const auto [second, unused] = invocation(f.root.filePath("second"));

        QStringList order;
        for (const auto entry : batch.value("scenarios").toArray()) {
            const QJsonObject e = entry.toObject();
            QString runs;
            for (const auto run : e.value("runs").toArray())
                runs += ' ' + QFileInfo(run.toObject().value("output-dir").toString()).fileName();
            order << e.value("name").toString() + " (" + e.value("controller-name").toString() + ")" + runs;
        }
        QCOMPARE(order, (QStringList{"far (b) run-1 run-2", "far (a) run-1 run-2", "near (b) run-1 run-2",
                                     "near (a) run-1 run-2", "mid (b) run-1 run-2", "mid (a) run-1 run-2"}));
        const QRegularExpression testcase("<testcase name=\"([^\"]+)\"");
        QStringList cases;
        for (auto m = testcase.globalMatch(first.junit); m.hasNext();) cases << m.next().captured(1);
        // A suite for each controller, each with the scenarios in order.
        QCOMPARE(cases, (QStringList{"far (b)", "near (b)", "mid (b)", "far (a)", "near (a)", "mid (a)"}));
        QVERIFY2(first.summary.contains("  far       fail: behaviour  pass n/a\n  near      fail: behaviour  pass n/a\n"
                                        "  mid       fail: behaviour  pass n/a\n"),
                 qPrintable(first.summary));

        QCOMPARE(first.results, second.results);
        QCOMPARE(first.junit, second.junit);
        QCOMPARE(first.page, second.page);
        QCOMPARE(first.summary, second.summary);
    }

    // --shard shares out the whole list of runs, every scenario with every controller and repeat:
    // runs that take as long as each other go to the shards in turn, so the second of two gets
    // every second run. --rank-by chooses the figure.
    void repeatAndShard() {
        Fixture f;
        const auto r = f.run(QStringList{"--jobs", "4", "--repeat", "2", "--shard", "2/2", "--rank-by", "commands",
                                         "--controller", "b=./still.sh {dir}", "--controller", "a=./moving.sh {dir}"} +
                             f.scenarios);
        QVERIFY2(r.exitCode == 1, qPrintable(r.output));
        for (const char* run : {"a/far/run-2", "b/far/run-2", "a/near/run-2", "b/near/run-2"})
            QVERIFY2(f.has(QString(run) + "/trace.csv"), run);
        for (const char* run : {"a/far/run-1", "b/far/run-1", "a/near/run-1", "b/near/run-1"}) QVERIFY2(!f.has(run), run);
        QVERIFY2(r.output.contains("far (a) run 2/2  PASS"), qPrintable(r.output));
        QVERIFY2(QRegularExpression("\n  far       fail: behaviour  pass \\d+\n").match(r.output).hasMatch(), qPrintable(r.output));
        QVERIFY2(r.output.contains("then commands (which ranks none):\n  1. a  2/2 passed"), qPrintable(r.output));
    }

    // One controller, named or not, keeps the folders, the JUnit names and the console of a
    // single controller.
    void oneNamedController() {
        Fixture f;
        const auto r = f.run(QStringList{"--junit", f.junit, "--controller", "alice=./moving.sh {dir}"} + f.scenarios);
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY(f.has("near/trace.csv") && f.has("far/trace.csv") && !f.has("alice"));
        QVERIFY2(!r.output.contains("ranks") && !r.output.contains("(alice)"), qPrintable(r.output));
        QCOMPARE(f.testcases().keys(), (QStringList{"far", "near"}));
    }

    void refusedBeforeAnythingRuns_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("a path") << QStringList{"--controller", "../x=./moving.sh {dir}"} << "'../x' cannot be a name";
        QTest::newRow("a hidden folder") << QStringList{"--controller", ".x=./moving.sh {dir}"} << "'.x' cannot be a name";
        QTest::newRow("one name twice") << QStringList{"--controller", "x=./moving.sh {dir}", "--controller", "x=./still.sh {dir}"}
                                        << "two controllers are named 'x'";
        QTest::newRow("the results' file") << QStringList{"--controller", "results.json=./moving.sh {dir}", "--controller",
                                                          "./still.sh {dir}"}
                                           << "--controller results.json: the runner writes a file of its own there";
        QTest::newRow("the page's file") << QStringList{"--controller", "report.html=./moving.sh {dir}", "--controller",
                                                        "./still.sh {dir}"}
                                         << "--controller report.html: the runner writes a file of its own there";
        QTest::newRow("no command") << QStringList{"--controller", "x="} << "'x' needs a command";
        QTest::newRow("the second cannot run")
            << QStringList{"--controller", "./moving.sh {dir}", "--controller", "late=./nowhere {dir}"}
            << "--controller late: ";
        QTest::newRow("the second not over Modbus")
            << QStringList{"--link", "modbus", "--controller", "./moving.sh {port}", "--controller", "late=./still.sh {dir}"}
            << "--controller late: ";
        QTest::newRow("--rank-by no figure") << QStringList{"--rank-by", "pos-o"} << "--rank-by takes the name of a figure";
        // A report where a run's folder goes would take its place, or be lost after the runs.
        const QStringList two{"--controller", "a=./moving.sh {dir}", "--controller", "b=./still.sh {dir}"};
        QTest::newRow("--junit on a controller's folder") << two + QStringList{"--junit", "out/a"}
                                                          << "--junit out/a: a folder the runs write into";
        QTest::newRow("--html on a controller's folder") << two + QStringList{"--html", "out/b"}
                                                         << "--html out/b: a folder the runs write into";
        QTest::newRow("--junit on a run's folder") << QStringList{"--junit", "out/near"}
                                                   << "--junit out/near: a folder the runs write into";
        QTest::newRow("--html on a repeated scenario's folder") << QStringList{"--repeat", "2", "--html", "./out/far"}
                                                                << "--html ./out/far: a folder the runs write into";
    }
    void refusedBeforeAnythingRuns() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        Fixture f;
        const auto r = f.run(args + f.scenarios);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.output.contains(message), qPrintable(r.output));
        QVERIFY(!f.has("results.json"));
        QCOMPARE(QDir(f.out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_GUILESS_MAIN(ManyControllersTest)
#include "test_many_controllers.moc"
