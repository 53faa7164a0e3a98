#pragma once
// results.json: a whole invocation in one file in --out, for baselines, comparisons and other
// tools. Each run in it is written as the run's own result.json is.

#include <QJsonObject>
#include <QString>
#include <optional>

#include "runner/report/batch_result.h"
#include "runner/report/scenario_result_json.h"

namespace tb::run {

// What the file's "format" says, so that another JSON file is not taken for one.
inline constexpr const char* kResultsFormat = "tracker-bench-results";
inline constexpr int kResultsFormatVersion = kResultFormatVersion;

// With `folder`, the folder results.json is kept in, each run's "output-dir" is written relative
// to it, and read back relative to it (an absolute one, as older files have, stays as it is),
// so that the file and the run folders can be moved together.
QJsonObject toJson(const BatchResult& batch, const QString& folder = {});
std::optional<BatchResult> batchFromJson(const QJsonObject& json, QString* error = nullptr, const QString& folder = {});

// Written whole or not at all.
bool saveBatchResult(const QString& path, const BatchResult& batch, QString* error = nullptr);
// `path` is results.json itself, or the --out folder that holds it.
std::optional<BatchResult> loadBatchResult(const QString& path, QString* error = nullptr);

}  // namespace tb::run
