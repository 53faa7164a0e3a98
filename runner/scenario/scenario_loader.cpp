/*
 * Turns the text of a scenario file into a checked Scenario. loadScenario() reads the file and
 * passes it to loadScenarioText(), which has yaml-cpp parse it, insists on one document and gives
 * its root to a Loader. The Loader finds the reader of each top-level key in a table; the readers
 * fill one shared Scenario and their mistakes gather in one list. What hangs on several keys or on
 * the command line (marks, overrides, the link) is settled only after every key is read, so it
 * does not depend on their order in the file.
 */
#include "runner/scenario/scenario_loader.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <span>
#include <climits>
#include <iterator>
#include <set>
#include <string>
#include <stdexcept>
#include <vector>

#include "runner/scenario/mistake_list.h"
#include "runner/scenario/scenario_error.h"
#include "runner/scenario/step_table.h"
#include "runner/text/text.h"
#include "runner/scenario/variables.h"
#include "runner/scenario/yaml_nesting.h"
#include "runner/scenario/yaml_values.h"

namespace tb::run {

namespace fs = std::filesystem;

namespace {

// The first line, up to `lastLine`, whose indentation holds a tab; 0 if none. YAML indents with
// spaces only, and its parser says so only as some other fault further on.
int firstTabIndentedLine(std::string_view yaml, int lastLine) {
    // For "a:" followed by a line that starts with a tab this gives 2. A tab after other text, as
    // between a key and its value, does not count, since the first character that is not a space
    // ends the indentation.
    int line = 1;
    bool inIndentation = true;
    for (const char c : yaml) {
        // A tab further on than the parser's complaint cannot be its cause.
        if (line > lastLine) break;
        if (c == '\n') {
            ++line;
            inIndentation = true;
        } else if (c == '\t' && inIndentation) {
            return line;
        } else if (c != ' ') {
            inIndentation = false;
        }
    }
    return 0;
}

// Checks one scenario document and builds the Scenario from it. A mistake in one key or one step
// is kept and the next one read; only once all are read does the load fail, with every mistake.
class Loader {
public:
    Loader(std::string_view source, const fs::path& file, const LoadOptions& options)
        : values_(source, file.string()), options_(options), steps_{values_, baseDirectoryOf(file), mistakes_} {
        scenario_.file = file;
    }

    // Goes once per Loader: the finished Scenario is moved out at the end. The checks here and in
    // the readers count on fail() not returning, as the lines after it use what was just checked.
    Scenario run(const YAML::Node& root) {
        if (root.IsNull()) values_.fail(root, "the file has no scenario in it");
        if (!root.IsMap()) values_.fail(root, "a scenario is a map of keys (name, steps, ...), not " + typeName(root));
        std::set<std::string> given, wrong;
        // `wrong` holds the keys whose reader threw. A bad step or baseline entry does not put its
        // key there, because those readers keep such mistakes in mistakes_ themselves and return
        // normally.
        const bool keysRight = values_.forEachKey(root, "scenario", keyNames(), [&](const std::string& key, const YAML::Node& k, const YAML::Node& v) {
            given.insert(key);
            if (!mistakes_.attempt([&] { (this->*keyRow(key).read)(v, k); })) wrong.insert(key);
        }, &mistakes_);
        // A key with a wrong value was named already, and a wrong key may be the one missing.
        if (keysRight && !given.contains("name")) mistakes_.attempt([&] { values_.fail(root, "the scenario has no 'name'"); });
        if (keysRight && !given.contains("steps"))
            mistakes_.attempt([&] { values_.fail(root, "the scenario has no 'steps' (write 'steps: []' for none)"); });
        // With a mark step wrong, the marks that conditions name are not all known.
        if (!markStepWrong_) bindMarks();
        // The command line's settings replace the file's only now, after the file's own were read,
        // so a malformed answer-timeout fails the load even when an override is given.
        if (options_.controller) scenario_.controller = options_.controller;
        if (options_.clock) scenario_.clock = *options_.clock;
        if (options_.answerTimeout) scenario_.answerTimeout = *options_.answerTimeout;
        if (options_.runTimeout) scenario_.runTimeoutGiven = *options_.runTimeout;
        if (options_.link) scenario_.link = *options_.link;
        if (options_.runExpectedFailures) scenario_.expectFailure = false;
        // After a wrong 'link' the scenario still has the default, files, and a controller with
        // {port} would be blamed for not matching a link nobody chose. A link from the command
        // line settles the question, so the check can go ahead.
        if (!wrong.contains("link") || options_.link) mistakes_.attempt([&] { checkLink(); });
        // Comes after the last check, so that link mistakes are named together with the others and
        // no Scenario with a mistake in it is returned.
        mistakes_.throwAny();
        // scenario_ is a member, not a local variable, so without std::move it would be copied.
        return std::move(scenario_);
    }

private:
    // The keys of a scenario, each with what reads its value, in the order messages list them.
    struct KeyRow {
        std::string_view name;
        void (Loader::*read)(const YAML::Node& value, const YAML::Node& key);
    };
    // The bound is left open here and fixed by the definition below the class, so keyNames(),
    // which needs the table's size, has to be defined after that.
    static const KeyRow kKeys[];
    static std::span<const std::string_view> keyNames();

