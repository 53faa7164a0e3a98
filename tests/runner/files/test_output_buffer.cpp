// A file written bit by bit, compressed: what is read back through gzip is every byte that was
// put, across many buffers, and the same text makes the same file every time, so that the
// hashes of compressed traces repeat as the traces do; a full disk is named, never silent.

#include <QtTest>
#include <QTemporaryDir>

#include "runner/files/output_buffer.h"
#include "runner/files/run_artefacts.h"
#include "support/gunzip.h"

using namespace tb::run;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows like a trace's, far more than one buffer of them.
QByteArray writeRows(const QString& path, OutputBuffer::Compression compression, int rows) {
    OutputBuffer out(path, compression);
    QByteArray text;
    for (int i = 0; i < rows; ++i) {
        const QByteArray row = QByteArray::number(i) + ",0.06,3," + QByteArray::number(i % 7 * 1.25) + ",,mark\n";
        out.put(std::string_view(row.constData(), static_cast<std::size_t>(row.size())));
        text += row;
    }
    return out.close() ? text : QByteArray();
}

}  // namespace

class OutputBufferTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void compressed_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("nothing") << 0;
        QTest::newRow("less than a buffer") << 10;
        QTest::newRow("many buffers") << 20000;
    }
    void compressed() {
        QFETCH(int, rows);
        const QString plain = dir_.filePath("plain.csv"), first = dir_.filePath("first.csv.gz"),
                      second = dir_.filePath("second.csv.gz");
        const QByteArray text = writeRows(plain, OutputBuffer::Compression::None, rows);
        QCOMPARE(readAll(plain), text);
        QCOMPARE(writeRows(first, OutputBuffer::Compression::Gzip, rows), text);
        const QByteArray gz = readAll(first);
        QCOMPARE(tb::test::gunzip(gz), text);
        if (rows > 1000) QVERIFY2(gz.size() * 5 < text.size(), qPrintable(QString::number(gz.size())));
        // No time and no name in the header: written again, the same bytes.
        QCOMPARE(gz.mid(3, 5), QByteArray(5, '\0'));
        writeRows(second, OutputBuffer::Compression::Gzip, rows);
        QCOMPARE(readAll(second), gz);
    }

    void fullDiskNamed() {
        OutputBuffer out("/dev/full", OutputBuffer::Compression::Gzip);
        for (int i = 0; i < 100000; ++i) out.put("0,0.06,3,255,255,255,255\n");
        QVERIFY(!out.close());
        QVERIFY2(out.errorString().startsWith("/dev/full: "), qPrintable(out.errorString()));
    }

    // --artefacts failed: a passed run's traces and pictures go, never through a link, and what
    // says what happened stays.
    void bulkyArtefactsRemoved() {
        QTemporaryDir run;
        for (const char* name : {"trace.csv.gz", "trace.vcd", "plot.png", "final.png", "controller.log", "runner.log", "result.json"}) {
            QFile f(run.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile target(dir_.filePath("elsewhere.png"));
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.close();
        QVERIFY(QFile::link(target.fileName(), run.filePath("failure.png")));
        QCOMPARE(removeBulkyArtefacts(run.path()), std::string());
        QCOMPARE(artefactsIn(run.path()), (std::vector<std::string>{"controller.log", "runner.log"}));
        QVERIFY(QFileInfo(run.filePath("failure.png")).isSymLink() && target.exists());
    }
};

QTEST_GUILESS_MAIN(OutputBufferTest)
#include "test_output_buffer.moc"
