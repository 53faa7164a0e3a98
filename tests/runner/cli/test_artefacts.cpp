// What a batch keeps of its runs: with --artefacts failed only the runs that did not pass keep
// their traces and pictures (also against a baseline, once each run has been judged), each
// result names what its folder holds and the page links nothing that is gone; compressed
// traces read back as the plain ones and repeat to the byte.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/gunzip.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Fixture {
    QTemporaryDir root;
    QString pass = write("pass.yaml", "name: pass\nclock: lockstep\nsteps:\n  - delay: 200 cycles\n");
    QString fail = write("fail.yaml", "name: fail\nclock: lockstep\nsteps:\n  - delay: 5 cycles\n  - expect: cycle > 1000\n");

    QString write(const QString& name, const QByteArray& text) {
        QFile f(root.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
    // The runner on `scenarios` into OUT, with the options; its exit status.
    int run(const QString& out, const QStringList& options, const QStringList& scenarios) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(TRACKER_BENCH_RUN_EXE, QStringList{"--out", root.filePath(out), "--controller",
                                                   QString("'%1' {dir}").arg(PROMPT_CONTROLLER_EXE)} +
                                           options + scenarios);
        p.waitForFinished(120000);
        output = QString::fromUtf8(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QStringList files(const QString& runDir) const { return QDir(root.filePath(runDir)).entryList(QDir::Files, QDir::Name); }
    QStringList artefacts(const QString& runDir) const {
        QStringList names;
        const QJsonObject r = QJsonDocument::fromJson(readAll(root.filePath(runDir + "/result.json"))).object();
        for (const auto name : r.value("artefacts").toArray()) names << name.toString();
        return names;
    }
    QString output;
};

const QStringList kAlwaysKept{"controller.log", "result.json", "runner.log"};
const QStringList kFailedKept{"controller.log", "failure.png", "final.png", "plot.png",
                              "result.json",    "runner.log",  "trace.csv.gz", "trace.vcd.gz"};

}  // namespace

class ArtefactsTest : public QObject {
    Q_OBJECT
private slots:
    void keptForRunsThatDidNotPass_data() {
        QTest::addColumn<bool>("againstBaseline");
        QTest::newRow("judged by the run") << false;
        // A run that passes may still regress: the batch removes its files once it is judged.
        QTest::newRow("judged against a baseline") << true;
    }
    void keptForRunsThatDidNotPass() {
        QFETCH(bool, againstBaseline);
        Fixture f;
        QStringList options{"--vcd", "--compress-traces", "--artefacts", "failed"};
        if (againstBaseline) {
            QCOMPARE(f.run("before", {}, {f.pass, f.fail}), 1);
            options << "--baseline" << f.root.filePath("before");
        }
        QVERIFY2(f.run("out", options, {f.pass, f.fail}) == 1, qPrintable(f.output));
        QCOMPARE(f.files("out/pass"), kAlwaysKept);
        QCOMPARE(f.files("out/fail"), kFailedKept);
        QCOMPARE(f.artefacts("out/pass"), (QStringList{"controller.log", "runner.log"}));
        QCOMPARE(f.artefacts("out/fail"), (QStringList{"trace.csv.gz", "trace.vcd.gz", "plot.png", "final.png",
                                                       "failure.png", "controller.log", "runner.log"}));
        const QString page = QString::fromUtf8(readAll(f.root.filePath("out/report.html")));
        QVERIFY(page.contains("href=\"fail/plot.png\"") && page.contains("href=\"fail/trace.csv.gz\""));
        QVERIFY(!page.contains("href=\"pass/plot.png\"") && !page.contains("href=\"pass/final.png\"") &&
                !page.contains("pass/trace.csv"));
        // results.json says the same.
        const QString results = QString::fromUtf8(readAll(f.root.filePath("out/results.json")));
        QCOMPARE(results.count("\"trace.csv.gz\""), 1);
    }

    // Compressed, a lockstep trace and its waveforms are the plain ones to the byte, and the
    // compressed files repeat from run to run, so that their hashes can be compared.
    void compressedTracesRepeat() {
        Fixture f;
        QCOMPARE(f.run("plain", {"--vcd"}, {f.pass}), 0);
        QCOMPARE(f.run("first", {"--vcd", "--compress-traces"}, {f.pass}), 0);
        QCOMPARE(f.run("second", {"--vcd", "--compress-traces"}, {f.pass}), 0);
        for (const QString name : {"trace.csv", "trace.vcd"}) {
            const QByteArray plain = readAll(f.root.filePath("plain/pass/" + name));
            const QByteArray gz = readAll(f.root.filePath("first/pass/" + name + ".gz"));
            QVERIFY(!plain.isEmpty());
            QCOMPARE(tb::test::gunzip(gz), plain);
            QCOMPARE(readAll(f.root.filePath("second/pass/" + name + ".gz")), gz);
        }
        QVERIFY(!QFile::exists(f.root.filePath("first/pass/trace.csv")));
    }
};

QTEST_GUILESS_MAIN(ArtefactsTest)
#include "test_artefacts.moc"
