// report.html of a real batch (a scenario that passes, one that fails and one that fails as
// expected, short ones in lockstep) as headless Chromium shows it in a 1280 x 800 window: the
// rows with their verdicts, reasons and figures, the failure's reason on the first screen, the
// failed total and the filter showing only their rows, a scenario named like markup shown as
// text, every picture decoded, a click on a column's header sorting the rows, a phone's screen, a
// printout and the page without script.
// Skipped, saying so, where Chromium is not installed (scripts/install-deps.sh installs it).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "runner/report/batch_result_json.h"
#include "support/page_in_browser.h"

using namespace tb::run;

namespace {

const char* const kHostileName = "<script>alert(1)</script>";

// Three runs of 3, 1 and 2 simulated seconds, so that sorting by that time has one answer.
const char* const kScenarios[][2] = {
    {"passes.yaml", "name: passes\nsteps:\n  - delay: 3s\n  - expect: \"commands > 0\"\n"},
    {"hostile.yaml", "name: \"<script>alert(1)</script>\"\ndescription: \"fails & says <why>\"\nsteps:\n"
                     "  - fault: {sensor: 1, stuck: 0}\n  - delay: 1s\n  - expect: \"pos-o > 100000\"\n"},
    {"expected.yaml", "name: fails as expected\nexpect-failure: true\nsteps:\n  - delay: 2s\n"
                      "  - expect: \"pos-v > 100000\"\n"},
};

}  // namespace

class ReportInBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const tb::test::Browser browser = tb::test::findBrowser();
        if (!browser.found()) QSKIP(tb::test::kNoBrowser);

        QStringList files;
        for (const auto& [file, body] : kScenarios) {
            QFile f(root_.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(body).replace("steps:", "controller: " SUN_FOLLOWER_EXE " {dir}\nclock: lockstep\n"
                                                                      "start: {speed: 10}\nsteps:"));
            files << f.fileName();
        }
        const QString out = root_.filePath("out");
        QProcess runner;
        runner.setProcessChannelMode(QProcess::MergedChannels);
        runner.start(TRACKER_BENCH_RUN_EXE, QStringList{"--out", out} + files);
        QVERIFY(runner.waitForFinished(120000));
        QVERIFY2(runner.exitCode() == 1, runner.readAll().constData());  // one failed
        QString error;
        const auto batch = loadBatchResult(out, &error);
        QVERIFY2(batch, qPrintable(error));
        batch_ = *batch;

        QString seenError;
        seen_ = tb::test::lookAtPage(browser, PAGE_IN_CHROMIUM_PY, QDir(out).filePath("report.html"),
                                     {"simulated s", "simulated s", "scenario"}, &seenError, "passes");
        QVERIFY2(seenError.isEmpty(), qPrintable(seenError));
    }

    // A row per scenario, the failure first: its verdict in words and in a colour of its own, why
    // it did not pass with its step and line, and its key figures as results.json has them.
    void rowsShowVerdictsAndFigures() {
        const QStringList headers = tb::test::texts(seen_["headers"]);
        const QJsonArray rows = seen_["rows"].toArray();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(batch_.scenarios.size(), 3u);
        const qsizetype scenario = headers.indexOf("scenario"), why = headers.indexOf("why it did not pass");
        QStringList order;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QStringList cells = tb::test::texts(rows[i]);
            order << cells.value(scenario);
            const auto run = std::find_if(batch_.scenarios.begin(), batch_.scenarios.end(), [&](const RepeatSummary& s) {
                return QString::fromStdString(s.runs().front().name) == cells.value(scenario);
            });
            QVERIFY2(run != batch_.scenarios.end(), qPrintable(cells.value(scenario)));
            const ScenarioResult& r = run->runs().front();
            const QString verdict = QString::fromStdString(std::string(verdictName(r.verdict))).replace('-', ' ');
            QCOMPARE(cells.value(headers.indexOf("verdict")), verdict);
            for (qsizetype c = headers.indexOf("simulated s"); c < headers.indexOf("more"); ++c) {
                const QString& header = headers[c];
                const double value = header == "simulated s" ? r.simulatedSeconds : r.figure(header.toStdString());
                if (std::isnan(value)) {
                    QCOMPARE(cells[c], QString("n/a"));
                    continue;
                }
                bool number = false;
                // Shown rounded to at most a tenth.
                QVERIFY2(std::fabs(cells[c].toDouble(&number) - value) <= 0.05 + 1e-9 && number,
                         qPrintable(header + ": " + cells[c] + " for " + QString::number(value)));
            }
            const QString reason = cells.value(why);
            QCOMPARE(reason.isEmpty(), r.verdict == ScenarioResult::Verdict::Pass);
            if (!reason.isEmpty())
                QVERIFY2(reason.contains(QString("step %1 (line %2)").arg(r.failedStep + 1).arg(r.failedLine)), qPrintable(reason));
        }
        QCOMPARE(order, (QStringList{kHostileName, "fails as expected", "passes"}));
        const QStringList colours = tb::test::texts(seen_["verdictColours"]);
        QCOMPARE(colours.size(), 3);
        QVERIFY(colours[0] != colours[1] && colours[1] != colours[2] && colours[0] != colours[2]);
    }

    // Without scrolling, in either direction: the failure's reason is inside the window.
    void reasonOnTheFirstScreen() {
        const QJsonObject screen = seen_["firstScreen"].toObject();
        const QJsonArray viewport = screen["viewport"].toArray(), box = screen["reasonBox"].toArray();
        QCOMPARE(viewport[0].toInt(), 1280);
        QCOMPARE(viewport[1].toInt(), 800);
        QVERIFY2(screen["pageWidth"].toInt() <= 1280, qPrintable(QString::number(screen["pageWidth"].toInt())));
        // The figure that broke it, its bound, when and where.
        QVERIFY2(QRegularExpression("^pos-o [0-9.]+ < 100000 at 1 s, step 3 \\(line 9\\)$").match(screen["firstReason"].toString()).hasMatch(),
                 qPrintable(screen["firstReason"].toString()));
        QVERIFY(box.size() == 4 && box[0].toDouble() >= 0 && box[1].toDouble() >= 0 && box[2].toDouble() <= 1280 &&
                box[3].toDouble() <= 800);
    }

    // A click on the failed total leaves the failed rows alone, and says so in the address;
    // text typed into the filter leaves the rows that hold it; "all" brings every row back.
    void totalsAndFilterShowTheirRows() {
        const auto scenarios = [](const QJsonValue& rows) {
            QStringList shown;
            for (const auto row : rows.toArray()) shown << row.toObject()["scenario"].toString();
            return shown;
        };
        QCOMPARE(scenarios(seen_["afterFailedTotal"]), QStringList{kHostileName});
        QCOMPARE(seen_["address"].toString(), QString("#verdict=fail"));
        QCOMPARE(scenarios(seen_["afterTyping"]), QStringList{"passes"});
        QCOMPARE(seen_["afterAll"].toInt(), 3);
    }

    void markupInANameIsText() {
        const qsizetype scenario = tb::test::texts(seen_["headers"]).indexOf("scenario");
        QCOMPARE(tb::test::texts(seen_["rows"].toArray()[0]).value(scenario), QString(kHostileName));
        QVERIFY(tb::test::texts(seen_["headings"]).contains(QString(kHostileName) + " fail"));
        QCOMPARE(seen_["scripts"].toInt(), 1);  // the page's own
        QCOMPARE(seen_["dialogs"].toInt(), 0);
    }

    void everyPictureDecoded() {
        const QJsonArray images = seen_["images"].toArray();
        QCOMPARE(images.size(), 6);  // a plot of each, and the failing moment or, for the pass, the end
        for (const QJsonValue& image : images) {
            const QJsonObject i = image.toObject();
            QVERIFY2(i["complete"].toBool() && i["naturalWidth"].toInt() > 0, qPrintable(i["alt"].toString()));
        }
    }

    void clickingAHeaderSorts() {
        const QJsonArray orders = seen_["afterClicks"].toArray();
        QCOMPARE(orders.size(), 3);
        QCOMPARE(tb::test::texts(orders[0]), (QStringList{kHostileName, "fails as expected", "passes"}));  // 1, 2, 3 s
        QCOMPARE(tb::test::texts(orders[1]), (QStringList{"passes", "fails as expected", kHostileName}));  // and back
        QCOMPARE(tb::test::texts(orders[2]), (QStringList{kHostileName, "fails as expected", "passes"}));  // by name
    }

    // On a phone the page keeps to the screen and the wide table scrolls on its own; printed, the
    // table is let out whole.
    void fitsAPhoneAndPrints() {
        const QJsonObject phone = seen_["phone"].toObject();
        QVERIFY(phone["page"].toInt() <= phone["viewport"].toInt());
        QVERIFY(phone["table"].toInt() > phone["tableBox"].toInt());
        QCOMPARE(seen_["printOverflow"].toString(), QString("visible"));
    }

    // Inside the page's <main>, in the reader's colour scheme: dark text on light or light on
    // dark, the verdicts' colours told apart in both.
    void followsTheColourScheme() {
        QVERIFY(seen_["tableInMain"].toBool());
        const QJsonObject dark = seen_["dark"].toObject();
        QCOMPARE(seen_["light"].toString(), QString("rgb(255, 255, 255)"));
        QVERIFY2(dark["page"].toString() != seen_["light"].toString(), qPrintable(dark["page"].toString()));
        QVERIFY(dark["text"].toString() != dark["page"].toString());
        const QStringList colours = tb::test::texts(dark["verdicts"]);
        QCOMPARE(colours.size(), 3);
        QVERIFY(colours[0] != colours[1] && colours[1] != colours[2] && colours[0] != colours[2]);
        QVERIFY(!colours.contains(dark["page"].toString()));
    }

    // The script only sorts and filters: without it every row is shown and every picture is there.
    void readsWithoutScript() {
        const QJsonObject without = seen_["withoutScript"].toObject();
        QVERIFY(!without["scriptRan"].toBool());
        QCOMPARE(without["rows"].toInt(), 3);
        QCOMPARE(without["shownRows"].toInt(), 3);
        QCOMPARE(without["pictures"].toInt(), 6);
    }

private:
    QTemporaryDir root_;
    BatchResult batch_;
    QJsonObject seen_;
};

QTEST_GUILESS_MAIN(ReportInBrowserTest)
#include "test_report_in_browser.moc"
