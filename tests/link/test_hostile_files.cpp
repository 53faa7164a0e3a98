// What a buggy or hostile controller can leave in the program directory never stalls,
// crashes or corrupts the exchange.

#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <atomic>
#include <thread>

#include "file_bench.h"

using namespace tb;
using tb::test::FileBench;

Q_DECLARE_METATYPE(QList<int>)

class HostileFilesTest : public QObject {
    Q_OBJECT
    static QList<int> five() { return {1, 0, 1, 0}; }  // the OUT toggles S=5 gives

private slots:
    // Something at out.txt that is not a regular file counts as a failed open: the read
    // returns at once (a FIFO without a writer would otherwise block), nothing is deleted.
    void notARegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("directory") << "directory";
        QTest::newRow("device") << "device";
    }
    void notARegularFile() {
        QFETCH(QString, kind);
        FileBench b;
        const QByteArray out = b.path("out.txt").toLocal8Bit();
        if (kind == "fifo") QCOMPARE(::mkfifo(out.constData(), 0644), 0);
        if (kind == "directory") QVERIFY(QDir(b.dir.path()).mkdir("out.txt"));
        if (kind == "device") QVERIFY(QFile::link("/dev/zero", b.path("out.txt")));
        b.model.click(Chk(1));
        QCOMPARE(b.files.ReadOutputs(b.model), true);
        QCOMPARE(b.outToggles(), (QList<int>{0, 1, 0, 0}));
        QVERIFY(QFileInfo::exists(b.path("out.txt")) || QFileInfo(b.path("out.txt")).isSymLink());
        b.form.cycle();
        QVERIFY(b.inp().startsWith("INP PORT= 2"));
    }

    // A huge file with no field end: the NULs after the "=" settle it as no number at once.
    void hugeFile() {
        FileBench b;
        {
            QFile f(b.path("out.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("S=");
            QVERIFY(f.resize(200LL << 20));  // 200 MiB, sparse, no comma or line end
        }
        b.model.click(Chk(3));
        QCOMPARE(b.files.ReadOutputs(b.model), false);
        QCOMPARE(b.outToggles(), (QList<int>{0, 0, 0, 0}));
        QVERIFY(!QFile::exists(b.path("out.txt")));
    }

    // A sparse file reads as if its holes were written out as NULs, however large they are:
    // the pieces below lie 1 GiB apart, with a hole between each two.
    void sparseFile_data() {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QList<int>>("toggles");
        const QList<int> off{0, 0, 0, 0};
        QTest::newRow("nothing but a hole") << QByteArrayList{"", ""} << off;
        QTest::newRow("text, hole, =5") << QByteArrayList{"S", "=5"} << five();
        QTest::newRow("hole, =5 and line end") << QByteArrayList{"", "=5\r\n"} << five();
        QTest::newRow("text and holes, =5, line end, hole") << QByteArrayList{"a", "b", "=5\r\n", ""} << five();
        QTest::newRow("hole, comma, =5") << QByteArrayList{"", ",=5"} << off;
        QTest::newRow("=, hole, 5") << QByteArrayList{"S=", "5"} << off;
        QTest::newRow("=5, hole") << QByteArrayList{"S=5", ""} << off;
    }
    void sparseFile() {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QList<int>, toggles);
        FileBench b;
        {
            QFile f(b.path("out.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                QVERIFY(f.seek(i << 30));
                f.write(pieces[i]);
            }
            QVERIFY(f.resize(std::max(f.size(), qint64(pieces.size() - 1) << 30)));
        }
        b.model.click(Chk(3));
        QCOMPARE(b.files.ReadOutputs(b.model), false);
        QCOMPARE(b.outToggles(), toggles);
        QCOMPARE(b.files.lastCommandWasNumber(), toggles == five());
        QVERIFY(!QFile::exists(b.path("out.txt")));
    }

    // Megabytes of blanks around a number, across many reads: the number still counts, also
    // when the field runs to the end of the file.
    void paddedNumber_data() {
        QTest::addColumn<QByteArray>("content");
        const QByteArray blanks(8 << 20, ' ');
        QTest::newRow("blanks before") << "S=" + blanks + "5\r\n";
        QTest::newRow("blanks after, no line end") << "S=5" + blanks;
        QTest::newRow("zeros before") << "S=" + QByteArray(8 << 20, '0') + "5,";
    }
    void paddedNumber() {
        QFETCH(QByteArray, content);
        FileBench b;
        b.writeOut(content);
        QCOMPARE(b.files.ReadOutputs(b.model), false);
        QCOMPARE(b.outToggles(), (QList<int>{1, 0, 1, 0}));
        QVERIFY(!QFile::exists(b.path("out.txt")));
    }

    // inp.txt is replaced whole: whatever stood at its name is replaced, never written
    // through, and a failed write leaves the old file and no stray temporary behind. (An
    // inp.txt the bench may not write: test_program_directory.)
    void whateverStandsAtInp_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("fifo") << "fifo" << true;
        QTest::newRow("link to another file") << "link" << true;
        QTest::newRow("directory") << "directory" << false;
    }
    void whateverStandsAtInp() {
        QFETCH(QString, kind);
        QFETCH(bool, replaced);
        FileBench b;
        const QString inp = b.path("inp.txt");
        const QString victim = b.path("victim");
        if (kind == "fifo") QCOMPARE(::mkfifo(inp.toLocal8Bit().constData(), 0644), 0);
        if (kind == "link") {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
            f.close();
            QVERIFY(QFile::link(victim, inp));
        }
        if (kind == "directory") QVERIFY(QDir(b.dir.path()).mkpath("inp.txt/inside"));

        b.form.cycle();
        QCOMPARE(QFileInfo(inp).isFile() && !QFileInfo(inp).isSymLink(), replaced);
        if (replaced) QVERIFY(b.inp().startsWith("INP PORT= 3\r\n"));
        if (kind == "link") {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("keep me"));
        }
        const QStringList stray = b.entries().filter(".tmp");
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(' ')));
    }

    // A program directory that has gone away: every cycle goes on, nothing is written.
    void missingDirectory() {
        FileBench b;
        QVERIFY(b.dir.remove());
        b.model.click(Chk(1));
        for (int i = 0; i < 3; ++i) b.form.cycle();
        QCOMPARE(b.form.state().PosO, 3.0);
        QVERIFY(!QFileInfo::exists(b.path("inp.txt")));
    }

    // A reader polling inp.txt as fast as it can never sees a partial or empty file.
    void readerNeverSeesAPartialFile() {
        FileBench b;
        b.form.cycle();
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0}, bad{0};
        const std::string path = b.path("inp.txt").toStdString();
        std::thread reader([&] {
            char buf[256];
            while (!stop) {
                FILE* f = std::fopen(path.c_str(), "rb");
                if (!f) continue;
                const size_t n = std::fread(buf, 1, sizeof buf, f);
                std::fclose(f);
                const QByteArray text(buf, int(n));
                ++reads;
                if (!(text.startsWith("INP PORT= ") && text.count("\r\n") == 5 && text.endsWith("\r\n"))) ++bad;
            }
        });
        // The sensors change from cycle to cycle while the tracker moves.
        b.model.click(Chk(1));
        b.model.click(Chk(3));
        for (int i = 0; i < 3000 && reads < 20000; ++i) b.form.cycle();
        stop = true;
        reader.join();
        QVERIFY(reads > 0);
        QCOMPARE(bad.load(), 0);
    }
};

QTEST_APPLESS_MAIN(HostileFilesTest)
#include "test_hostile_files.moc"
