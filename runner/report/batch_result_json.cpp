/*
 * Turns a batch into JSON and back, and saves and loads that JSON as a file. Saving runs through
 * toJson() into writeOutputFile(); loading opens, measures and parses the file before
 * batchFromJson() rebuilds the batch. The controllers, totals and clock are written for whoever
 * reads the file and are not read back, since the batch derives them from its runs. Errors travel
 * outwards as text, the outer functions putting the file's path before the inner message.
 */
#include "runner/report/batch_result_json.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <iterator>

#include "runner/files/output_file.h"
#include "runner/files/regular_file.h"
#include "runner/report/scenario_result_json.h"

namespace tb::run {

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The constant false lets a caller report and fail in one expression, as in `ok || fail(error,
// why)`. A null `error` drops the message.
bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

// Enough for thousands of runs; anything far larger is not a file of ours.
constexpr qint64 kMaxResultsSize = 256 * 1024 * 1024;

// The file's "format-version" when this version reads it; 0, with why, when not.
int formatVersionOf(const QJsonObject& json, QString* error) {
    const QJsonValue version = json.value("format-version");
    const int formatVersion = version.toInt();
    // Comparing the double with the int turns down a fraction such as 2.5, and isDouble() a
    // version written as text. Since 0 is the return value for failure, the oldest version read
    // has to stay above 0.
    if (version.isDouble() && version.toDouble() == formatVersion && formatVersion >= kOldestResultFormatVersion &&
        formatVersion <= kResultsFormatVersion)
        return formatVersion;
    fail(error, QStringLiteral("\"format-version\" %1 is not one this version reads (%2 to %3)")
                    .arg(version.toVariant().toString())
                    .arg(kOldestResultFormatVersion)
                    .arg(kResultsFormatVersion));
    return 0;
}

// A run's folder as results.json in `folder` names it: relative to that folder.
QJsonObject withRelativeFolder(QJsonObject run, const QString& folder) {
    // `run` is a copy, so the caller's object keeps its path. With folder /out, a run in /out/a is
    // written as "a".
    const QString dir = run.value("output-dir").toString();
    if (!folder.isEmpty() && !dir.isEmpty()) run.insert("output-dir", QDir(folder).relativeFilePath(dir));
    return run;
}

// A run's folder as read from results.json in `folder`: a relative one taken from there.
void resolveFolder(ScenarioResult& r, const QString& folder) {
    // An empty outputDir has to stay empty: joined to the folder, it would become the folder
    // itself. With folder /out, "../old/a" is read as /old/a, cleanPath() taking out the "..".
    if (folder.isEmpty() || r.outputDir.empty()) return;
    r.outputDir = QDir::cleanPath(QDir(folder).absoluteFilePath(QString::fromStdString(r.outputDir))).toStdString();
}

// The run list, which results from before it was kept lack. False with why when it is no list.
bool readRunList(const QJsonObject& json, BatchResult& batch, QString* error) {
    // A missing key counts as success and leaves runList empty; only a list that is there but
    // cannot be read fails the whole load.
    if (!json.contains("run-list")) return true;
    QString why;
    batch.runList = runListFromJson(json.value("run-list").toObject(), &why);
    return batch.runList || fail(error, QStringLiteral("\"run-list\": ") + why);
}

}  // namespace

QJsonObject toJson(const BatchResult& batch, const QString& folder) {
    QJsonArray controllers;
    for (const auto& [name, command] : batch.controllers())
        controllers.append(QJsonObject{{"name", qs(name)}, {"command", qs(command)}});
    QJsonObject totals;
    const std::vector<int> counts = batch.totals();
    // counts[i] belongs to kAllVerdicts[i], the order totals() keeps. A verdict that no scenario
    // had is written too, with 0.
    for (std::size_t i = 0; i < counts.size(); ++i) totals.insert(qs(verdictName(kAllVerdicts[i])), counts[i]);
    QJsonArray scenarios;
    for (const RepeatSummary& s : batch.scenarios) {
        QJsonArray runs;
        for (const ScenarioResult& r : s.runs()) runs.append(withRelativeFolder(toJson(r), folder));
        const ScenarioResult& first = s.representative();
        scenarios.append(QJsonObject{
            {"name", qs(first.name)},
            {"file", qs(first.file)},
            {"controller-name", qs(first.controllerName)},
            {"verdict", qs(verdictName(s.verdict()))},
            {"runs", runs},
        });
    }
    QJsonObject json{
        {"format", kResultsFormat},
        {"format-version", kResultsFormatVersion},
        {"version", qs(batch.version)},
        {"started", qs(batch.started)},
        {"wall-seconds", batch.wallSeconds},
        {"clock", qs(batch.clock())},
        {"controllers", controllers},
        {"totals", totals},
        {"scenarios", scenarios},
    };
    if (batch.runList) json.insert("run-list", toJson(*batch.runList));
    return json;
}

