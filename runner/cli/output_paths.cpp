/*
 * Creates an output directory, after looking for an obstacle it can name more clearly than the
 * system would.
 */
#include "runner/cli/output_paths.h"

#include <filesystem>
#include <system_error>

namespace tb::run {

bool makeDirectory(const QString& dir, QString* why) {
    namespace fs = std::filesystem;
    const fs::path path = dir.toStdString();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // status() follows a link and symlink_status() does not, so together they tell a dangling link
    // from a path where nothing is yet.
    if (fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(status)) {
        *why = QStringLiteral("a link to %1, which does not exist").arg(QString::fromStdString(fs::read_symlink(path, ec).string()));
        return false;
    }
    if (fs::exists(status) && !fs::is_directory(status)) {
        *why = fs::is_regular_file(status) ? QStringLiteral("a file, not a directory") : QStringLiteral("not a directory");
        return false;
    }
    // An existing directory is no error here.
    fs::create_directories(path, ec);
    if (ec) *why = QString::fromStdString(ec.message());
    return !ec;
}

}  // namespace tb::run
