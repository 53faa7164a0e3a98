// report.html of a real batch (a scenario that passes, one that fails and one that fails as
// expected, short ones in lockstep) as headless Chromium shows it: the rows with their verdicts
// and figures, a scenario named like markup shown as text, every picture decoded, a click on a
// column's header sorting the rows, a phone's screen, a printout and the page without script.
// Skipped, saying so, where Chromium is not installed (scripts/install-deps.sh installs it).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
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
                                     {"simulated s", "simulated s", "scenario"}, &seenError);
        QVERIFY2(seenError.isEmpty(), qPrintable(seenError));
    }

    // A row per scenario, its verdict in words and in a colour of its own, its times and figures
    // as results.json has them, and for a failure the step and line.
    void rowsShowVerdictsAndFigures() {
        const QStringList headers = tb::test::texts(seen_["headers"]);
        const QJsonArray rows = seen_["rows"].toArray();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(batch_.scenarios.size(), 3u);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QStringList cells = tb::test::texts(rows[i]);
            const ScenarioResult& r = batch_.scenarios[static_cast<std::size_t>(i)].runs().front();
            QCOMPARE(cells.value(0), QString::fromStdString(r.name));
            const QString verdict = QString::fromStdString(std::string(verdictName(r.verdict))).replace('-', ' ');
            QCOMPARE(cells.value(headers.indexOf("verdict")), verdict);
            for (qsizetype c = headers.indexOf("wall s"); c < headers.indexOf("what failed"); ++c) {
                const QString& header = headers[c];
                const double value = header == "wall s"        ? r.wallSeconds
                                     : header == "simulated s" ? r.simulatedSeconds
                                                               : r.figure(header.toStdString());
                if (std::isnan(value)) {
                    QCOMPARE(cells[c], QString("n/a"));
                    continue;
                }
                bool number = false;
                // Shown rounded to at most a tenth.
                QVERIFY2(std::fabs(cells[c].toDouble(&number) - value) <= 0.05 + 1e-9 && number,
                         qPrintable(header + ": " + cells[c] + " for " + QString::number(value)));
            }
            const QString why = cells.value(headers.indexOf("what failed"));
            QCOMPARE(why.isEmpty(), r.verdict == ScenarioResult::Verdict::Pass);
            if (!why.isEmpty())
                QVERIFY2(why.contains(QString("step %1 (line %2)").arg(r.failedStep + 1).arg(r.failedLine)), qPrintable(why));
        }
        const QStringList colours = tb::test::texts(seen_["verdictColours"]);
        QCOMPARE(colours.size(), 3);
        QVERIFY(colours[0] != colours[1] && colours[1] != colours[2] && colours[0] != colours[2]);
    }

    void markupInANameIsText() {
        QCOMPARE(tb::test::texts(seen_["rows"].toArray()[1]).value(0), QString(kHostileName));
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

    // The script only sorts: without it every row and picture is there.
    void readsWithoutScript() {
        const QJsonObject without = seen_["withoutScript"].toObject();
        QVERIFY(!without["scriptRan"].toBool());
        QCOMPARE(without["rows"].toInt(), 3);
        QCOMPARE(without["pictures"].toInt(), 6);
    }

private:
    QTemporaryDir root_;
    BatchResult batch_;
    QJsonObject seen_;
};

QTEST_GUILESS_MAIN(ReportInBrowserTest)
#include "test_report_in_browser.moc"
