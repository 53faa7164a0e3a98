/*
 * Turns a ScenarioResult into JSON and back through one table, kFields, whose rows pair a key with
 * the functions that write and read it. Most rows take these from the Codec of the member's type,
 * and the codecs of lists build on readList, readObject and the codecs of their parts. Saving runs
 * toJson and adds the format's two keys; loading runs jsonObjectOf, then fromJson. The first value
 * that cannot be read ends the reading: its message goes up through `error`, and no partial result
 * is returned.
 */
#include "runner/report/scenario_result_json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <array>
#include <cmath>
#include <limits>

#include "runner/figures/figure_table.h"
#include "runner/files/output_file.h"

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;
using Kind = ResultFieldKind;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Returns false whatever happens, so that a caller can set the message and give up in one
// `return`. `error` may be null when no message is wanted.
bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

// "\"name\" is a number where a string is wanted".
bool wrongType(QString* error, const QString& what, const QJsonValue& v, const char* wanted) {
    // An absent key comes here too, since jsonTypeName calls it "missing": the message is then
    // "mark" is missing where a string is wanted.
    return fail(error, what + QStringLiteral(" is ") + jsonTypeName(v) + QStringLiteral(" where ") +
                           QLatin1String(wanted) + QStringLiteral(" is wanted"));
}

QString quoted(std::string_view key) { return '"' + QString::fromUtf8(key.data(), qsizetype(key.size())) + '"'; }

// Compares with verdictName, which also writes the name, so the two directions cannot drift apart.
// The match is exact, and an unknown name gives nullopt.
std::optional<Verdict> verdictByName(std::string_view name) {
    for (const Verdict v : kAllVerdicts)
        if (verdictName(v) == name) return v;
    return std::nullopt;
}

// Infinities become null as well, so they come back as NaN and not as what they were.
QJsonValue numberOrNull(double v) { return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null); }

// Null is accepted, an absent key is not: QJsonObject::value gives Undefined for it, which is
// neither a double nor null. On failure `into` keeps its value.
bool readNumberOrNull(const QJsonValue& v, double& into, const QString& what, QString* error) {
    if (!v.isDouble() && !v.isNull()) return wrongType(error, what, v, "a number or null");
    into = v.isDouble() ? v.toDouble() : std::numeric_limits<double>::quiet_NaN();
    return true;
}

bool readString(const QJsonValue& v, std::string& into, const QString& what, QString* error) {
    if (!v.isString()) return wrongType(error, what, v, "a string");
    into = v.toString().toStdString();
    return true;
}

// The reading and writing of one type of field. `what` names the field in a message.
template <typename T>
struct Codec;

// Each specialization offers `kind`, `write` and `read`, the names that field() relies on. The
// primary template has no body, so a member whose type has no codec does not compile.
template <>
struct Codec<std::string> {
    static constexpr Kind kind = Kind::Text;
    static QJsonValue write(const std::string& s) { return qs(s); }
    static bool read(const QJsonValue& v, std::string& into, const QString& what, QString* error) {
        return readString(v, into, what, error);
    }
};

template <>
struct Codec<int> {
    static constexpr Kind kind = Kind::WholeNumber;
    // Far beyond any step or line, and well within an int.
    static constexpr double kLimit = 1e9;
    static QJsonValue write(int n) { return n; }
    static bool read(const QJsonValue& v, int& into, const QString& what, QString* error) {
        if (!v.isDouble()) return wrongType(error, what, v, "a whole number");
        // Checked before toInt, which gives 0 for a number that is not whole or does not fit an
        // int. So 3.5 and 2e9 are refused here, while 12.0 passes as 12.
        if (v.toDouble() != std::trunc(v.toDouble()) || std::fabs(v.toDouble()) > kLimit)
            return fail(error, what + QStringLiteral(" is %1, not a whole number of a step or line").arg(v.toDouble()));
        into = v.toInt();
        return true;
    }
};

template <>
struct Codec<double> {
    static constexpr Kind kind = Kind::Number;
    static QJsonValue write(double d) { return d; }
    static bool read(const QJsonValue& v, double& into, const QString& what, QString* error) {
        if (!v.isDouble()) return wrongType(error, what, v, "a number");
        into = v.toDouble();
        return true;
    }
};