std::optional<BatchResult> batchFromJson(const QJsonObject& json, QString* error, const QString& folder) {
    // The format is checked before the version, so that some other JSON file is reported as the
    // wrong kind of file and not as an unreadable version.
    if (json.value("format").toString() != QLatin1String(kResultsFormat)) {
        fail(error, QStringLiteral("not the results of tracker-bench-run (no \"format\": \"%1\")").arg(kResultsFormat));
        return std::nullopt;
    }
    const int formatVersion = formatVersionOf(json, error);
    if (!formatVersion) return std::nullopt;
    BatchResult batch;
    batch.version = json.value("version").toString().toStdString();
    batch.started = json.value("started").toString().toStdString();
    batch.wallSeconds = json.value("wall-seconds").toDouble();
    if (!json.value("scenarios").isArray()) {
        fail(error, QStringLiteral("\"scenarios\" is not a list"));
        return std::nullopt;
    }
    for (const auto entry : json.value("scenarios").toArray()) {
        const QJsonValue runs = entry.toObject().value("runs");
        // Turned down before a summary is made, because the name, controller and verdict of the
        // rebuilt scenario all come from its runs; the entry's own name serves only in messages.
        if (!runs.isArray() || runs.toArray().isEmpty()) {
            fail(error, QStringLiteral("a scenario has no \"runs\""));
            return std::nullopt;
        }
        const QString name = entry.toObject().value("name").toString();
        std::vector<ScenarioResult> results;
        for (const auto run : runs.toArray()) {
            QString why;
            // The file's version goes along with each run, so that the runs of an older file are
            // read by that version's rules. One unreadable run fails the whole batch.
            auto r = fromJson(run.toObject(), &why, formatVersion);
            if (!r) {
                fail(error, QStringLiteral("a run of '%1': %2").arg(name, why));
                return std::nullopt;
            }
            resolveFolder(*r, folder);
            results.push_back(std::move(*r));
        }
        // The scenario's verdict over its runs is made again from them; a name that is none
        // says the file was not written by a runner that reads as this one.
        const QJsonValue verdict = entry.toObject().value("verdict");
        const auto known = [&](const QString& v) {
            return std::any_of(std::begin(kAllVerdicts), std::end(kAllVerdicts),
                               [&](ScenarioResult::Verdict k) { return v == qs(verdictName(k)); });
        };
        // An absent verdict is accepted; a null, a number or an unknown name is not.
        if (!verdict.isUndefined() && !(verdict.isString() && known(verdict.toString()))) {
            fail(error, QStringLiteral("the verdict of '%1' is not one: %2").arg(name, verdict.toVariant().toString()));
            return std::nullopt;
        }
        RepeatSummary summary(std::move(results));
        // Comparisons match a scenario by its name and its controller's: a second entry for the
        // same pair could only be dropped or confused with the first.
        const ScenarioResult& own = summary.representative();
        // Only the name and the controller's name count, not the file: "steady" with controllers a
        // and b gives two valid entries, while a second "steady" with a is refused even if it came
        // from another scenario file.
        for (const RepeatSummary& other : batch.scenarios)
            if (other.representative().name == own.name && other.representative().controllerName == own.controllerName) {
                fail(error, QStringLiteral("the scenario '%1' is in it twice").arg(qs(nameWithController(own.name, own.controllerName))));
                return std::nullopt;
            }
        batch.scenarios.push_back(std::move(summary));
    }
    if (!readRunList(json, batch, error)) return std::nullopt;
    return batch;
}

bool saveBatchResult(const QString& path, const BatchResult& batch, QString* error) {
    QString why;
    // Taken as an absolute path, so that the runs' folders are made relative to where the file
    // really lies even when `path` is relative to the working directory.
    const QString folder = QFileInfo(path).absolutePath();
    return writeOutputFile(path, QJsonDocument(toJson(batch, folder)).toJson(), &why) || fail(error, path + ": " + why);
}

std::optional<BatchResult> loadBatchResult(const QString& path, QString* error) {
    const QString file = QFileInfo(path).isDir() ? QDir(path).filePath(QStringLiteral("results.json")) : path;
    QFile in;
    QString why;
    if (!openRegularToRead(in, file, /*followLinks=*/true, &why)) {
        fail(error, file + ": " + why);
        return std::nullopt;
    }
    // Checked before readAll(), which would otherwise bring a file of any size into memory. A file
    // of exactly kMaxResultsSize bytes still passes.
    if (in.size() > kMaxResultsSize) {
        fail(error, file + ": too large for the results of a run");
        return std::nullopt;
    }
    const auto json = jsonObjectOf(in.readAll(), &why);
    if (!json) {
        fail(error, file + ": " + why);
        return std::nullopt;
    }
    // The folder comes from `file`, not `path`: when `path` is the folder /out, its own
    // absolutePath() is "/", and each relative run folder would resolve one level too high.
    auto batch = batchFromJson(*json, &why, QFileInfo(file).absolutePath());
    if (!batch) fail(error, file + ": " + why);
    return batch;
}

}  // namespace tb::run
