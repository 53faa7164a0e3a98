#include "runner/report/junit_writer.h"

#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "runner/files/output_file.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

using Verdict = ScenarioResult::Verdict;

// The suite's name in the report.
constexpr char kJUnitSuiteName[] = "tracker-bench-run";

// XML 1.0 cannot hold most control characters, not even escaped, and a controller's output can
// contain anything: those become U+FFFD so that the report still parses.
QString xmlSafe(const std::string& text) {
    QString s = QString::fromStdString(text);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD);
        if (allowed) continue;
        // A surrogate pair is a character outside the BMP, which XML allows.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        s[i] = QChar(QChar::ReplacementCharacter);
    }
    return s;
}

QString seconds(double s) { return QString::fromStdString(numberText(std::isfinite(s) ? s : 0, 3)); }

// A figure that is not known is written as on the console.
QString figureValue(double v) { return QString::fromStdString(figureText(v, kShortestRoundTrip)); }

void writeProperty(QXmlStreamWriter& xml, const QString& name, const QString& value) {
    xml.writeStartElement("property");
    xml.writeAttribute("name", name);
    xml.writeAttribute("value", value);
    xml.writeEndElement();
}

// What a testcase's system-out says of its run, one "name=value" line each: the figures, the
// clock, the faults, the baseline. The schema strict consumers hold a report to has no
// properties in a testcase, and every tool shows its output.
class Facts {
public:
    void add(const QString& name, const QString& value) { text_ += name + '=' + value + '\n'; }
    // A line as it stands ("output: DIR").
    void addLine(const QString& line) { text_ += line + '\n'; }
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The faults the scenario injected, one text: "sensor 1 stuck 0; link frozen".
std::string faultsText(const ScenarioResult& r) {
    std::string faults;
    for (const auto& f : r.faults) faults += (faults.empty() ? "" : "; ") + f;
    return faults;
}

// How a testcase ended, for its failure, error or skipped element.
struct Outcome {
    const char* element = nullptr;  // none for a pass
    QString message, type;          // a skipped one has neither: its text says why
    QString text;                   // the element's own text
};

Outcome outcomeOf(const ScenarioResult& r) {
    const QString why = xmlSafe(failureText(r));
    // The element's text says where: the file and the line, for a reader to jump to.
    const QString where = r.failedLine > 0 ? xmlSafe(r.file) + ':' + QString::number(r.failedLine) + QStringLiteral(": ")
                                           : QString();
    switch (r.verdict) {
        case Verdict::Pass:
            return {};
        case Verdict::Fail:
            return {"failure", why, r.failedStep >= 0 ? QStringLiteral("step") : QStringLiteral("run"), where + why};
        case Verdict::UnexpectedPass: {
            const QString message = QStringLiteral("unexpected pass: the scenario is marked as expected to fail, but passed") +
                                    (why.isEmpty() ? QString() : QStringLiteral(" (") + why + ')');
            return {"failure", message, QStringLiteral("unexpected-pass"), message};
        }
        case Verdict::Regressed:
            return {"failure", why, QStringLiteral("regressed"), why};
        case Verdict::Timeout:
            return {"failure", why, QStringLiteral("timeout"), where + why};
        case Verdict::ExpectedFailure:
            return {"skipped", {}, {}, QStringLiteral("expected failure: ") + why};
        case Verdict::Error:
            break;
    }
    return {"error", why, QStringLiteral("error"), where + why};
}

// A scenario run several times: a failure or an error names each run that did not pass; when
// every run failed as expected the case is skipped with the first run's reason.
Outcome outcomeOf(const RepeatSummary& s) {
    const int runs = s.count();
    if (s.verdict() == Verdict::ExpectedFailure) {
        const QString why = xmlSafe(failureText(s.runs().front()));
        return {"skipped", {}, {}, QStringLiteral("expected failure in each of the %1 runs: %2").arg(QString::number(runs), why)};
    }
    Outcome whole;
    whole.message = QStringLiteral("passes %1/%2").arg(s.passes()).arg(runs);
    for (int i = 0; i < runs; ++i) {
        const ScenarioResult& r = s.runs()[static_cast<std::size_t>(i)];
        if (isSuccess(r.verdict)) continue;
        const Outcome run = outcomeOf(r);
        if (!whole.element && r.verdict == s.verdict()) {
            whole.element = run.element;
            whole.type = run.type;
        }
        const QString label = QStringLiteral("run %1: ").arg(i + 1);
        whole.message += QStringLiteral("; ") + label + run.message;
        whole.text += (whole.text.isEmpty() ? QString() : QStringLiteral("\n")) + label + run.text;
    }
    return whole;
}

// A skipped element holds only its reason, as text.
void writeOutcome(QXmlStreamWriter& xml, const Outcome& o) {
    if (!o.element) return;
    xml.writeStartElement(o.element);
    if (o.element != std::string_view("skipped")) {
        xml.writeAttribute("message", o.message);
        xml.writeAttribute("type", o.type);
    }
    xml.writeCharacters(o.text);
    xml.writeEndElement();
}

// The facts, then where the runs' files are and the faults injected.
void writeSystemOut(QXmlStreamWriter& xml, Facts facts, const std::vector<const ScenarioResult*>& runs,
                    const ScenarioResult& faulted) {
    for (const ScenarioResult* run : runs)
        if (!run->outputDir.empty()) facts.addLine(QStringLiteral("output: ") + xmlSafe(run->outputDir));
    for (const auto& f : faulted.faults) facts.addLine(QStringLiteral("fault: ") + xmlSafe(f));
    if (!facts.text().isEmpty()) xml.writeTextElement("system-out", facts.text());
}

// Against a baseline: whether it had the scenario, and each compared figure's value there.
void addBaseline(Facts& facts, const ScenarioResult& r) {
    if (r.baseline.empty()) return;
    facts.add(QStringLiteral("baseline"), xmlSafe(r.baseline));
    for (const FigureChange& c : r.baselineChanges)
        facts.add(xmlSafe(c.figure) + QStringLiteral(".baseline"), figureValue(c.before));
}

// A testcase's name: the scenario's, and with several controllers the run's after it, as on the
// console ("steady (alice)"), so that CI tools show them apart.
QString caseName(const ScenarioResult& r, bool severalControllers) {
    return xmlSafe(severalControllers ? nameWithController(r.name, r.controllerName) : r.name);
}

// How many of a suite's cases had each outcome.
struct Counts {
    int tests = 0, failures = 0, errors = 0, skipped = 0;

