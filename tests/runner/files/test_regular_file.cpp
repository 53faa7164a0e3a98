// The files a run opens where others can put things: a FIFO, a device, a directory or a link
// where a file is expected is refused at once with what it is, and a file written below the
// run's folder never lands outside it.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "runner/files/regular_file.h"

using namespace tb::run;

namespace {

// A folder with one of each kind, and a place outside it that a link points to.
struct Files {
    // Declared before the two paths because members are initialised in order and both are built
    // from it. Its destructor removes the whole tree.
    QTemporaryDir root;
    QString in = root.filePath("in"), outside = root.filePath("outside");
    Files() {
        // This makes `in` as well as `folder`. Both folders must exist before the writes below,
        // since opening a file doesn't create its parents.
        QDir().mkpath(in + "/folder");
        QDir().mkpath(outside);
        write(in + "/file.txt", "inside\n");
        write(outside + "/secret.txt", "outside\n");
        ::mkfifo(QFile::encodeName(in + "/fifo").constData(), 0600);
        // The target comes first, then the link's own path.
        QFile::link(outside, in + "/linked-folder");
        QFile::link(outside + "/secret.txt", in + "/linked-file");
        QFile::link(in + "/fifo", in + "/linked-fifo");
    }
    static void write(const QString& path, const QByteArray& text) {
        QFile f(path);
        // A failed check returns from this helper only and marks the test as failed; the
        // constructor carries on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        // The marker keeps a file that can't be opened distinct from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
};

}  // namespace

class RegularFileTest : public QObject {
    Q_OBJECT
private slots:
    void read_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("followLinks");
        QTest::addColumn<QString>("outcome");  // the text read, or the reason it was refused
        QTest::newRow("file") << "file.txt" << false << "inside\n";
        QTest::newRow("FIFO") << "fifo" << true << "it is a FIFO, not a regular file";
        // `filePath` returns an absolute path unchanged, so this row leaves the run's folder. Were
        // the device opened, `readAll` would never reach an end.
        QTest::newRow("device") << "/dev/zero" << true << "it is a device, not a regular file";
        QTest::newRow("directory") << "folder" << true << "it is a directory, not a regular file";
        QTest::newRow("link refused") << "linked-file" << false << "it is a symbolic link, not a regular file";
        QTest::newRow("link followed") << "linked-file" << true << "outside\n";
        QTest::newRow("link to a FIFO") << "linked-fifo" << true << "it is a FIFO, not a regular file";
        QTest::newRow("missing") << "absent" << true << "No such file or directory";
    }
    void read() {
        QFETCH(QString, name);
        QFETCH(bool, followLinks);
        QFETCH(QString, outcome);
        // Built afresh for each row, so nothing one row writes reaches the next.
        Files files;
        QFile file;
        QString why;
        const bool opened = openRegularToRead(file, QDir(files.in).filePath(name), followLinks, &why);
        // One column serves both results: the text if the file opened, otherwise the reason.
        QCOMPARE(opened ? QString::fromUtf8(file.readAll()) : why, outcome);
    }

    void create_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("refusal");   // empty: written
        QTest::addColumn<QString>("landsAt");   // where the text is then, below the root
        QTest::newRow("new file") << "new.png" << "" << "in/new.png";
        // The old text is longer than the new: without emptying, "new\n" over "inside\n" would
        // leave "new\nde\n".
        QTest::newRow("existing file emptied first") << "file.txt" << "" << "in/file.txt";
        QTest::newRow("folders made on the way") << "a/b/c.png" << "" << "in/a/b/c.png";
        QTest::newRow("existing folder") << "folder/x.png" << "" << "in/folder/x.png";
        // The reason starts with the part of the path that stopped it, not the whole path. The
        // file named exists outside, so a write through the link would change it.
        QTest::newRow("linked folder") << "linked-folder/secret.txt" << "linked-folder: it is a symbolic link" << "";
        QTest::newRow("linked file") << "linked-file" << "it is a symbolic link, not a regular file" << "";
        QTest::newRow("FIFO") << "fifo" << "it is a FIFO, not a regular file" << "";
        QTest::newRow("directory") << "folder" << "it is a directory, not a regular file" << "";
        QTest::newRow("file as a folder") << "file.txt/x.png" << "file.txt: Not a directory" << "";
        QTest::newRow("climbing out") << "../outside/x.png" << "../outside/x.png: '..' would leave IN" << "";
    }
    void create() {
        QFETCH(QString, relative);
        QFETCH(QString, refusal);
        QFETCH(QString, landsAt);
        Files files;
        QFile file;
        QString why;
        const bool created = createRegularBelow(file, files.in, relative, &why);
        // The temporary folder differs from run to run, so the row says IN and the real path is
        // put in here.
        QCOMPARE(created ? QString() : why, QString(refusal).replace("IN", files.in));
        if (created) {
            file.write("new\n");
            // Closing flushes the buffered text before a second QFile reads it back.
            file.close();
            QCOMPARE(Files::read(files.root.filePath(landsAt)), QByteArray("new\n"));
        }
        // Checked for refused rows too: the first check catches a write through a link, the second
        // a new file such as the x.png of "climbing out".
        QCOMPARE(Files::read(files.outside + "/secret.txt"), QByteArray("outside\n"));
        QCOMPARE(QDir(files.outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"secret.txt"});
    }
};

QTEST_GUILESS_MAIN(RegularFileTest)
#include "test_regular_file.moc"
