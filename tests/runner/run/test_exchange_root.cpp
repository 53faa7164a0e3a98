// Where a run's fresh exchange directory goes: the first tmpfs at hand, else $TMPDIR, each time
// saying which and, for the fallback, why no tmpfs was taken.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <linux/magic.h>
#include <sys/vfs.h>

#include "runner/run/exchange_root.h"

using namespace tb::run;

namespace {

bool onTmpfs(const char* path) {
    struct statfs fs {};
    return ::statfs(path, &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

}  // namespace

class ExchangeRootTest : public QObject {
    Q_OBJECT
private slots:
    void fallsBackToTmpdirSayingWhy() {
        QTemporaryDir disk;  // under $TMPDIR, on whatever it is
        if (onTmpfs(qPrintable(disk.path()))) QSKIP("$TMPDIR is itself on a tmpfs here");
        const QString missing = disk.filePath("missing");
        const ExchangeRoot root = chooseExchangeRoot(true, {disk.path(), missing});
        QCOMPARE(root.path, QDir::tempPath());
        QVERIFY2(root.why.contains(disk.path() + " is not on a tmpfs") && root.why.contains(missing + " is no folder"),
                 qPrintable(root.why));
    }
    void takesTheFirstWritableTmpfs() {
        if (!onTmpfs("/dev/shm")) QSKIP("/dev/shm is no tmpfs here");
        QTemporaryDir disk;
        const ExchangeRoot root = chooseExchangeRoot(true, {disk.filePath("missing"), "/dev/shm"});
        QCOMPARE(root.path, QStringLiteral("/dev/shm"));
        QCOMPARE(root.why, QStringLiteral("exchange directory on the tmpfs /dev/shm"));
    }
    void followsTmpdirWhenAsked() {
        const ExchangeRoot root = chooseExchangeRoot(false, {"/dev/shm"});
        QCOMPARE(root.path, QDir::tempPath());
        QVERIFY2(root.why.endsWith("as asked"), qPrintable(root.why));
    }
};

QTEST_APPLESS_MAIN(ExchangeRootTest)
#include "test_exchange_root.moc"