    void add(Verdict v) {
        ++tests;
        failures += v == Verdict::Fail || v == Verdict::UnexpectedPass || v == Verdict::Regressed || v == Verdict::Timeout;
        errors += v == Verdict::Error;
        skipped += v == Verdict::ExpectedFailure;
    }
    Counts& operator+=(const Counts& o) {
        tests += o.tests, failures += o.failures, errors += o.errors, skipped += o.skipped;
        return *this;
    }
    // The schema has the skipped count on a testsuite only.
    void write(QXmlStreamWriter& xml, bool withSkipped) const {
        xml.writeAttribute("tests", QString::number(tests));
        xml.writeAttribute("failures", QString::number(failures));
        xml.writeAttribute("errors", QString::number(errors));
        if (withSkipped) xml.writeAttribute("skipped", QString::number(skipped));
    }
};

// One controller's testcases, in the order they came.
struct SuiteCases {
    std::string controllerName, controllerCommand;
    std::vector<const RepeatSummary*> scenarios;
    std::vector<const NotStarted*> notStarted;

    Counts counts() const {
        Counts c;
        for (const RepeatSummary* s : scenarios) c.add(s->verdict());
        c.tests += static_cast<int>(notStarted.size());
        c.skipped += static_cast<int>(notStarted.size());
        return c;
    }
};

// A suite for each controller, in the order of its first case (the command line's); one with
// no controller of the command line's when there are none. Those that never started come
// after those that did, as they were queued.
std::vector<SuiteCases> suitesOf(const std::vector<RepeatSummary>& scenarios, const std::vector<NotStarted>& notStarted) {
    std::vector<SuiteCases> suites;
    auto suiteOf = [&suites](const std::string& controller) -> SuiteCases& {
        auto it = std::find_if(suites.begin(), suites.end(), [&](const SuiteCases& s) { return s.controllerName == controller; });
        if (it != suites.end()) return *it;
        suites.push_back({controller, {}, {}, {}});
        return suites.back();
    };
    for (const RepeatSummary& s : scenarios) {
        SuiteCases& suite = suiteOf(s.representative().controllerName);
        suite.scenarios.push_back(&s);
        if (!suite.controllerName.empty() && suite.controllerCommand.empty())
            suite.controllerCommand = s.representative().controller;
    }
    for (const NotStarted& n : notStarted) suiteOf(n.controllerName).notStarted.push_back(&n);
    if (suites.empty()) suites.emplace_back();
    return suites;
}

void writeTestCase(QXmlStreamWriter& xml, const ScenarioResult& r, bool severalControllers) {
    xml.writeStartElement("testcase");
    xml.writeAttribute("name", caseName(r, severalControllers));
    xml.writeAttribute("classname", xmlSafe(r.file));
    xml.writeAttribute("time", seconds(r.wallSeconds));

    Facts facts;
    const std::string faults = faultsText(r);
    if (!r.figures.empty() || !r.segments.empty() || !faults.empty() || !r.failureKind.empty()) {
        for (const auto& [name, value] : r.figures) facts.add(xmlSafe(name), figureValue(value));
        for (const SegmentResult& segment : r.segments)
            for (const auto& [name, value] : segment.figures)
                facts.add(xmlSafe(segmentFigureName(name, segment.mark)), figureValue(value));
        if (!faults.empty()) facts.add(QStringLiteral("faults"), xmlSafe(faults));
        // Which clock the run's times and figures count, and how long it ran on that clock.
        facts.add(QStringLiteral("clock"), xmlSafe(r.clock));
        facts.add(QStringLiteral("simulated-seconds"), figureValue(r.simulatedSeconds));
        if (!r.failureKind.empty()) facts.add(QStringLiteral("failure-kind"), xmlSafe(r.failureKind));
        addBaseline(facts, r);
    }

    writeOutcome(xml, outcomeOf(r));

    writeSystemOut(xml, facts, {&r}, r);
    xml.writeEndElement();
}

// name.min, name.median and name.max, and name.unknown when some runs do not know it.
void addSpread(Facts& facts, const QString& name, const Spread& s) {
    facts.add(name + QStringLiteral(".min"), figureValue(s.min));
    facts.add(name + QStringLiteral(".median"), figureValue(s.median));
    facts.add(name + QStringLiteral(".max"), figureValue(s.max));
    if (s.unknown) facts.add(name + QStringLiteral(".unknown"), QString::number(s.unknown));
}

// One testcase for all runs of a scenario: each figure's spread, the passes, each run's folder.
void writeRepeatedTestCase(QXmlStreamWriter& xml, const RepeatSummary& s, bool severalControllers) {
    const ScenarioResult& r = s.representative();
    xml.writeStartElement("testcase");
    xml.writeAttribute("name", caseName(r, severalControllers));
    xml.writeAttribute("classname", xmlSafe(r.file));
    xml.writeAttribute("time", seconds(s.totalWallSeconds()));

    Facts facts;
    for (const std::string& name : s.figureNames()) addSpread(facts, xmlSafe(name), s.figure(name));
    facts.add(QStringLiteral("passes"), QString::number(s.passes()));
    facts.add(QStringLiteral("runs"), QString::number(s.count()));
    if (const std::string faults = faultsText(r); !faults.empty()) facts.add(QStringLiteral("faults"), xmlSafe(faults));
    facts.add(QStringLiteral("clock"), xmlSafe(r.clock));
    addSpread(facts, QStringLiteral("simulated-seconds"), s.simulatedSeconds());
    for (const ScenarioResult& run : s.runs()) {
        if (run.verdict != s.verdict() || run.failureKind.empty()) continue;
        facts.add(QStringLiteral("failure-kind"), xmlSafe(run.failureKind));
        break;
    }
    addBaseline(facts, r);

    writeOutcome(xml, outcomeOf(s));

    std::vector<const ScenarioResult*> runs;
    for (const ScenarioResult& run : s.runs()) runs.push_back(&run);
    writeSystemOut(xml, facts, runs, r);
    xml.writeEndElement();
}

std::vector<RepeatSummary> runOnceEach(const std::vector<ScenarioResult>& results) {
    std::vector<RepeatSummary> scenarios;
    scenarios.reserve(results.size());
    for (const auto& r : results) scenarios.emplace_back(std::vector<ScenarioResult>{r});
    return scenarios;
}

// A scenario that never started: skipped, saying why.
void writeNotStarted(QXmlStreamWriter& xml, const NotStarted& n, bool severalControllers) {
    xml.writeStartElement("testcase");
    xml.writeAttribute("name", xmlSafe(severalControllers ? nameWithController(n.name, n.controllerName) : n.name));
    xml.writeAttribute("classname", xmlSafe(n.file));
    xml.writeAttribute("time", seconds(0));
    xml.writeTextElement("skipped", QStringLiteral("not started: the invocation was interrupted"));
    xml.writeEndElement();
}

}  // namespace

