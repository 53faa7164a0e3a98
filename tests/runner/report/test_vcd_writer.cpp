// The waveforms: what GTKWave reads from them (every signal with its width, the values at each
// cycle, texts with any characters), that only changes are written, and a write error reported.

#include <QtTest>
#include <QTemporaryDir>
#include <cmath>

#include "runner/report/vcd_writer.h"
#include "support/vcd_dump.h"

using namespace tb::run;
using tb::test::VcdDump;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A few cycles 10 ms apart in which every kind of signal changes, one that changes nothing, and
// one on a clock that did not move on.
struct Cycle {
    double time;
    std::vector<std::pair<Var, double>> values;  // the changes from the cycle before
    std::vector<Fault> faults;
    std::string faultsText, marks;
};
const std::vector<Cycle>& fixtureCycles() {
    static const std::vector<Cycle> cycles{
        {0.0, {{Var::HomeO, 1}, {Var::HomeV, 1}, {Var::Port, 3}, {Var::Cdas1, 10}, {Var::Cdas4, 40}}, {}, "", ""},
        {0.01, {{Var::HomeO, 0}, {Var::Port, 2}, {Var::Out1, 1}, {Var::PosO, 1}, {Var::Cdas1, 255}},
         {Fault{FaultKind::SensorStuck, FaultTarget::Sensor1, 7}}, "sensor 1 stuck 7", "cloud, then \"wind\""},
        {0.02, {}, {Fault{FaultKind::SensorStuck, FaultTarget::Sensor1, 7}}, "sensor 1 stuck 7", ""},
        {0.03, {{Var::PosO, 2200}, {Var::PosV, 1400}, {Var::Wind, 1}, {Var::Port, 6}, {Var::Out3, 1}},
         {Fault{FaultKind::LinkDeaf, FaultTarget::LinkDeaf}}, "link deaf", "día 2\\b\ttab"},
        {0.03, {{Var::Cdas2, 99}}, {}, "", ""},  // the same instant: the later value holds
        {0.04, {{Var::PosO, 5000}, {Var::Cdas3, std::nan("")}}, {}, "", "cloud, then \"wind\""},
    };
    return cycles;
}

void writeFixture(VcdWriter& w) {
    Sample s;
    for (const Cycle& c : fixtureCycles()) {
        s[Var::Time] = c.time;
        for (const auto& [var, value] : c.values) s[var] = value;
        ActiveFaults active;
        for (const Fault& f : c.faults) active[static_cast<std::size_t>(f.target)] = f;
        w.writeCycle(s, active, c.faultsText, c.marks);
    }
}

constexpr qint64 us(double seconds) { return qint64(seconds * 1e6 + 0.5); }

}  // namespace

class VcdWriterTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString fixturePath_;
    std::optional<VcdDump> dump_;

    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

