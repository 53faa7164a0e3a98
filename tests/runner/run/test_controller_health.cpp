// The health of a run, measured of the controller's processes: the CPU time of the controller and
// of everything it started, the bytes it printed however much of them its log keeps, and the
// processes it left behind, through the runner as users run it. A condition may read the CPU
// time; nothing else changes a verdict.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr double kBurnSeconds = 0.5;
constexpr double kCpuLimit = 0.1;  // the scenario's own, per simulated second: far above an idle controller's
// More than the controller's log keeps, its first and its last 4 MiB.
constexpr long kFlood = 9L * 1024 * 1024;

struct Run {
    int exitCode = -1;
    QString output;
    QJsonObject result;
    double figure(const QString& name) const {
        for (const auto v : result.value("figures").toArray())
            if (v.toObject().value("name").toString() == name) return v.toObject().value("value").toDouble(-1);
        return -1;
    }
};

Run runWith(const QTemporaryDir& root, const QString& where, double burn, long bytes, const QString& program) {
    const QString scenario = root.filePath("health.yaml");
    QFile s(scenario);
    if (!s.open(QIODevice::WriteOnly)) return {};
    s.write(QString("name: health\nclock: lockstep\nstart: {speed: 60}\nsteps:\n  - delay: 40 cycles\n"
                    "  - expect: controller-cpu < %1\n").arg(kCpuLimit).toUtf8());
    s.close();
    const QString out = root.filePath("out");
    const QString controller =
        QString("'%1' %2 %3 %4 '%5' {dir}").arg(HEALTH_CONTROLLER_EXE, where).arg(burn).arg(bytes).arg(program);
    QProcess p;
    p.start(TRACKER_BENCH_RUN_EXE, {"--out", out, "--no-html", "--controller", controller, scenario});
    p.waitForFinished(120000);
    Run r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QFile f(QDir(out).filePath("health/result.json"));
    if (f.open(QIODevice::ReadOnly)) r.result = QJsonDocument::fromJson(f.readAll()).object();
    return r;
}

}  // namespace

class ControllerHealthTest : public QObject {
    Q_OBJECT
private slots:
    void measured_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<double>("burn");
        QTest::addColumn<long>("bytes");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<double>("reaped");
        QTest::addColumn<QString>("program");
        const QString prompt = PROMPT_CONTROLLER_EXE;
        QTest::newRow("quiet") << "SELF" << 0.0 << 0L << "pass" << 0.0 << prompt;
        QTest::newRow("busy itself") << "SELF" << kBurnSeconds << 0L << "fail" << 0.0 << prompt;
        // Its helper's time is the controller's: adopted by the run, ended and reaped at its end.
        QTest::newRow("busy helper left behind") << "HELPER" << kBurnSeconds << 0L << "fail" << 1.0 << prompt;
        QTest::newRow("floods its output") << "SELF" << 0.0 << kFlood << "pass" << 0.0 << prompt;
        // Over less than a second of the run its start-up would read as a rate: not known.
        QTest::newRow("ends at once") << "SELF" << kBurnSeconds << 0L << "fail" << 0.0 << "/bin/true";
    }
    void measured() {
        QFETCH(QString, where);
        QFETCH(double, burn);
        QFETCH(long, bytes);
        QFETCH(QString, verdict);
        QFETCH(double, reaped);
        QFETCH(QString, program);
        QTemporaryDir root;
        const Run r = runWith(root, where, burn, bytes, program);
        QVERIFY2(r.result.value("verdict").toString() == verdict, qPrintable(r.output));
        QCOMPARE(r.exitCode, verdict == "pass" ? 0 : 1);
        const double cpu = r.figure("controller-cpu");
        if (program != PROMPT_CONTROLLER_EXE) {
            QVERIFY2(r.result.value("simulated-seconds").toDouble() < 1, qPrintable(r.output));
            QVERIFY(r.result.value("figures").toArray().contains(QJsonObject{{"name", "controller-cpu"}, {"value", QJsonValue()}}));
        } else if (burn > 0) {
            // The kernel counts at least what the controller counted of itself.
            const double simulated = r.result.value("simulated-seconds").toDouble();
            QVERIFY2(cpu * simulated >= burn * 0.99, qPrintable(QString::number(cpu)));
            QVERIFY2(r.output.contains("expect 'controller-cpu < 0.1': does not hold (controller-cpu="), qPrintable(r.output));
        } else {
            QVERIFY2(cpu >= 0 && cpu < kCpuLimit, qPrintable(QString::number(cpu)));
        }
        QCOMPARE(r.figure("printed-bytes"), double(bytes));
        QVERIFY(QFileInfo(root.filePath("out/health/controller.log")).size() < std::max(bytes, 1L));
        QCOMPARE(r.figure("reaped"), reaped);
        // They depend on the machine: never a column of the trace.
        QFile trace(root.filePath("out/health/trace.csv"));
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QByteArray header = trace.readLine();
        QVERIFY2(!header.contains("controller-cpu") && !header.contains("printed-bytes") && !header.contains("reaped"), header);
    }
};

QTEST_GUILESS_MAIN(ControllerHealthTest)
#include "test_controller_health.moc"
