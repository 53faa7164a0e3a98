// Faults injected into a run, seen through the real exchange files: what the controller reads in
// inp.txt, what becomes of the commands it writes to out.txt, and what moves. Each fault acts
// while it is active and leaves no trace once cleared; a run without faults writes exactly
// what the bench alone writes; seeded faults repeat from run to run.

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <fstream>

#include "core/rounding.h"
#include "runner/run/cycle_sampler.h"
#include "runner/faults/fault_injector.h"
#include "runner/scenario/scenario_loader.h"
#include "support/fakes.h"

using namespace tb;
using namespace tb::run;

namespace {

// The fault of a one-step scenario, read as the loader reads it.
Fault faultFrom(const QString& step) {
    const Scenario s = loadScenarioText("name: f\nsteps:\n  - fault: " + step.toStdString() + "\n", "/tmp/f.yaml");
    return s.steps.at(0).fault;
}

struct Inputs {
    int port = -1;
    std::array<int, 4> cdas{-1, -1, -1, -1};
};

// The window object started as the bench starts it, exchanging through a faulty link with real
// files in a directory of its own; cycles run one by one, each sampled as a run samples it.
struct FaultyBench {
    QTemporaryDir dir;
    ExchangeFilesLink files{dir.path().toStdString()};
    FaultInjector faults{files};
    ElementModel model;
    test::ScriptedPump pump;
    Form1 form{model, faults.link(), pump};
    CycleSampler sampler{10};
    Sample sample;
    long cycles = 0;

    FaultyBench() {
        faults.attach(form);
        form.Form_Load();
        form.prologue();
    }
    const State& state() const { return form.state(); }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    void command(const char* text) const {
        std::ofstream(path("out.tmp"), std::ios::binary) << text << "\r\n";
        std::rename(path("out.tmp").c_str(), path("out.txt").c_str());
    }
    bool commandPending() const { return QFile::exists(dir.filePath("out.txt")); }
    void cycle(int n = 1) {
        for (int i = 0; i < n; ++i) {
            form.cycle();
            ++cycles;
            sampler.sample(form.state(), model, files, faults, cycles, 0.01 * double(cycles), sample);
        }
    }
    QByteArray inputText() const {
        QFile f(dir.filePath("inp.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    Inputs inputs() const {
        Inputs in;
        const QList<QByteArray> lines = inputText().split('\n');
        if (lines.size() < 5) return in;
        in.port = lines[0].mid(10).trimmed().toInt();
        for (int i = 0; i < 4; ++i) in.cdas[std::size_t(i)] = lines[i + 1].mid(6).trimmed().toInt();
        return in;
    }
    // What the bench alone would write now: the text of its own toggles and bars.
    QByteArray benchText() const { return QByteArray::fromStdString(inputFileText(model)); }
    // The sensor's true reading: its grey on the head, which faults never touch.
    int headGrey(int cdas) const {
        constexpr int sensorOfCdas[] = {2, 4, 3, 1};
        return model[FT(sensorOfCdas[cdas - 1])].back.r;
    }
};

}  // namespace

class FaultsTest : public QObject {
    Q_OBJECT
private slots:
    // A faulty sensor: inp.txt's CDAS line and the bar carry the faulty value, the trace keeps
    // both, the other lines stay true; cleared, everything is the bench's own again.
    void sensorFaults_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("cdas");
        QTest::addColumn<int>("scaleTimes100");  // expected: true * scale / 100 + offset, rounded, clamped
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("stuck");  // -1: not stuck
        QTest::newRow("stuck at 0") << "{sensor: 1, stuck: 0}" << 1 << 100 << 0 << 0;
        QTest::newRow("stuck at 255") << "{sensor: 4, stuck: 255}" << 4 << 100 << 0 << 255;
        QTest::newRow("offset down") << "{sensor: 2, offset: -30}" << 2 << 100 << -30 << -1;
        QTest::newRow("offset clamped") << "{sensor: 3, offset: 200}" << 3 << 100 << 200 << -1;
        QTest::newRow("offset clamped at 0") << "{sensor: 3, offset: -255}" << 3 << 100 << -255 << -1;
        QTest::newRow("scale") << "{sensor: 2, scale: 0.5}" << 2 << 50 << 0 << -1;
        QTest::newRow("scale ties to even") << "{sensor: 1, scale: 0.25}" << 1 << 25 << 0 << -1;
        QTest::newRow("scale clamped") << "{sensor: 4, scale: 3}" << 4 << 300 << 0 << -1;
    }
    void sensorFaults() {
        QFETCH(QString, fault);
        QFETCH(int, cdas);
        QFETCH(int, scaleTimes100);
        QFETCH(int, offset);
        QFETCH(int, stuck);
        FaultyBench b;
        b.command("S=10");  // both axes away from home: the readings change from cycle to cycle
        b.cycle(3);
        b.faults.apply(faultFrom(fault));
        for (int i = 0; i < 40; ++i) {
            b.cycle();
            const Inputs in = b.inputs();
            const int truth = b.headGrey(cdas);
            const int expected = stuck >= 0 ? stuck
                                            : int(std::clamp(roundHalfEven(truth * scaleTimes100 / 100.0 + offset), 0.0, 255.0));
            QCOMPARE(in.cdas[std::size_t(cdas - 1)], expected);
            QCOMPARE(b.sample[Var(int(Var::Cdas1) + cdas - 1)], double(expected));
            QCOMPARE(b.sample[Var(int(Var::TrueCdas1) + cdas - 1)], double(truth));
            QCOMPARE(b.sample[Var::FaultActive], 1.0);
            for (int other = 1; other <= 4; ++other)
                if (other != cdas) QCOMPARE(in.cdas[std::size_t(other - 1)], b.headGrey(other));
        }
        QVERIFY(b.state().PosO > 30 && b.state().PosV > 30);  // the fault moved nothing
        b.faults.clear(faultFrom(fault).target);
        b.cycle();
        QCOMPARE(b.inputText(), b.benchText());
        QCOMPARE(b.inputs().cdas[std::size_t(cdas - 1)], b.headGrey(cdas));
        QCOMPARE(b.sample[Var::FaultActive], 0.0);
    }

