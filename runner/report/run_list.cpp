/*
 * Describes a batch of runs as a list that shards can share, turns it to and from JSON, and says
 * in words how two lists differ. Runs are numbered by one formula over scenarios, controllers and
 * repeats, and a shard keeps just the numbers it ran. Reading goes in a fixed order: the lists and
 * counts first, then the shard's run numbers, which are checked against the size those give. The
 * read helpers fill one RunList and return false at the first problem, with the reason in the
 * optional error string.
 */
#include "runner/report/run_list.h"

#include <QJsonArray>
#include <algorithm>

namespace tb::run {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Returns false so that a reader can set the reason and leave in one statement; a null error just
// drops the text.
bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

// As many runs as a list of this runner's can hold, and far beyond any class: a larger count is
// no list of ours.
constexpr std::size_t kMostRuns = 10'000'000;
// Together with kMostRuns this keeps the counts well inside an int, which the casts in
// runListFromJson rely on.
constexpr int kMostRepeats = 1000;

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// "scenario 2 ('far', far.yaml)" for a message.
std::string scenarioText(const RunListScenario& s, std::size_t index) {
    return "scenario " + std::to_string(index + 1) + " (" + quoted(s.name) + ", " + s.file + ")";
}

// Walks to the end of the longer list, so a list that is merely a prefix of the other still
// differs. With two entries against three, the first two matching, the third step reports "none"
// against their third entry. An empty string means the lists are equal.
template <typename T, typename Describe>
std::string firstDifference(const std::vector<T>& mine, const std::vector<T>& theirs, const std::string& what,
                            Describe describe) {
    for (std::size_t i = 0; i < std::max(mine.size(), theirs.size()); ++i) {
        if (i < mine.size() && i < theirs.size() && mine[i] == theirs[i]) continue;
        const std::string a = i < mine.size() ? describe(mine[i], i) : "none";
        const std::string b = i < theirs.size() ? describe(theirs[i], i) : "none";
        return "their " + what + " differ: " + a + " against " + b;
    }
    return {};
}

// "--clock lockstep --runxfail", or "none".
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text.empty() ? "none" : text;
}

// Entries are appended as they are checked, so a failure leaves the earlier ones in `into`;
// runListFromJson then drops the whole list.
bool readStrings(const QJsonValue& v, std::vector<std::string>& into, const QString& what, QString* error) {
    if (!v.isArray()) return fail(error, what + QStringLiteral(" is not a list"));
    for (const auto entry : v.toArray()) {
        if (!entry.isString()) return fail(error, what + QStringLiteral(" holds something other than text"));
        into.push_back(entry.toString().toStdString());
    }
    return true;
}

// A whole number from `least` to `most`.
bool readCount(const QJsonObject& json, const char* key, double least, double most, double& into, QString* error) {
    const QJsonValue v = json.value(QLatin1String(key));
    // A missing key or a value that isn't a number becomes -1, and the isDouble test below keeps
    // it from passing as a count.
    into = v.toDouble(-1);
    if (v.isDouble() && into == static_cast<double>(static_cast<long long>(into)) && into >= least && into <= most) return true;
    return fail(error, QStringLiteral("\"%1\" is not a whole number from %2 to %3").arg(QLatin1String(key)).arg(least).arg(most));
}

// An entry that isn't an object converts to an empty one and so fails as lacking its keys. Only
// the type is checked here: an empty name or hash is accepted.
bool readScenarios(const QJsonValue& v, RunList& list, QString* error) {
    if (!v.isArray()) return fail(error, QStringLiteral("\"scenarios\" is not a list"));
    for (const auto entry : v.toArray()) {
        const QJsonObject o = entry.toObject();
        if (!o.value("name").isString() || !o.value("file").isString() || !o.value("sha256").isString())
            return fail(error, QStringLiteral("a scenario lacks its \"name\", \"file\" or \"sha256\""));
        list.scenarios.push_back({o.value("name").toString().toStdString(), o.value("file").toString().toStdString(),
                                  o.value("sha256").toString().toStdString()});
    }
    return true;
}

// An empty array is valid and means each scenario ran with its own controller, which
// controllerSlots() counts as one slot.
bool readControllers(const QJsonValue& v, RunList& list, QString* error) {
    if (!v.isArray()) return fail(error, QStringLiteral("\"controllers\" is not a list"));
    for (const auto entry : v.toArray()) {
        const QJsonObject o = entry.toObject();
        if (!o.value("name").isString() || !o.value("command").isString())
            return fail(error, QStringLiteral("a controller lacks its \"name\" or \"command\""));
        list.controllers.emplace_back(o.value("name").toString().toStdString(), o.value("command").toString().toStdString());
    }
    return true;
}

