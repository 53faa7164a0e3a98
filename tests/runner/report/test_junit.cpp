// The JUnit report read back as CI reads it: valid against the schema strict consumers use, the
// counts, a suite per controller, one testcase per scenario with its figures, failures with step
// and line, expected failures and scenarios that never started as skipped, and names and
// messages that hold XML's own characters.

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <map>

#include "runner/report/junit_writer.h"

using namespace tb::run;
using Verdict = ScenarioResult::Verdict;

// Writes results as JUnit XML, reads the XML back with Qt's stream reader into a flat list of
// elements, and checks names, attributes and text there, so layout and escaping style are free to
// change. Most tests share one report of five scenarios, built once before the first test and only
// read afterwards. The tests for stretches, repeated runs and an empty report make their own. The
// last ones write the report to disk and check which files are recognised as such a report. The
// metatype declaration lets verdicts be used in test data.
Q_DECLARE_METATYPE(ScenarioResult::Verdict)

namespace {

ScenarioResult result(const char* name, Verdict verdict) {
    ScenarioResult r;
    r.name = name;
    r.file = "scenarios/morning.yaml";
    r.verdict = verdict;
    r.wallSeconds = 12.25;
    r.figures = {{"acquired-after", 4.5}, {"error-median", 2.5}, {"error-p95", std::nan("")}, {"reversals-o", 12}};
    r.outputDir = std::string("tracker-bench-runs/") + name;
    return r;
}

// What a reader of the report sees, element by element.
struct Element {
    QString name;
    std::map<QString, QString> attributes;
    QString text;
    // Name of the enclosing element, empty for the root.
    QString parent;
};

// The elements stand in document order, which lets the tests match them to the results by index. A
// non-empty error means that reading stopped early and the list may be incomplete.
struct Parsed {
    QString error;
    std::vector<Element> elements;

    // The pointers refer into elements, so they hold only while this object lives and its list is
    // not changed.
    std::vector<const Element*> named(const QString& name) const {
        std::vector<const Element*> found;
        for (const auto& e : elements)
            if (e.name == name) found.push_back(&e);
        return found;
    }
};

// Keeps a stack of the elements that are still open; its top is the parent of the next element and
// the owner of the next text. The stack holds indices because push_back may move the elements and
// would leave pointers dangling.
Parsed parse(const QByteArray& xml) {
    Parsed p;
    QXmlStreamReader reader(xml);
    std::vector<std::size_t> open;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            Element e;
            e.name = reader.name().toString();
            for (const auto& a : reader.attributes()) e.attributes[a.name().toString()] = a.value().toString();
            e.parent = open.empty() ? QString() : p.elements[open.back()].name;
            p.elements.push_back(e);
            open.push_back(p.elements.size() - 1);
        } else if (reader.isCharacters() && !reader.isWhitespace() && !open.empty()) {
            // Text is appended because the reader may deliver it in several pieces, for instance
            // around a CDATA section. Pieces of nothing but whitespace, such as indentation, are
            // skipped.
            p.elements[open.back()].text += reader.text();
        } else if (reader.isEndElement()) {
            open.pop_back();
        }
    }
    // The loop also ends on malformed input, since atEnd() is true after an error; only this check
    // tells the two apart.
    if (reader.hasError()) p.error = reader.errorString() + " at line " + QString::number(reader.lineNumber());
    return p;
}

// The "name=value" lines of a testcase's system-out, in order; the lines that say where the
// files are and which faults acted are not among them.
std::vector<std::pair<QString, QString>> factsOf(const Element* systemOut) {
    std::vector<std::pair<QString, QString>> facts;
    for (const QString& line : systemOut->text.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("output: ") || line.startsWith("fault: ")) continue;
        const qsizetype eq = line.indexOf('=');
        facts.emplace_back(line.left(eq), line.mid(eq + 1));
    }
    return facts;
}

std::map<QString, QString> factMap(const Element* systemOut) {
    std::map<QString, QString> map;
    for (auto& [name, value] : factsOf(systemOut)) map[name] = value;
    return map;
}

