// The last lines of a log as a report shows them: how many, without the blank end, control
// characters escaped so that a NUL cannot cut the report nor ESC reach the terminal, and a log
// that a controller replaced with a FIFO or a link is refused at once instead of waited on.

#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "runner/run/log_tail.h"

using namespace tb::run;

class LogTailTest : public QObject {
    Q_OBJECT
private slots:
    void lastLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QByteArray() << 3 << QStringList{};
        QTest::newRow("fewer than asked") << QByteArray("a\nb\n") << 3 << QStringList{"a", "b"};
        QTest::newRow("the last ones") << QByteArray("a\nb\nc\nd") << 2 << QStringList{"c", "d"};
        QTest::newRow("blank end left out") << QByteArray("a\nb\n\n  \n\n") << 2 << QStringList{"a", "b"};
        QTest::newRow("blank lines inside kept") << QByteArray("a\n\nb\n") << 3 << QStringList{"a", "", "b"};
        QTest::newRow("NUL shown, not cut at") << QByteArray("before\0after\n", 13) << 1 << QStringList{"before\\0after"};
        QTest::newRow("terminal escapes shown") << QByteArray("\x1b[31mred\x7f\n") << 1 << QStringList{"\\x1b[31mred\\x7f"};
        QTest::newRow("CR LF line ends") << QByteArray("a\r\nb\r\n") << 2 << QStringList{"a", "b"};
        QTest::newRow("a tab and UTF-8 stay") << QByteArray("\tsoleil \xe2\x89\xa5 1\n") << 1 << QStringList{"\tsoleil ≥ 1"};
    }
    void lastLines() {
        QFETCH(QByteArray, text);
        QFETCH(int, count);
        QFETCH(QStringList, lines);
        QCOMPARE(tb::run::lastLines(text, count), lines);
    }

    void logFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("file") << "file" << QStringList{"last words"};
        QTest::newRow("missing") << "missing" << QStringList{};
        QTest::newRow("FIFO") << "fifo" << QStringList{"(LOG not read: it is a FIFO, not a regular file)"};
        QTest::newRow("link") << "link" << QStringList{"(LOG not read: it is a symbolic link, not a regular file)"};
    }
    void logFiles() {
        QFETCH(QString, kind);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString log = dir.filePath("controller.log"), elsewhere = dir.filePath("elsewhere");
        QFile other(elsewhere);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("first\nlast words\n");
        other.close();
        if (kind == "file") QVERIFY(QFile::copy(elsewhere, log));
        if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
        if (kind == "link") QVERIFY(QFile::link(elsewhere, log));
        lines.replaceInStrings("LOG", log);
        QCOMPARE(lastLogLines(log, 1), lines);
    }
};

QTEST_GUILESS_MAIN(LogTailTest)
#include "test_log_tail.moc"
