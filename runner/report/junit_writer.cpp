#include "runner/report/junit_writer.h"

#include <QXmlStreamWriter>
#include <cmath>

#include "runner/report/output_file.h"
#include "runner/scenario/text.h"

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
QString figureValue(double v) {
    return QString::fromStdString(std::isnan(v) ? std::string(kUnknownFigureText) : numberText(v, kShortestRoundTrip));
}

void writeTestCase(QXmlStreamWriter& xml, const ScenarioResult& r) {
    xml.writeStartElement("testcase");
    xml.writeAttribute("name", xmlSafe(r.name));
    xml.writeAttribute("classname", xmlSafe(r.file));
    xml.writeAttribute("time", seconds(r.wallSeconds));

    // The faults the scenario injected, one text: "sensor 1 stuck 0; link frozen".
    std::string faults;
    for (const auto& f : r.faults) faults += (faults.empty() ? "" : "; ") + f;
    if (!r.figures.empty() || !r.segments.empty() || !faults.empty()) {
        xml.writeStartElement("properties");
        const auto property = [&](const QString& name, const QString& value) {
            xml.writeStartElement("property");
            xml.writeAttribute("name", name);
            xml.writeAttribute("value", value);
            xml.writeEndElement();
        };
        for (const auto& [name, value] : r.figures) {
            xml.writeStartElement("property");
            xml.writeAttribute("name", xmlSafe(name));
            xml.writeAttribute("value", figureValue(value));
            xml.writeEndElement();
        }
        for (const SegmentResult& segment : r.segments)
            for (const auto& [name, value] : segment.figures)
                property(xmlSafe(segmentFigureName(name, segment.mark)), figureValue(value));
        if (!faults.empty()) property(QStringLiteral("faults"), xmlSafe(faults));
        // Which clock the run's times and figures count, and how long it ran on that clock.
        property(QStringLiteral("clock"), xmlSafe(r.clock));
        property(QStringLiteral("simulated-seconds"), figureValue(r.simulatedSeconds));
        xml.writeEndElement();
    }

    const QString why = xmlSafe(failureText(r));
    // The element's text says where: the file and the line, for a reader to jump to.
    const QString where = r.failedLine > 0 ? xmlSafe(r.file) + ':' + QString::number(r.failedLine) + QStringLiteral(": ")
                                           : QString();
    switch (r.verdict) {
        case Verdict::Pass:
            break;
        case Verdict::Fail:
            xml.writeStartElement("failure");
            xml.writeAttribute("message", why);
            xml.writeAttribute("type", r.failedStep >= 0 ? QStringLiteral("step") : QStringLiteral("run"));
            xml.writeCharacters(where + why);
            xml.writeEndElement();
            break;
        case Verdict::UnexpectedPass: {
            const QString message = QStringLiteral("unexpected pass: the scenario is marked as expected to fail, but passed") +
                                    (why.isEmpty() ? QString() : QStringLiteral(" (") + why + ')');
            xml.writeStartElement("failure");
            xml.writeAttribute("message", message);
            xml.writeAttribute("type", QStringLiteral("unexpected-pass"));
            xml.writeCharacters(message);
            xml.writeEndElement();
            break;
        }
        case Verdict::ExpectedFailure:
            xml.writeStartElement("skipped");
            xml.writeAttribute("message", QStringLiteral("expected failure: ") + why);
            xml.writeEndElement();
            break;
        case Verdict::Error:
            xml.writeStartElement("error");
            xml.writeAttribute("message", why);
            xml.writeAttribute("type", QStringLiteral("error"));
            xml.writeCharacters(where + why);
            xml.writeEndElement();
            break;
    }

    QString out;
    if (!r.outputDir.empty()) out += QStringLiteral("output: ") + xmlSafe(r.outputDir) + '\n';
    for (const auto& f : r.faults) out += QStringLiteral("fault: ") + xmlSafe(f) + '\n';
    if (!out.isEmpty()) xml.writeTextElement("system-out", out);
    xml.writeEndElement();
}

}  // namespace

QByteArray junitXml(const std::vector<ScenarioResult>& results) {
    int failures = 0, errors = 0, skipped = 0;
    double time = 0;
    for (const auto& r : results) {
        failures += r.verdict == Verdict::Fail || r.verdict == Verdict::UnexpectedPass;
        errors += r.verdict == Verdict::Error;
        skipped += r.verdict == Verdict::ExpectedFailure;
        if (std::isfinite(r.wallSeconds)) time += r.wallSeconds;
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
        xml.writeAttribute("tests", QString::number(results.size()));
        xml.writeAttribute("failures", QString::number(failures));
        xml.writeAttribute("errors", QString::number(errors));
        xml.writeAttribute("skipped", QString::number(skipped));
        xml.writeAttribute("time", seconds(time));
    };
    startCounted("testsuites");
    startCounted("testsuite");
    for (const auto& r : results) writeTestCase(xml, r);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

bool isJUnitReport(const QByteArray& start) {
    // The document's first element, as junitXml() writes it.
    const QByteArray first = QByteArray("<testsuites name=\"") + kJUnitSuiteName + '"';
    const qsizetype at = start.indexOf(first);
    return start.startsWith("<?xml") && at > 0 && at == start.indexOf('<', 1);
}

bool writeJUnit(const QString& path, const std::vector<ScenarioResult>& results, QString* error) {
    QString why;
    if (writeOutputFile(path, junitXml(results), &why)) return true;
    if (error) *error = path + QStringLiteral(": ") + why;
    return false;
}

}  // namespace tb::run
