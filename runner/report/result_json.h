#pragma once
// A run's result as JSON: a run in a child process hands it to the parent as result.json in its
// output directory.

#include <QJsonObject>
#include <QString>
#include <optional>

#include "runner/report/scenario_result.h"

namespace tb::run {

// JSON has no NaN: a figure that is not known is written as null and read back as NaN.
QJsonObject toJson(const ScenarioResult& r);
std::optional<ScenarioResult> fromJson(const QJsonObject& json, QString* error = nullptr);

// result.json of a run, written whole or not at all.
bool saveScenarioResult(const QString& path, const ScenarioResult& r, QString* error = nullptr);
std::optional<ScenarioResult> loadScenarioResult(const QString& path, QString* error = nullptr);

}  // namespace tb::run
