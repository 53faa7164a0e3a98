#include "runner/run/exchange_directory.h"

#include <QDir>
#include <cstdio>

namespace tb::run {

ExchangeDirectory::ExchangeDirectory(const QString& given, bool keep) {
    if (!given.isEmpty()) {
        path_ = QDir(given).absolutePath();
        if (!QDir().mkpath(path_)) error_ = "cannot create the exchange directory " + path_;
        return;
    }
    fresh_ = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath("tracker-bench-run-XXXXXX"));
    if (!fresh_->isValid()) {
        error_ = "cannot create an exchange directory under " + QDir::tempPath() + ": " + fresh_->errorString();
        fresh_.reset();
        return;
    }
    fresh_->setAutoRemove(!keep);
    path_ = fresh_->path();
    if (keep) std::printf("exchange directory kept: %s\n", qPrintable(path_));
}

}  // namespace tb::run
