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

// The faults the scenario injected, one text: "sensor 1 stuck 0; link frozen".
std::string faultsText(const ScenarioResult& r) {
    std::string faults;
    for (const auto& f : r.faults) faults += (faults.empty() ? "" : "; ") + f;
    return faults;
}

// How a testcase ended, for its failure, error or skipped element.
struct Outcome {
    const char* element = nullptr;  // none for a pass
    QString message, type;
    QString text;                   // the element's own text; a skipped one has none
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
        case Verdict::ExpectedFailure:
            return {"skipped", QStringLiteral("expected failure: ") + why, {}, {}};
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
        return {"skipped", QStringLiteral("expected failure in each of the %1 runs: %2").arg(QString::number(runs), why), {}, {}};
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

void writeOutcome(QXmlStreamWriter& xml, const Outcome& o) {
    if (!o.element) return;
    xml.writeStartElement(o.element);
    xml.writeAttribute("message", o.message);
    if (o.element == std::string_view("skipped")) {
        xml.writeEndElement();
        return;
    }
    xml.writeAttribute("type", o.type);
    xml.writeCharacters(o.text);
    xml.writeEndElement();
}

// Where the runs' files are, and the faults injected.
void writeSystemOut(QXmlStreamWriter& xml, const std::vector<const ScenarioResult*>& runs, const ScenarioResult& faulted) {
    QString out;
    for (const ScenarioResult* run : runs)
        if (!run->outputDir.empty()) out += QStringLiteral("output: ") + xmlSafe(run->outputDir) + '\n';
    for (const auto& f : faulted.faults) out += QStringLiteral("fault: ") + xmlSafe(f) + '\n';
    if (!out.isEmpty()) xml.writeTextElement("system-out", out);
}

// Against a baseline: whether it had the scenario, and each compared figure's value there.
void writeBaselineProperties(QXmlStreamWriter& xml, const ScenarioResult& r) {
    if (r.baseline.empty()) return;
    writeProperty(xml, QStringLiteral("baseline"), xmlSafe(r.baseline));
    for (const FigureChange& c : r.baselineChanges)
        writeProperty(xml, xmlSafe(c.figure) + QStringLiteral(".baseline"), figureValue(c.before));
}

// A testcase's name: the scenario's, and with several controllers the run's after it, as on the
// console ("steady (alice)"), so that CI tools show them apart.
QString caseName(const ScenarioResult& r, bool severalControllers) {
    return xmlSafe(severalControllers ? nameWithController(r.name, r.controllerName) : r.name);
}

bool haveSeveralControllers(const std::vector<RepeatSummary>& scenarios, const std::vector<NotStarted>& notStarted) {
    std::vector<std::string> names;
    for (const RepeatSummary& s : scenarios) names.push_back(s.representative().controllerName);
    for (const NotStarted& n : notStarted) names.push_back(n.controllerName);
    return std::adjacent_find(names.begin(), names.end(), std::not_equal_to<>()) != names.end();
}

void writeTestCase(QXmlStreamWriter& xml, const ScenarioResult& r, bool severalControllers) {
    xml.writeStartElement("testcase");
    xml.writeAttribute("name", caseName(r, severalControllers));
    xml.writeAttribute("classname", xmlSafe(r.file));
    xml.writeAttribute("time", seconds(r.wallSeconds));

    const std::string faults = faultsText(r);
    if (!r.figures.empty() || !r.segments.empty() || !faults.empty()) {
        xml.writeStartElement("properties");
        for (const auto& [name, value] : r.figures) writeProperty(xml, xmlSafe(name), figureValue(value));
        for (const SegmentResult& segment : r.segments)
            for (const auto& [name, value] : segment.figures)
                writeProperty(xml, xmlSafe(segmentFigureName(name, segment.mark)), figureValue(value));
        if (!faults.empty()) writeProperty(xml, QStringLiteral("faults"), xmlSafe(faults));
        // Which clock the run's times and figures count, and how long it ran on that clock.
        writeProperty(xml, QStringLiteral("clock"), xmlSafe(r.clock));
        writeProperty(xml, QStringLiteral("simulated-seconds"), figureValue(r.simulatedSeconds));
        writeBaselineProperties(xml, r);
        xml.writeEndElement();
    }

    writeOutcome(xml, outcomeOf(r));

    writeSystemOut(xml, {&r}, r);
    xml.writeEndElement();
}

// name.min, name.median and name.max, and name.unknown when some runs do not know it.
void writeSpread(QXmlStreamWriter& xml, const QString& name, const Spread& s) {
    writeProperty(xml, name + QStringLiteral(".min"), figureValue(s.min));
    writeProperty(xml, name + QStringLiteral(".median"), figureValue(s.median));
    writeProperty(xml, name + QStringLiteral(".max"), figureValue(s.max));
    if (s.unknown) writeProperty(xml, name + QStringLiteral(".unknown"), QString::number(s.unknown));
}

// One testcase for all runs of a scenario: each figure's spread, the passes, each run's folder.
void writeRepeatedTestCase(QXmlStreamWriter& xml, const RepeatSummary& s, bool severalControllers) {
    const ScenarioResult& r = s.representative();
    xml.writeStartElement("testcase");
    xml.writeAttribute("name", caseName(r, severalControllers));
    xml.writeAttribute("classname", xmlSafe(r.file));
    xml.writeAttribute("time", seconds(s.totalWallSeconds()));

    xml.writeStartElement("properties");
    for (const std::string& name : s.figureNames()) writeSpread(xml, xmlSafe(name), s.figure(name));
    writeProperty(xml, QStringLiteral("passes"), QString::number(s.passes()));
    writeProperty(xml, QStringLiteral("runs"), QString::number(s.count()));
    if (const std::string faults = faultsText(r); !faults.empty()) writeProperty(xml, QStringLiteral("faults"), xmlSafe(faults));
    writeProperty(xml, QStringLiteral("clock"), xmlSafe(r.clock));
    writeSpread(xml, QStringLiteral("simulated-seconds"), s.simulatedSeconds());
    writeBaselineProperties(xml, r);
    xml.writeEndElement();

    writeOutcome(xml, outcomeOf(s));

    std::vector<const ScenarioResult*> runs;
    for (const ScenarioResult& run : s.runs()) runs.push_back(&run);
    writeSystemOut(xml, runs, r);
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

QByteArray junitXml(const std::vector<RepeatSummary>& scenarios, const std::vector<NotStarted>& notStarted) {
    int failures = 0, errors = 0, skipped = static_cast<int>(notStarted.size());
    double time = 0;
    for (const auto& s : scenarios) {
        const Verdict v = s.verdict();
        failures += v == Verdict::Fail || v == Verdict::UnexpectedPass || v == Verdict::Regressed;
        errors += v == Verdict::Error;
        skipped += v == Verdict::ExpectedFailure;
        time += s.totalWallSeconds();
    }

    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    // The whole run and its one suite carry the same counts.
    auto startCounted = [&](const char* element) {
        xml.writeStartElement(element);
        xml.writeAttribute("name", QLatin1String(kJUnitSuiteName));
        xml.writeAttribute("tests", QString::number(scenarios.size() + notStarted.size()));
        xml.writeAttribute("failures", QString::number(failures));
        xml.writeAttribute("errors", QString::number(errors));
        xml.writeAttribute("skipped", QString::number(skipped));
        xml.writeAttribute("time", seconds(time));
    };
    startCounted("testsuites");
    startCounted("testsuite");
    const bool several = haveSeveralControllers(scenarios, notStarted);
    for (const auto& s : scenarios) {
        if (s.count() == 1) writeTestCase(xml, s.runs().front(), several);
        else writeRepeatedTestCase(xml, s, several);
    }
    for (const NotStarted& n : notStarted) writeNotStarted(xml, n, several);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QByteArray junitXml(const std::vector<ScenarioResult>& results) { return junitXml(runOnceEach(results)); }

bool isJUnitReport(const QByteArray& start) {
    // The document's first element, as junitXml() writes it.
    const QByteArray first = QByteArray("<testsuites name=\"") + kJUnitSuiteName + '"';
    const qsizetype at = start.indexOf(first);
    return start.startsWith("<?xml") && at > 0 && at == start.indexOf('<', 1);
}

bool writeJUnit(const QString& path, const std::vector<RepeatSummary>& scenarios, QString* error) {
    return writeJUnit(path, scenarios, {}, error);
}

bool writeJUnit(const QString& path, const std::vector<RepeatSummary>& scenarios, const std::vector<NotStarted>& notStarted,
                QString* error) {
    QString why;
    if (writeOutputFile(path, junitXml(scenarios, notStarted), &why)) return true;
    if (error) *error = path + QStringLiteral(": ") + why;
    return false;
}

}  // namespace tb::run
