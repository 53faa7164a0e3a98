// The screenshot tool as a user runs it: its command line is answered before any bench runs,
// and a mistaken option never turns into a picture of that name.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    // Stays -1 when the tool did not start, did not finish in time or crashed, which matches no
    // exit code the tests expect.
    int exitCode = -1;
    QString out, err;
};

// A relative output name lands in workingDirectory, so each test passes its own temporary
// directory and finds there what the tool wrote.
Run runTool(const QString& workingDirectory, const QStringList& arguments) {
    QProcess tool;
    tool.setWorkingDirectory(workingDirectory);
    tool.start(SCREENSHOT_EXE, arguments);
    Run run;
    // waitForFinished also returns false when the program could not be started; the result then
    // has both texts empty.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit) return run;
    run.exitCode = tool.exitCode();
    run.out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(tool.readAllStandardError());
    return run;
}

}  // namespace

class ScreenshotToolTest : public QObject {
    Q_OBJECT
private slots:
    void answersItsCommandLineWithoutAPicture_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("usageOnStdout");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << true;
        QTest::newRow("-h") << QStringList{"-h"} << 0 << true;
        // x.png would be a valid output by itself, so this row shows that the unknown option alone
        // stops the picture.
        QTest::newRow("unknown option") << QStringList{"--bogus", "x.png"} << 2 << false;
        QTest::newRow("no output") << QStringList{} << 2 << false;
        QTest::newRow("two outputs") << QStringList{"a.png", "b.png"} << 2 << false;
    }
    void answersItsCommandLineWithoutAPicture() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(bool, usageOnStdout);
        QTemporaryDir dir;
        const Run run = runTool(dir.path(), arguments);
        QCOMPARE(run.exitCode, exitCode);
        // Help that was asked for is expected on standard output with code 0, the usage after a
        // mistake on standard error with code 2.
        const QString& usage = usageOnStdout ? run.out : run.err;
        QVERIFY2(usage.contains("Usage:") && usage.contains("OUTPUT.png"), qPrintable(usage));
        // Hidden entries are listed too, so a file of any name left behind fails the test, even
        // one called --bogus.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{});
    }

    void savesAPictureOfTheWholeWindow() {
        QTemporaryDir dir;
        const Run run = runTool(dir.path(), {"window.png"});
        QCOMPARE(run.exitCode, 0);
        const QImage picture(dir.filePath("window.png"));
        // A missing or unreadable file gives a null image of size 0 by 0, so this comparison also
        // proves that a picture was saved.
        QCOMPARE(picture.size(), QSize(937, 627));
    }
};

// The test process opens no window itself, and QImage can load a file without a GUI application.
QTEST_GUILESS_MAIN(ScreenshotToolTest)
#include "test_screenshot_tool.moc"
