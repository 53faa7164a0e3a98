#pragma once
// What the file-safety functions say when they refuse or fail, shared by them all.

#include <QString>
#include <cerrno>
#include <cstring>

namespace tb::run {

// The system's own words for an error number, as strerror gives them.
inline QString systemReason(int errorNumber = errno) { return QString::fromLocal8Bit(std::strerror(errorNumber)); }

// Puts `reason` into *why when asked for it, and answers false: `return fail(why, "...");`.
inline bool fail(QString* why, const QString& reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace tb::run