private slots:
    void initTestCase() {
        if (!VcdDump::converterInstalled()) return;
        fixturePath_ = path("fixture.vcd");
        VcdWriter w(fixturePath_);
        writeFixture(w);
        QVERIFY(w.close());
        QString why;
        dump_ = VcdDump::throughGtkwave(fixturePath_, &why);
        QVERIFY2(dump_, qPrintable(why));
    }

    // Every signal under its scope, with the width its values need.
    void everySignalWithItsWidth_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("width");
        for (const char* n : {"home-o", "home-v", "wind"}) QTest::newRow(n) << QString("bench.in.") + n << "wire" << 1;
        QTest::newRow("port") << "bench.in.port" << "wire" << 3;
        for (const char* n : {"out0", "out1", "out2", "out3"}) QTest::newRow(n) << QString("bench.out.") + n << "wire" << 1;
        for (const char* n : {"cdas1", "cdas2", "cdas3", "cdas4"})
            QTest::newRow(n) << QString("bench.sensors.") + n << "wire" << 8;
        QTest::newRow("pos-o to 2200") << "bench.axes.pos-o" << "wire" << 12;
        QTest::newRow("pos-v to 1400") << "bench.axes.pos-v" << "wire" << 11;
        for (const char* n : {"sensor-1", "sensor-2", "sensor-3", "sensor-4", "axis-o", "axis-v", "switch-home-o",
                              "switch-home-v", "link-frozen", "link-deaf", "link-late"})
            QTest::newRow(n) << QString("bench.faults.") + n << "wire" << 1;
        QTest::newRow("faults' text") << "bench.faults.active" << "string" << 0;
        QTest::newRow("marks") << "bench.marks" << "string" << 0;
    }
    void everySignalWithItsWidth() {
        if (!dump_) QSKIP("gtkwave (vcd2fst, fst2vcd) is not installed");
        QFETCH(QString, name);
        QVERIFY2(dump_->declared().contains(name), qPrintable(dump_->declared().keys().join(", ")));
        const VcdDump::Signal s = dump_->declared().value(name);
        QTEST(s.kind, "kind");
        if (s.kind == "wire") QTEST(s.width, "width");
    }

    // The values GTKWave reads at each cycle's time, and between cycles.
    void valuesAtEachCycle_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<qint64>("value");
        QTest::newRow("home-o at first") << "bench.in.home-o" << us(0) << qint64(1);
        QTest::newRow("home-o left home") << "bench.in.home-o" << us(0.01) << qint64(0);
        QTest::newRow("port") << "bench.in.port" << us(0.01) << qint64(2);
        QTest::newRow("port between cycles") << "bench.in.port" << us(0.025) << qint64(2);
        QTest::newRow("port with the wind") << "bench.in.port" << us(0.03) << qint64(6);
        QTest::newRow("out1") << "bench.out.out1" << us(0.01) << qint64(1);
        QTest::newRow("out0 never on") << "bench.out.out0" << us(0.04) << qint64(0);
        QTest::newRow("cdas1 full") << "bench.sensors.cdas1" << us(0.02) << qint64(255);
        QTest::newRow("cdas4 held") << "bench.sensors.cdas4" << us(0.04) << qint64(40);
        QTest::newRow("cdas2 at the same instant") << "bench.sensors.cdas2" << us(0.03) << qint64(99);
        QTest::newRow("cdas3 unknown") << "bench.sensors.cdas3" << us(0.04) << qint64(-1);
        QTest::newRow("pos-o far end") << "bench.axes.pos-o" << us(0.03) << qint64(2200);
        QTest::newRow("pos-o beyond its width") << "bench.axes.pos-o" << us(0.04) << qint64(-1);
        QTest::newRow("pos-v far end") << "bench.axes.pos-v" << us(0.03) << qint64(1400);
        QTest::newRow("sensor 1 fault on") << "bench.faults.sensor-1" << us(0.02) << qint64(1);
        QTest::newRow("sensor 1 fault off") << "bench.faults.sensor-1" << us(0.03) << qint64(0);
        QTest::newRow("deaf link, cleared at the same instant") << "bench.faults.link-deaf" << us(0.03) << qint64(0);
        QTest::newRow("no fault on axis O") << "bench.faults.axis-o" << us(0.02) << qint64(0);
    }
    void valuesAtEachCycle() {
        if (!dump_) QSKIP("gtkwave (vcd2fst, fst2vcd) is not installed");
        QFETCH(QString, name);
        QFETCH(qint64, time);
        QTEST(dump_->numberAt(name, time), "value");
    }

    // Texts of any kind come back as they were: the last mark holds until the next.
    void texts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("no fault") << "bench.faults.active" << us(0) << "";
        QTest::newRow("a fault") << "bench.faults.active" << us(0.02) << "sensor 1 stuck 7";
        QTest::newRow("faults gone") << "bench.faults.active" << us(0.04) << "";
        QTest::newRow("no mark yet") << "bench.marks" << us(0) << "";
        QTest::newRow("comma and quotes") << "bench.marks" << us(0.01) << "cloud, then \"wind\"";
        QTest::newRow("held") << "bench.marks" << us(0.02) << "cloud, then \"wind\"";
        QTest::newRow("UTF-8, backslash, tab") << "bench.marks" << us(0.03) << QString::fromUtf8("día 2\\b\ttab");
    }
    void texts() {
        if (!dump_) QSKIP("gtkwave (vcd2fst, fst2vcd) is not installed");
        QFETCH(QString, name);
        QFETCH(qint64, time);
        QTEST(dump_->textAt(name, time), "text");
    }

    // A mark set again with the same text is a new mark, written again.
    void everyMarkIsWritten() {
        if (!dump_) QSKIP("gtkwave (vcd2fst, fst2vcd) is not installed");
        const auto times = dump_->changeTimes("bench.marks");
        QCOMPARE(times, (std::vector<qint64>{us(0), us(0.01), us(0.03), us(0.04)}));
    }

    // A value that stays is not repeated, and a cycle in which nothing changed writes nothing:
    // 100 000 cycles with one change in every 1000 write 100 time stamps and values, the first
    // cycle's and the end's.
    void onlyChangesAreWritten() {
        const QString p = path("steady.vcd");
        VcdWriter w(p);
        Sample s;
        s[Var::Cdas1] = 200;
        const ActiveFaults none;
        for (int cycle = 0; cycle < 100000; ++cycle) {
            s[Var::Time] = cycle * 0.01;
            s[Var::PosO] = cycle / 1000;
            s[Var::Error] = cycle * 0.37;  // not a signal: changes nothing
            w.writeCycle(s, none, "", "");
        }
        QVERIFY(w.close());
        const QByteArray text = readAll(p);
        const QByteArray changes = text.mid(text.indexOf("$end\n", text.indexOf("$dumpvars")) + 5);
        const QList<QByteArray> lines = changes.split('\n');
        QCOMPARE(lines.size(), 99 * 2 + 1 + 1);  // a stamp and pos-o for each change, the end, ""
        QCOMPARE(lines[0], QByteArray("#10000000"));
        QVERIFY(lines[1].startsWith("b1 "));
        QCOMPARE(lines[lines.size() - 2], QByteArray("#999990000"));
        QVERIFY2(text.size() < 4096, qPrintable(QString::number(text.size())));
    }

    // The buffer never grows, and a file that cannot be written is named, not taken for written.
    void writeErrors_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("no such folder") << "no/such/dir/trace.vcd";
        QTest::newRow("a full disk") << "/dev/full";
    }
    void writeErrors() {
        QFETCH(QString, file);
        if (file.startsWith('/') && !QFileInfo::exists(file)) QSKIP("no /dev/full here");
        const QString p = file.startsWith('/') ? file : path(qPrintable(file));
        VcdWriter w(p);
        Sample s;
        const ActiveFaults none;
        for (int cycle = 0; cycle < 5000; ++cycle) {
            s[Var::Time] = cycle * 0.01;
            s[Var::PosO] = cycle % 2000;
            w.writeCycle(s, none, "", "mark");
            QVERIFY(w.pendingBytes() <= VcdWriter::kBufferSize);
        }
        QVERIFY(!w.close());
        QVERIFY(!w.ok());
        QVERIFY2(w.errorString().startsWith(p + ": "), qPrintable(w.errorString()));
    }
};

QTEST_APPLESS_MAIN(VcdWriterTest)
#include "test_vcd_writer.moc"