QByteArray junitXml(const BatchResult& batch, const std::vector<NotStarted>& notStarted) {
    const std::vector<SuiteCases> suites = suitesOf(batch.scenarios, notStarted);
    const bool several = suites.size() > 1;
    Counts all;
    for (const SuiteCases& suite : suites) all += suite.counts();

    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement("testsuites");
    xml.writeAttribute("name", QLatin1String(kJUnitSuiteName));
    all.write(xml, false);
    // Every suite ran in the same stretch of time, the invocation's.
    xml.writeAttribute("time", seconds(batch.wallSeconds));
    for (const SuiteCases& suite : suites) {
        xml.writeStartElement("testsuite");
        xml.writeAttribute("name", several ? xmlSafe(suite.controllerName) : QLatin1String(kJUnitSuiteName));
        suite.counts().write(xml, true);
        xml.writeAttribute("time", seconds(batch.wallSeconds));
        if (!batch.started.empty()) xml.writeAttribute("timestamp", xmlSafe(batch.started));
        if (!suite.controllerCommand.empty()) {
            xml.writeStartElement("properties");
            writeProperty(xml, QStringLiteral("controller"), xmlSafe(suite.controllerCommand));
            xml.writeEndElement();
        }
        for (const RepeatSummary* s : suite.scenarios) {
            if (s->count() == 1) writeTestCase(xml, s->runs().front(), several);
            else writeRepeatedTestCase(xml, *s, several);
        }
        for (const NotStarted* n : suite.notStarted) writeNotStarted(xml, *n, several);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QByteArray junitXml(const std::vector<RepeatSummary>& scenarios, const std::vector<NotStarted>& notStarted) {
    BatchResult batch;
    batch.scenarios = scenarios;
    for (const RepeatSummary& s : scenarios) batch.wallSeconds += s.totalWallSeconds();
    return junitXml(batch, notStarted);
}

QByteArray junitXml(const std::vector<ScenarioResult>& results) { return junitXml(runOnceEach(results)); }

bool isJUnitReport(const QByteArray& start) {
    // The document's first element, as junitXml() writes it.
    const QByteArray first = QByteArray("<testsuites name=\"") + kJUnitSuiteName + '"';
    const qsizetype at = start.indexOf(first);
    return start.startsWith("<?xml") && at > 0 && at == start.indexOf('<', 1);
}

bool writeJUnit(const QString& path, const std::vector<RepeatSummary>& scenarios, QString* error) {
    BatchResult batch;
    batch.scenarios = scenarios;
    for (const RepeatSummary& s : scenarios) batch.wallSeconds += s.totalWallSeconds();
    return writeJUnit(path, batch, {}, error);
}

bool writeJUnit(const QString& path, const BatchResult& batch, const std::vector<NotStarted>& notStarted, QString* error) {
    QString why;
    if (writeOutputFile(path, junitXml(batch, notStarted), &why)) return true;
    if (error) *error = path + QStringLiteral(": ") + why;
    return false;
}

}  // namespace tb::run
