// Write-by-rename: the file at the target is replaced whole, or stays as it was with nothing
// left beside it, and the failure says what went wrong.

#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "exchange/file_replacer.h"

using namespace tb;

namespace {
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
// A file that can't be opened reads as empty. The callers compare with non-empty text, so a
// missing file still fails the comparison.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Hidden entries are listed so that a leftover temporary with a leading dot shows, and System ones
// so that a dangling link does. Sorting by name lets the result be compared with a fixed list.
QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
std::filesystem::path fsPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
}  // namespace

class FileReplacerTest : public QObject {
    Q_OBJECT
private slots:
    // A missing file is created, a longer one replaced whole, a link at the target replaced
    // itself and never followed.
    void replacesWhatIsThere_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("a longer file") << "file";
        QTest::newRow("a link") << "link";
    }
    void replacesWhatIsThere() {
        QFETCH(QString, before);
        QTemporaryDir tmp;
        const QString target = tmp.filePath("out.txt"), victim = tmp.filePath("victim");
        writeFile(victim, "untouched");
        // Longer than the new text, so that writing over it without truncating would leave a tail
        // behind "S=6\r\n" and fail the comparison.
        if (before == "file") writeFile(target, "S=15,an older and longer command\r\n");
        if (before == "link") QVERIFY(QFile::link(victim, target));
        const Replacement r = FileReplacer(fsPath(tmp.path()), "out.txt").replace("S=6\r\n");
        QVERIFY2(r.done(), r.failure.c_str());
        QCOMPARE(readFile(target), QByteArray("S=6\r\n"));
        // Reading the target would follow a link and could find the right text in the victim, so
        // the link itself and the victim's content are checked separately.
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(readFile(victim), QByteArray("untouched"));
        QCOMPARE(entries(tmp.path()), (QStringList{"out.txt", "victim"}));
    }

    void failuresSayWhyAndLeaveNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("no such directory") << "missing" << "cannot create";
        QTest::newRow("a directory at the target") << "directory" << "cannot put in place";
    }
    void failuresSayWhyAndLeaveNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        QTemporaryDir tmp;
        QString dir = tmp.path();
        if (kind == "missing") dir = tmp.filePath("gone");
        // A file can't be renamed over a directory, even an empty one, so this row gets past
        // creating the temporary and fails at the last step. The listing at the end then shows
        // whether the temporary was removed.
        if (kind == "directory") QVERIFY(QDir(tmp.path()).mkdir("out.txt"));
        const Replacement r = FileReplacer(fsPath(dir), "out.txt").replace("S=1\r\n");
        QVERIFY(!r.done());
        QVERIFY2(QString::fromStdString(r.failure).startsWith(says), r.failure.c_str());
        // The number in error and the text in failure have to describe the same cause, so the
        // system's words for the one are looked for in the other.
        QVERIFY2(QString::fromStdString(r.failure).contains(QString::fromLocal8Bit(std::strerror(r.error))),
                 r.failure.c_str());
        QCOMPARE(entries(tmp.path()), kind == "directory" ? QStringList{"out.txt"} : QStringList{});
    }

    // A temporary of a writer that no longer runs goes; a live writer's, and other names, stay.
    void deadWritersTemporariesGo() {
        QTemporaryDir tmp;
        pid_t dead = ::fork();
        // The child leaves through _exit, which skips the exit handlers and buffered output it
        // inherited from the test process.
        if (dead == 0) ::_exit(0);
        QVERIFY(dead > 0);
        // Until it is waited for, an exited child remains as a zombie and its process id still
        // counts as taken; only after this is the writer really gone.
        QVERIFY(::waitpid(dead, nullptr, 0) == dead);
        const QString mine = QString::fromStdString(temporaryName("inp.txt", ::getpid()));
        const QString deads = QString::fromStdString(temporaryName("inp.txt", dead));
        // Four files, of which one may go. With a dead process id of 4321, .inp.txt.04321.tmp has
        // a leading zero and .out.txt.4321.tmp belongs to another target, so both must stay, as
        // must the running test's own; that leaves three.
        for (const QString& name : {mine, deads, QString(".inp.txt.0%1.tmp").arg(dead), QString(".out.txt.%1.tmp").arg(dead)})
            writeFile(tmp.filePath(name), "x");
        removeDeadWritersTemporaries(fsPath(tmp.path()), "inp.txt");
        QVERIFY(!QFile::exists(tmp.filePath(deads)));
        QCOMPARE(entries(tmp.path()).size(), 3);
    }
};

QTEST_APPLESS_MAIN(FileReplacerTest)
#include "test_file_replacer.moc"
