// Where reports and traces are written: whole files or nothing, devices and pipes as streams and
// never replaced, refusals with the reason, and no wait on a pipe that nothing reads.

#include <QtTest>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "runner/files/output_file.h"
#include "support/full_file_system.h"

using namespace tb::run;

namespace {

// The two link kinds make the path itself a symbolic link, while DevNull and DevFull name the
// system's own devices outside the test directory. Pipe and ReadPipe differ only in whether a
// reader holds the other end open.
enum class Target { Absent, Regular, LinkToRegular, DevNull, DevFull, LinkToDevFull, Directory, Pipe, ReadPipe, Socket };

// Shorter than the 50 bytes that prepare() puts into an existing file, so a write that failed to
// truncate would leave a tail and fail the comparison.
const QByteArray kBytes = "<report/>\n";

// What the path names, without following a link: the kind must not change by writing.
mode_t kindAt(const QString& path) {
    struct stat st;
    // Permission bits are masked off, so only a change of file type counts; a path that is gone
    // gives 0, which equals no file type.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened from passing as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// The path for a target in dir; a pipe's reader, when it has one, in *readEnd.
QString prepare(Target target, const QTemporaryDir& dir, int* readEnd) {
    const QString path = dir.filePath("out");
    auto writeFile = [](const QString& p) {
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("an earlier report that is longer than the new one\n");
    };
    switch (target) {
        case Target::Absent: break;
        case Target::Regular: writeFile(path); break;
        case Target::LinkToRegular:
            writeFile(dir.filePath("target"));
            QFile::link(dir.filePath("target"), path);
            break;
        case Target::DevNull: return QStringLiteral("/dev/null");
        case Target::DevFull: return QStringLiteral("/dev/full");
        case Target::LinkToDevFull: QFile::link("/dev/full", path); break;
        case Target::Directory: QDir().mkpath(path); break;
        case Target::Pipe:
        case Target::ReadPipe:
            ::mkfifo(QFile::encodeName(path).constData(), 0600);
            // Without O_NONBLOCK this open would wait for a writer, and the only writer is this
            // same thread, later on. The descriptor stays open for the caller to read and close.
            if (target == Target::ReadPipe) *readEnd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
            break;
        case Target::Socket: {
            // bind() creates the socket's file at the path, and closing the descriptor does not
            // remove it, so the path still names a socket when the write is tried.
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
            ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            ::close(s);
            break;
        }
    }
    return path;
}

// Runs either way of writing behind one result. In stream mode a refusal to open leaves its reason
// from openOutputStream(), and a short or failed write takes the stream's own error text.
bool write(bool whole, const QString& path, QString* why) {
    if (whole) return writeOutputFile(path, kBytes, why);
    QFile stream;
    if (!openOutputStream(stream, path, why)) return false;
    // The result is taken before the stream is closed, so the full device has to report its error
    // by this call at the latest.
    if (stream.write(kBytes) == kBytes.size()) return true;
    *why = stream.errorString();
    return false;
}

}  // namespace

// Lets QTest carry the enum through its data table; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Target)

class OutputFileTest : public QObject {
    Q_OBJECT
private slots:
    // Each kind of path, written whole (a report) and as a stream (the trace).
    void kindsOfPath_data() {
        QTest::addColumn<bool>("whole");
        QTest::addColumn<Target>("target");
        QTest::addColumn<QString>("reason");  // empty: written
        struct Case {
            const char* name;
            Target target;
            const char* reason;
        };
        const Case cases[] = {
            {"new file", Target::Absent, ""},
            {"earlier file", Target::Regular, ""},
            {"link to a file", Target::LinkToRegular, ""},
            {"/dev/null", Target::DevNull, ""},
            {"/dev/full", Target::DevFull, "No space left on device"},
            {"link to /dev/full", Target::LinkToDevFull, "No space left on device"},
            {"directory", Target::Directory, "directory"},
            {"pipe nothing reads", Target::Pipe, "a pipe that nothing reads"},
            {"pipe with a reader", Target::ReadPipe, ""},
            {"socket", Target::Socket, "is a socket"},
        };
        // Each case gives two rows, such as "socket, whole" and "socket, stream", with the same
        // outcome expected of both.
        for (const bool whole : {true, false})
            for (const Case& c : cases)
                QTest::addRow("%s, %s", c.name, whole ? "whole" : "stream") << whole << c.target << QString(c.reason);
    }
    void kindsOfPath() {
        QFETCH(bool, whole);
        QFETCH(Target, target);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        int readEnd = -1;
        const QString path = prepare(target, dir, &readEnd);
        // Taken before the write. An absent path must become a regular file; any other must keep
        // its kind, so a link replaced by a regular file fails even if the bytes are right.
        const mode_t kindBefore = target == Target::Absent ? S_IFREG : kindAt(path);

        QString why;
        const bool written = write(whole, path, &why);
        // Checked ahead of the outcome, so that it holds for refused writes too.
        QCOMPARE(kindAt(path), kindBefore);
        if (!reason.isEmpty()) {
            QVERIFY(!written);
            QVERIFY2(why.contains(reason), qPrintable(why));
        } else {
            QVERIFY2(written, qPrintable(why));
        }
        if (target == Target::ReadPipe) {
            // Room for 100 bytes where 10 are expected, so surplus output would show. The bytes
            // wait in the pipe because its read end was open throughout.
            QByteArray read(100, 0);
            read.resize(::read(readEnd, read.data(), read.size()));
            ::close(readEnd);
            QCOMPARE(read, kBytes);
        } else if (reason.isEmpty() && kindBefore != S_IFCHR) {
            // Character devices are left out, as /dev/null gives nothing back. Reading follows a
            // link, so for a linked file this shows that the bytes reached its target.
            QCOMPARE(contentOf(path), kBytes);
        }
    }

    // On a full disk a report is not written at all, and an earlier one stays as it was.
    void fullDisk() {
        QTemporaryDir dir;
        tb::test::FullFileSystem disk(dir.filePath("disk"));
        if (!disk.mounted()) QSKIP(qPrintable(disk.reason()));
        const QString earlier = disk.filePath("earlier.xml"), fresh = disk.filePath("fresh.xml");
        QVERIFY(writeOutputFile(earlier, "<earlier/>\n"));
        // Filled only after the earlier report is in place, so the loop below meets both cases:
        // replacing a file and creating one.
        QVERIFY(disk.fill());

        const QByteArray big(8192, 'r');
        for (const QString& path : {earlier, fresh}) {
            QString why;
            QVERIFY(!writeOutputFile(path, big, &why));
            QVERIFY2(why.contains("No space left on device"), qPrintable(why));
        }
        QCOMPARE(contentOf(earlier), QByteArray("<earlier/>\n"));
        QVERIFY(!QFileInfo::exists(fresh));
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files), (QStringList{"earlier.xml"}));  // no temporary file left
    }
};

QTEST_GUILESS_MAIN(OutputFileTest)
#include "test_output_file.moc"