// xmllint's verdict on a report against the Jenkins junit-4 schema: empty when it is valid.
QString schemaProblems(const QByteArray& xml) {
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    if (xmllint.isEmpty()) return "xmllint is missing: scripts/install-deps.sh installs it (libxml2-utils)";
    QTemporaryDir dir;
    QFile file(dir.filePath("junit.xml"));
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size()) return "cannot write " + file.fileName();
    file.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(xmllint, {"--noout", "--schema", JUNIT_XSD, file.fileName()});
    if (!p.waitForFinished(60000)) return "xmllint did not end";
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
    return QString::fromUtf8(p.readAll()) + "\n" + QString::fromUtf8(xml);
}

}  // namespace

class JUnitTest : public QObject {
    Q_OBJECT
    std::vector<ScenarioResult> results_;
    // Filled once in initTestCase from results_ and left unchanged, so pointers from named() stay
    // valid across a test.
    Parsed parsed_;

private slots:
    // QtTest runs this before the other tests and their data functions. The order of the five
    // results matters, because later tests address them by position: the error comes last and is
    // the only one without figures.
    void initTestCase() {
        auto pass = result("morning acquisition", Verdict::Pass);

        auto fail = result("cloud <passes> & \"stays\" 'long'", Verdict::Fail);
        fail.failedStep = 2;
        fail.failedLine = 14;
        fail.message = "condition 'error < 10' not met within 90s";

        auto expected = result("wind", Verdict::ExpectedFailure);
        // Index 0 is a real step, printed as step 1; a check that took zero for "no step" would
        // lose it.
        expected.failedStep = 0;
        expected.failedLine = 9;
        expected.message = "condition 'home-o == 1' not met within 60s";

        auto unexpected = result("night", Verdict::UnexpectedPass);

        // A controller's output can bring anything, even characters XML cannot hold.
        auto error = result("restart\x01", Verdict::Error);
        // The sequence ]]> may not stand unescaped in XML text and would end a CDATA section
        // early. The escape character \x1b is not allowed in XML 1.0 in any form, not even as a
        // character reference.
        error.message = "controller exited with status 3: ]]> \x1b[31mboom\x1b[0m \x7f";
        error.figures.clear();

        results_ = {pass, fail, expected, unexpected, error};
        parsed_ = parse(junitXml(results_));
    }

    void wellFormed() { QVERIFY2(parsed_.error.isEmpty(), qPrintable(parsed_.error)); }

    // The schema has a skipped count on a suite only.
    void counts() {
        const auto suites = parsed_.named("testsuite");
        QCOMPARE(suites.size(), std::size_t(1));
        QCOMPARE(suites[0]->parent, QString("testsuites"));
        for (const auto* e : {suites[0], parsed_.named("testsuites")[0]}) {
            auto a = e->attributes;
            QCOMPARE(a["name"], QString("tracker-bench-run"));
            QCOMPARE(a["tests"], QString("5"));
            QCOMPARE(a["failures"], QString("2"));  // the failure and the unexpected pass
            QCOMPARE(a["errors"], QString("1"));
            QCOMPARE(a["time"], QString("61.25"));
        }
        QCOMPARE(suites[0]->attributes.at("skipped"), QString("1"));
        QVERIFY(!parsed_.named("testsuites")[0]->attributes.count("skipped"));
    }

