// What the bench finds in its directory and must respect: an inp.txt it may not write, and the
// temporaries that benches killed in the middle of a write left behind.

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>

#include "link/exchange_files.h"

using namespace tb;

namespace {

constexpr int kCannotRun = 77;
constexpr uid_t kNobody = 65534;

// One WriteInputs in a child process: as an unprivileged user if `unprivileged` (a root test
// run drops to "nobody", as root may write any file), else as this process's own user.
// Returns the child's exit status, kCannotRun when it could not become that user.
int writeInputsInChild(const QString& directory, bool unprivileged) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(kCannotRun);
        const QByteArray dir = directory.toLocal8Bit();
        if (::access(dir.constData(), W_OK | X_OK) != 0) ::_exit(kCannotRun);  // e.g. TMPDIR out of reach
        ElementModel model;
        ExchangeFiles files(dir.toStdString());
        files.WriteInputs(model);
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool setImmutable(const QString& path, bool on) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.setPermissions(permissions);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A process id that no process has any more: a child that has ended and been reaped.
pid_t deadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace

class ProgramDirectoryTest : public QObject {
    Q_OBJECT
private slots:
    // An inp.txt this process may not write keeps its content: it is not replaced behind its
    // permissions. The writable row shows that the unprivileged writer does write otherwise.
    void inpThatMayNotBeWritten_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("writer");  // unprivileged, root, or self
        QTest::addColumn<bool>("replaced");
        QTest::newRow("read-only file") << "read-only" << "unprivileged" << false;
        QTest::newRow("link to a read-only file") << "link" << "unprivileged" << false;
        QTest::newRow("writable file") << "writable" << "unprivileged" << true;
        QTest::newRow("read-only file, root writes any") << "read-only" << "root" << true;
        QTest::newRow("immutable file") << "immutable" << "self" << false;
    }
    void inpThatMayNotBeWritten() {
        QFETCH(QString, kind);
        QFETCH(QString, writer);
        QFETCH(bool, replaced);
        if (writer == "root" && ::geteuid() != 0) QSKIP("only root may write a read-only file");
        QTemporaryDir dir;
        // Open to the unprivileged writer, so that only inp.txt's own permissions stop it.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::Permissions(0x7777)));
        const QString inp = dir.filePath("inp.txt");
        const QString target = kind == "link" ? dir.filePath("target") : inp;
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto anyWrites = readOnly | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        QVERIFY(writeFile(target, "old", kind == "writable" || kind == "immutable" ? anyWrites : readOnly));
        if (kind == "link") QVERIFY(QFile::link(target, inp));
        if (kind == "immutable" && !setImmutable(inp, true)) QSKIP("the immutable attribute cannot be set here");
        const auto clearImmutable = qScopeGuard([&] {
            if (kind == "immutable") setImmutable(inp, false);
        });

        const int status = writeInputsInChild(dir.path(), writer == "unprivileged");
        if (status == kCannotRun) QSKIP("cannot write as an unprivileged user here");
        QCOMPARE(status, 0);

        QCOMPARE(readFile(inp).startsWith("INP PORT= "), replaced);
        QCOMPARE(QFileInfo(inp).isSymLink(), kind == "link");
        if (!replaced) QCOMPARE(readFile(target), QByteArray("old"));
        const QStringList stray = entries(dir.path()).filter(".tmp");
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join(' ')));
    }

    // At start-up the temporaries of benches that no longer run are removed; nothing else is.
    void leftoverTemporaries_data() {
        QTest::addColumn<QString>("name");  // DEAD: a process id no process has, OWN: this one's
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::newRow("dead writer's file") << ".inp.txt.DEAD.tmp" << "file" << true;
        QTest::newRow("dead writer's link") << ".inp.txt.DEAD.tmp" << "link" << true;
        QTest::newRow("own file") << ".inp.txt.OWN.tmp" << "file" << false;
        QTest::newRow("live writer's file") << QString(".inp.txt.%1.tmp").arg(::getppid()) << "file" << false;
        QTest::newRow("init's file") << ".inp.txt.1.tmp" << "file" << false;
        QTest::newRow("directory") << ".inp.txt.DEAD.tmp" << "directory" << false;
        QTest::newRow("fifo") << ".inp.txt.DEAD.tmp" << "fifo" << false;
        QTest::newRow("no leading dot") << "inp.txt.DEAD.tmp" << "file" << false;
        QTest::newRow("more after .tmp") << ".inp.txt.DEAD.tmp.x" << "file" << false;
        QTest::newRow("other suffix") << ".inp.txt.DEAD.TMP" << "file" << false;
        QTest::newRow("leading zero") << ".inp.txt.0DEAD.tmp" << "file" << false;
        QTest::newRow("sign") << ".inp.txt.+DEAD.tmp" << "file" << false;
        QTest::newRow("not a number") << ".inp.txt.DEADx.tmp" << "file" << false;
        QTest::newRow("no number") << ".inp.txt..tmp" << "file" << false;
        QTest::newRow("process group 0") << ".inp.txt.0.tmp" << "file" << false;
        QTest::newRow("beyond any pid") << ".inp.txt.99999999999999999999.tmp" << "file" << false;
        QTest::newRow("out.txt") << "out.txt" << "file" << false;
    }
    void leftoverTemporaries() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        name.replace("DEAD", QString::number(deadPid())).replace("OWN", QString::number(::getpid()));
        const QString path = dir.filePath(name);
        const QString victim = dir.filePath("victim");
        QVERIFY(writeFile(victim, "keep me", QFile::ReadOwner | QFile::WriteOwner));
        if (kind == "file") QVERIFY(writeFile(path, "INP PORT= 3\r\n", QFile::ReadOwner | QFile::WriteOwner));
        if (kind == "link") QVERIFY(QFile::link(victim, path));
        if (kind == "directory") QVERIFY(QDir(dir.path()).mkpath(name + "/inside"));
        if (kind == "fifo") QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0644), 0);

        ExchangeFiles files(dir.path().toStdString());
        QCOMPARE(entries(dir.path()).contains(name), !removed);
        QCOMPARE(readFile(victim), QByteArray("keep me"));
        if (kind == "directory") QVERIFY(QFileInfo::exists(path + "/inside"));
    }
};

QTEST_APPLESS_MAIN(ProgramDirectoryTest)
#include "test_program_directory.moc"
