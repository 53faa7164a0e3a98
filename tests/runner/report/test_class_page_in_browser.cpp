// report.html of a class: thirty controllers by fifteen scenarios, results made here as an
// invocation would have written them, with each run's plot and failing moment beside the page.
// The page stays under 8 MB with its pictures linked, and headless Chromium in a 1280 x 800
// window shows what a teacher needs from it: the first failure's reason on the first screen,
// the failed total and the filter leaving their rows alone, a matrix cell's link scrolling to
// its run, the controllers in the order given, every picture loaded, and every row without
// script. Skipped, saying so, where Chromium is not installed.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "runner/report/html_report.h"
#include "support/batch_of.h"
#include "support/page_in_browser.h"

using namespace tb::run;
using Verdict = ScenarioResult::Verdict;

namespace {

constexpr int kControllers = 30, kScenarios = 15;
// The largest page a class may have.
constexpr qint64 kMostBytes = 8'000'000;

// Given in an order that is not the alphabet's, as a class list may give them.
QString controllerName(int c) { return QString("student-%1").arg(kControllers - c, 2, 10, QChar('0')); }

// How each controller's runs go: every kind of end a class has.
ScenarioResult runOf(int scenario, int controller, const QString& outDir) {
    ScenarioResult r;
    r.name = "scenario " + std::to_string(scenario + 1);
    r.file = "scenarios/s" + std::to_string(scenario + 1) + ".yaml";
    r.controllerName = controllerName(controller).toStdString();
    r.controller = "python3 " + r.controllerName + ".py {dir}";
    r.clock = "lockstep";
    r.wallSeconds = 1.5;
    r.simulatedSeconds = 600;
    r.figures = {{"error-median", 1.25}, {"on-sun", 0.9}};
    r.verdict = Verdict::Pass;
    const int kind = (controller + scenario) % 6;
    if (kind == 1) {
        r.verdict = Verdict::Fail;
        r.failureKind = "crashed (SIGFPE)";
        r.message = "the controller ended before the scenario did (ended by signal SIGFPE)";
    } else if (kind == 2) {
        r.verdict = Verdict::Fail;
        r.failureKind = "behaviour";
        r.message = "wait-until 'error < 10' (timeout 90s): not met within 90s (error=91.98)";
        r.failedStep = 2;
        r.failedLine = 14;
        r.simulatedSeconds = 45.2;
    } else if (kind == 3 && scenario % 2) {
        r.verdict = Verdict::Timeout;
        r.failureKind = "timeout";
        r.message = "did not finish within 60 s of wall time";
    } else if (kind == 4 && scenario == 3) {
        r.verdict = Verdict::Error;
        r.failureKind = "error";
        r.message = "the controller could not be started";
    }
    const QString dir = QDir(outDir).filePath(controllerName(controller) + "/s" + QString::number(scenario + 1));
    r.outputDir = dir.toStdString();
    return r;
}

// A plot's size and look: flat colours and a line across.
QImage picture() {
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::darkRed, 3));
    p.drawLine(0, 600, 1280, 100);
    return image;
}

}  // namespace

class ClassPageInBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QString out = root_.filePath("out"), plot = root_.filePath("plot.png");
        QVERIFY(picture().save(plot, "PNG"));
        std::vector<std::vector<ScenarioResult>> scenarios;
        for (int s = 0; s < kScenarios; ++s)
            for (int c = 0; c < kControllers; ++c) {
                ScenarioResult r = runOf(s, c, out);
                const QDir dir(QString::fromStdString(r.outputDir));
                QVERIFY(dir.mkpath("."));
                QVERIFY(QFile::copy(plot, dir.filePath("plot.png")));
                if (!isSuccess(r.verdict)) QVERIFY(QFile::copy(plot, dir.filePath("failure.png")));
                if (r.verdict == Verdict::Fail) ++failed_;
                scenarios.push_back({r});
            }
        batch_ = tb::test::batchOf(std::move(scenarios));
        page_ = QDir(out).filePath("report.html");
        QString error;
        QVERIFY2(writeHtmlReport(page_, batch_, &error), qPrintable(error));

        const tb::test::Browser browser = tb::test::findBrowser();
        if (!browser.found()) QSKIP(tb::test::kNoBrowser);
        seen_ = tb::test::lookAtPage(browser, PAGE_IN_CHROMIUM_PY, page_, {}, &error, controllerName(7));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void pageStaysSmall() { QVERIFY2(QFileInfo(page_).size() < kMostBytes, qPrintable(QString::number(QFileInfo(page_).size()))); }

    // Every run has its row, the first of them one that failed, its reason inside the window
    // with no sideways scroll.
    void firstFailureOnTheFirstScreen() {
        QCOMPARE(seen_["rows"].toArray().size(), kControllers * kScenarios);
        const QJsonObject screen = seen_["firstScreen"].toObject();
        const QJsonArray box = screen["reasonBox"].toArray();
        QVERIFY2(screen["pageWidth"].toInt() <= 1280, qPrintable(QString::number(screen["pageWidth"].toInt())));
        QCOMPARE(box.size(), 4);
        QVERIFY2(box[0].toDouble() >= 0 && box[1].toDouble() >= 0 && box[2].toDouble() <= 1280 && box[3].toDouble() <= 800,
                 qPrintable(QString("%1 %2 %3 %4").arg(box[0].toDouble()).arg(box[1].toDouble()).arg(box[2].toDouble()).arg(box[3].toDouble())));
        QVERIFY2(!screen["firstReason"].toString().isEmpty(), "no reason shown");
    }

    // The failed total leaves every failed run and nothing else; a controller's name typed into
    // the filter leaves its fifteen runs.
    void totalsAndFilterLeaveTheirRows() {
        const QJsonArray failed = seen_["afterFailedTotal"].toArray();
        QCOMPARE(failed.size(), failed_);
        for (const auto row : failed) QCOMPARE(row.toObject()["verdict"].toString(), QString("fail"));
        const QJsonArray typed = seen_["afterTyping"].toArray();
        QCOMPARE(typed.size(), kScenarios);
        for (const auto row : typed) QCOMPARE(row.toObject()["controller"].toString(), controllerName(7));
        QCOMPARE(seen_["afterAll"].toInt(), kControllers * kScenarios);
    }

    // The matrix's last cell leads to the last scenario of the last controller given, its
    // section scrolled to the top of the window.
    void matrixLinkScrollsToItsRun() {
        const QJsonObject link = seen_["matrixLink"].toObject();
        QVERIFY(link["scrollY"].toDouble() > 0);
        QVERIFY2(std::abs(link["top"].toDouble()) < 2, qPrintable(QString::number(link["top"].toDouble())));
        const QString heading = link["heading"].toString();
        QVERIFY2(heading.startsWith(QString("scenario %1 with %2 ").arg(kScenarios).arg(controllerName(kControllers - 1))),
                 qPrintable(heading));
    }

    // The controllers' sections in the order given, each holding its runs.
    void controllersInTheOrderGiven() {
        const QStringList headings = tb::test::texts(seen_["headings"]);
        QCOMPARE(headings.size(), kControllers * kScenarios);
        QVERIFY2(headings.first().startsWith("scenario 1 with " + controllerName(0) + ' '), qPrintable(headings.first()));
        QVERIFY2(headings[kScenarios].startsWith("scenario 1 with " + controllerName(1) + ' '), qPrintable(headings[kScenarios]));
    }

    void picturesLoadAndRowsShowWithoutScript() {
        int pictures = 0;
        for (const auto image : seen_["images"].toArray()) {
            const QJsonObject i = image.toObject();
            QVERIFY2(i["complete"].toBool() && i["naturalWidth"].toInt() > 0, qPrintable(i["alt"].toString()));
            ++pictures;
        }
        QVERIFY(pictures > kControllers * kScenarios);
        QCOMPARE(seen_["withoutScript"].toObject()["shownRows"].toInt(), kControllers * kScenarios);
    }

private:
    QTemporaryDir root_;
    BatchResult batch_;
    QString page_;
    int failed_ = 0;
    QJsonObject seen_;
};

QTEST_GUILESS_MAIN(ClassPageInBrowserTest)
#include "test_class_page_in_browser.moc"