template <>
struct Codec<Verdict> {
    static constexpr Kind kind = Kind::Verdict;
    static QJsonValue write(Verdict v) { return qs(std::string(verdictName(v))); }
    static bool read(const QJsonValue& v, Verdict& into, const QString& what, QString* error) {
        std::string name;
        // A value can fail in two ways, by not being a string or by naming no verdict; `into` is
        // set only after both checks.
        if (!readString(v, name, what, error)) return false;
        const auto verdict = verdictByName(name);
        if (!verdict) return fail(error, what + QStringLiteral(" '%1' is not a verdict").arg(qs(name)));
        into = *verdict;
        return true;
    }
};

// A list whose entries `readOne` reads, each named in a message by its place from 1.
template <typename T, typename ReadOne>
bool readList(const QJsonValue& v, std::vector<T>& into, const QString& what, QString* error, ReadOne readOne) {
    // Entries are appended to what `into` already holds, and those read before a bad entry stay in
    // it. That does no harm in fromJson, which drops the whole result on a failure.
    if (!v.isArray()) return wrongType(error, what, v, "a list");
    int place = 0;
    for (const auto entry : v.toArray()) {
        T one{};
        // The place is raised before it is used, so the first entry is 1: a bad second artefact is
        // reported as "artefacts" entry 2.
        if (!readOne(entry, one, what + QStringLiteral(" entry %1").arg(++place), error)) return false;
        into.push_back(std::move(one));
    }
    return true;
}

// The fields of an entry that must be an object: `readFields` reads them.
template <typename ReadFields>
bool readObject(const QJsonValue& v, const QString& what, QString* error, ReadFields readFields) {
    // Must come before toObject, which gives an empty object for any other type; the message would
    // then blame a missing field instead of the entry itself.
    if (!v.isObject()) return wrongType(error, what, v, "an object");
    return readFields(v.toObject());
}

template <>
struct Codec<std::vector<std::string>> {
    static constexpr Kind kind = Kind::Texts;
    static QJsonValue write(const std::vector<std::string>& list) {
        QJsonArray a;
        for (const auto& s : list) a.append(qs(s));
        return a;
    }
    static bool read(const QJsonValue& v, std::vector<std::string>& into, const QString& what, QString* error) {
        // readString already has the parameters that readList expects of `readOne`, so it is
        // passed as it is.
        return readList(v, into, what, error, readString);
    }
};

template <>
struct Codec<Figures> {
    static constexpr Kind kind = Kind::Figures;
    static QJsonValue write(const Figures& list) {
        QJsonArray figures;
        // A list of objects keeps the figures in their order; a QJsonObject keyed by name would
        // sort them.
        for (const auto& [name, value] : list) figures.append(QJsonObject{{"name", qs(name)}, {"value", numberOrNull(value)}});
        return figures;
    }
    static bool readOne(const QJsonValue& v, std::pair<std::string, double>& into, const QString& what, QString* error) {
        return readObject(v, what, error, [&](const QJsonObject& o) {
            // The name has to be read first, because the value's message quotes it: && builds the
            // right side's text only once into.first is filled. A bad value is then named as
            // "figures" entry 2 (on-sun) "value".
            return readString(o.value("name"), into.first, what + QStringLiteral(" \"name\""), error) &&
                   readNumberOrNull(o.value("value"), into.second, what + QStringLiteral(" (%1) \"value\"").arg(qs(into.first)),
                                    error);
        });
    }
    static bool read(const QJsonValue& v, Figures& into, const QString& what, QString* error) {
        return readList(v, into, what, error, readOne);
    }
};