    static const KeyRow& keyRow(std::string_view key);

    void name(const YAML::Node& v, const YAML::Node& k) { scenario_.name = values_.line(v, "name", k); }
    void description(const YAML::Node& v, const YAML::Node& k) {
        // A bare 'description:' is null in YAML and counts as an empty description, not as a
        // mistake.
        scenario_.description = v.IsNull() ? std::string() : values_.text(v, "description", k);
    }
    void sunSpeed(const YAML::Node& v, const YAML::Node& k) {
        scenario_.sunSpeed = values_.wholeNumber(v, "sun-speed", k, kMinSunSpeed, kMaxSunSpeed);
    }
    void clock(const YAML::Node& v, const YAML::Node& k) {
        const std::string name = values_.scalar(v, "clock", k);
        const std::optional<RunClock> c = clockByName(name);
        if (!c) values_.fail(v, k, "unknown clock " + inQuotes(name) + "; the clocks are 'real' and 'lockstep'");
        scenario_.clock = *c;
    }
    void link(const YAML::Node& v, const YAML::Node& k) {
        const std::string name = values_.scalar(v, "link", k);
        const std::optional<LinkKind> link = linkByName(name);
        if (!link) values_.fail(v, k, "unknown link " + inQuotes(name) + "; the links are 'files', 'modbus' and 'modbus-rtu'");
        scenario_.link = *link;
        // Kept for checkLink(), which may still object to a link with a valid name once the
        // controller is known.
        scenario_.linkPos = values_.pos(v, k);
    }
    // parseAnswerTimeout() knows neither file nor place, and its std::invalid_argument is not
    // among what MistakeList::attempt() catches. Unless it were turned into a failure at this
    // value, it would end the load at once and lose the mistakes gathered so far. runTimeout()
    // does the same.
    void answerTimeout(const YAML::Node& v, const YAML::Node& k) {
        try {
            scenario_.answerTimeout = parseAnswerTimeout(values_.scalar(v, "answer-timeout", k));
        } catch (const std::invalid_argument& e) {
            values_.fail(v, k, std::string("'answer-timeout': ") + e.what());
        }
    }

