// compare --html as headless Chromium shows it: a row per scenario with each run's verdict in
// words and the change, a scenario named like markup shown as text, a click on the scenario
// header sorting the rows, a phone's screen, and the page without script. Skipped, saying so,
// where Chromium is not installed (scripts/install-deps.sh installs it).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "runner/report/batch_result_json.h"
#include "support/batch_of.h"
#include "support/page_in_browser.h"

using namespace tb::run;
using Verdict = ScenarioResult::Verdict;

namespace {

const char* const kHostileName = "<script>alert(1)</script>";

BatchResult batchOf(const std::vector<std::tuple<const char*, double, Verdict>>& scenarios) {
    std::vector<ScenarioResult> runs;
    for (const auto& [name, onSun, verdict] : scenarios) {
        ScenarioResult r;
        r.name = name;
        r.controller = "./mine.sh {dir}";
        r.verdict = verdict;
        r.figures = {{"on-sun", onSun}, {"reversals-o", 3}};
        runs.push_back(r);
    }
    return tb::test::batchOfSingleRuns(runs);
}

}  // namespace

class CompareInBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const tb::test::Browser browser = tb::test::findBrowser();
        if (!browser.found()) QSKIP(tb::test::kNoBrowser);
        const QString before = root_.filePath("before.json"), after = root_.filePath("after.json");
        QVERIFY(saveBatchResult(before, batchOf({{"steady", 0.9, Verdict::Pass}, {kHostileName, 1, Verdict::Pass},
                                                 {"alpha", 0.5, Verdict::Pass}})));
        QVERIFY(saveBatchResult(after, batchOf({{"steady", 0.5, Verdict::Pass}, {kHostileName, 1, Verdict::Fail},
                                                {"alpha", 0.6, Verdict::Pass}})));
        const QString page = root_.filePath("compare.html");
        QProcess compare;
        compare.setProcessChannelMode(QProcess::MergedChannels);
        compare.setWorkingDirectory(root_.path());
        compare.start(TRACKER_BENCH_RUN_EXE, {"compare", "--html", page, "before.json", "after.json"});
        QVERIFY(compare.waitForFinished(60000));
        QVERIFY2(compare.exitCode() == 1, compare.readAll().constData());  // two regressed

        QString seenError;
        seen_ = tb::test::lookAtPage(browser, PAGE_IN_CHROMIUM_PY, page, {"scenario", "scenario"}, &seenError);
        QVERIFY2(seenError.isEmpty(), qPrintable(seenError));
    }

    // A row per scenario, each run's verdict in words, the change from the first to the last; the
    // name that looks like markup is text, and only the page's own script ran.
    void rowsShowVerdictsAndChanges() {
        QCOMPARE(tb::test::texts(seen_["headers"]), (QStringList{"scenario", "before.json", "after.json", "change"}));
        const QJsonArray rows = seen_["rows"].toArray();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(tb::test::texts(rows[0]), (QStringList{"steady", "pass", "pass", "regressed"}));  // on-sun 0.9 -> 0.5
        QCOMPARE(tb::test::texts(rows[1]), (QStringList{kHostileName, "pass", "fail", "broken"}));
        QCOMPARE(tb::test::texts(rows[2]), (QStringList{"alpha", "pass", "pass", "improved"}));  // 0.5 -> 0.6
        QCOMPARE(tb::test::texts(seen_["headings"]).mid(0, 3), (QStringList{"steady", kHostileName, "alpha"}));
        QCOMPARE(seen_["scripts"].toInt(), 1);
        QCOMPARE(seen_["dialogs"].toInt(), 0);
    }

    void clickingAHeaderSorts() {
        const QJsonArray orders = seen_["afterClicks"].toArray();
        QCOMPARE(orders.size(), 2);
        QCOMPARE(tb::test::texts(orders[0]), (QStringList{kHostileName, "alpha", "steady"}));
        QCOMPARE(tb::test::texts(orders[1]), (QStringList{"steady", "alpha", kHostileName}));
    }

    void fitsAPhoneAndReadsWithoutScript() {
        const QJsonObject phone = seen_["phone"].toObject();
        QVERIFY(phone["page"].toInt() <= phone["viewport"].toInt());
        QCOMPARE(seen_["printOverflow"].toString(), QString("visible"));
        const QJsonObject without = seen_["withoutScript"].toObject();
        QVERIFY(!without["scriptRan"].toBool());
        QCOMPARE(without["rows"].toInt(), 3);
    }

private:
    QTemporaryDir root_;
    QJsonObject seen_;
};

QTEST_GUILESS_MAIN(CompareInBrowserTest)
#include "test_compare_in_browser.moc"
