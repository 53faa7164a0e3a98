// An invocation split with --shard K/N and its shards merged gives what the invocation writes in
// one go, whatever N (all in one shard, a few, more shards than runs), and merge refuses shards
// that do not make one invocation, each with its reason.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A lockstep controller that answers every cycle, driving both axes away from home; with S=0 it
// leaves them still.
const char* const kMoving =
    "#!/bin/sh\n"
    "cd \"$1\" || exit 2\n"
    "while :; do\n"
    "  if [ -e inp.txt ]; then rm -f inp.txt; printf 'S=10\\r\\n' > out.tmp && mv out.tmp out.txt; fi\n"
    "  sleep 0.002\n"
    "done\n";

// A short lockstep scenario that only a moving controller passes, lasting at most `seconds`.
QByteArray scenario(const QByteArray& name, int steps, int seconds) {
    return "name: " + name + "\nclock: lockstep\nstart: {speed: 60}\nsteps:\n  - wait-until: {condition: \"pos-o >= " +
           QByteArray::number(steps) + "\", timeout: " + QByteArray::number(seconds) + "s}\n";
}

// The controller's CPU time in a JUnit report's figures.
const QRegularExpression kMeasured("(controller-cpu(\\.\\w+)?=)[^\\n]*");

struct Run {
    int exitCode;
    QString output;
};

// What one invocation or a merge wrote, without what depends on the clock (times, and the
// controller's CPU time, which the machine measures) or on where the runs' folders are.
struct Outputs {
    QString results, page, junit, grades, console;
};

struct Fixture {
    QTemporaryDir root;
    QStringList scenarios;
    const QStringList controllers{"--controller", "b=./still.sh {dir}", "--controller", "a=./moving.sh {dir}"};

