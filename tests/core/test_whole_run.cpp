// A whole scripted run through the core, cycle after cycle, folded into one hash: every inp.txt
// the bench writes and the state record after each cycle. Any change of any number anywhere
// changes the hash, and the recorded per-cycle hashes say at which cycle the run first differs.
//
// When a change of behaviour is intended, record the run again:
//   TB_RECORD_WHOLE_RUN=1 build/tests/core/test_whole_run
// and commit tests/core/whole_run_hashes.txt with the change.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/fakes.h"

using namespace tb;

namespace {

constexpr int kCycles = 4000;

// FNV-1a, 64 bits: simple, and the same on every platform.
struct Fnv1a {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void bytes(const void* data, std::size_t n) {
        auto p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    }
    void number(double v) { word(std::bit_cast<std::uint64_t>(v)); }
    void word(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            const unsigned char b = static_cast<unsigned char>(v >> (8 * i));
            bytes(&b, 1);
        }
    }
};

void foldState(Fnv1a& f, const State& s) {
    for (double v : {s.HeadX, s.HeadY, s.CloudX, s.PosO, s.ArmH, s.ArmLow, s.SunX, s.SunAng, s.BaseX, s.BaseY})
        f.number(v);
    for (std::int64_t v : {std::int64_t(s.CloudY), std::int64_t(s.PosV), std::int64_t(s.SunY), std::int64_t(s.Light),
                           std::int64_t(s.AnemPhase), std::int64_t(s.Running), std::int64_t(s.ClickBusy)})
        f.word(static_cast<std::uint64_t>(v));
}

// The real exchange files, with a window's events scripted between the cycles.
struct ScriptedRun {
    QTemporaryDir dir;
    ElementModel model;
    ExchangeFiles files{dir.path().toStdString()};
    test::ScriptedPump pump;
    Form1 form{model, files, pump};

    void command(const char* text) {
        std::ofstream(files.outputPath(), std::ios::binary) << text;
    }
    void clicks(Id id, int n) {
        for (int i = 0; i < n; ++i) model.click(id);
    }

    // The events of the wait after cycle c, in a fixed order.
    void eventsAfter(int c) {
        struct Command { int cycle; const char* text; };
        static constexpr Command commands[] = {
            {5, "S=2\r\n"}, {300, "S=8"}, {700, "S=10,rest"}, {900, "S=6,junk"}, {1200, "A=1=0"}, {1500, "S=x"},
            {1800, "S=5\r\n"}, {2100, "S= 9"}, {2500, "S=3"}, {2700, ""}, {2701, "S=12"}, {3000, "S=-1"},
            {3300, "S=0"}, {3400, "S=10"}, {3900, "S=0"},
        };
        for (const Command& cmd : commands)
            if (cmd.cycle == c) command(cmd.text);
        if (c == 2702) std::remove(files.outputPath().c_str());  // the empty file never went away
        if (c % 5 == 0) form.timerTick(TimerId::TimSun);
        if (model.timer(TimerId::TimAnem).enabled) {
            form.timerTick(TimerId::TimAnem);
            form.timerTick(TimerId::TimAnem);
        }
        switch (c) {
            case 200: form.Form_DragDrop(350.5f, 60.5f); break;
            case 400: model.click(Chk(3)); break;
            case 450: model.click(Chk(3)); break;
            case 600: clicks(Id::SunPlus, 3); break;
            case 800: model.click(Ck(2)); break;  // wind on
            case 1000: form.Form_DragDrop(600.0f, 40.0f); break;
            case 1100: model.click(Ck(2)); break;  // wind off
            case 1300: model.setValue(Id::Vel, 10); break;
            case 1600: model.click(Chk(0)); model.click(Chk(1)); break;
            case 2000: form.Form_DragDrop(100.25f, 301.5f); break;
            case 2600: clicks(Id::SunMinus, 2); break;
            case 2800: model.setValue(Id::Vel, 80); model.click(Ck(3)); break;
            case 3500: clicks(Id::SunPlus, 26); break;  // into the night
            case 3700: clicks(Id::SunMinus, 26); break;
            default: break;
        }
    }

    std::vector<std::uint64_t> run() {
        std::vector<std::uint64_t> hashes;
        Fnv1a f;
        form.prologue();
        for (int c = 1; c <= kCycles; ++c) {
            form.cycle();
            QFile inp(QString::fromStdString(files.inputPath().string()));
            if (inp.open(QIODevice::ReadOnly)) {
                const QByteArray text = inp.readAll();
                f.bytes(text.constData(), static_cast<std::size_t>(text.size()));
            }
            foldState(f, form.state());
            f.word(static_cast<std::uint64_t>(model.timer(TimerId::Tim).interval));
            hashes.push_back(f.h);
            eventsAfter(c);
        }
        return hashes;
    }
};

QString hashesPath() { return QStringLiteral(WHOLE_RUN_HASHES); }

}  // namespace

class WholeRunTest : public QObject {
    Q_OBJECT
private slots:
    void runMatchesTheRecordedOne() {
        ScriptedRun run;
        QVERIFY(run.dir.isValid());
        const std::vector<std::uint64_t> hashes = run.run();

        QFile recorded(hashesPath());
        if (qEnvironmentVariableIsSet("TB_RECORD_WHOLE_RUN")) {
            QVERIFY(recorded.open(QIODevice::WriteOnly | QIODevice::Truncate));
            for (std::uint64_t h : hashes) recorded.write(QByteArray::number(qulonglong(h), 16) + '\n');
            QSKIP("recorded the run anew");
        }
        QVERIFY2(recorded.open(QIODevice::ReadOnly), qPrintable(hashesPath()));
        const QList<QByteArray> lines = recorded.readAll().split('\n');
        QVERIFY(lines.size() >= kCycles);
        for (int c = 0; c < kCycles; ++c) {
            if (lines[c] != QByteArray::number(qulonglong(hashes[c]), 16))
                QFAIL(qPrintable(QStringLiteral("the run first differs from the recorded one at cycle %1").arg(c + 1)));
        }
    }
};

QTEST_MAIN(WholeRunTest)
#include "test_whole_run.moc"