    // Noise of a given deviation, the same for the same seed in every run, another for another
    // seed; the deviation itself comes out as asked.
    void noiseRepeatsFromItsSeed() {
        auto noise = [](const char* fault, int cycles) {
            FaultyBench b;
            b.faults.apply(faultFrom(fault));
            std::vector<int> deviations;
            for (int i = 0; i < cycles; ++i) {
                b.cycle();
                deviations.push_back(b.inputs().cdas[1] - b.headGrey(2));
            }
            return deviations;
        };
        const auto first = noise("{sensor: 2, noise: 8, seed: 42}", 2000);
        QCOMPARE(noise("{sensor: 2, noise: 8, seed: 42}", 2000), first);
        QVERIFY(noise("{sensor: 2, noise: 8, seed: 43}", 2000) != first);
        double sum = 0, squares = 0;
        for (int d : first) sum += d, squares += double(d) * d;
        const double mean = sum / double(first.size()), sd = std::sqrt(squares / double(first.size()) - mean * mean);
        QVERIFY2(std::abs(mean) < 0.6 && sd > 7.5 && sd < 8.5, qPrintable(QString("mean %1, sd %2").arg(mean).arg(sd)));
    }

    // A stalled drive: the OUT toggle stays on, nothing of the axis moves (position, dot,
    // lamps, switch, arm), and the cycles of command count; cleared, it steps again.
    void stalledAxis_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("O") << "{axis: O, stall: true}" << "S=2" << true;
        QTest::newRow("V") << "{axis: V, stall: yes}" << "S=8" << false;
    }
    void stalledAxis() {
        QFETCH(QString, fault);
        QFETCH(QString, command);
        QFETCH(bool, horizontal);
        FaultyBench b;
        b.command(command.toLatin1().constData());
        b.cycle(5);
        const double before = horizontal ? b.state().PosO : b.state().PosV;
        QCOMPARE(before, 5.0);
        b.faults.apply(faultFrom(fault));
        const Id dot = horizontal ? Id::AlmO : Id::AlmV, lamp = horizontal ? FcO(0) : FcV(0);
        const Element dotBefore = b.model[dot];
        const double headYBefore = b.state().HeadY, baseXBefore = b.state().BaseX;
        b.cycle(30);
        QCOMPARE(horizontal ? b.state().PosO : b.state().PosV, before);
        QCOMPARE(b.model[dot].left, dotBefore.left);
        QCOMPARE(b.model[dot].top, dotBefore.top);
        QCOMPARE(b.model[lamp].back, colours::green);
        QCOMPARE(b.state().HeadY, headYBefore);
        QCOMPARE(b.state().BaseX, baseXBefore);
        QCOMPARE(b.model[horizontal ? Chk(1) : Chk(3)].value, 1);
        QCOMPARE(b.sample[horizontal ? Var::StalledCyclesO : Var::StalledCyclesV], 30.0);
        QCOMPARE(b.sample[horizontal ? Var::StalledCyclesV : Var::StalledCyclesO], 0.0);
        b.faults.clear(faultFrom(fault).target);
        b.cycle(10);
        QCOMPARE(horizontal ? b.state().PosO : b.state().PosV, before + 10);
        QCOMPARE(b.sample[horizontal ? Var::StalledCyclesO : Var::StalledCyclesV], 30.0);
    }

