#pragma once
// The exchange directory of a run: the one given, or a fresh one under a root folder (see
// exchange_root.h) that goes with the run unless it is to be kept. A fresh one goes whatever the controller did to it: the access it
// took away from folders in it is given back first.

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tb::run {

class ExchangeDirectory {
public:
    // `given` empty: a fresh one under `root`.
    ExchangeDirectory(const QString& given, bool keep, const QString& root);
    ~ExchangeDirectory();
    ExchangeDirectory(const ExchangeDirectory&) = delete;
    ExchangeDirectory& operator=(const ExchangeDirectory&) = delete;

    // Absolute; empty when it could not be made.
    QString path() const { return path_; }
    // Why it could not be made.
    QString error() const { return error_; }

private:
    std::unique_ptr<QTemporaryDir> fresh_;
    QString path_;
    QString error_;
};

}  // namespace tb::run