template <>
struct Codec<std::vector<SegmentResult>> {
    static constexpr Kind kind = Kind::Segments;
    static QJsonValue write(const std::vector<SegmentResult>& list) {
        QJsonArray segments;
        for (const SegmentResult& s : list)
            segments.append(QJsonObject{{"mark", qs(s.mark)},
                                        {"figures", Codec<Figures>::write(s.figures)},
                                        {"in-conditions", Codec<std::vector<std::string>>::write(s.inConditions)}});
        return segments;
    }
    static bool readOne(const QJsonValue& v, SegmentResult& into, const QString& what, QString* error) {
        return readObject(v, what, error, [&](const QJsonObject& o) {
            // All three keys must be there, even when a list is empty, which is written as [].
            // Each nested codec gets a longer `what`, so a message tells the whole path, such as
            // "segments" entry 2 "figures" entry 1.
            return readString(o.value("mark"), into.mark, what + QStringLiteral(" \"mark\""), error) &&
                   Codec<Figures>::read(o.value("figures"), into.figures, what + QStringLiteral(" \"figures\""), error) &&
                   Codec<std::vector<std::string>>::read(o.value("in-conditions"), into.inConditions,
                                                         what + QStringLiteral(" \"in-conditions\""), error);
        });
    }
    static bool read(const QJsonValue& v, std::vector<SegmentResult>& into, const QString& what, QString* error) {
        return readList(v, into, what, error, readOne);
    }
};

// {"on-sun": "-0.05", "error-median": "+20%"}: each signed as the reports show it.
template <>
struct Codec<std::vector<FigureTolerance>> {
    static constexpr Kind kind = Kind::Tolerances;
    static QJsonValue write(const std::vector<FigureTolerance>& tolerances) {
        QJsonObject map;
        // The same betterWay(figure) goes to toleranceText here and to parseTolerance in read, so
        // that a text is written and understood for the same direction. If a figure is listed
        // twice the later tolerance replaces the earlier, as a map has one value for each key.
        for (const FigureTolerance& t : tolerances) map.insert(qs(t.figure), qs(toleranceText(t.tolerance, betterWay(t.figure))));
        return map;
    }
    static bool read(const QJsonValue& v, std::vector<FigureTolerance>& into, const QString& what, QString* error) {
        if (!v.isObject()) return wrongType(error, what, v, "a map");
        const QJsonObject map = v.toObject();
        // A QJsonObject is walked in the order of its keys, so the tolerances come back sorted by
        // figure, whatever their order was when written.
        for (auto it = map.begin(); it != map.end(); ++it) {
            const QString of = what + QStringLiteral(" of '%1'").arg(it.key());
            std::string text;
            if (!readString(it.value(), text, of, error)) return false;
            const std::string figure = it.key().toStdString();
            const auto t = parseTolerance(text, betterWay(figure));
            if (!t) return fail(error, of + QStringLiteral(" '%1' is not a tolerance of that figure").arg(qs(text)));
            into.push_back({figure, *t});
        }
        return true;
    }
};

template <>
struct Codec<std::vector<FigureChange>> {
    static constexpr Kind kind = Kind::Changes;
    static QJsonValue write(const std::vector<FigureChange>& changes) {
        QJsonArray list;
        for (const FigureChange& c : changes)
            list.append(QJsonObject{{"figure", qs(c.figure)}, {"before", numberOrNull(c.before)}, {"after", numberOrNull(c.after)},
                                    {"allowed", qs(c.allowed)}, {"regressed", c.regressed}});
        return list;
    }
    static bool readOne(const QJsonValue& v, FigureChange& into, const QString& what, QString* error) {
        return readObject(v, what, error, [&](const QJsonObject& o) {
            const QJsonValue regressed = o.value("regressed");
            if (!readString(o.value("figure"), into.figure, what + QStringLiteral(" \"figure\""), error) ||
                !readNumberOrNull(o.value("before"), into.before, what + QStringLiteral(" \"before\""), error) ||
                !readNumberOrNull(o.value("after"), into.after, what + QStringLiteral(" \"after\""), error) ||
                !readString(o.value("allowed"), into.allowed, what + QStringLiteral(" \"allowed\""), error))
                return false;
            // Checked by hand because toBool gives false for a missing or mistyped value, which
            // would pass for a change that did not regress.
            if (!regressed.isBool()) return wrongType(error, what + QStringLiteral(" \"regressed\""), regressed, "true or false");
            into.regressed = regressed.toBool();
            return true;
        });
    }
    static bool read(const QJsonValue& v, std::vector<FigureChange>& into, const QString& what, QString* error) {
        return readList(v, into, what, error, readOne);
    }
};