    void runTimeout(const YAML::Node& v, const YAML::Node& k) {
        try {
            // 'none' sets the outer optional and leaves the inner one unset, which
            // Scenario::runTimeout() returns as no limit. Without the key the outer one is unset
            // too, and the clock's default holds.
            scenario_.runTimeoutGiven = parseRunTimeout(values_.scalar(v, "run-timeout", k));
        } catch (const std::invalid_argument& e) {
            values_.fail(v, k, std::string("'run-timeout': ") + e.what());
        }
    }
    void acquired(const YAML::Node& v, const YAML::Node& k) {
        scenario_.acquired = values_.number(v, "acquired", k);
        // Written as a negation so that NaN is refused as well; a test for <= 0 would let it pass.
        if (!(scenario_.acquired > 0)) values_.fail(v, k, "'acquired' must be more than 0 (pixels)");
    }
    void countedCycles(const YAML::Node& v, const YAML::Node& k) {
        const std::string name = values_.scalar(v, "counted-cycles", k);
        if (name == "tracked") scenario_.countedCycles = CountedCycles::Tracked;
        else if (name == "all") scenario_.countedCycles = CountedCycles::All;
        else values_.fail(v, k, "unknown 'counted-cycles' " + inQuotes(name) + "; they are 'tracked' and 'all'");
    }
    void expectFailure(const YAML::Node& v, const YAML::Node& k) {
        scenario_.expectFailure = values_.boolean(v, "expect-failure", k);
    }

    // The controller in effect and the link in effect agree: "{port}" only over Modbus TCP and
    // "{tty}" only over Modbus RTU, and there the one named, since the gateway's port and line
    // are new at each run.
    void checkLink() {
        // With no controller there is no command line to match with the link, and rtuDevice and
        // modbusGateway stay empty even for a Modbus link. A controller key that failed to parse
        // ends here too, so it draws no second complaint.
        if (!scenario_.controller) return;
        // What the command line gave has no place in the file.
        const SourcePos controllerAt = options_.controller ? SourcePos{} : scenario_.controllerPos;
        const SourcePos linkAt = options_.link ? SourcePos{} : scenario_.linkPos;
        const std::string controllerFrom = options_.controller ? "--controller" : "controller";
        const std::string thisLink = "; this scenario's link is '" + std::string(linkName(scenario_.link)) + "'";
        if (scenario_.link != LinkKind::Modbus && scenario_.controller->usesPort())
            values_.fail(controllerAt, controllerFrom +
                                           ": {port} is the port of the Modbus gateway, which only runs with "
                                           "'link: modbus' (or --link modbus)" + thisLink);
        if (scenario_.link != LinkKind::ModbusRtu && scenario_.controller->usesTty())
            values_.fail(controllerAt, controllerFrom +
                                           ": {tty} is the serial line of the Modbus RTU gateway, which only runs "
                                           "with 'link: modbus-rtu' (or --link modbus-rtu)" + thisLink);
        // The exchange files need no gateway. The two checks above come first because a stray
        // {port} or {tty} is wrong with this link too.
        if (scenario_.link == LinkKind::Files) return;
        const std::string link = "'link: " + std::string(linkName(scenario_.link)) + "'";
        scenario_.rtuDevice = options_.rtuDevice;
        // When a serial device is given, the controller is a board on that port and has no
        // pseudo-terminal to be told of, so {tty} may be missing.
        if (scenario_.link == LinkKind::ModbusRtu && scenario_.rtuDevice.empty() && !scenario_.controller->usesTty())
            values_.fail(linkAt.known() ? linkAt : controllerAt,
                         link + " runs the gateway on a pseudo-terminal pair made for the run, whose other end the "
                         "controller learns only from {tty} in its command line; " + controllerFrom + " " +
                         inQuotes(scenario_.controller->text) + " has none");
        // The complaint points at the file's 'link' key or, if the command line chose the link, at
        // the controller. When both came from the command line no place is known, and the message
        // names the file alone.
        if (scenario_.link == LinkKind::Modbus && !scenario_.controller->usesPort())
            values_.fail(linkAt.known() ? linkAt : controllerAt,
                         "'link: modbus' runs the gateway on a free port, which the controller learns only from "
                         "{port} in its command line; " + controllerFrom + " " + inQuotes(scenario_.controller->text) +
                         " has none (for a controller of the exchange files, write 'link: files' or --link files)");
        // Checked last, and fail() ends the check at the first problem, so a missing gateway is
        // reported only for a controller that fits the link.
        if (options_.modbusGateway.empty())
            values_.fail(linkAt, link + " needs tracker-bench-modbus, which is not there (looked for " +
                                     options_.modbusGatewaySought + ")");
        scenario_.modbusGateway = options_.modbusGateway;
    }

