// inp.txt and out.txt as the controller sees them.

#include <QtTest>

#include "file_bench.h"

using namespace tb;
using tb::test::FileBench;

Q_DECLARE_METATYPE(QList<int>)

class ExchangeFilesTest : public QObject {
    Q_OBJECT
private slots:
    void inputFileFormat() {
        FileBench b;
        for (int i = 0; i < 4; ++i) b.model.setValue(CAD(i), 12 + 22 * i);  // 12, 34, 56, 78
        b.files.WriteInputs(b.model);
        const QByteArray expected = "INP PORT= 3\r\nCDAS1=34\r\nCDAS2=78\r\nCDAS3=56\r\nCDAS4=12\r\n";
        QCOMPARE(expected.size(), 53);
        QCOMPARE(b.inp(), expected);
        QCOMPARE(b.entries(), QStringList{"inp.txt"});
    }

    void portValue_data() {
        QTest::addColumn<bool>("away");
        QTest::addColumn<bool>("wind");
        QTest::addColumn<bool>("spare");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("home, wind off") << false << false << false << QByteArray("INP PORT= 3\r\n");
        QTest::newRow("home, wind on") << false << true << false << QByteArray("INP PORT= 7\r\n");
        QTest::newRow("away, wind off") << true << false << false << QByteArray("INP PORT= 0\r\n");
        QTest::newRow("spare input never read") << true << false << true << QByteArray("INP PORT= 0\r\n");
    }
    void portValue() {
        QFETCH(bool, away);
        QFETCH(bool, wind);
        QFETCH(bool, spare);
        QFETCH(QByteArray, line);
        FileBench b;
        if (away) {
            b.model.click(Chk(1));
            b.model.click(Chk(3));
        }
        if (wind) b.model.click(Ck(2));
        if (spare) b.model.click(Ck(3));
        b.form.cycle();
        QVERIFY(b.inp().startsWith(line));
    }

    // The first lines of out.txt and the OUT toggles after one read, interlock included.
    void outputFirstLines_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<int>>("toggles");
        QTest::newRow("S=5") << QByteArray("S=5\r\n") << QList<int>{1, 0, 1, 0};
        QTest::newRow("S=6,...") << QByteArray("S=6,whatever follows\r\n") << QList<int>{0, 1, 1, 0};
        QTest::newRow("A=1=0") << QByteArray("A=1=0\r\n") << QList<int>{0, 1, 0, 1};
        QTest::newRow("S= 9") << QByteArray("S= 9\r\n") << QList<int>{1, 0, 0, 1};
        QTest::newRow("S=3") << QByteArray("S=3\r\n") << QList<int>{0, 1, 0, 0};
        QTest::newRow("S=12") << QByteArray("S=12\r\n") << QList<int>{0, 0, 0, 1};
        QTest::newRow("S=15") << QByteArray("S=15\r\n") << QList<int>{0, 1, 0, 1};
        QTest::newRow("S=16") << QByteArray("S=16\r\n") << QList<int>{0, 0, 0, 0};
        QTest::newRow("S=") << QByteArray("S=\r\n") << QList<int>{0, 0, 0, 0};
        QTest::newRow("S") << QByteArray("S\r\n") << QList<int>{0, 0, 0, 0};
        QTest::newRow("S=x") << QByteArray("S=x\r\n") << QList<int>{0, 0, 0, 0};
    }
    void outputFirstLines() {
        QFETCH(QByteArray, content);
        QFETCH(QList<int>, toggles);
        FileBench b;
        b.writeOut(content);
        QCOMPARE(b.files.ReadOutputs(b.model), false);
        QCOMPARE(b.outToggles(), toggles);
        QVERIFY(!QFile::exists(b.path("out.txt")));
    }

    // A file that is not a number turns every toggle off, is deleted and counts as read.
    void notANumberClearsToggles() {
        FileBench b;
        b.model.click(Chk(1));
        b.model.click(Chk(2));
        b.writeOut("S=go\r\n");
        QCOMPARE(b.files.ReadOutputs(b.model), false);
        QCOMPARE(b.outToggles(), (QList<int>{0, 0, 0, 0}));
        QVERIFY(!QFile::exists(b.path("out.txt")));
    }

    // No file, or an empty one: nothing changes, and the empty file stays for the next cycle.
    void nothingToRead_data() {
        QTest::addColumn<bool>("emptyFile");
        QTest::newRow("missing") << false;
        QTest::newRow("empty") << true;
    }
    void nothingToRead() {
        QFETCH(bool, emptyFile);
        FileBench b;
        b.model.click(Chk(1));
        if (emptyFile) b.writeOut("");
        QCOMPARE(b.files.ReadOutputs(b.model), true);
        QCOMPARE(b.outToggles(), (QList<int>{0, 1, 0, 0}));
        QCOMPARE(QFile::exists(b.path("out.txt")), emptyFile);
        // The user can still click, and the cycle still writes the inputs.
        b.model.click(Chk(0));
        b.form.cycle();
        QCOMPARE(b.outToggles(), (QList<int>{1, 0, 0, 0}));
        QVERIFY(b.inp().startsWith("INP PORT="));
    }

    // A file present at start-up is read in the first cycle, and each version applies once.
    void oneShotMessage() {
        FileBench b;
        b.writeOut("S=2");
        b.form.cycle();
        QCOMPARE(b.form.state().PosO, 1.0);
        QVERIFY(!QFile::exists(b.path("out.txt")));
        b.model.click(Chk(1));  // the user stops the axis; no new file overrides it
        b.form.cycle();
        QCOMPARE(b.form.state().PosO, 1.0);
        QCOMPARE(b.outToggles(), (QList<int>{0, 0, 0, 0}));
        b.model.click(Chk(3));
        b.writeOut("S=0");  // the next file overrides what the user set
        b.form.cycle();
        QCOMPARE(b.outToggles(), (QList<int>{0, 0, 0, 0}));
    }

    // Shutdown writes and deletes nothing.
    void shutdownTouchesNoFile() {
        FileBench b;
        b.form.cycle();
        const QByteArray before = b.inp();
        b.writeOut("S=2");
        b.form.Form_Unload();
        b.form.Form_Activate();  // the loop test fails at once: no cycle
        QCOMPARE(b.inp(), before);
        QVERIFY(QFile::exists(b.path("out.txt")));
    }
};

QTEST_APPLESS_MAIN(ExchangeFilesTest)
#include "test_exchange_files.moc"
