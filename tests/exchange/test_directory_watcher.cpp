// The exchange directory's watch: what each way of putting a file in place is reported as, in
// the order it happened.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "exchange/directory_watcher.h"

using namespace tb;

// The events column below holds a QList of these, and Qt can carry such a list through addColumn
// and QFETCH once the element type is declared. The macro specialises a Qt template, so it stands
// at global scope, outside the namespaces.
Q_DECLARE_METATYPE(ExchangeEvent)

namespace {

using Events = QList<ExchangeEvent>;

// Creates the file or truncates it. The file is closed when f goes out of scope, so a caller that
// renames or links it next works on a finished file. A failed QVERIFY returns from this helper
// alone; the caller carries on, with the failure recorded.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// What a writer does to the directory.
void act(const QString& how, const QDir& dir) {
    if (how == "rename out") {
        // The temporary is written inside the watched directory too, so its creation and close
        // happen under watch; the expected list holds the move alone, which means that events for
        // .t must not be reported.
        writeFile(dir.filePath(".t"), "S=2\r\n");
        QVERIFY(::rename(QFile::encodeName(dir.filePath(".t")), QFile::encodeName(dir.filePath("out.txt"))) == 0);
    } else if (how == "write out in place") {
        writeFile(dir.filePath("out.txt"), "S=2\r\n");
    } else if (how == "link out") {
        writeFile(dir.filePath(".t"), "S=2\r\n");
        // A hard link gives a finished file a second name without opening or closing it there, so
        // the row expects a creation with no close after it.
        QVERIFY(::link(QFile::encodeName(dir.filePath(".t")), QFile::encodeName(dir.filePath("out.txt"))) == 0);
    } else if (how == "delete out") {
        // The file is made under watch as well; with removals as the one interest, the row expects
        // the deletion and nothing about the creation or the close.
        writeFile(dir.filePath("out.txt"), "S=2\r\n");
        QVERIFY(QFile::remove(dir.filePath("out.txt")));
    } else if (how == "rename inp") {
        writeFile(dir.filePath(".t"), "INP PORT= 3\r\n");
        QVERIFY(::rename(QFile::encodeName(dir.filePath(".t")), QFile::encodeName(dir.filePath("inp.txt"))) == 0);
    } else if (how == "mkdir out") {
        QVERIFY(dir.mkdir("out.txt"));
    } else if (how == "other names") {
        writeFile(dir.filePath("notes.txt"), "x");
    }
}

// Drains what is waiting, in the order the callback is given it. It must also return when nothing
// waits, since reportsInOrder calls it again on a drained watcher.
Events pending(DirectoryWatcher& w) {
    Events got;
    w.readEvents([&](ExchangeEvent e) { got << e; });
    return got;
}

}  // namespace

class DirectoryWatcherTest : public QObject {
    Q_OBJECT
private slots:
    void reportsInOrder_data() {
        using E = ExchangeEvent;
        QTest::addColumn<QString>("how");
        QTest::addColumn<unsigned>("interests");
        QTest::addColumn<Events>("events");
        const unsigned answers = DirectoryWatcher::Inputs | DirectoryWatcher::Answers;
        QTest::newRow("renamed in") << "rename out" << answers << Events{E::OutputMovedIn};
        QTest::newRow("written in place") << "write out in place" << answers
                                          << Events{E::OutputCreated, E::OutputClosed};
        QTest::newRow("linked in") << "link out" << answers << Events{E::OutputCreated};
        // A lone enumerator is cast because the column is unsigned and QTest checks the type of
        // each value streamed into a row.
        QTest::newRow("deleted") << "delete out" << unsigned(DirectoryWatcher::OutputRemovals)
                                 << Events{E::OutputGone};
        QTest::newRow("inputs put") << "rename inp" << unsigned(DirectoryWatcher::Inputs) << Events{E::InputsPut};
        QTest::newRow("a directory at out.txt") << "mkdir out" << answers << Events{};
        QTest::newRow("other names") << "other names" << answers << Events{};
    }
    void reportsInOrder() {
        QFETCH(QString, how);
        QFETCH(unsigned, interests);
        QFETCH(Events, events);
        QTemporaryDir tmp;
        // The watcher is made before the action, so that every step of it falls under the watch.
        DirectoryWatcher watcher(QFile::encodeName(tmp.path()).toStdString(), interests);
        QVERIFY2(watcher.isValid(), watcher.error().c_str());
        act(how, QDir(tmp.path()));
        QCOMPARE(pending(watcher), events);
        QCOMPARE(pending(watcher), Events{});  // each is told once
    }

    // The descriptor is readable exactly while something is pending: an event loop sleeps on it.
    void descriptorIsReadableWhilePending() {
        QTemporaryDir tmp;
        DirectoryWatcher watcher(QFile::encodeName(tmp.path()).toStdString(), DirectoryWatcher::Inputs);
        pollfd p{watcher.fd(), POLLIN, 0};
        // With a timeout of 0, poll returns at once: 0 means nothing to read, 1 that the one
        // descriptor is readable.
        QCOMPARE(::poll(&p, 1, 0), 0);
        act("rename inp", QDir(tmp.path()));
        QCOMPARE(::poll(&p, 1, 0), 1);
        pending(watcher);
        QCOMPARE(::poll(&p, 1, 0), 0);
    }

    void directoryGoneIsTold() {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("exchange");
        QVERIFY(QDir().mkdir(dir));
        DirectoryWatcher watcher(QFile::encodeName(dir).toStdString(), DirectoryWatcher::Inputs);
        QVERIFY(QDir().rmdir(dir));
        // Asks for the event among whatever else is told, not for an exact list; the loss of the
        // directory has to come through although the watcher asked for inputs alone.
        QVERIFY(pending(watcher).contains(ExchangeEvent::DirectoryGone));
    }

    void missingDirectorySaysWhich() {
        DirectoryWatcher watcher("/nonexistent/exchange", DirectoryWatcher::Inputs);
        QVERIFY(!watcher.isValid());
        QVERIFY(QString::fromStdString(watcher.error()).contains("/nonexistent/exchange"));
        QCOMPARE(watcher.errorNumber(), ENOENT);
    }
};

QTEST_APPLESS_MAIN(DirectoryWatcherTest)
#include "test_directory_watcher.moc"