// Needs the scenarios, controllers and repeat already in `list`, since size() sets the upper
// bound. Each place must be greater than the last one kept, which rules out duplicates as well as
// disorder: 0, 3, 3 fails at the second 3. An empty array passes, as a shard may have run nothing.
bool readShardRuns(const QJsonValue& v, RunList& list, QString* error) {
    if (!v.isArray()) return fail(error, QStringLiteral("\"runs\" is not a list"));
    for (const auto entry : v.toArray()) {
        const double p = entry.toDouble(-1);
        const bool inOrder = list.shardRuns.empty() || p > static_cast<double>(list.shardRuns.back());
        if (!entry.isDouble() || p != static_cast<double>(static_cast<long long>(p)) || p < 0 ||
            p >= static_cast<double>(list.size()) || !inOrder)
            return fail(error, QStringLiteral("\"runs\" holds %1, not a place in the list after the one before it")
                                   .arg(entry.toVariant().toString()));
        list.shardRuns.push_back(static_cast<std::size_t>(p));
    }
    return true;
}

}  // namespace

std::size_t RunList::size() const { return entries() * static_cast<std::size_t>(repeat); }

// With 2 controllers and 3 repeats, scenario 1, controller 0, run 2 stands at (1 * 2 + 0) * 3 + 1
// = 7. entryOf(7) = 2 and runOf(7) = 2 undo it, so the three must change together.
std::size_t RunList::position(std::size_t scenario, std::size_t controller, int run) const {
    return (scenario * controllerSlots() + controller) * static_cast<std::size_t>(repeat) + static_cast<std::size_t>(run - 1);
}

// Each later test runs only while `d` is empty, so just the first difference is told, this list's
// side before the other's. shardIndex and shardRuns are left out because shards of one list differ
// in them. A scenario's file path counts as well as its hash, so the same text under another path
// is a difference.
std::string RunList::differenceFrom(const RunList& other) const {
    std::string d = firstDifference(scenarios, other.scenarios, "scenarios", [](const RunListScenario& s, std::size_t i) {
        return scenarioText(s, i) + " sha256 " + s.sha256.substr(0, 12);
    });
    if (d.empty())
        d = firstDifference(controllers, other.controllers, "controllers", [](const auto& c, std::size_t) {
            // An unnamed controller shows its command alone, without a leading "=".
            return (c.first.empty() ? std::string() : c.first + "=") + c.second;
        });
    if (d.empty() && repeat != other.repeat)
        d = "their --repeat differs: " + std::to_string(repeat) + " against " + std::to_string(other.repeat);
    if (d.empty() && runOptions != other.runOptions)
        d = "their run options differ: " + joined(runOptions) + " against " + joined(other.runOptions);
    if (d.empty() && shardCount != other.shardCount)
        d = "they split it differently: into " + std::to_string(shardCount) + " against " + std::to_string(other.shardCount) +
            " shards";
    return d;
}

QJsonObject toJson(const RunList& list) {
    QJsonArray scenarios, controllers, options, runs;
    for (const RunListScenario& s : list.scenarios)
        scenarios.append(QJsonObject{{"name", qs(s.name)}, {"file", qs(s.file)}, {"sha256", qs(s.sha256)}});
    for (const auto& [name, command] : list.controllers) controllers.append(QJsonObject{{"name", qs(name)}, {"command", qs(command)}});
    for (const std::string& o : list.runOptions) options.append(qs(o));
    // QJsonValue has no constructor for std::size_t, and passing one would be ambiguous among the
    // numeric ones.
    for (const std::size_t p : list.shardRuns) runs.append(static_cast<qint64>(p));
    return QJsonObject{
        {"scenarios", scenarios},
        {"controllers", controllers},
        {"repeat", list.repeat},
        {"run-options", options},
        {"shard", QJsonObject{{"index", list.shardIndex}, {"count", list.shardCount}, {"runs", runs}}},
    };
}

std::optional<RunList> runListFromJson(const QJsonObject& json, QString* error) {
    RunList list;
    double repeat = 0, count = 0, index = 0;
    // Without a shard object this is empty, and the read of "count" below then fails.
    const QJsonObject shard = json.value("shard").toObject();
    // The || chain stops at the first failure, so its message isn't overwritten. "count" comes
    // before "index" because it is the index's upper limit: index 4 of count 3 is refused as not
    // from 1 to 3.
    if (!readScenarios(json.value("scenarios"), list, error) || !readControllers(json.value("controllers"), list, error) ||
        !readStrings(json.value("run-options"), list.runOptions, QStringLiteral("\"run-options\""), error) ||
        !readCount(json, "repeat", 1, kMostRepeats, repeat, error) ||
        !readCount(shard, "count", 1, static_cast<double>(kMostRuns), count, error) ||
        !readCount(shard, "index", 1, count, index, error))
        return std::nullopt;
    list.repeat = static_cast<int>(repeat);
    list.shardCount = static_cast<int>(count);
    list.shardIndex = static_cast<int>(index);
    // size() multiplies by repeat, so this has to follow the assignments above, and it bounds the
    // list before the shard's places are read against it.
    if (list.size() > kMostRuns) {
        fail(error, QStringLiteral("it lists more runs than a runner makes"));
        return std::nullopt;
    }
    if (!readShardRuns(shard.value("runs"), list, error)) return std::nullopt;
    return list;
}

}  // namespace tb::run
