// report.html as text: what scenario files and controllers put in it stays text, the pictures are
// held by the page at their page size, the links lead to the runs' files from wherever the page
// is kept, and the controllers rank by passes, then by the chosen figure. What a browser makes
// of the page is tested in test_html_in_browser.

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "runner/figures/figure_table.h"
#include "runner/report/controller_ranking.h"
#include "runner/report/html_picture.h"
#include "runner/report/html_reason.h"
#include "runner/report/html_report.h"
#include "runner/report/html_text.h"
#include "sample_result.h"
#include "support/batch_of.h"

using namespace tb::run;
using tb::test::batchOfSingleRuns;
using tb::run::test::sample;
using Verdict = ScenarioResult::Verdict;

namespace {

const char* const kHostileName = "<script>alert(1)</script>";

// A run of `name` by `controller` with `verdict` and on-sun `onSun`.
ScenarioResult run(const std::string& name, const std::string& controller, Verdict verdict, double onSun) {
    ScenarioResult r = sample();
    r.name = name;
    r.controllerName = controller;
    r.controller = controller + " {dir}";
    r.verdict = verdict;
    r.figures = {{"on-sun", onSun}, {"error-median", 1 - onSun}, {"commands", 100 * onSun}};
    r.outputDir.clear();
    return r;
}

// A picture of one flat colour with a line across, as a plot is.
void writePicture(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < width; ++x) image.setPixel(x, height / 2, qRgb(200, 30, 30));
    QVERIFY(image.save(path, "PNG"));
}

// The images a page holds, decoded back.
QList<QImage> heldPictures(const std::string& page) {
    QList<QImage> pictures;
    const QRegularExpression uri("src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\"");
    for (const auto& m : uri.globalMatch(QString::fromStdString(page)))
        pictures.append(QImage::fromData(QByteArray::fromBase64(m.captured(1).toLatin1()), "PNG"));
    return pictures;
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<tb::run::ScenarioResult>)

