// The example controllers keep their own reading of inp.txt and their own writing of out.txt,
// to show a controller's author what to write. Here they meet the exchange's own on every line
// of a sample exchange: each inp.txt the bench can write reads as the values it was written
// from, and each command they can write gives the bench the bits they meant.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "exchange/input_text.h"
#include "exchange/out_field.h"

// The C++ example's own functions, compiled into this test; its main() is renamed out of the way.
#define main sunFollowerMain
#include SUN_FOLLOWER_CPP
#undef main

using namespace tb;

namespace {

// Every port value, and readings at both ends of their range and between.
std::vector<InputValues> sampleInputs() {
    std::vector<InputValues> samples;
    for (int port = 0; port <= kPortMax; ++port) samples.push_back({port, {0, kCdasMax, 9, 10}});
    samples.push_back({3, {110, 110, 110, 132}});
    samples.push_back({0, {kCdasMax, kCdasMax, kCdasMax, kCdasMax}});
    samples.push_back({5, {1, 99, 100, 254}});
    return samples;
}

constexpr int kCommandCount = 16;  // the four OUT bits

// The Python example's reading of each sample and its out.txt for each command, one line each:
// "port left right bottom top", then the hex of each file.
constexpr char kPythonDriver[] = R"(
import os, runpy, sys, tempfile, types
follower = types.SimpleNamespace(**runpy.run_path(sys.argv[1], run_name="sun_follower"))
for line in sys.stdin.read().split():
    inputs = follower.parse_inputs(bytes.fromhex(line))
    print("none" if inputs is None else " ".join(str(v) for v in inputs.as_tuple()))
directory = tempfile.mkdtemp()
for bits in range(16):
    assert follower.write_command(directory, bits)
    with open(os.path.join(directory, "out.txt"), "rb") as f:
        print(f.read().hex())
)";

QStringList runPython(const std::vector<InputValues>& samples) {
    QProcess python;
    python.start("python3", {"-c", kPythonDriver, SUN_FOLLOWER_PY});
    if (!python.waitForStarted()) return {};
    for (const InputValues& v : samples) python.write(QByteArray::fromStdString(inputFileText(v)).toHex() + "\n");
    python.closeWriteChannel();
    python.waitForFinished(30000);
    return QString::fromLatin1(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace

class ExamplesAgreeTest : public QObject {
    Q_OBJECT
private slots:
    void cppReadsEveryInputsFileAsWritten() {
        for (const InputValues& v : sampleInputs()) {
            const auto read = parseInputs(inputFileText(v));
            QVERIFY(read.has_value());
            QCOMPARE((std::array{read->port, read->left, read->right, read->bottom, read->top}),
                     (std::array{v.port, v.cdas[0], v.cdas[1], v.cdas[2], v.cdas[3]}));
        }
    }

    void cppWritesEveryCommandAsMeant() {
        QTemporaryDir tmp;
        for (int bits = 0; bits < kCommandCount; ++bits) {
            QVERIFY(writeCommand(QFile::encodeName(tmp.path()).toStdString(), bits));
            QFile file(tmp.filePath("out.txt"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            QCOMPARE(text.toStdString(), commandFileText(bits));
            QCOMPARE(outBitsOfFile(text.toStdString()), std::optional<unsigned>(bits));
        }
    }

    void pythonAgreesOnEveryLine() {
        const std::vector<InputValues> samples = sampleInputs();
        const QStringList lines = runPython(samples);
        QCOMPARE(lines.size(), static_cast<qsizetype>(samples.size()) + kCommandCount);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const InputValues& v = samples[i];
            QCOMPARE(lines[static_cast<qsizetype>(i)],
                     QString("%1 %2 %3 %4 %5").arg(v.port).arg(v.cdas[0]).arg(v.cdas[1]).arg(v.cdas[2]).arg(v.cdas[3]));
        }
        for (int bits = 0; bits < kCommandCount; ++bits) {
            const QByteArray text = QByteArray::fromHex(lines[static_cast<qsizetype>(samples.size()) + bits].toLatin1());
            QCOMPARE(text.toStdString(), commandFileText(bits));
        }
    }
};

QTEST_GUILESS_MAIN(ExamplesAgreeTest)
#include "test_examples_agree.moc"
