/*
 * Turns the artefact names listed in the header into paths in a run's folder, to remove the bulky
 * files or list those present. Both go through plainFile, so a link or directory bearing an
 * artefact's name is neither deleted nor reported.
 */
#include "runner/files/run_artefacts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tb::run {

namespace {

QString inDir(const QString& dir, std::string_view name) {
    return QDir(dir).filePath(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

bool plainFile(const QString& path) {
    const QFileInfo info(path);
    // exists() and isFile() follow links, so the link test is what excludes a link to a regular
    // file.
    return info.exists() && !info.isSymLink() && info.isFile();
}

}  // namespace

std::optional<ArtefactsKept> artefactsKeptByName(std::string_view name) {
    for (const ArtefactsKept kept : {ArtefactsKept::All, ArtefactsKept::Failed})
        if (artefactsKeptName(kept) == name) return kept;
    return std::nullopt;
}

std::string_view artefactsKeptName(ArtefactsKept kept) { return kept == ArtefactsKept::All ? "all" : "failed"; }

std::string traceFileName(bool compressed) {
    return std::string(kTraceFile) + (compressed ? std::string(kCompressedSuffix) : std::string());
}

std::string waveformsFileName(bool compressed) {
    return std::string(kWaveformsFile) + (compressed ? std::string(kCompressedSuffix) : std::string());
}

std::string removeBulkyArtefacts(const QString& runDir) {
    std::string failed;
    for (const std::string_view name : kBulkyArtefacts) {
        QFile file(inDir(runDir, name));
        // A missing file counts as done. A failed removal is noted and the loop goes on to the
        // rest.
        if (!plainFile(file.fileName()) || file.remove()) continue;
        failed += (failed.empty() ? "" : "; ") + file.fileName().toStdString() + ": " + file.errorString().toStdString();
    }
    return failed;
}

std::vector<std::string> artefactsIn(const QString& runDir) {
    std::vector<std::string> present;
    for (const std::string_view name : kRunArtefacts)
        if (plainFile(inDir(runDir, name))) present.emplace_back(name);
    return present;
}

}  // namespace tb::run