    // Every figure taken since a mark names a mark that a step sets.
    void bindMarks() {
        // Gathers each mark once, in the order first set: steps marking a, b and a again give [a,
        // b]. The list is complete before any condition is bound, since every condition is checked
        // against all of it.
        for (const Step& st : scenario_.steps)
            if (st.kind == StepKind::Mark &&
                std::find(scenario_.segmentMarks.begin(), scenario_.segmentMarks.end(), st.mark) ==
                    scenario_.segmentMarks.end())
                scenario_.segmentMarks.push_back(st.mark);
        // Each condition has its own attempt, so two conditions that name unknown marks give two
        // mistakes.
        for (Step& st : scenario_.steps)
            if (st.condition) mistakes_.attempt([&] { st.condition->bindMarks(scenario_.segmentMarks, values_.file()); });
    }

    void controller(const YAML::Node& v, const YAML::Node& key) {
        const std::string s = values_.text(v, "controller", key);
        // Stored before the parsing, because the catch below reports at this position; checkLink()
        // uses it again later.
        scenario_.controllerPos = values_.pos(v, key);
        try {
            if (options_.controller) {
                splitCommandLine(s);  // overridden: only its quoting must be right
                return;
            }
            scenario_.controller = parseControllerCommand(s, steps_.baseDir);
        } catch (const std::invalid_argument& e) {
            values_.fail(scenario_.controllerPos, std::string("controller: ") + e.what());
        }
    }

    void start(const YAML::Node& v, const YAML::Node& key) {
        // A bare 'start:' is the same as leaving the key out.
        if (v.IsNull()) return;
        if (!v.IsMap()) values_.fail(v, key, "'start' must be a map of settings, not " + typeName(v));
        StartSettings& s = scenario_.start;
        values_.forEachKey(v, "start", {"speed", "sun", "cloud", "wind"},
                           [&](const std::string& k, const YAML::Node& kn, const YAML::Node& val) {
            // A setting that is not given stays unset, or at 0 clicks for the sun, which leaves
            // the bench as it starts.
            if (k == "speed") s.speed = values_.wholeNumber(val, "speed", kn, kMinSpeed, kMaxSpeed);
            else if (k == "sun") s.sunClicks = readSunClicks(values_, val, "sun", kn, true);
            else if (k == "cloud") s.cloud = readCloudDrop(values_, val, "cloud", kn);
            else if (k == "wind") s.wind = values_.boolean(val, "wind", kn);
        }, &mistakes_);
    }

    // baseline: {on-sun: 0.05, error-median: 20%}: figures that get better one way, each with
    // how much worse it may get.
    void baseline(const YAML::Node& v, const YAML::Node& key) {
        if (v.IsNull()) return;
        if (!v.IsMap())
            values_.fail(v, key, "'baseline' must be a map of figures and tolerances, e.g. {on-sun: 0.05, "
                                 "error-median: 20%}, not " + typeName(v));
        // Walks the pairs itself instead of through forEachKey(), so baselineEntry() has to find
        // unknown and repeated figures.
        for (auto it = v.begin(); it != v.end(); ++it) mistakes_.attempt([&] { baselineEntry(it->first, it->second); });
    }