    // Every shape a report takes is valid against the schema: passes, failures, errors,
    // expected failures, a regression, repeated runs, several controllers, scenarios that never
    // started, none at all.
    void validAgainstTheSchema_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("one of each verdict") << junitXml(results_);
        auto regressed = result("steady", Verdict::Regressed);
        regressed.message = "worse than the baseline: on-sun 0.93 → 0.88 (allowed -0.02)";
        regressed.baseline = "compared";
        regressed.baselineChanges = {{"on-sun", 0.93, 0.88, "-0.02", true}};
        regressed.faults = {"sensor 1 stuck 7"};
        regressed.segments = {{"calm", {{"on-sun", 0.75}}, {}}};
        QTest::newRow("a regression") << junitXml({regressed});
        std::vector<ScenarioResult> repeated{result("morning", Verdict::Pass), result("morning", Verdict::Fail),
                                             result("morning", Verdict::ExpectedFailure)};
        QTest::newRow("repeated runs") << junitXml(std::vector<RepeatSummary>{RepeatSummary(repeated)});
        BatchResult several;
        several.wallSeconds = 3;
        several.started = "2027-01-04T22:00:00Z";
        for (const char* controller : {"alice", "bob"}) {
            auto r = result("morning", Verdict::Pass);
            r.controllerName = controller;
            r.controller = std::string("./") + controller + " {dir}";
            several.scenarios.emplace_back(std::vector<ScenarioResult>{r});
        }
        QTest::newRow("several controllers, one not started")
            << junitXml(several, {{"evening", "scenarios/evening.yaml", "bob"}});
        QTest::newRow("none started") << junitXml(BatchResult{}, {{"evening", "scenarios/evening.yaml", ""}});
        QTest::newRow("no scenarios") << junitXml(std::vector<ScenarioResult>{});
    }
    void validAgainstTheSchema() {
        QFETCH(QByteArray, xml);
        const QString problems = schemaProblems(xml);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // One testcase per scenario, named as the scenario, with its file as the class name; names
    // with XML's special characters read back as they were.
    void testCases() {
        const auto cases = parsed_.named("testcase");
        QCOMPARE(cases.size(), results_.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            auto a = cases[i]->attributes;
            // The fifth name holds a control character and cannot read back unchanged, so it is
            // compared separately below.
            if (i < 4) QCOMPARE(a["name"], QString::fromStdString(results_[i].name));
            QCOMPARE(a["classname"], QString("scenarios/morning.yaml"));
            QCOMPARE(a["time"], QString("12.25"));
        }
        // The control character is replaced, not dropped with the rest of the name.
        QCOMPARE(cases[4]->attributes.at("name"), QString("restart") + QChar(QChar::ReplacementCharacter));
    }

    // The figures as "name=value" lines of the case's output, under their own names; one not
    // known is "n/a". A testcase has no properties, which the schema does not allow there.
    void figuresInOutput() {
        QVERIFY(parsed_.named("properties").empty());
        const auto outs = parsed_.named("system-out");
        const auto facts = factsOf(outs[0]);
        QCOMPARE(facts.size(), std::size_t(4 + 2));  // the figures, then the clock and its time
        const std::vector<std::pair<QString, QString>> expected{
            {"acquired-after", "4.5"}, {"error-median", "2.5"}, {"error-p95", "n/a"}, {"reversals-o", "12"}};
        QCOMPARE(std::vector(facts.begin(), facts.begin() + 4), expected);
        QCOMPARE(facts[4], (std::pair<QString, QString>{"clock", "real"}));
        QCOMPARE(facts[5].first, QString("simulated-seconds"));
        // The scenario that ran into an error has no figures.
        QVERIFY(factsOf(outs[4]).empty());
    }

    // Every figure over the stretch from each mark follows the run's own, named with its mark.
    void segmentFigures() {
        auto r = result("wind", Verdict::Pass);
        r.figures.clear();
        r.segments = {{"calm", {{"on-sun", 0.75}, {"error-p95", std::nan("")}}, {}}};
        const auto parsed = parse(junitXml({r}));
        const auto facts = factsOf(parsed.named("system-out")[0]);
        QVERIFY(facts.size() >= 2);
        QCOMPARE(facts[0], (std::pair<QString, QString>{"on-sun since calm", "0.75"}));
        QCOMPARE(facts[1], (std::pair<QString, QString>{"error-p95 since calm", "n/a"}));
    }

    void failures() {
        const auto failures = parsed_.named("failure");
        QCOMPARE(failures.size(), std::size_t(2));
        auto a = failures[0]->attributes;
        QCOMPARE(a["message"], QString("step 3 (line 14): condition 'error < 10' not met within 90s"));
        QCOMPARE(a["type"], QString("step"));
        QCOMPARE(failures[0]->text, "scenarios/morning.yaml:14: " + a["message"]);

        a = failures[1]->attributes;
        QVERIFY2(a["message"].startsWith("unexpected pass"), qPrintable(a["message"]));
        QCOMPARE(a["type"], QString("unexpected-pass"));

        // The schema's skipped holds text alone.
        const auto skipped = parsed_.named("skipped");
        QCOMPARE(skipped.size(), std::size_t(1));
        QVERIFY(skipped[0]->attributes.empty());
        QCOMPARE(skipped[0]->text, QString("expected failure: step 1 (line 9): condition 'home-o == 1' not met within 60s"));

        const auto errors = parsed_.named("error");
        QCOMPARE(errors.size(), std::size_t(1));
        const QString message = errors[0]->attributes.at("message");
        QVERIFY(message.contains("]]> "));
        QVERIFY(message.contains(QChar(QChar::ReplacementCharacter) + QString("[31mboom")));
    }

    // A regression fails the case with the figures that got worse as the message; each
    // compared figure's baseline value is in the case's output.
    void regression() {
        auto r = result("steady", Verdict::Regressed);
        r.message = "worse than the baseline: on-sun 0.93 → 0.88 (allowed -0.02)";
        r.baseline = "compared";
        r.baselineChanges = {{"on-sun", 0.93, 0.88, "-0.02", true}, {"error-median", std::nan(""), 2.5, "+20%", false}};
        const auto parsed = parse(junitXml({r}));
        QCOMPARE(parsed.named("testsuite")[0]->attributes.at("failures"), QString("1"));
        const auto failures = parsed.named("failure");
        QCOMPARE(failures.size(), std::size_t(1));
        QCOMPARE(failures[0]->attributes.at("type"), QString("regressed"));
        QVERIFY2(failures[0]->attributes.at("message").endsWith(QString::fromStdString(r.message)),
                 qPrintable(failures[0]->attributes.at("message")));
        std::map<QString, QString> props = factMap(parsed.named("system-out")[0]);
        QCOMPARE(props["baseline"], QString("compared"));
        QCOMPARE(props["on-sun.baseline"], QString("0.93"));
        QCOMPARE(props["error-median.baseline"], QString("n/a"));
    }

    // Each case says where its files are.
    void outputDirectory() {
        const auto outs = parsed_.named("system-out");
        QCOMPARE(outs.size(), results_.size());
        QCOMPARE(outs[0]->parent, QString("testcase"));
        QVERIFY(outs[0]->text.contains("tracker-bench-runs/morning acquisition"));
    }

    // A scenario run several times is one testcase: each figure's min, median and max, the
    // passes, each run that did not pass with its reason, and every run's folder.
    void repeatedScenario_data() {
        QTest::addColumn<QList<Verdict>>("verdicts");
        QTest::addColumn<QString>("element");  // failure, error or skipped; none when it passed
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        const QString why = "step 3 (line 14): condition 'error < 10' not met within 90s";
        const QString where = "scenarios/morning.yaml:14: ";
        QTest::newRow("all pass") << QList<Verdict>{Verdict::Pass, Verdict::Pass, Verdict::Pass} << QString() << QString()
                                  << QString();
        QTest::newRow("one failure") << QList<Verdict>{Verdict::Pass, Verdict::Fail, Verdict::Pass} << "failure"
                                     << "passes 2/3; run 2: " + why << "run 2: " + where + why;
        QTest::newRow("a failure and an error")
            << QList<Verdict>{Verdict::Fail, Verdict::Error, Verdict::Pass} << "error"
            << "passes 1/3; run 1: " + why + "; run 2: " + why << "run 1: " + where + why + "\nrun 2: " + where + why;
        QTest::newRow("expected failures")
            << QList<Verdict>{Verdict::ExpectedFailure, Verdict::ExpectedFailure, Verdict::ExpectedFailure} << "skipped"
            << QString() << "expected failure in each of the 3 runs: " + why;
    }
    void repeatedScenario() {
        QFETCH(QList<Verdict>, verdicts);
        QFETCH(QString, element);
        std::vector<ScenarioResult> runs;
        const double reversals[] = {12, 10, 15};
        for (qsizetype i = 0; i < verdicts.size(); ++i) {
            ScenarioResult r = result("morning acquisition", verdicts[i]);
            r.figures.back().second = reversals[i];
            r.outputDir += "/run-" + std::to_string(i + 1);
            if (!isSuccess(r.verdict) || r.verdict == Verdict::ExpectedFailure) {
                r.failedStep = 2;
                r.failedLine = 14;
                r.message = "condition 'error < 10' not met within 90s";
            }
            runs.push_back(r);
        }
        const Parsed p = parse(junitXml(std::vector<RepeatSummary>{RepeatSummary(runs)}));
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        QCOMPARE(p.named("testcase").size(), std::size_t(1));
        QCOMPARE(p.named("testcase")[0]->attributes.at("time"), QString("36.75"));

        std::map<QString, QString> properties = factMap(p.named("system-out")[0]);
        QCOMPARE(properties["reversals-o.min"], QString("10"));
        QCOMPARE(properties["reversals-o.median"], QString("12"));
        QCOMPARE(properties["reversals-o.max"], QString("15"));
        QCOMPARE(properties["error-p95.median"], QString("n/a"));
        QCOMPARE(properties["error-p95.unknown"], QString("3"));
        QVERIFY(!properties.count("acquired-after.unknown"));
        QVERIFY(!properties.count("reversals-o"));
        const int passes = int(std::count_if(runs.begin(), runs.end(), [](const ScenarioResult& r) { return isSuccess(r.verdict); }));
        QCOMPARE(properties["passes"], QString::number(passes));
        QCOMPARE(properties["runs"], QString("3"));

        const auto& suite = p.named("testsuite")[0]->attributes;
        QCOMPARE(suite.at("tests"), QString("1"));
        for (const char* name : {"failure", "error", "skipped"}) {
            const auto found = p.named(name);
            QCOMPARE(found.size(), std::size_t(element == name));
            if (found.empty()) continue;
            const auto message = found[0]->attributes.find("message");
            QTEST(message == found[0]->attributes.end() ? QString() : message->second, "message");
            QTEST(found[0]->text, "text");
        }
        const QString out = p.named("system-out")[0]->text;
        for (const char* folder : {"/run-1\n", "/run-2\n", "/run-3\n"}) QVERIFY2(out.contains(folder), qPrintable(out));
    }

    // With several controllers each has a suite of its own, named as it and with its command
    // line, and each case names its run's, so that CI shows them apart; with one, named or not,
    // one suite has the cases named as the scenarios.
    void severalControllers_data() {
        QTest::addColumn<QStringList>("controllers");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("suites");  // name: its cases' count
        QTest::newRow("two") << QStringList{"bob", "alice", "bob"}
                             << QStringList{"morning acquisition (bob)", "morning acquisition (bob)", "morning acquisition (alice)"}
                             << QStringList{"bob: 2", "alice: 1"};
        QTest::newRow("one named") << QStringList{"alice", "alice"}
                                   << QStringList{"morning acquisition", "morning acquisition"}
                                   << QStringList{"tracker-bench-run: 2"};
    }
    void severalControllers() {
        QFETCH(QStringList, controllers);
        std::vector<ScenarioResult> runs;
        for (const QString& c : controllers) {
            runs.push_back(result("morning acquisition", Verdict::Pass));
            runs.back().controllerName = c.toStdString();
            runs.back().controller = "./" + c.toStdString() + " {dir}";
        }
        const Parsed p = parse(junitXml(runs));
        QStringList names;
        for (const Element* e : p.named("testcase")) names << e->attributes.at("name");
        QTEST(names, "names");
        QStringList suites;
        for (const Element* e : p.named("testsuite")) suites << e->attributes.at("name") + ": " + e->attributes.at("tests");
        QTEST(suites, "suites");
        if (suites.size() > 1) {
            const auto properties = p.named("property");
            QCOMPARE(properties.size(), std::size_t(2));
            QCOMPARE(properties[0]->attributes.at("name"), QString("controller"));
            QCOMPARE(properties[0]->attributes.at("value"), QString("./bob {dir}"));
        }
    }

    // The invocation's wall time is every suite's, however long its runs took together; each
    // scenario that never started is a skipped case in its controller's suite.
    void wallTimeAndNotStarted() {
        BatchResult batch;
        batch.wallSeconds = 2.5;
        batch.started = "2027-01-04T22:00:00Z";
        for (const char* controller : {"alice", "bob"}) {
            auto r = result("morning", Verdict::Pass);
            r.controllerName = controller;
            batch.scenarios.emplace_back(std::vector<ScenarioResult>{r});
        }
        const Parsed p = parse(junitXml(batch, {{"evening", "scenarios/evening.yaml", "alice"}}));
        QCOMPARE(p.named("testsuites")[0]->attributes.at("time"), QString("2.5"));
        QCOMPARE(p.named("testsuites")[0]->attributes.at("tests"), QString("3"));
        const auto suites = p.named("testsuite");
        QCOMPARE(suites.size(), std::size_t(2));
        for (const Element* suite : suites) {
            QCOMPARE(suite->attributes.at("time"), QString("2.5"));
            QCOMPARE(suite->attributes.at("timestamp"), QString("2027-01-04T22:00:00Z"));
        }
        QCOMPARE(suites[0]->attributes.at("tests"), QString("2"));
        QCOMPARE(suites[0]->attributes.at("skipped"), QString("1"));
        const auto cases = p.named("testcase");
        QCOMPARE(cases[1]->attributes.at("name"), QString("evening (alice)"));
        QCOMPARE(cases[1]->attributes.at("classname"), QString("scenarios/evening.yaml"));
        QCOMPARE(p.named("skipped")[0]->text, QString("not started: the invocation was interrupted"));
    }

    void noScenarios() {
        // The element type is written out because junitXml takes a vector of RepeatSummary as
        // well, and bare braces would not say which is meant.
        const auto p = parse(junitXml(std::vector<ScenarioResult>{}));
        QVERIFY(p.error.isEmpty());
        QCOMPARE(p.named("testsuite")[0]->attributes.at("tests"), QString("0"));
        QVERIFY(p.named("testcase").empty());
    }

    // The file holds the report; a path that cannot be written is an error with a reason.
    void writeFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("junit.xml");
        std::vector<RepeatSummary> scenarios;
        for (const ScenarioResult& r : results_) scenarios.emplace_back(std::vector<ScenarioResult>{r});
        QString error;
        QVERIFY(writeJUnit(path, scenarios, &error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), junitXml(results_));

        QVERIFY(!writeJUnit(dir.filePath("missing/junit.xml"), scenarios, &error));
        QVERIFY2(error.contains("missing/junit.xml"), qPrintable(error));
    }

    // Only a report of ours may be replaced by the next one.
    void recognisesItsOwnReports_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<bool>("ours");
        // The start of a file is enough to decide, even when the cut at 4096 bytes leaves the XML
        // incomplete. results_ is already filled when this data function runs.
        QTest::newRow("a report") << junitXml(results_).left(4096) << true;
        QTest::newRow("an empty report") << junitXml(std::vector<ScenarioResult>{}) << true;
        QTest::newRow("a scenario") << QByteArray("name: morning\nsteps: []\n") << false;
        QTest::newRow("another tool's report")
            << QByteArray("<?xml version=\"1.0\"?>\n<testsuites name=\"pytest\">") << false;
        // The right name is not enough: testsuites has to be the first element after the
        // declaration.
        QTest::newRow("ours further down") << QByteArray("<?xml version=\"1.0\"?>\n<notes/><testsuites name=\"tracker-bench-run\">")
                                           << false;
        QTest::newRow("a declaration alone") << QByteArray("<?xml version=\"1.0\"?>") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void recognisesItsOwnReports() {
        QFETCH(QByteArray, start);
        QTEST(isJUnitReport(start), "ours");
    }
};

// The tests need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(JUnitTest)
#include "test_junit.moc"
