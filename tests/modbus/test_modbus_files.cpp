// The gateway's reading of inp.txt and writing of out.txt, with hostile things at the paths.
#include <sys/stat.h>

#include <QtTest>

#include "modbus/exchange_files.h"

using namespace tb::modbus;
using Status = InputsFile::Status;

namespace {

// CDAS4 differs from the other three readings, so checking cdas[3] also shows that the readings
// are stored in order.
const QByteArray kBenchInputs = "INP PORT= 3\r\nCDAS1=110\r\nCDAS2=110\r\nCDAS3=110\r\nCDAS4=132\r\n";

// A failed check in here returns from this helper alone: the calling test is marked as failed but
// runs on. The file is closed when the function returns, so the bytes are on the path before the
// gateway's code reads it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

// The functions are called directly, without a gateway process, and the cases prepare a temporary
// directory of their own. A failed read is told by its status, a failed write by the text
// returned.
class TestModbusFiles : public QObject {
    Q_OBJECT
private slots:
    void readInputs_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("the bench's file") << "bench" << int(Status::Read);
        QTest::newRow("missing") << "missing" << int(Status::Missing);
        // Opening a FIFO for reading normally blocks until a writer appears. A reader that waited
        // would hang this test, and in the gateway it would hang its clients too.
        QTest::newRow("a FIFO, no writer: not waited for") << "fifo" << int(Status::NotRegular);
        QTest::newRow("a directory") << "directory" << int(Status::NotRegular);
        // The text begins with five good lines, so a valid start must not be enough. The 1 << 20
        // blanks make the file far longer than the bench's.
        QTest::newRow("the bench's lines and a megabyte more") << "huge" << int(Status::Malformed);
        QTest::newRow("empty, as one being written in place") << "empty" << int(Status::Malformed);
    }
    void readInputs() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString path = dir.filePath("inp.txt");
        // "missing" matches none of these branches, which leaves the path empty.
        if (kind == "bench") writeFile(path, kBenchInputs);
        if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        if (kind == "directory") QVERIFY(QDir(dir.path()).mkdir("inp.txt"));
        if (kind == "huge") writeFile(path, kBenchInputs + QByteArray(1 << 20, ' '));
        if (kind == "empty") writeFile(path, {});

        const InputsFile file = readInputsFile(dir.path());
        QCOMPARE(int(file.status), status);
        // The inputs and the age are checked for a file that was read; the other statuses are the
        // whole result.
        if (file.status != Status::Read) return;
        QCOMPARE(file.inputs.port, 3);
        QCOMPARE(file.inputs.cdas[3], 132);
        // The file was written a moment ago. A minute leaves room for a slow machine and still
        // catches an age taken from the wrong clock.
        QVERIFY(file.age < std::chrono::minutes(1));
    }

    void commandFileIsWrittenWhole() {
        QTemporaryDir dir;
        // The old text is longer than the new one, so writing over it in place without truncating
        // would leave its tail behind "S=6".
        writeFile(dir.filePath("out.txt"), "S=15,an older and longer command\r\n");
        // An empty string means success; otherwise it holds the reason.
        QCOMPARE(writeCommandFile(dir.path(), 6), QString());
        QFile file(dir.filePath("out.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("S=6\r\n"));
        // Hidden entries are listed too, so a temporary file with a leading dot would be found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"out.txt"});
    }

    void commandFileFailuresSayWhy_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // These are the system's own texts for ENOENT and EISDIR.
        QTest::newRow("no such directory") << "missing" << "No such file or directory";
        QTest::newRow("a directory at out.txt") << "directory" << "Is a directory";
    }
    void commandFileFailuresSayWhy() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString target = dir.path();
        // "gone" is not created, so there is no directory to write into.
        if (kind == "missing") target = dir.filePath("gone");
        if (kind == "directory") QVERIFY(QDir(dir.path()).mkdir("out.txt"));
        QCOMPARE(writeCommandFile(target, 1), reason);
        // No temporary file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files), QStringList());
    }
};

// Nothing here needs an event loop, so no application object is made.
QTEST_APPLESS_MAIN(TestModbusFiles)
#include "test_modbus_files.moc"