    // Takes one figure through its checks in turn and appends it only when all hold. For {on-sun:
    // 0.05}, betterWay() gives Higher, and parseTolerance() reads "0.05" with that direction,
    // which decides the sign it may carry.
    void baselineEntry(const YAML::Node& k, const YAML::Node& value) {
        const std::string figure = k.IsScalar() ? k.Scalar() : std::string();
        const std::optional<Var> var = varByName(figure);
        if (!var || !isFigure(*var)) values_.fail(k, "'baseline': " + inQuotes(figure) + " is not a figure");
        const Better better = betterWay(figure);
        if (better == Better::Neither)
            values_.fail(k, "'baseline': " + inQuotes(figure) +
                                " says how a run went, not how well, and is not compared with a baseline");
        if (!defaultTolerance(figure))
            values_.fail(k, "'baseline': " + inQuotes(figure) +
                                " is measured of the controller's processes, and is not compared with a baseline");
        // Only entries that passed every check are in the list, so a figure repeated after a wrong
        // first entry is judged on its own and not called a repeat.
        for (const FigureTolerance& earlier : scenario_.baselineTolerances)
            if (earlier.figure == figure) values_.fail(k, "key " + inQuotes(figure) + " given twice");
        const std::string text = values_.scalar(value, figure, k);
        const std::optional<Tolerance> t = parseTolerance(text, better);
        // The sign shown is the direction of getting worse: '-' for on-sun, which is better
        // higher, and '+' for error-median, which is better lower.
        if (!t)
            values_.fail(value, k, "'baseline': " + inQuotes(figure) + " takes how much worse it may get: " +
                                       "an amount (0.05) or a percentage (20%), signed, if at all, " +
                                       inQuotes(better == Better::Higher ? "-" : "+") + ", not " + inQuotes(text));
        scenario_.baselineTolerances.push_back({figure, *t});
    }

    // Each step read on its own: a wrong one is left out and the next one read.
    void steps(const YAML::Node& v, const YAML::Node& key) {
        if (!v.IsSequence()) values_.fail(v, key, "'steps' must be a list (write 'steps: []' for none), not " + typeName(v));
        for (const YAML::Node& item : v) {
            const StepRow* row = nullptr;
            // The row is a pointer because it is filled in from inside the lambda. An item that is
            // not one known step has no row to read it with and is passed over.
            if (!mistakes_.attempt([&] { row = &stepRow(item, key); })) continue;
            const YAML::Node k = item.begin()->first;
            Step st;
            st.kind = row->kind;
            st.pos = values_.pos(k);
            // A step reader has mistakes_ through steps_ and may add to it without throwing, so a
            // normal return does not prove the step right. If the count goes from 2 to 3 during
            // the read, the step is left out although attempt() gave true.
            const std::size_t before = mistakes_.size();
            if (mistakes_.attempt([&] { row->read(steps_, item.begin()->second, k, st); }) && mistakes_.size() == before)
                scenario_.steps.push_back(std::move(st));
            else if (st.kind == StepKind::Fault)
                steps_.faultsKnown = false;  // which target it was on is not known
            else if (st.kind == StepKind::Mark)
                markStepWrong_ = true;
        }
    }

    // The row of a step's one key.
    const StepRow& stepRow(const YAML::Node& item, const YAML::Node& stepsKey) const {
        // Emptiness is ruled out first, because the lines below and the caller both dereference
        // begin().
        if (!item.IsMap() || item.size() == 0)
            values_.fail(item, stepsKey, "a step is a map with one key, e.g. '- delay: 5s', not " + typeName(item));
        auto it = item.begin();
        const YAML::Node k = it->first;
        if (item.size() > 1) {
            // Reported at the second key, which is usually a setting with too little indentation:
            // '- cloud:' with 'x: 200' at the same depth is a map of two keys, and the message
            // points at x.
            const auto second = std::next(it);
            values_.fail(second->first, "a step has exactly one key; this one also has " +
                                            inQuotes(second->first.IsScalar() ? second->first.Scalar() : "?") +
                                            " (indent the step's settings under its key)");
        }
        if (!k.IsScalar()) values_.fail(k, "a step's key must be the step's name");
        const std::string& name = k.Scalar();
        const StepRow* row = stepRowByName(name);
        if (!row) values_.fail(k, "unknown step " + inQuotes(name) + "; steps are: " + stepNameList());
        return *row;
    }