    // A slipping drive loses steps at the given rate, the same ones for the same seed.
    void slipRepeatsFromItsSeed() {
        auto positions = [](const char* fault) {
            FaultyBench b;
            b.command("S=10");
            b.faults.apply(faultFrom(fault));
            std::vector<double> p;
            for (int i = 0; i < 1000; ++i) {
                b.cycle();
                p.push_back(b.state().PosO * 10000 + b.state().PosV);
            }
            return std::make_pair(p, std::make_pair(b.state().PosO, double(b.state().PosV)));
        };
        const auto first = positions("{axis: O, slip: 0.3, seed: 5}");
        QCOMPARE(positions("{axis: O, slip: 0.3, seed: 5}"), first);
        QVERIFY(positions("{axis: O, slip: 0.3, seed: 6}") != first);
        QCOMPARE(first.second.second, 1000.0);  // the other axis loses nothing
        QVERIFY2(first.second.first > 650 && first.second.first < 750, qPrintable(QString::number(first.second.first)));
        QCOMPARE(positions("{axis: O, slip: 0, seed: 5}").second.first, 1000.0);
        QCOMPARE(positions("{axis: O, slip: 1, seed: 5}").second.first, 0.0);
    }

    // A stuck home switch changes the port value written and nothing else: the axis leaves home
    // and its own switch, the IN toggle, follows it.
    void stuckHomeSwitch_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("portAtHome");
        QTest::addColumn<int>("portAway");  // after 10 steps of both axes away from home
        QTest::newRow("home-o stuck 1") << "{switch: home-o, stuck: 1}" << 3 << 1;
        QTest::newRow("home-o stuck 0") << "{switch: home-o, stuck: 0}" << 2 << 0;
        QTest::newRow("home-v stuck 1") << "{switch: home-v, stuck: 1}" << 3 << 2;
        QTest::newRow("home-v stuck 0") << "{switch: home-v, stuck: 0}" << 1 << 0;
    }
    void stuckHomeSwitch() {
        QFETCH(QString, fault);
        QFETCH(int, portAtHome);
        QFETCH(int, portAway);
        FaultyBench b;
        b.faults.apply(faultFrom(fault));
        b.cycle();
        QCOMPARE(b.inputs().port, portAtHome);
        QCOMPARE(b.sample[Var::Port], double(portAtHome));
        QCOMPARE(b.sample[Var::HomeO] + b.sample[Var::HomeV], 2.0);
        b.command("S=10");
        b.cycle(10);
        QCOMPARE(b.state().PosO, 10.0);
        QCOMPARE(b.state().PosV, 10);
        QCOMPARE(b.model[Ck(0)].value + b.model[Ck(1)].value, 0);
        QCOMPARE(b.inputs().port, portAway);
        b.faults.clearAll();
        b.cycle();
        QCOMPARE(b.inputs().port, 0);
        QCOMPARE(b.inputText(), b.benchText());
    }

    // A frozen link: inp.txt is not written at all (the very same file stays, ageing) while the
    // bench goes on and still takes commands; cleared, it is rewritten with the bench's inputs.
    void frozenLink() {
        FaultyBench b;
        b.cycle();
        const QByteArray atHome = b.inputText();
        struct stat before {};
        QCOMPARE(::stat(b.path("inp.txt").c_str(), &before), 0);
        b.faults.apply(faultFrom("{link: frozen}"));
        b.command("S=2");
        b.cycle(20);
        QCOMPARE(b.state().PosO, 20.0);
        QVERIFY(!b.commandPending());
        QCOMPARE(b.inputText(), atHome);
        struct stat after {};
        QCOMPARE(::stat(b.path("inp.txt").c_str(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        b.faults.clear(FaultTarget::LinkFrozen);
        b.cycle();
        QCOMPARE(b.inputs().port, 2);
        QCOMPARE(b.inputText(), b.benchText());
    }

    // A deaf link consumes out.txt and ignores it; cleared, commands act again.
    void deafLink() {
        FaultyBench b;
        b.faults.apply(faultFrom("{link: deaf}"));
        b.command("S=10");
        b.cycle();
        QVERIFY(!b.commandPending());
        QVERIFY(b.files.consumed());
        QCOMPARE(b.sample[Var::Commands], 1.0);
        b.cycle(10);
        QCOMPARE(b.state().PosO, 0.0);
        for (int k = 0; k < 4; ++k) QCOMPARE(b.model[Chk(k)].value, 0);
        b.faults.clear(FaultTarget::LinkDeaf);
        b.command("S=10");
        b.cycle(3);
        QCOMPARE(b.state().PosO, 3.0);
        QCOMPARE(b.state().PosV, 3);
    }

    // A late link applies each command K cycles after it was read, in order, through the
    // interlock; commands still on their way when it is cleared arrive with the next cycle.
    void lateLink() {
        FaultyBench b;
        b.faults.apply(faultFrom("{link: late, cycles: 3}"));
        b.command("S=2");
        b.cycle();
        QVERIFY(!b.commandPending());
        b.command("S=1");
        b.cycle();
        QCOMPARE(b.model[Chk(1)].value, 0);
        b.cycle();
        QCOMPARE(b.model[Chk(1)].value, 0);
        b.cycle();  // 3 cycles after S=2 was read
        QCOMPARE(b.model[Chk(1)].value, 1);
        QCOMPARE(b.state().PosO, 1.0);
        b.cycle();  // S=1: the interlock turns OUT 1 off as OUT 0 goes on
        QCOMPARE(b.model[Chk(0)].value, 1);
        QCOMPARE(b.model[Chk(1)].value, 0);
        QCOMPARE(b.state().PosO, 0.0);

        b.command("S=8");
        b.cycle();
        QCOMPARE(b.state().PosV, 0);
        b.faults.clear(FaultTarget::LinkLate);
        b.cycle();
        QCOMPARE(b.model[Chk(3)].value, 1);
        QCOMPARE(b.state().PosV, 1);
        b.command("S=4");
        b.cycle();
        QCOMPARE(b.model[Chk(2)].value, 1);
    }

    // Without faults, and again after every fault kind was applied and cleared, the link and the
    // cycle are the bench's own: the same inp.txt, byte for byte, and the same state, cycle by
    // cycle, as a bench exchanging through its files alone.
    void nothingLeaksIntoARunWithoutFaults() {
        FaultyBench faulty;
        QTemporaryDir plainDir;
        ExchangeFiles plainFiles(plainDir.path().toStdString());
        ElementModel plainModel;
        test::ScriptedPump pump;
        Form1 plain(plainModel, plainFiles, pump);
        plain.Form_Load();
        plain.prologue();
        const char* commands[] = {"S=10", "S=9", "S=6", "S=5", "S=0"};
        auto compareFor = [&](int cycles) {
            for (int i = 0; i < cycles; ++i) {
                if (i % 37 == 0) {
                    const char* c = commands[(i / 37) % 5];
                    faulty.command(c);
                    std::ofstream(plainFiles.outputPath(), std::ios::binary) << c << "\r\n";
                }
                faulty.cycle();
                plain.cycle();
                QFile p(plainDir.filePath("inp.txt"));
                QVERIFY(p.open(QIODevice::ReadOnly));
                QCOMPARE(faulty.inputText(), p.readAll());
                QCOMPARE(faulty.state().PosO, plain.state().PosO);
                QCOMPARE(faulty.state().PosV, plain.state().PosV);
                QCOMPARE(faulty.sample[Var::FaultActive], 0.0);
            }
        };
        compareFor(300);

        // Every kind at once, while the plain bench holds still; then all cleared and both put
        // back in step: from then on they agree again.
        for (const char* f : {"{sensor: 1, stuck: 0}", "{sensor: 2, noise: 5, seed: 1}", "{sensor: 3, offset: 9}",
                              "{sensor: 4, scale: 2}", "{axis: O, stall: true}", "{axis: V, slip: 0.5, seed: 2}",
                              "{switch: home-o, stuck: 1}", "{switch: home-v, stuck: 0}", "{link: frozen}",
                              "{link: deaf}", "{link: late, cycles: 2}"})
            faulty.faults.apply(faultFrom(f));
        faulty.command("S=0");
        faulty.cycle(20);
        faulty.faults.clearAll();
        faulty.command("S=5");  // both benches send both axes home
        std::ofstream(plainFiles.outputPath(), std::ios::binary) << "S=5\r\n";
        for (int i = 0; i < 2500; ++i) {
            faulty.cycle();
            plain.cycle();
        }
        QCOMPARE(faulty.state().PosO, 0.0);
        QCOMPARE(plain.state().PosO, 0.0);
        QCOMPARE(faulty.state().PosV, 0);
        compareFor(300);
    }
};

QTEST_APPLESS_MAIN(FaultsTest)
#include "test_faults.moc"