// One row of the table: a field's key, and how it is written and read.
struct Field {
    ResultField info;
    QJsonValue (*write)(const ScenarioResult&);
    bool (*read)(const QJsonValue&, ScenarioResult&, const QString& what, QString* error);  // null: never read
};

template <auto Member>
constexpr Field field(std::string_view key, bool required = false) {
    using T = std::remove_cvref_t<decltype(std::declval<ScenarioResult>().*Member)>;
    // The lambdas capture nothing, so they convert to the plain function pointers of Field; Member
    // is a template argument, which gives each row functions of its own. T, the member's type
    // without const or reference, chooses the codec.
    return {{key, Codec<T>::kind, required},
            [](const ScenarioResult& r) { return Codec<T>::write(r.*Member); },
            [](const QJsonValue& v, ScenarioResult& r, const QString& what, QString* error) {
                return Codec<T>::read(v, r.*Member, what, error);
            }};
}

// Rows are read in this order, so of several bad fields the first one here is reported. Only
// "verdict" is required; another absent key leaves its member as a default ScenarioResult has it.
// "speed-up" has no reader because speedUp() computes it from the result.
const std::array kFields{
    field<&ScenarioResult::name>("name"),
    field<&ScenarioResult::file>("file"),
    field<&ScenarioResult::description>("description"),
    field<&ScenarioResult::controller>("controller"),
    field<&ScenarioResult::controllerName>("controller-name"),
    field<&ScenarioResult::verdict>("verdict", true),
    field<&ScenarioResult::clock>("clock"),
    field<&ScenarioResult::wallSeconds>("wall-seconds"),
    field<&ScenarioResult::simulatedSeconds>("simulated-seconds"),
    Field{{"speed-up", Kind::Derived, false}, [](const ScenarioResult& r) { return numberOrNull(r.speedUp()); }, nullptr},
    field<&ScenarioResult::figures>("figures"),
    field<&ScenarioResult::segments>("segments"),
    // As the console counts steps, from 1; 0 when none failed. Read back as the step's index.
    Field{{"failed-step", Kind::WholeNumber, false},
          [](const ScenarioResult& r) { return QJsonValue(r.failedStep < 0 ? 0 : r.failedStep + 1); },
          [](const QJsonValue& v, ScenarioResult& r, const QString& what, QString* error) {
              // Stores the number as the file has it, 3 for the third step. This reader is not
              // told the format's version, so fromJson makes it the index 2 afterwards.
              return Codec<int>::read(v, r.failedStep, what, error);
          }},
    field<&ScenarioResult::failedLine>("failed-line"),
    field<&ScenarioResult::message>("message"),
    field<&ScenarioResult::failureKind>("failure-kind"),
    field<&ScenarioResult::outputDir>("output-dir"),
    field<&ScenarioResult::artefacts>("artefacts"),
    field<&ScenarioResult::faults>("faults"),
    field<&ScenarioResult::tolerances>("tolerances"),
    field<&ScenarioResult::baseline>("baseline"),
    field<&ScenarioResult::baselineChanges>("baseline-changes"),
};

// Has to stay below kFields, since variables of one source file are initialized from top to
// bottom. The copy is needed because a span wants the ResultField values side by side, and in
// kFields the function pointers lie between them.
const std::array<ResultField, kFields.size()> kFieldInfo = [] {
    std::array<ResultField, kFields.size()> info{};
    for (std::size_t i = 0; i < kFields.size(); ++i) info[i] = kFields[i].info;
    return info;
}();

}  // namespace

std::span<const ResultField> resultFields() { return kFieldInfo; }

QString jsonTypeName(const QJsonValue& v) {
    switch (v.type()) {
        case QJsonValue::Null: return QStringLiteral("null");
        case QJsonValue::Bool: return QStringLiteral("true or false");
        case QJsonValue::Double: return QStringLiteral("a number");
        case QJsonValue::String: return QStringLiteral("a string");
        case QJsonValue::Array: return QStringLiteral("a list");
        case QJsonValue::Object: return QStringLiteral("an object");
        case QJsonValue::Undefined: break;
    }
    return QStringLiteral("missing");
}

