#pragma once
// A run's result as JSON: a run in a child process hands it to the parent as result.json in its
// output directory, and results.json holds each run as its result.json does.

#include <QJsonObject>
#include <QString>
#include <optional>
#include <span>
#include <string_view>

#include "runner/report/scenario_result.h"

namespace tb::run {

// What a field of result.json holds.
enum class ResultFieldKind {
    Text,        // a string
    WholeNumber, // an integer
    Number,      // any number
    Verdict,     // a verdict's name
    Texts,       // a list of strings
    Figures,     // a list of {"name", "value"}, the value a number or null
    Segments,    // a list of {"mark", "figures", "in-conditions"}
    Tolerances,  // a map from a figure's name to its tolerance as the reports show it
    Changes,     // a list of {"figure", "before", "after", "allowed", "regressed"}
    Derived,     // written from other fields, never read: a number or null
};

struct ResultField {
    std::string_view key;
    ResultFieldKind kind;
    bool required;  // a result without it is not one
};

// Every field of result.json, each written and read by the same row.
std::span<const ResultField> resultFields();

// The version of the format of result.json and results.json. Version 2 counts "failed-step" as
// the console does (1 for the first step, 0 when none failed); version 1 counted from 0 (-1 for
// none) and is still read, so that older baselines still compare.
inline constexpr int kResultFormatVersion = 2;
inline constexpr int kOldestResultFormatVersion = 1;
// What a run's result.json says it is.
inline constexpr const char* kResultFormat = "tracker-bench-result";

// JSON has no NaN: a figure that is not known is written as null and read back as NaN.
QJsonObject toJson(const ScenarioResult& r);
std::optional<ScenarioResult> fromJson(const QJsonObject& json, QString* error = nullptr,
                                       int formatVersion = kResultFormatVersion);

// What a JSON value is, as a message names it: "a string", "null", "a list".
QString jsonTypeName(const QJsonValue& v);

// Why `bytes` cannot be a JSON file's text: a NUL byte in it, or JSON's own parse error; the
// document when it is an object.
std::optional<QJsonObject> jsonObjectOf(const QByteArray& bytes, QString* error);

// result.json of a run, written whole or not at all: the result's fields with "format" and
// "format-version". One without them is read as version 1.
bool saveScenarioResult(const QString& path, const ScenarioResult& r, QString* error = nullptr);
std::optional<ScenarioResult> loadScenarioResult(const QString& path, QString* error = nullptr);

}  // namespace tb::run
