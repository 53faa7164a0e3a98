// Scenario names that hold bidi overrides and isolates, as a person sees them: escaped on the
// console, so that the verdict stays where it is printed and nothing reaches the terminal raw;
// kept on report.html but isolated, so that in the browser each heading's verdict still stands
// after the name. The browser half is skipped, saying so, where Chromium is not installed.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "support/page_in_browser.h"

namespace {

// A right-to-left override that is never closed, and a right-to-left isolate.
const char* const kOverride = "bidi \xe2\x80\xae" "abc";
const char* const kIsolate = "isolate \xe2\x81\xa7" "rtl";

const char* const kScenarios[][2] = {
    {"override.yaml", "name: \"bidi \\u202Eabc\"\nclock: lockstep\nsteps:\n  - delay: 3 cycles\n"},
    {"isolate.yaml", "name: \"isolate \\u2067rtl\"\nclock: lockstep\nsteps:\n  - expect: \"pos-o > 100000\"\n"},
};

}  // namespace

class NamesShownTest : public QObject {
    Q_OBJECT
    QTemporaryDir root_;
    QByteArray stdout_;
    QString out_ = root_.filePath("out");

private slots:
    void initTestCase() {
        QStringList files;
        for (const auto& [file, body] : kScenarios) {
            QFile f(root_.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(body);
            files << f.fileName();
        }
        QProcess runner;
        runner.start(TRACKER_BENCH_RUN_EXE, QStringList{"--out", out_} + files);
        QVERIFY(runner.waitForFinished(120000));
        stdout_ = runner.readAllStandardOutput();
        QVERIFY2(runner.exitCode() == 1, stdout_.constData());  // one failed
    }

    // Each line as written: the name's invisible characters spelt out, its verdict after it.
    void consoleEscapes() {
        QVERIFY2(stdout_.contains("bidi \\u202eabc  PASS"), stdout_.constData());
        QVERIFY2(stdout_.contains("isolate \\u2067rtl  FAIL"), stdout_.constData());
        QVERIFY(!stdout_.contains("\xe2\x80\xae"));
        QVERIFY(!stdout_.contains("\xe2\x81\xa7"));
    }

    // The page keeps the names as they are, each isolated where it is shown.
    void pageIsolates() {
        QFile page(QDir(out_).filePath("report.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        for (const char* name : {kOverride, kIsolate}) {
            QVERIFY(html.contains("<h3><bdi>" + QByteArray(name) + "</bdi> <span class=\"verdict"));
            QVERIFY(html.contains("\"><bdi>" + QByteArray(name) + "</bdi></a></td>"));
        }

        const tb::test::Browser browser = tb::test::findBrowser();
        if (!browser.found()) QSKIP(tb::test::kNoBrowser);
        QString error;
        const QJsonObject seen = tb::test::lookAtPage(browser, PAGE_IN_CHROMIUM_PY, page.fileName(), {}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QJsonArray after = seen["badgesAfterNames"].toArray();
        QCOMPARE(after.size(), 2);
        for (const auto placed : after) QVERIFY(placed.toBool());
        const qsizetype scenario = tb::test::texts(seen["headers"]).indexOf("scenario");
        QStringList names;
        for (const auto row : seen["rows"].toArray()) names << tb::test::texts(row).value(scenario);
        QVERIFY2(names.contains(QString::fromUtf8(kOverride)), qPrintable(names.join(", ")));
    }
};

QTEST_MAIN(NamesShownTest)
#include "test_names_shown.moc"
