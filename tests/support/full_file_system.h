#pragma once
// A file system with no room left, for tests of what happens when a disk fills up: a small tmpfs
// mounted at a directory of the test's and filled to the last byte. Mounting needs root (as CI
// runs); where it cannot be had, mounted() is false and reason() says why, for QSKIP.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace tb::test {

class FullFileSystem {
public:
    explicit FullFileSystem(const QString& mountPoint) : path_(mountPoint) {
        QDir().mkpath(path_);
        if (::mount("tracker-bench-test", QFile::encodeName(path_).constData(), "tmpfs", 0, "size=64k") != 0) {
            reason_ = QStringLiteral("cannot mount a small tmpfs here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        mounted_ = true;
    }
    ~FullFileSystem() {
        if (mounted_) ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    QString reason() const { return reason_; }
    QString path() const { return path_; }
    QString filePath(const QString& name) const { return QDir(path_).filePath(name); }

    // Takes every byte left; true once the file system is full.
    bool fill() const {
        QFile filler(filePath(".filler"));
        if (!filler.open(QIODevice::Append | QIODevice::Unbuffered)) return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {}
        // What a page cannot hold, a byte may.
        while (filler.write("x", 1) == 1) {}
        return filler.error() != QFileDevice::NoError;
    }

private:
    QString path_;
    QString reason_;
    bool mounted_ = false;
};

}  // namespace tb::test