    Fixture() {
        QByteArray still = kMoving;
        still.replace("S=10", "S=0");
        write("moving.sh", kMoving, true);
        write("still.sh", still, true);
        for (const auto& [name, steps, seconds] : {std::tuple{"near", 5, 3}, {"far", 20, 4}, {"mid", 12, 2}})
            scenarios << write(QString(name) + ".yaml", scenario(name, steps, seconds));
    }
    QString write(const QString& name, const QByteArray& text, bool executable = false) {
        QFile f(root.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        if (executable) f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return QFileInfo(f.fileName()).fileName();
    }
    Run run(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(root.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(TRACKER_BENCH_RUN_EXE, args);
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
    }
    // The whole set, or shard K/N of it, into `out`.
    Run batch(const QString& out, const QStringList& more = {}) {
        return run(QStringList{"--jobs", "4", "--repeat", "2", "--out", out} + more + controllers + scenarios);
    }
    QString read(const QString& path) const {
        QFile f(root.filePath(path));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    Outputs outputs(const QString& out, const Run& r) const {
        QString page = read(out + "/report.html");
        // The runs' folders as the page links them: a merge's are the shards'.
        page.replace(QRegularExpression("\\.\\./shard-\\d+/"), "")
            .replace(QRegularExpression("<dt>(Started|Wall time)</dt><dd>[^<]*</dd>"), "")
            .replace(QRegularExpression("<dt>Time</dt><dd>[0-9.]+ s "), "<dt>Time</dt><dd>")
            .replace(QRegularExpression("(</span></td>)<td class=\"n\" data-v=\"[^\"]*\">[^<]*</td>"), "\\1")
            .replace(QRegularExpression("(<dt>controller-cpu</dt><dd>)[^<]*"), "\\1");
        QString junit = read(out + ".xml");
        junit.replace(QRegularExpression(" (time|timestamp)=\"[^\"]*\""), "")
            .replace(QRegularExpression("output: [^\\n]*/(shard-\\d+|single)/"), "output: ")
            .replace(kMeasured, "\\1");
        QString grades = read(out + ".csv"), console = r.output.mid(r.output.indexOf("3 scenarios x 2 controllers"));
        grades = withoutMeasuredColumn(grades);
        console.replace(QRegularExpression("(controller-cpu )\\S+\\s+"), "\\1");
        return {withoutTimes(read(out + "/results.json")), page, junit, grades, console};
    }
    // The grade sheet with its column of the worst CPU time blank (no name here holds a comma).
    static QString withoutMeasuredColumn(const QString& sheet) {
        QStringList rows = sheet.split("\r\n");
        const qsizetype column = rows.first().split(',').indexOf("worst controller-cpu");
        for (QString& row : rows) {
            QStringList cells = row.split(',');
            if (column >= 0 && column < cells.size()) cells[column].clear();
            row = cells.join(',');
        }
        return rows.join("\r\n");
    }
    static QJsonArray withoutMeasured(const QJsonArray& figures) {
        QJsonArray kept;
        for (const auto f : figures)
            if (f.toObject().value("name") != QLatin1String("controller-cpu")) kept.append(f);
        return kept;
    }
    // results.json without its times, each run's folder by its path from the shard's folder.
    static QString withoutTimes(const QString& text) {
        QJsonObject batch = QJsonDocument::fromJson(text.toUtf8()).object();
        batch.remove("started");
        batch.remove("wall-seconds");
        QJsonArray entries;
        for (const auto entry : batch.value("scenarios").toArray()) {
            QJsonObject e = entry.toObject();
            QJsonArray runs;
            for (const auto run : e.value("runs").toArray()) {
                QJsonObject r = run.toObject();
                r.remove("wall-seconds");
                r.remove("speed-up");
                r.insert("figures", withoutMeasured(r.value("figures").toArray()));
                r.insert("output-dir", r.value("output-dir").toString().remove(QRegularExpression("^\\.\\./shard-\\d+/")));
                runs.append(r);
            }
            e.insert("runs", runs);
            entries.append(e);
        }
        batch.insert("scenarios", entries);
        return QString::fromUtf8(QJsonDocument(batch).toJson());
    }
    // Shards 1..N of the set in shard-K, merged into `merged`.
    Run shardsMerged(int count, const QStringList& reports) {
        QStringList shards;
        for (int k = 1; k <= count; ++k) {
            const QString out = "shard-" + QString::number(k);
            const Run r = batch(out, {"--no-html", "--shard", QStringLiteral("%1/%2").arg(k).arg(count)});
            if (r.exitCode == 2 || r.exitCode < 0) return r;
            shards << out;
        }
        return run(QStringList{"merge", "merged"} + reports + shards);
    }
};

}  // namespace

class ShardMergeTest : public QObject {
    Q_OBJECT
private slots:
    // 3 scenarios x 2 controllers x 2 repeats: 12 runs, some failing, so the exit status counts.
    void shardsMergedAreOneInvocation_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("one shard") << 1;
        QTest::newRow("three shards") << 3;
        QTest::newRow("more shards than runs") << 14;
    }
    void shardsMergedAreOneInvocation() {
        QFETCH(int, count);
        Fixture f;
        const Run single = f.batch("single", {"--junit", "single.xml", "--grades", "single.csv"});
        QVERIFY2(single.exitCode == 1, qPrintable(single.output));
        const Run merged = f.shardsMerged(count, {"--junit", "merged.xml", "--grades", "merged.csv"});
        QVERIFY2(merged.exitCode == single.exitCode, qPrintable(merged.output));

        const Outputs one = f.outputs("single", single), many = f.outputs("merged", merged);
        QVERIFY(one.results.contains("\"far\""));
        QCOMPARE(many.results, one.results);
        QCOMPARE(many.page, one.page);
        QCOMPARE(many.junit, one.junit);
        QCOMPARE(many.grades, one.grades);
        QCOMPARE(many.console, one.console);
        // The page's links and results.json's folders reach the shards' runs from the merged folder.
        const QJsonObject results = QJsonDocument::fromJson(f.read("merged/results.json").toUtf8()).object();
        for (const auto entry : results.value("scenarios").toArray())
            for (const auto run : entry.toObject().value("runs").toArray()) {
                const QString dir = run.toObject().value("output-dir").toString();
                QVERIFY2(QFileInfo(f.root.filePath("merged/" + dir + "/trace.csv")).isFile(), qPrintable(dir));
            }
        if (count > 12) {
            const Run empty = f.batch("empty", {"--shard", QStringLiteral("%1/%1").arg(count)});
            QVERIFY2(empty.exitCode == 0 && empty.output.contains("has none of the 12 runs"), qPrintable(empty.output));
            QVERIFY2(empty.output.contains("no scenario ran"), qPrintable(empty.output));
        }
    }

    // The runs are shared out by how long they may last: the one long scenario's runs fill one
    // shard, the short ones go to the other.
    void longRunsBalanceShortOnes() {
        Fixture f;
        f.scenarios = QStringList{f.write("long.yaml", scenario("long", 5, 30))} + f.scenarios;
        const Run r = f.run(QStringList{"--out", "first", "--shard", "1/2", "--no-html", "--controller", "./moving.sh {dir}"} +
                            f.scenarios);
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY(QFileInfo::exists(f.root.filePath("first/long")));
        for (const char* shortOne : {"near", "far", "mid"}) QVERIFY2(!QFileInfo::exists(f.root.filePath("first/") + shortOne), shortOne);
    }

    // Two shards of one invocation are no versions of each other: compare sends them to merge.
    void compareRefusesShardsOfOne() {
        Fixture f;
        for (int k = 1; k <= 2; ++k)
            QCOMPARE(f.batch("shard-" + QString::number(k), {"--no-html", "--shard", QStringLiteral("%1/2").arg(k)}).exitCode, 1);
        const Run r = f.run({"compare", "shard-1", "shard-2"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.output.contains("shard-1 and shard-2 are shards 1/2 and 2/2 of one invocation: merge them first"),
                 qPrintable(r.output));
    }

    // Shards that cannot be merged into one invocation: nothing is written, and the reason names
    // the shards.
    void refusals_data() {
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("shards");  // "edited/2" is shard 2's results.json edited
        QTest::addColumn<QString>("edit");        // what is taken from it: its version, a run, its run list
        QTest::addColumn<QString>("message");
        const QString out = "out";
        QTest::newRow("a shard missing") << out << QStringList{"shard-1", "shard-3"} << "" << "merge: shard 2/3 is missing";
        QTest::newRow("a shard twice") << out << QStringList{"shard-1", "shard-2", "shard-2/results.json", "shard-3"} << ""
                                       << "merge: shard-2 and shard-2/results.json are both shard 2/3";
        QTest::newRow("a scenario changed") << out << QStringList{"shard-1", "changed-2", "shard-3"} << ""
                                            << "merge: shard-1 and changed-2 are not shards of one invocation: their "
                                               "scenarios differ: scenario 2 ('far', far.yaml)";
        QTest::newRow("another controller") << out << QStringList{"shard-1", "other-2", "shard-3"} << ""
                                            << "not shards of one invocation: their controllers differ: b=./still.sh {dir} against "
                                               "c=./still.sh {dir}";
        QTest::newRow("other options") << out << QStringList{"shard-1", "kept-2", "shard-3"} << ""
                                       << "their run options differ: --artefacts all against --artefacts failed";
        QTest::newRow("another split") << out << QStringList{"shard-1", "half-2", "shard-3"} << ""
                                       << "they split it differently: into 3 against 2 shards";
        QTest::newRow("another version") << out << QStringList{"shard-1", "edited/2", "shard-3"} << "version"
                                         << "are not shards of one invocation: made by versions";
        QTest::newRow("a run lost") << out << QStringList{"shard-1", "edited/2", "shard-3"} << "run"
                                    << "edited/2/results.json: shard 2/3 has 3 of its 4 runs (was it interrupted?)";
        QTest::newRow("no run list") << out << QStringList{"shard-1", "edited/2", "shard-3"} << "run-list"
                                     << "edited/2/results.json: no run list in its results";
        QTest::newRow("OUT a shard's folder") << "shard-1" << QStringList{"shard-1", "shard-2", "shard-3"} << ""
                                              << "merge: shard-1 holds the results of the shard shard-1";
    }
    void refusals() {
        QFETCH(QString, out);
        QFETCH(QStringList, shards);
        QFETCH(QString, edit);
        QFETCH(QString, message);
        // One set of shards for every row: a refused merge writes nothing, so no row changes them.
        if (!refused_) {
            refused_ = std::make_unique<Fixture>();
            for (int k = 1; k <= 3; ++k)
                QCOMPARE(refused_->batch("shard-" + QString::number(k), {"--no-html", "--shard", QStringLiteral("%1/3").arg(k)})
                             .exitCode,
                         1);
        }
        Fixture& f = *refused_;
        if (shards.contains("changed-2")) {
            f.write("far.yaml", scenario("far", 21, 4));
            f.batch("changed-2", {"--shard", "2/3"});
            f.write("far.yaml", scenario("far", 20, 4));
        }
        if (shards.contains("other-2")) f.batch("other-2", {"--shard", "2/3", "--controller", "c=./still.sh {dir}"});
        if (shards.contains("half-2")) f.batch("half-2", {"--shard", "2/2"});
        if (shards.contains("kept-2")) f.batch("kept-2", {"--shard", "2/3", "--artefacts", "failed"});
        if (!edit.isEmpty()) {
            QJsonObject results = QJsonDocument::fromJson(f.read("shard-2/results.json").toUtf8()).object();
            if (edit == "version") results.insert("version", "0.0.1");
            if (edit == "run-list") results.remove("run-list");
            if (edit == "run") {
                QJsonArray entries = results.value("scenarios").toArray();
                entries.removeLast();
                results.insert("scenarios", entries);
            }
            QDir(f.root.path()).mkpath("edited/2");
            QFile file(f.root.filePath("edited/2/results.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(results).toJson());
        }
        QStringList given;
        for (const QString& s : shards) given << (s.startsWith("edited/") ? s + "/results.json" : s);
        const QString before = f.read(out + "/results.json");
        const Run r = f.run(QStringList{"merge", out} + given);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.output.contains(message), qPrintable(r.output));
        QCOMPARE(f.read(out + "/results.json"), before);
        QVERIFY(!QFileInfo::exists(f.root.filePath(out + "/report.html")));
    }

private:
    std::unique_ptr<Fixture> refused_;
};

QTEST_GUILESS_MAIN(ShardMergeTest)
#include "test_shard_merge.moc"
