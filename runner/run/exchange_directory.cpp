#include "runner/run/exchange_directory.h"

#include <QDir>
#include <cstdio>
#include <filesystem>

namespace tb::run {

namespace fs = std::filesystem;

namespace {

// Gives the owner full access again to `root` and to every folder below it, following no link,
// so that the tree can be removed.
void restoreOwnerAccess(const QString& root) {
    std::error_code ignored;  // a folder that stays locked is reported when it cannot be removed
    const auto giveBack = [&](const fs::path& dir) {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
    };
    const fs::path top = QFile::encodeName(root).toStdString();
    if (!fs::is_directory(fs::symlink_status(top, ignored))) return;
    giveBack(top);
    // A folder's access comes back before the walk goes into it; links are not followed.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (fs::is_directory(it->symlink_status(ignored))) giveBack(it->path());
    }
}

}  // namespace

ExchangeDirectory::ExchangeDirectory(const QString& given, bool keep, const QString& root) {
    if (!given.isEmpty()) {
        path_ = QDir(given).absolutePath();
        if (!QDir().mkpath(path_)) error_ = "cannot create the exchange directory " + path_;
        return;
    }
    fresh_ = std::make_unique<QTemporaryDir>(QDir(root).filePath("tracker-bench-run-XXXXXX"));
    if (!fresh_->isValid()) {
        error_ = "cannot create an exchange directory under " + root + ": " + fresh_->errorString();
        fresh_.reset();
        return;
    }
    fresh_->setAutoRemove(!keep);
    path_ = fresh_->path();
    if (keep) std::printf("exchange directory kept: %s\n", qPrintable(path_));
}

ExchangeDirectory::~ExchangeDirectory() {
    if (fresh_ && fresh_->autoRemove()) restoreOwnerAccess(path_);
}

}  // namespace tb::run
