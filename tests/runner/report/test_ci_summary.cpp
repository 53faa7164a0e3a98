// What a CI job shows of an invocation: the Markdown summary on its page and the annotations on
// the scenario files, each over a batch built by hand.

#include <QtTest>

#include "runner/report/github_annotations.h"
#include "runner/report/markdown_summary.h"
#include "sample_result.h"
#include "support/batch_of.h"

using namespace tb::run;
using Verdict = ScenarioResult::Verdict;

namespace {

// A run of `name` in its folder under /runs, with a verdict, a failing step's line (0: none)
// and a reason.
ScenarioResult runOf(const std::string& name, Verdict verdict, int line = 0, const std::string& message = {},
                     const std::string& controller = {}) {
    ScenarioResult r = test::sample();
    r.name = name;
    r.file = "scenarios/" + name + ".yaml";
    r.controllerName = controller;
    r.verdict = verdict;
    r.failedStep = line > 0 ? 2 : -1;
    r.failedLine = line;
    r.message = message;
    r.outputDir = "/runs/" + (controller.empty() ? "" : controller + '/') + name;
    r.figures = {{"on-sun", verdict == Verdict::Pass ? 0.9 : 0.5}};
    return r;
}

const char* const kNotMet = "condition 'error < 10' not met within 90s";

QStringList linesOf(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& l : lines) out << QString::fromStdString(l);
    return out;
}

// The |s that part a table row's cells: those behind no backslash that escapes them.
qsizetype cellSeparators(const QString& row) {
    // A | counts when the run of backslashes just before it is even. After one backslash it is
    // part of the text; after two, which are an escaped backslash, it parts cells. Another
    // character sets the run back to 0.
    qsizetype count = 0, backslashes = 0;
    for (const QChar c : row) {
        if (c == '|' && backslashes % 2 == 0) ++count;
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    return count;
}

}  // namespace

// Lets a BatchResult be a column of a test table; the macro has to stand outside any namespace and
// ahead of the first use as a column.
Q_DECLARE_METATYPE(BatchResult)

