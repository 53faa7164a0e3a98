// Where reports are written: whole files or nothing, and a failure with the system's reason.

#include <QtTest>
#include <QTemporaryDir>

#include "runner/report/output_file.h"
#include "support/full_file_system.h"

using namespace tb::run;

namespace {

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

}  // namespace

class OutputFileTest : public QObject {
    Q_OBJECT
private slots:
    // On a full disk a report is not written at all, and an earlier one stays as it was.
    void fullDisk() {
        QTemporaryDir dir;
        tb::test::FullFileSystem disk(dir.filePath("disk"));
        if (!disk.mounted()) QSKIP(qPrintable(disk.reason()));
        const QString earlier = disk.filePath("earlier.xml"), fresh = disk.filePath("fresh.xml");
        // This has to come before fill, or there would be no earlier report to keep.
        QVERIFY(writeOutputFile(earlier, "<earlier/>\n"));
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