std::optional<QJsonObject> jsonObjectOf(const QByteArray& bytes, QString* error) {
    // Looked for before parsing, so that the message names the NUL byte and its offset, whatever
    // the parser would make of it.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        fail(error, QStringLiteral("not JSON: a NUL byte at offset %1").arg(nul));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fail(error, QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
        return std::nullopt;
    }
    // Text such as [1, 2] gets this far: it parses, but its top is a list and has no keys to look
    // up.
    if (!doc.isObject()) {
        fail(error, QStringLiteral("not a JSON object"));
        return std::nullopt;
    }
    return doc.object();
}

QJsonObject toJson(const ScenarioResult& r) {
    QJsonObject json;
    // Each row is written, even when its value is empty or unknown. The length goes along with the
    // key because a string_view need not end in a NUL.
    for (const Field& f : kFields) json.insert(QLatin1String(f.info.key.data(), qsizetype(f.info.key.size())), f.write(r));
    return json;
}

// Keys without a row, such as "format", are passed over. The version matters only for
// "failed-step" at the end: from version 2 on, 3 becomes index 2 and 0 becomes -1, while a version
// 1 number stays as read. When that key is absent the default must not be shifted, hence the check
// that it is there.
std::optional<ScenarioResult> fromJson(const QJsonObject& json, QString* error, int formatVersion) {
    ScenarioResult r;
    for (const Field& f : kFields) {
        const QString key = QLatin1String(f.info.key.data(), qsizetype(f.info.key.size()));
        const QJsonValue v = json.value(key);
        // Absent and null differ: an absent optional key is skipped, but a null goes to the row's
        // reader like any other value.
        if (v.isUndefined()) {
            if (!f.info.required) continue;
            fail(error, quoted(f.info.key) + QStringLiteral(" is missing"));
            return std::nullopt;
        }
        // A row without a reader is passed over whatever its value is, even one of the wrong type.
        if (f.read && !f.read(v, r, quoted(f.info.key), error)) return std::nullopt;
    }
    // The step's number made its index again; version 1 wrote the index.
    if (formatVersion >= 2 && json.contains(QLatin1String("failed-step"))) r.failedStep = r.failedStep > 0 ? r.failedStep - 1 : -1;
    return r;
}

bool saveScenarioResult(const QString& path, const ScenarioResult& r, QString* error) {
    QString why;
    QJsonObject json = toJson(r);
    // Added here and not in toJson, because they describe the file and have no member in
    // ScenarioResult.
    json.insert(QLatin1String("format"), QLatin1String(kResultFormat));
    json.insert(QLatin1String("format-version"), kResultFormatVersion);
    // The right side of || runs only when the writing failed; it puts the path before the reason
    // and makes the result false.
    return writeOutputFile(path, QJsonDocument(json).toJson(), &why) || fail(error, path + QStringLiteral(": ") + why);
}

std::optional<ScenarioResult> loadScenarioResult(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    // A result is a few kilobytes; anything far larger is not one.
    constexpr qint64 kMaxResultSize = 16 * 1024 * 1024;
    // Asked before readAll, which would bring the whole file into memory. A file of exactly
    // 16777216 bytes still passes.
    if (file.size() > kMaxResultSize) {
        fail(error, path + QStringLiteral(": too large for a result"));
        return std::nullopt;
    }
    QString why;
    const auto json = jsonObjectOf(file.readAll(), &why);
    // The version must be known before the fields are read. One that is absent or not a number
    // counts as 1; the 0 is never used, since fromJson does not run without an object.
    const int formatVersion = json ? json->value(QLatin1String("format-version")).toInt(kOldestResultFormatVersion) : 0;
    auto r = json ? fromJson(*json, &why, formatVersion) : std::nullopt;
    // Serves both steps, as `why` comes from jsonObjectOf or from fromJson: after the path it may
    // read: not a result: "verdict" is missing.
    if (!r) fail(error, path + QStringLiteral(": not a result: ") + why);
    return r;
}

}  // namespace tb::run