class CiSummaryTest : public QObject {
    Q_OBJECT
private slots:
    // Each run that did not pass is a row with its reason and its folder; the rest is counted.
    void summary_data() {
        QTest::addColumn<BatchResult>("batch");
        QTest::addColumn<QString>("linksFrom");
        QTest::addColumn<QStringList>("lines");   // each a line of the summary, in this order
        QTest::addColumn<QStringList>("absent");  // found nowhere in it
        // The passed run and the expected failure are only counted, so calm and marked/ may not
        // appear. The run that passed unexpectedly gets a row, with a reason the summary supplies
        // though the run's own message is empty.
        const BatchResult mixed = tb::test::batchOfSingleRuns(
            {runOf("calm", Verdict::Pass), runOf("gusty", Verdict::Fail, 14, kNotMet),
             runOf("no-start", Verdict::Error, 0, "the controller exited with status 127"),
             runOf("marked", Verdict::ExpectedFailure, 9, kNotMet), runOf("lucky", Verdict::UnexpectedPass)});
        QTest::newRow("one controller")
            << mixed << "/runs"
            << QStringList{"<!-- tracker-bench-run summary -->",
                           "## Tracker Bench: 5 scenarios: 1 passed, 1 failed, 1 expected failure, 1 unexpected pass, 1 error",
                           "| Verdict | Run | Reason | Folder |",
                           "| FAIL | gusty | step 3 (line 14): condition 'error \\< 10' not met within 90s | [gusty/](gusty/) |",
                           "| ERROR | no-start | the controller exited with status 127 | [no-start/](no-start/) |",
                           "| XPASS | lucky | marked as expected to fail, but passed | [lucky/](lucky/) |"}
            << QStringList{"calm", "marked/", "### Controllers", "interrupted"};
        // From /ci/reports the path to /runs/gusty goes up two folders and down again, which gives
        // ../../runs/gusty/.
        QTest::newRow("links from elsewhere")
            << mixed << "/ci/reports" << QStringList{"[../../runs/gusty/](../../runs/gusty/)"} << QStringList{};
        QTest::newRow("all passed")
            << tb::test::batchOfSingleRuns({runOf("calm", Verdict::Pass)}) << "/runs"
            << QStringList{"## Tracker Bench: 1 scenario: 1 passed"} << QStringList{"### Not passed", "|"};
        // Alice ranks first with 1 of 1 passed. Bob's run has on-sun 0.5, yet his cell is n/a: the
        // figure of his failed run does not count in the ranking.
        QTest::newRow("several controllers, ranked")
            << tb::test::batchOfSingleRuns({runOf("calm", Verdict::Pass, 0, {}, "alice"),
                                            runOf("calm", Verdict::Fail, 3, kNotMet, "bob")})
            << "/runs"
            << QStringList{"| FAIL | calm (bob) | step 3 (line 3): condition 'error \\< 10' not met within 90s | "
                           "[bob/calm/](bob/calm/) |",
                           "### Controllers", "| Place | Controller | Passed | on-sun |", "| 1 | alice | 1/1 | 0.9 |",
                           "| 2 | bob | 0/1 | n/a |"}
            << QStringList{};
        // Both runs belong to one scenario, so the failed one is named by its number, counted from
        // 1; the run that passed is left out.
        QTest::newRow("repeated runs, each failed one named")
            << tb::test::batchOf({{runOf("calm", Verdict::Pass), runOf("calm", Verdict::Fail, 5, "late")}}) << "/runs"
            << QStringList{"| FAIL | calm, run 2 of 2 | step 3 (line 5): late |"} << QStringList{"run 1 of 2"};
        // Names and messages can neither split a table's cell nor format, link or reorder the page.
        QTest::newRow("markup and control characters escaped")
            << tb::test::batchOfSingleRuns({runOf("a|b *c* [x](y) <img> $m$ &amp; \u202Eabc\nd", Verdict::Fail, 4,
                                                  "`code` ~~s~~ \\ |")})
            << "/runs"
            << QStringList{"| FAIL | a\\|b \\*c\\* \\[x\\](y) \\<img\\> \\$m\\$ \\&amp; \\\\u202eabc\\\\nd | "
                           "step 3 (line 4): \\`code\\` \\~\\~s\\~\\~ \\\\ \\| |"}
            << QStringList{"\u202E", "a|b"};
        ScenarioResult spaced = runOf("far away", Verdict::Fail, 2, "x");
        // The link follows the folder, not the run's name. Its text stays readable while the
        // target has spaces and parentheses percent-encoded, since a bare space or closing
        // parenthesis could end a Markdown link target early.
        spaced.outputDir = "/runs/far away (1)";
        QTest::newRow("a folder's link encoded")
            << tb::test::batchOfSingleRuns({spaced}) << "/runs" << QStringList{"[far away (1)/](far%20away%20%281%29/)"}
            << QStringList{};
    }
    void summary() {
        QFETCH(BatchResult, batch);
        QFETCH(QString, linksFrom);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, absent);
        const QString md = QString::fromUtf8(markdownSummary(batch, linksFrom));
        // Each search starts where the last match ended, so the expected pieces must come in the
        // given order and one piece of text cannot serve for two of them.
        qsizetype from = 0;
        for (const QString& line : lines) {
            const qsizetype at = md.indexOf(line, from);
            QVERIFY2(at >= 0, qPrintable("not found after the last: " + line + "\n" + md));
            from = at + line.size();
        }
        for (const QString& text : absent) QVERIFY2(!md.contains(text), qPrintable(text + "\n" + md));
        // No row broken: each has as many cells as its table's head.
        qsizetype cells = -1;
        // cells is -1 outside a table. The first row starting with | sets it, and the rows below
        // must match until a line with another start ends the table. The head of the Verdict table
        // has 5 separators, so one | left unescaped in a message would make 6.
        for (const QString& row : md.split('\n')) {
            if (!row.startsWith('|')) {
                cells = -1;
                continue;
            }
            if (cells < 0) cells = cellSeparators(row);
            QVERIFY2(cellSeparators(row) == cells, qPrintable(row));
        }
    }

    void notStartedNamed() {
        const BatchResult batch = tb::test::batchOfSingleRuns({runOf("calm", Verdict::Pass)});
        const QByteArray md = markdownSummary(batch, "/runs", {{"far", "far.yaml", ""}, {"near_by", "near.yaml", ""}});
        QVERIFY2(md.contains("\nNot started, interrupted: far, near\\_by\n"), md.constData());
    }

    void ownSummaryRecognised() {
        QVERIFY(isMarkdownSummary(markdownSummary(tb::test::batchOfSingleRuns({runOf("calm", Verdict::Pass)}), "/")));
        // The marker counts only at the very start: on the second line it does not turn someone's
        // notes into a summary.
        QVERIFY(!isMarkdownSummary("# My notes\n<!-- tracker-bench-run summary -->\n"));
        QVERIFY(!isMarkdownSummary({}));
    }

    // One command per run that did not pass, at its file and its failing step's line.
    void annotations_data() {
        QTest::addColumn<BatchResult>("batch");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("failures and errors")
            << tb::test::batchOfSingleRuns({runOf("calm", Verdict::Pass), runOf("gusty", Verdict::Fail, 14, kNotMet),
                                            runOf("marked", Verdict::ExpectedFailure, 9, kNotMet),
                                            runOf("no-start", Verdict::Error, 0, "exited with status 127")})
            << QStringList{"::error file=scenarios/gusty.yaml,line=14::gusty: FAIL: step 3 (line 14): " + QString(kNotMet),
                           "::error file=scenarios/no-start.yaml::no-start: ERROR: exited with status 127"};
        // Carol's run passed and adds no line, but with her the batch has two controllers, so
        // bob's name must be shown.
        QTest::newRow("several controllers")
            << tb::test::batchOfSingleRuns({runOf("calm", Verdict::Fail, 3, "late", "bob"),
                                            runOf("calm", Verdict::Pass, 0, {}, "carol")})
            << QStringList{"::error file=scenarios/calm.yaml,line=3::calm (bob): FAIL: step 3 (line 3): late"};
        QTest::newRow("all passed") << tb::test::batchOfSingleRuns({runOf("calm", Verdict::Pass)}) << QStringList{};
        // A name or message cannot end the command, start another or hide text in the log.
        ScenarioResult odd = runOf("100%\r\n::warning::x", Verdict::Fail, 2, "a\nb \x1b[2J");
        // A property may hold no bare comma or colon, hence %2C and %3A in the path. In the text
        // the line feed becomes %0A, the colon right after it is written as an escape so that no
        // second command starts there, and the carriage return and escape character turn into
        // visible text.
        odd.file = "dir,with:colon%/x.yaml";
        QTest::newRow("escaped as GitHub reads them")
            << tb::test::batchOfSingleRuns({odd})
            << QStringList{"::error file=dir%2Cwith%3Acolon%25/x.yaml,line=2::100%25\\r%0A\\u003a:warning::x: FAIL: step 3 (line 2): "
                           "a%0Ab \\x1b[2J"};
    }
    void annotations() {
        QFETCH(BatchResult, batch);
        QFETCH(QStringList, lines);
        // Comparing whole lists also fails on an extra command or a changed order.
        QCOMPARE(linesOf(githubAnnotations(batch)), lines);
    }

    void commandEscapes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("property");
        QTest::newRow("plain") << "scenarios/a.yaml" << "scenarios/a.yaml" << "scenarios/a.yaml";
        // The percent sign must not be encoded after the rest, or the % of an encoded line feed
        // would itself be encoded. A literal %0A has to come out as %250A so that it is read back
        // as text, not as a line end.
        QTest::newRow("percent first") << "%0A" << "%250A" << "%250A";
        QTest::newRow("line ends") << "a\r\nb" << "a%0D%0Ab" << "a%0D%0Ab";
        // Colons and commas end a property but are plain text in the data.
        QTest::newRow("property ends") << "a:b,c" << "a:b,c" << "a%3Ab%2Cc";
    }
    void commandEscapes() {
        QFETCH(QString, text);
        QFETCH(QString, data);
        QFETCH(QString, property);
        QCOMPARE(QString::fromStdString(githubCommandData(text.toStdString())), data);
        QCOMPARE(QString::fromStdString(githubCommandProperty(text.toStdString())), property);
    }
};

QTEST_APPLESS_MAIN(CiSummaryTest)
#include "test_ci_summary.moc"
