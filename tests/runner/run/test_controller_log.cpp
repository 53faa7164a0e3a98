// The controller's log within its size: the head as printed, then a line saying how much was left
// out, then the tail, whatever the sizes of the pieces the output came in; and no link in its
// place is followed.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "runner/run/controller_log.h"

using namespace tb::run;

namespace {

constexpr qint64 kHead = 8, kTail = 8;

// `bytes` bytes of "0123456789abcdefghijklmnopqrstuvwxyz" over and over, in `chunk`-sized pieces.
QList<QByteArray> output(int bytes, int chunk) {
    const QByteArray alphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray all;
    while (all.size() < bytes) all += alphabet;
    all.truncate(bytes);
    QList<QByteArray> pieces;
    for (int i = 0; i < bytes; i += chunk) pieces << all.mid(i, chunk);
    return pieces;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

}  // namespace

class ControllerLogTest : public QObject {
    Q_OBJECT
private slots:
    void bounded_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QByteArray>("log");
        QTest::newRow("nothing") << 0 << 1 << QByteArray();
        QTest::newRow("within the head") << 5 << 5 << QByteArray("01234");
        QTest::newRow("into the tail") << 12 << 5 << QByteArray("0123456789ab");
        QTest::newRow("head and tail exactly") << 16 << 16 << QByteArray("0123456789abcdef");
        QTest::newRow("beyond, in one piece") << 20 << 20 << QByteArray("01234567\n[... 4 bytes left out ...]\ncdefghij");
        QTest::newRow("beyond, byte by byte") << 100 << 1
                                              << QByteArray("01234567\n[... 84 bytes left out ...]\nklmnopqr");
        QTest::newRow("beyond, in uneven pieces") << 100 << 7
                                                  << QByteArray("01234567\n[... 84 bytes left out ...]\nklmnopqr");
    }
    void bounded() {
        QFETCH(int, bytes);
        QFETCH(int, chunk);
        QFETCH(QByteArray, log);
        QTemporaryDir dir;
        ControllerLog controllerLog(kHead, kTail);
        QVERIFY(controllerLog.open(dir.path(), "controller.log", nullptr));
        for (const QByteArray& piece : output(bytes, chunk)) controllerLog.append(piece);
        QVERIFY(controllerLog.close());
        QCOMPARE(readAll(dir.filePath("controller.log")), log);
    }

    // The report's last lines come from what was printed last, even when the file leaves it out.
    void lastLines() {
        QTemporaryDir dir;
        ControllerLog controllerLog(kHead, kTail);
        QVERIFY(controllerLog.open(dir.path(), "controller.log", nullptr));
        controllerLog.append("starting\nworking\n");
        controllerLog.append("giving up\n");
        QCOMPARE(controllerLog.lastLines(2), (QStringList{"working", "giving up"}));
    }

    void linkInItsPlace() {
        QTemporaryDir dir;
        const QString elsewhere = dir.filePath("elsewhere.txt");
        QFile(elsewhere).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(elsewhere, dir.filePath("controller.log")));
        ControllerLog controllerLog;
        QString why;
        QVERIFY(!controllerLog.open(dir.path(), "controller.log", &why));
        QCOMPARE(why, QString("controller.log: it is a symbolic link, not a regular file"));
        controllerLog.append("output\n");
        QVERIFY(!controllerLog.close());
        QCOMPARE(readAll(elsewhere), QByteArray());
    }
};

QTEST_GUILESS_MAIN(ControllerLogTest)
#include "test_controller_log.moc"