class HtmlReportTest : public QObject {
    Q_OBJECT

private slots:
    void escapesEverythingItShows_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("markup") << QByteArray(kHostileName) << QByteArray("&lt;script&gt;alert(1)&lt;/script&gt;");
        QTest::newRow("attribute quotes") << QByteArray("a\"b'c") << QByteArray("a&quot;b&#39;c");
        QTest::newRow("an entity stays text") << QByteArray("&amp; &") << QByteArray("&amp;amp; &amp;");
        QTest::newRow("no UTF-8") << QByteArray("on\xff sun") << QByteArray("on\xef\xbf\xbd sun");
        QTest::newRow("control characters") << QByteArray("a\x01\x1b[31mb\x7f") << QByteArray("a\xef\xbf\xbd\xef\xbf\xbd[31mb\xef\xbf\xbd");
        QTest::newRow("lines and tabs kept") << QByteArray("one\n\ttwo") << QByteArray("one\n\ttwo");
        QTest::newRow("beyond the BMP") << QByteArray("\xf0\x9f\x8c\x9e") << QByteArray("\xf0\x9f\x8c\x9e");
    }
    void escapesEverythingItShows() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(htmlEscaped(text.toStdString())), shown);
    }

    // Every text from a scenario file, a controller's command line or a failure's message is
    // shown as text: the page holds one script, its own.
    void namesAndMessagesStayText() {
        ScenarioResult r = sample();
        r.name = kHostileName;
        r.description = "<img src=x onerror=alert(2)>";
        r.message = "</td></tr></table><script>alert(3)</script>";
        r.controller = "./x \"<b>\" {dir}";
        r.controllerName = "<i>alice</i>";
        r.faults = {"<u>stuck</u>"};
        r.outputDir.clear();
        ScenarioResult other = r;
        other.controllerName = "bob'><script>alert(4)</script>";
        BatchResult batch = batchOfSingleRuns({r, other});
        batch.version = "<s>1</s>";
        batch.rankBy = "<em>on-sun</em>";
        const std::string page = HtmlReport(batch, "/tmp").page();
        QCOMPARE(QString::fromStdString(page).count("<script"), 1);
        for (const char* markup : {"<img", "<b>", "<i>", "<u>", "<s>", "<em>"})
            QVERIFY2(page.find(markup) == std::string::npos, markup);
        QVERIFY(page.find("&lt;script&gt;alert(1)&lt;/script&gt;") != std::string::npos);
        QVERIFY(page.find("&lt;/td&gt;&lt;/tr&gt;") != std::string::npos);
    }

    // The top, a row and a section: totals, clock, controller, the verdict in words, the
    // figures and where the failure was.
    void showsTheBatch() {
        ScenarioResult failed = sample();
        failed.outputDir.clear();
        failed.clock = "lockstep";
        failed.simulatedSeconds = 120.5;
        ScenarioResult passed = failed;
        passed.name = "wind";
        passed.verdict = Verdict::Pass;
        passed.failedStep = -1;
        passed.message.clear();
        BatchResult batch = batchOfSingleRuns({failed, passed});
        batch.wallSeconds = 42.26;
        const std::string page = HtmlReport(batch, "/tmp").page();
        for (const char* shown :
             {"2 scenarios: 1 passed, 1 failed", "2026-12-24T02:40:00Z", "<dd>lockstep</dd>", "42.3 s",
              "<bdi>alice</bdi>: <code>python3 examples/follower.py {dir}</code>", "tracker-bench-run 1.2.3",
              "<span class=\"verdict v-fail\">fail</span>", "<span class=\"verdict v-pass\">pass</span>",
              "data-v=\"0.9731\">0.973</td>", "data-v=\"\">n/a</td>", "data-v=\"120.5\">120.5</td>",
              "scenarios/morning.yaml:14: step 3 (line 14): condition &#39;error &lt; 10&#39; not met within 90s",
              "finds the sun at &lt;dawn&gt; &amp; &quot;holds&quot; it", "<code>stuck-o</code>"})
            QVERIFY2(page.find(shown) != std::string::npos, shown);
        // One controller: no matrix and no ranking.
        QVERIFY(page.find("id=\"ranking\"") == std::string::npos);
    }

    void showsTheChangesFromABaseline() {
        ScenarioResult r = sample();
        r.outputDir.clear();
        r.baseline = "compared";
        r.baselineChanges = {{"on-sun", 0.93, 0.88, "-0.02", true}, {"error-median", 2.5, 2.0, "+20%", false}};
        ScenarioResult added = r;
        added.name = "new one";
        added.baseline = "new";
        added.baselineChanges.clear();
        const std::string page = HtmlReport(batchOfSingleRuns({r, added}), "/tmp").page();
        const QRegularExpression regressed("<tr class=\"regressed\"><td>on-sun</td><td class=\"n\" data-v=\"0.93\">0.93</td>"
                                           "<td class=\"n\" data-v=\"0.88\">0.88</td><td>-0.02</td><td>.*regressed");
        QVERIFY(regressed.match(QString::fromStdString(page)).hasMatch());
        QVERIFY(page.find("<tr><td>error-median</td>") != std::string::npos);
        QVERIFY(page.find("+20%</td><td>within tolerance") != std::string::npos);
        QVERIFY(page.find("new: not in the baseline") != std::string::npos);
    }

    // The pictures come at their page size, links to the full files and the run's other files
    // lead there from the page's folder, wherever that is; a file the run did not write is not
    // linked.
    void picturesAndLinks_data() {
        QTest::addColumn<QString>("pageDir");  // under the test's folder
        QTest::addColumn<QString>("prefix");   // of every link
        QTest::newRow("page in --out") << "out" << "run%20%231%3F/";
        QTest::newRow("page elsewhere") << "pages/today" << "../../out/run%20%231%3F/";
    }
    void picturesAndLinks() {
        QFETCH(QString, pageDir);
        QFETCH(QString, prefix);
        QTemporaryDir root;
        const QString runDir = root.filePath("out/run #1?");
        QVERIFY(QDir().mkpath(runDir));
        writePicture(QDir(runDir).filePath("plot.png"), 1600, 1000);
        writePicture(QDir(runDir).filePath("final.png"), 300, 200);
        for (const char* file : {"trace.csv", "result.json"}) QFile(QDir(runDir).filePath(file)).open(QIODevice::WriteOnly);
        ScenarioResult r = sample();
        r.outputDir = runDir.toStdString();
        const std::string page = HtmlReport(batchOfSingleRuns({r}), root.filePath(pageDir)).page();

        const QList<QImage> pictures = heldPictures(page);
        QCOMPARE(pictures.size(), 2);
        QCOMPARE(pictures[0].size(), QSize(kPagePlotWidth, kPagePlotWidth * 1000 / 1600));  // scaled down
        QCOMPARE(pictures[1].size(), QSize(300, 200));                                      // never up
        QCOMPARE(pictures[1].pixel(10, 100), qRgb(200, 30, 30));  // its colours kept
        QCOMPARE(pictures[1].pixel(10, 10), qRgb(255, 255, 255));
        for (const char* file : {"plot.png", "final.png", "trace.csv", "result.json"})
            QVERIFY2(page.find("href=\"" + prefix.toStdString() + file + "\"") != std::string::npos, file);
        for (const char* missing : {"controller.log", "runner.log"})
            QVERIFY2(page.find(std::string("/") + missing + "\"") == std::string::npos, missing);
    }

    // A failed run's picture of its failing moment is the first of its pictures; its final
    // screenshot, of the same moment, is linked but not shown again.
    void failurePictureComesFirst() {
        QTemporaryDir root;
        const QString runDir = root.filePath("out/failed");
        QVERIFY(QDir().mkpath(runDir));
        writePicture(QDir(runDir).filePath("plot.png"), 1600, 1000);
        writePicture(QDir(runDir).filePath("final.png"), 300, 200);
        writePicture(QDir(runDir).filePath("failure.png"), 960, 720);
        ScenarioResult r = sample();
        r.outputDir = runDir.toStdString();
        const std::string page = HtmlReport(batchOfSingleRuns({r}), root.filePath("out")).page();
        const QList<QImage> pictures = heldPictures(page);
        QCOMPARE(pictures.size(), 2);
        QCOMPARE(pictures[0].size(), QSize(kPageScreenshotWidth, kPageScreenshotWidth * 720 / 960));
        QCOMPARE(pictures[1].size(), QSize(kPagePlotWidth, kPagePlotWidth * 1000 / 1600));
        QVERIFY(page.find("href=\"failed/failure.png\"") < page.find("href=\"failed/plot.png\""));
        QVERIFY(page.find("href=\"failed/final.png\"") != std::string::npos);
    }

    void whatIsNoPictureIsLeftOut() {
        QTemporaryDir root;
        QFile text(root.filePath("plot.png"));
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a picture") > 0);
        text.close();
        QVERIFY(!embedPicture(text.fileName(), kPagePlotWidth));
        QVERIFY(!embedPicture(root.filePath("final.png"), kPagePlotWidth));  // missing
        QVERIFY(QFile::link(text.fileName(), root.filePath("link.png")));
        writePicture(text.fileName(), 10, 10);
        QVERIFY(embedPicture(text.fileName(), kPagePlotWidth));
        QVERIFY(!embedPicture(root.filePath("link.png"), kPagePlotWidth));  // a link is not the run's own
    }

    // Controllers in the order given, each heading a link to its section; a cell leads to its
    // run and says how a failed run failed, never a figure of a run that did not finish.
    void severalControllersGetAMatrixAndARanking() {
        ScenarioResult crashed = run("dawn", "alice", Verdict::Fail, 0.95);
        crashed.failureKind = "crashed (SIGFPE)";
        BatchResult batch = batchOfSingleRuns({run("dawn", "zed", Verdict::Pass, 0.9), crashed, run("wind", "zed", Verdict::Pass, 0.7),
                                               run("wind", "alice", Verdict::Pass, 0.99)});
        const std::string page = HtmlReport(batch, "/tmp").page();
        const QString text = QString::fromStdString(page);
        QVERIFY(text.contains(QRegularExpression("id=\"matrix\".*<th><a href=\"#c-0\"><bdi>zed</bdi></a></th>"
                                                 "<th><a href=\"#c-1\"><bdi>alice</bdi></a></th>")));
        QVERIFY(text.contains(QRegularExpression("<tr><td><bdi>dawn</bdi></td><td><a class=\"cell\" href=\"#s-0\"><span[^>]*>pass"
                                                 "</span> 0.9</a></td><td><a class=\"cell\" href=\"#s-1\"><span[^>]*>fail</span> "
                                                 "<span class=\"kind\">crashed \\(SIGFPE\\)</span></a></td></tr>")));
        QVERIFY(text.contains(QRegularExpression("(?s)id=\"ranking\".*<tr><td class=\"n\">1</td><td><a href=\"#c-0\"><bdi>zed</bdi>"
                                                 "</a> .*<tr><td class=\"n\">2</td><td><a href=\"#c-1\"><bdi>alice</bdi></a> ")));
        // Each controller's section holds its runs, in the scenarios' order.
        const qsizetype zed = text.indexOf("id=\"c-0\""), alice = text.indexOf("id=\"c-1\"");
        QVERIFY(zed > 0 && zed < text.indexOf("id=\"s-0\"") && text.indexOf("id=\"s-2\"") < alice);
        QVERIFY(alice < text.indexOf("id=\"s-1\"") && text.indexOf("id=\"s-1\"") < text.indexOf("id=\"s-3\""));
    }

    // The rows that did not pass come first, each verdict together, the first of each the
    // anchor its total leads to; every row leads to its section.
    void rowsPutWhatDidNotPassFirst() {
        BatchResult batch = batchOfSingleRuns({run("a", "x", Verdict::Pass, 1), run("b", "x", Verdict::ExpectedFailure, 1),
                                               run("c", "x", Verdict::Timeout, 0), run("d", "x", Verdict::Fail, 0),
                                               run("e", "x", Verdict::Error, 0), run("f", "x", Verdict::Fail, 0)});
        const QString page = QString::fromStdString(HtmlReport(batch, "/tmp").page());
        QStringList rows;
        const QRegularExpression row("<tr data-verdict=\"([a-z-]+)\"( id=\"[^\"]+\")?><td[^>]*><a href=\"#(s-[0-9]+)\">");
        for (const auto& m : row.globalMatch(page)) rows << m.captured(1) + m.captured(2) + ' ' + m.captured(3);
        QCOMPARE(rows, (QStringList{"fail id=\"verdict=fail\" s-3", "fail s-5", "error id=\"verdict=error\" s-4",
                                    "timeout id=\"verdict=timeout\" s-2", "expected-failure id=\"verdict=expected-failure\" s-1",
                                    "pass id=\"verdict=pass\" s-0"}));
        QVERIFY(page.contains("href=\"#verdict=fail\"><span class=\"verdict v-fail\">fail</span> 2</a>"));
        QVERIFY(page.contains("<main>") && page.contains("</main>"));
    }

    // Each row opens onto every figure of the figure table and each over the stretch from a
    // mark, with the reports' decimals; a figure a run does not know is n/a.
    void everyFigureOnDemand() {
        ScenarioResult r = sample();
        r.outputDir.clear();
        const std::string page = HtmlReport(batchOfSingleRuns({r}), "/tmp").page();
        for (const FigureRow& f : kFigureTable) {
            const std::string shown = "<dt>" + std::string(f.name) + "</dt><dd>" + figureValueText(f.name, r.figure(f.name)) + "</dd>";
            QVERIFY2(page.find(shown) != std::string::npos, shown.c_str());
        }
        for (const char* since : {"<dt>on-sun since acquired</dt><dd>0.5</dd>", "<dt>error-p95 since acquired</dt><dd>n/a</dd>",
                                  "<dt>on-sun since link back</dt><dd>1</dd>"})
            QVERIFY2(page.find(since) != std::string::npos, since);
    }

    // The reason a row gives: the figure that broke the condition against its bound, when and
    // at which step; how the controller failed when it was not its behaviour.
    void reasonInAFewWords_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("reason");
        const int fail = static_cast<int>(Verdict::Fail);
        QTest::newRow("one comparison") << "behaviour" << "wait-until 'error < 10' (timeout 90s): not met within 90s (error=91.9812)"
                                        << fail << "error 91.98 > 10 at 45.2 s, step 3 (line 14)";
        QTest::newRow("a figure since a mark")
            << "behaviour" << "expect 'on-sun since lit >= 0.9': does not hold (on-sun since 'lit'=0.5)" << fail
            << "on-sun since lit 0.5 < 0.9 at 45.2 s, step 3 (line 14)";
        QTest::newRow("comparisons joined by and") << "behaviour"
                                                   << "expect 'pos-o > 5 and pos-v > 5 and error < 3': does not hold (pos-o=1, "
                                                      "pos-v=7, error=4)"
                                                   << fail << "pos-o 1 < 5, error 4 > 3 at 45.2 s, step 3 (line 14)";
        QTest::newRow("several names, not all compared") << "behaviour"
                                                         << "expect 'pos-o > 5 or pos-v > 5': does not hold (pos-o=1, pos-v=2)" << fail
                                                         << "'pos-o > 5 or pos-v > 5' with pos-o=1, pos-v=2 at 45.2 s, step 3 (line 14)";
        QTest::newRow("unknown value") << "behaviour" << "expect 'error < 10': does not hold (error=unknown)" << fail
                                       << "'error < 10' with error=unknown at 45.2 s, step 3 (line 14)";
        QTest::newRow("crashed") << "crashed (SIGFPE)" << "the controller ended before the scenario did" << fail
                                 << "crashed (SIGFPE) at 45.2 s, step 3 (line 14)";
        QTest::newRow("unexpected pass") << "" << "passed, but the scenario is marked expect-failure"
                                         << static_cast<int>(Verdict::UnexpectedPass) << "passed, but marked to fail";
        QTest::newRow("passed") << "" << "" << static_cast<int>(Verdict::Pass) << "";
    }
    void reasonInAFewWords() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(int, verdict);
        QFETCH(QString, reason);
        ScenarioResult r = sample();
        r.failureKind = kind.toStdString();
        r.message = message.toStdString();
        r.verdict = static_cast<Verdict>(verdict);
        r.simulatedSeconds = 45.2;
        QCOMPARE(QString::fromStdString(runReason(r)), reason);
    }

    // Up to kRunsWithPicturesHeld runs the page holds its pictures; above it, it links the
    // files beside it at their page size, loaded when scrolled to, and lets itself load them.
    void manyRunsLinkTheirPictures_data() {
        QTest::addColumn<int>("runs");
        QTest::newRow("held") << int(kRunsWithPicturesHeld);
        QTest::newRow("linked") << int(kRunsWithPicturesHeld) + 1;
    }
    void manyRunsLinkTheirPictures() {
        QFETCH(int, runs);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("out/r"));
        writePicture(root.filePath("out/r/plot.png"), 2 * kPagePlotWidth, 200);
        ScenarioResult r = sample();
        r.outputDir = root.filePath("out/r").toStdString();
        const std::string page = HtmlReport(batchOfSingleRuns(std::vector(static_cast<std::size_t>(runs), r)), root.filePath("out")).page();
        const bool held = runs <= int(kRunsWithPicturesHeld);
        QCOMPARE(heldPictures(page).size(), held ? runs : 0);
        const std::string linked = "<img src=\"r/plot.png\" width=\"960\" height=\"100\" loading=\"lazy\"";
        QCOMPARE(page.find(linked) != std::string::npos, !held);
        QCOMPARE(page.find("img-src data: 'self' file:;") != std::string::npos, !held);
    }

    void rankingByPassesThenTheFigure_data() {
        QTest::addColumn<std::vector<ScenarioResult>>("runs");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QStringList>("order");  // name:place, best first
        const auto pass = Verdict::Pass, fail = Verdict::Fail, xfail = Verdict::ExpectedFailure;
        QTest::newRow("passes first") << std::vector{run("a", "low", pass, 0.1), run("a", "high", fail, 0.9),
                                                     run("b", "low", xfail, 0.1), run("b", "high", pass, 0.9)}
                                      << "on-sun" << QStringList{"low:1", "high:2"};
        QTest::newRow("on-sun higher") << std::vector{run("a", "x", pass, 0.5), run("a", "y", pass, 0.8), run("a", "z", pass, 0.6)}
                                       << "on-sun" << QStringList{"y:1", "z:2", "x:3"};
        QTest::newRow("error lower") << std::vector{run("a", "x", pass, 0.5), run("a", "y", pass, 0.8)} << "error-median"
                                     << QStringList{"y:1", "x:2"};
        QTest::newRow("the mean over scenarios")
            << std::vector{run("a", "x", pass, 1.0), run("b", "x", pass, 0.2), run("a", "y", pass, 0.7), run("b", "y", pass, 0.7)}
            << "on-sun" << QStringList{"y:1", "x:2"};
        QTest::newRow("unknown last") << std::vector{run("a", "x", pass, std::nan("")), run("a", "y", pass, 0.1)} << "on-sun"
                                      << QStringList{"y:1", "x:2"};
        QTest::newRow("equal share a place") << std::vector{run("a", "x", pass, 0.5), run("a", "y", pass, 0.5), run("a", "z", fail, 0.9)}
                                             << "on-sun" << QStringList{"x:1", "y:1", "z:3"};
        QTest::newRow("no better way: passes alone")
            << std::vector{run("a", "x", pass, 0.1), run("a", "y", pass, 0.9), run("a", "z", fail, 0.9)} << "commands"
            << QStringList{"x:1", "y:1", "z:3"};
    }
    void rankingByPassesThenTheFigure() {
        QFETCH(std::vector<ScenarioResult>, runs);
        QFETCH(QString, figure);
        QFETCH(QStringList, order);
        QStringList ranked;
        for (const ControllerStanding& c : rankControllers(batchOfSingleRuns(runs), figure.toStdString()))
            ranked << QString::fromStdString(c.name) + ':' + QString::number(c.place);
        QCOMPARE(ranked, order);
    }

    void knowsItsOwnPages() {
        const std::string page = HtmlReport(batchOfSingleRuns({sample()}), "/tmp").page();
        QVERIFY(isRunnerPage(QByteArray::fromStdString(page).left(4096)));
        QVERIFY(!isRunnerPage("<!DOCTYPE html>\n<html><head><title>mine</title>"));
        QVERIFY(!isRunnerPage("name: x\nsteps: []\n"));
    }
};

QTEST_GUILESS_MAIN(HtmlReportTest)
#include "test_html_report.moc"