    // Members are constructed in the order declared here: steps_ is built from values_ and
    // mistakes_ and must stay below both.
    YamlValues values_;
    // A reference to the caller's options, which must outlive the Loader.
    const LoadOptions& options_;
    Scenario scenario_;
    MistakeList mistakes_;
    StepReading steps_;
    // Set only when a mistake was kept as well, so the load is bound to fail and the segmentMarks
    // left unfilled never get out of run().
    bool markStepWrong_ = false;
};

// A new key needs a member function and a row here, nothing more: both the list of accepted names
// and the lookup are taken from this table.
const Loader::KeyRow Loader::kKeys[] = {
    {"name", &Loader::name},
    {"description", &Loader::description},
    {"controller", &Loader::controller},
    {"start", &Loader::start},
    {"sun-speed", &Loader::sunSpeed},
    {"clock", &Loader::clock},
    {"answer-timeout", &Loader::answerTimeout},
    {"run-timeout", &Loader::runTimeout},
    {"acquired", &Loader::acquired},
    {"counted-cycles", &Loader::countedCycles},
    {"expect-failure", &Loader::expectFailure},
    {"link", &Loader::link},
    {"baseline", &Loader::baseline},
    {"steps", &Loader::steps},
};

// forEachKey() hands over only the keys of the table.
const Loader::KeyRow& Loader::keyRow(std::string_view key) {
    // The result is dereferenced without a test for the end, so a name from outside the table must
    // not get here.
    return *std::find_if(std::begin(kKeys), std::end(kKeys), [&](const KeyRow& row) { return row.name == key; });
}

std::span<const std::string_view> Loader::keyNames() {
    // Static because the span returned only points at the array; it is filled once, on the first
    // call, and lasts as long as the program.
    static const auto names = [] {
        std::array<std::string_view, std::size(kKeys)> names;
        for (std::size_t i = 0; i < names.size(); ++i) names[i] = kKeys[i].name;
        return names;
    }();
    return names;
}


}  // namespace

// Reads no file: pretendFile only gives the name used in messages and the directory that relative
// paths start from.
Scenario loadScenarioText(std::string_view yaml, const fs::path& pretendFile,
                          const LoadOptions& options) {
    const std::string file = pretendFile.string();
    std::vector<YAML::Node> documents;
    try {
        // Comes before the parser, so that a document nested too deeply is refused before yaml-cpp
        // builds nodes from it.
        checkYamlNesting(yaml, file, kMaxScenarioNesting);
        documents = YAML::LoadAll(std::string(yaml));
    } catch (const YAML::ParserException& e) {
        const SourcePos p = e.mark.is_null() ? SourcePos{} : SourcePos{e.mark.line + 1, e.mark.column + 1};
        // Where the parser gives no place, INT_MAX lets the search for a tab cover the whole text.
        if (const int tabLine = firstTabIndentedLine(yaml, p.known() ? p.line : INT_MAX))
            throw ScenarioError(file, p, "not valid YAML: a tab indents line " + std::to_string(tabLine) +
                                             "; YAML forbids tabs in indentation, indent with spaces");
        throw ScenarioError(file, p, "not valid YAML: " + e.msg);
    } catch (const YAML::Exception& e) {
        throw ScenarioError(file, std::string("not valid YAML: ") + e.what());
    }
    // Empty text yields no documents at all, and front() below needs one.
    if (documents.empty()) throw ScenarioError(file, "the file has no scenario in it");
    if (documents.size() > 1) {
        const YAML::Mark m = documents[1].Mark();
        throw ScenarioError(file, m.is_null() ? SourcePos{} : SourcePos{m.line + 1, m.column + 1},
                            "a scenario file holds one scenario; this is a second YAML document");
    }
    try {
        // The Loader's own ScenarioError is no YAML::Exception and passes this catch with its
        // places intact.
        return Loader(yaml, pretendFile, options).run(documents.front());
    } catch (const YAML::Exception& e) {  // only on a node shape the checks above did not foresee
        throw ScenarioError(file, std::string("cannot read the scenario: ") + e.what());
    }
}

// The one path serves for reading, for messages and as the base of relative paths; a failure to
// read is thrown before any parsing.
Scenario loadScenario(const fs::path& file, const LoadOptions& options) {
    return loadScenarioText(readScenarioFile(file), file, options);
}

}  // namespace tb::run
