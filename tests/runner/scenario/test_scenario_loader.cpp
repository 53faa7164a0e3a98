// Scenario files: a full file read into every field, and each kind of mistake reported at its
// place so that nothing half-runs.

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include "runner/scenario/scenario_error.h"
#include "runner/scenario/scenario_loader.h"

using namespace tb::run;

namespace {

QString posText(SourcePos p) {
    return p.known() ? QString("%1:%2").arg(p.line).arg(p.column) : QString();
}

// Everything a run takes from a scenario, as lines that QCOMPARE can show.
QStringList summary(const Scenario& s) {
    // Numbers and flags are turned into text so that the whole summary is one QStringList.
    // QCOMPARE then reports the first index at which two lists differ, together with both strings,
    // which a comparison of two Scenario objects could not show.
    QStringList lines{QString::fromStdString(s.file.string()), QString::fromStdString(s.name),
                      QString::fromStdString(s.description), posText(s.controllerPos),
                      QString::number(s.sunSpeed), QString::number(s.acquired), QString::number(s.expectFailure)};
    // The controller is optional. Without one no line is added, so two scenarios that differ only
    // in having a controller also differ in the length of their lists.
    if (s.controller)
        for (const std::string& w : s.controller->words) lines << QString::fromStdString(w);
    // Each step gives three lines: its description, its position and the resolved baseline image.
    // The image path needs its own line because describe() shows the path as the file wrote it,
    // which would hide a difference in how it was resolved. For steps without a baseline image the
    // line is empty.
    for (const Step& st : s.steps)
        lines << QString::fromStdString(describe(st)) << posText(st.pos)
              << QString::fromStdString(st.screenshot.compareWith.string());
    return lines;
}

}  // namespace

// Qt Test runs the private slots in order of declaration. A slot named like another with _data
// added fills the table, and its partner then runs once per row, fetching the columns by name. A
// failed QCOMPARE or QVERIFY returns from the current function, so any cleanup a test needs has to
// come before its checks, and size checks have to come before indexing.
class ScenarioLoaderTest : public QObject {
    Q_OBJECT

    // root/ctl.sh (executable), root/plain.txt (not executable), root/s.yaml as the scenario's name.
    QTemporaryDir root_;
    // No file of this name is ever written. The path serves as the label that error messages start
    // with, and its directory is the one that relative programs and images in the YAML text are
    // resolved against.
    std::filesystem::path file() const { return (root_.path() + "/s.yaml").toStdString(); }

    // Goes through the text entry point, so a test can give YAML inline without touching the disk.
    // fromFile() and the tests after it that call loadScenario() cover the reading of real files.
    Scenario load(const QByteArray& yaml, const LoadOptions& options = {}) const {
        return loadScenarioText(yaml.toStdString(), file(), options);
    }

private slots:
    // Qt Test calls this slot once, before the first test. If a check in it fails the remaining
    // tests are not run, which is right here because the controller cases depend on both files
    // being in place.
    void initTestCase() {
        QVERIFY(root_.isValid());
        QFile ctl(root_.path() + "/ctl.sh");
        QVERIFY(ctl.open(QIODevice::WriteOnly));
        ctl.write("#!/bin/sh\nexit 0\n");
        ctl.close();
        // The loader checks at load time that a controller can be executed, so without the owner's
        // execute bit every scenario here that names ./ctl.sh and expects to load would be
        // refused.
        QVERIFY(ctl.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The file is left empty and gets no execute bit. It exists only so that "controller not
        // executable" can be told apart from "controller missing file" in the error table.
        QFile plain(root_.path() + "/plain.txt");
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
    }

    void fullFile() {
        const Scenario s = load(R"(name: morning acquisition
description: from home, find the sun and stay on it
controller: ./ctl.sh --log 'a b' {dir}
start:              # all optional
  speed: 10
  sun: +2
  cloud: {x: 600, y: 40}
  wind: off
sun-speed: 1
acquired: 12.5
expect-failure: yes
steps:
  - wait-until: {condition: "error < 10", timeout: 90s}
  - expect-for: {condition: "error < 15", duration: 20s}
  - mark: cloud arrives
  - cloud: {x: 300, y: 150.5}
  - delay: 5s                # also 500ms, 2min, 30 cycles
  - expect: "not shaded or reversals-o < 5"
  - wind: on
  - wait-until: {condition: "home-o == 1 and home-v == 1", timeout: 60s}
  - click: Chk(1)
  - sun: +3
  - speed: 20
  - screenshot: {save-to: end.png, compare-with: ref/end.png, tolerance: 8, max-pixels: 200}
  - delay: 30 cycles
  - sun: -2
  - click: SunMinus
  - wind: false
  - screenshot:
      save-to: shots/./last.png
)");
        QCOMPARE(s.file, file());
        QCOMPARE(s.name, std::string("morning acquisition"));
        QCOMPARE(s.description, std::string("from home, find the sun and stay on it"));
        QVERIFY(s.controller);
        // The command is split into words at load time: the quotes around 'a b' are dropped and
        // the blank inside is kept. Only the program is resolved against the scenario's directory,
        // and "./" disappears in the process. The placeholder {dir} stays as written, since its
        // value is not known until a run.
        QCOMPARE(s.controller->words,
                 (std::vector<std::string>{root_.path().toStdString() + "/ctl.sh", "--log", "a b", "{dir}"}));
        QCOMPARE(s.controllerPos, (SourcePos{3, 13}));
        QCOMPARE(s.start.speed, std::optional<int>(10));
        QCOMPARE(s.start.sunClicks, 2);
        QCOMPARE(s.start.cloud, std::optional<CloudDrop>(CloudDrop{600, 40}));
        // The optional holds false, which is not the same as an empty optional: "wind: off" was
        // written in the file, whereas defaults() checks that a missing key leaves it unset.
        QCOMPARE(s.start.wind, std::optional<bool>(false));
        QCOMPARE(s.sunSpeed, 1);
        QCOMPARE(s.acquired, 12.5);
        QVERIFY(s.expectFailure);
        QCOMPARE(s.dir(), file().parent_path());

        // The number of steps is checked before any of them is indexed. A wrong count ends the
        // test here instead of reading past the end of the vector.
        QCOMPARE(s.steps.size(), size_t(17));
        const auto& st = s.steps;
        for (std::size_t i = 0; i < 16; ++i) {
            QCOMPARE(st[i].pos.line, int(13 + i));
            QCOMPARE(st[i].pos.column, 5);
        }
        QCOMPARE(st[0].kind, StepKind::WaitUntil);
        QCOMPARE(st[0].condition->text(), std::string("error < 10"));
        // A duration carries seconds, a count of cycles and a flag for which of the two applies.
        // "90s" gives {90, 0, false}, while "30 cycles" further down gives {0, 30, true}, so a
        // wait in cycles is never converted into time by the loader.
        QCOMPARE(st[0].duration, (Duration{90, 0, false}));
        QCOMPARE(st[1].kind, StepKind::ExpectFor);
        QCOMPARE(st[1].condition->text(), std::string("error < 15"));
        QCOMPARE(st[1].duration, (Duration{20, 0, false}));
        QCOMPARE(st[2].kind, StepKind::Mark);
        QCOMPARE(st[2].mark, std::string("cloud arrives"));
        QCOMPARE(st[3].kind, StepKind::Cloud);
        QCOMPARE(st[3].cloud, (CloudDrop{300, 150.5}));
        QCOMPARE(st[4].kind, StepKind::Delay);
        QCOMPARE(st[4].duration, (Duration{5, 0, false}));
        QCOMPARE(st[5].kind, StepKind::Expect);
        // The names are expected in the order in which the condition mentions them. The vectors
        // are compared element by element, so a sorted result would fail for other conditions even
        // if it held the same names.
        QCOMPARE(st[5].condition->names(), (std::vector<Var>{Var::Shaded, Var::ReversalsO}));
        QCOMPARE(st[6].kind, StepKind::Wind);
        QVERIFY(st[6].wind);
        QCOMPARE(st[7].condition->text(), std::string("home-o == 1 and home-v == 1"));
        QCOMPARE(st[7].duration, (Duration{60, 0, false}));
        QCOMPARE(st[8].kind, StepKind::Click);
        QCOMPARE(st[8].click, ClickTarget::Chk1);
        QCOMPARE(st[9].kind, StepKind::Sun);
        QCOMPARE(st[9].sunClicks, 3);
        QCOMPARE(st[10].kind, StepKind::Speed);
        QCOMPARE(st[10].speed, 20);
        QCOMPARE(st[11].kind, StepKind::Screenshot);
        QCOMPARE(st[11].screenshot.saveTo, std::string("end.png"));
        // The baseline image is an input and is resolved against the scenario's directory. The
        // path as written is kept beside it in compareWithText, for descriptions that should not
        // depend on where the file lies.
        QCOMPARE(st[11].screenshot.compareWith, file().parent_path() / "ref/end.png");
        QCOMPARE(st[11].screenshot.compareWithText, std::string("ref/end.png"));
        QCOMPARE(st[11].screenshot.tolerance, 8);
        QCOMPARE(st[11].screenshot.maxPixels, 200);
        QCOMPARE(st[12].duration, (Duration{0, 30, true}));
        QCOMPARE(st[13].sunClicks, -2);
        QCOMPARE(st[14].click, ClickTarget::SunMinus);
        QVERIFY(!st[15].wind);
        QCOMPARE(st[16].pos, (SourcePos{29, 5}));
        // The output path is normalised, so "shots/./last.png" loses its dot, but it stays
        // relative, because it is meant to be placed under a run's output directory.
        QCOMPARE(st[16].screenshot.saveTo, std::string("shots/last.png"));
        // A screenshot with no compare-with has an empty path and so nothing to be compared to.
        // The tolerance and pixel limits fall back to 0, which is the strictest setting.
        QVERIFY(st[16].screenshot.compareWith.empty());
        QCOMPARE(st[16].screenshot.tolerance, 0);
        QCOMPARE(st[16].screenshot.maxPixels, 0);
    }

    // Only name and steps are needed; everything else has the bench's own start-up values.
    void defaults() {
        // An explicit empty list is a valid set of steps. A bare "steps:" is not, as the row
        // "steps empty" in the error table shows, because there the value is missing rather than
        // empty.
        const Scenario s = load("name: bare\nsteps: []\n");
        QCOMPARE(s.name, std::string("bare"));
        QVERIFY(s.description.empty());
        QVERIFY(!s.controller);
        // Speed, cloud and wind stay unset instead of being filled with default values, so a
        // caller can tell "not mentioned" from "set to the usual value". The sun clicks need no
        // such distinction, since 0 clicks already means that nothing is done.
        QVERIFY(!s.start.speed && !s.start.cloud && !s.start.wind);
        QCOMPARE(s.start.sunClicks, 0);
        QCOMPARE(s.sunSpeed, 1);
        QCOMPARE(s.acquired, 10.0);
        QCOMPARE(s.countedCycles, CountedCycles::Tracked);
        QCOMPARE(load("name: x\ncounted-cycles: all\nsteps: []\n").countedCycles, CountedCycles::All);
        QVERIFY(!s.expectFailure);
        QVERIFY(s.steps.empty());
        QCOMPARE(s.clock, RunClock::Real);
        QCOMPARE(s.answerTimeout, AnswerTimeout(std::chrono::seconds(1)));
    }

    // A scenario's own tolerances against a baseline, in the file's order.
    void baselineTolerances() {
        // Each tolerance is a number and a flag for percentages: 0.05 is an amount and gives
        // {0.05, false}, 20% gives {20, true}. The plus in "+3" is accepted because more reversals
        // are worse, and it is then dropped; a sign pointing the better way is refused, as the row
        // "baseline the better way" shows.
        const Scenario s = load("name: x\nbaseline: {on-sun: 0.05, error-median: 20%, reversals-o: +3}\nsteps: []\n");
        QCOMPARE(s.baselineTolerances, (std::vector<FigureTolerance>{
                                           {"on-sun", {0.05, false}}, {"error-median", {20, true}}, {"reversals-o", {3, false}}}));
        QVERIFY(load("name: x\nsteps: []\n").baselineTolerances.empty());
    }

    void clockAndAnswerTimeout_data() {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<RunClock>("clock");
        QTest::addColumn<AnswerTimeout>("timeout");
        using std::chrono::milliseconds;
        // This row gives no answer-timeout, so it also checks that choosing the lockstep clock
        // leaves the default of one second unchanged.
        QTest::newRow("lockstep") << QByteArray("clock: lockstep\n") << RunClock::Lockstep << AnswerTimeout(milliseconds(1000));
        QTest::newRow("real, timeout") << QByteArray("clock: real\nanswer-timeout: 250ms\n") << RunClock::Real << AnswerTimeout(milliseconds(250));
        QTest::newRow("minutes") << QByteArray("clock: lockstep\nanswer-timeout: 2min\n") << RunClock::Lockstep << AnswerTimeout(milliseconds(120000));
        // "none" yields an empty AnswerTimeout, meaning no limit at all. It must not come out as
        // zero, which would be a limit that has already passed.
        QTest::newRow("for ever") << QByteArray("clock: lockstep\nanswer-timeout: none\n") << RunClock::Lockstep << AnswerTimeout();
    }
    void clockAndAnswerTimeout() {
        QFETCH(QByteArray, keys);
        QFETCH(RunClock, clock);
        QFETCH(AnswerTimeout, timeout);
        // The keys are put between the name and the steps, so each row has to end its text with a
        // line break; otherwise "steps" would run on from the last value.
        const Scenario s = load("name: x\n" + keys + "steps: []\n");
        QCOMPARE(s.clock, clock);
        QCOMPARE(s.answerTimeout, timeout);
    }

    void errors_data() {
        // Each row is a faulty scenario, the place where the mistake must be reported as
        // "LINE:COLUMN" counted from 1, and a part of the message. Only a part is compared, so
        // wording around it can change without touching the table, but moving a character in the
        // YAML means counting the column again.
        QTest::addColumn<QByteArray>("yaml");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("phrase");
        // The file as a whole.
        QTest::newRow("not YAML") << QByteArray("name: x\n  bad: indent\nsteps: []\n") << "2:6" << "not valid YAML";
        QTest::newRow("unclosed flow") << QByteArray("name: x\nsteps: [\n") << "3:1" << "not valid YAML";
        QTest::newRow("tab indentation") << QByteArray("name: x\nsteps:\n\t- delay: 5s\n") << "3:2" << "not valid YAML";
        QTest::newRow("tab names its line") << QByteArray("name: x\nsteps:\n  - delay: 5s\n \t- mark: a\n") << "4:2" << "a tab indents line 4; YAML forbids tabs";
        QTest::newRow("tab after the fault") << QByteArray("name: x\n  bad: indent\nsteps:\n\t- delay: 5s\n") << "2:6" << "not valid YAML: illegal map value";
        QTest::newRow("bare number timeout") << QByteArray("name: x\nsteps:\n  - wait-until: {condition: night, timeout: 60}\n") << "3:45" << "bad duration '60': it has no unit; 60s for seconds";
        // With no content there is no node that could carry a position, so the expected place is
        // empty. A file of comments only gives the same result.
        QTest::newRow("empty file") << QByteArray("") << "" << "no scenario";
        QTest::newRow("comment only") << QByteArray("# nothing\n") << "" << "no scenario";
        QTest::newRow("a list") << QByteArray("- name: x\n") << "1:1" << "a scenario is a map";
        // The scenario's own map is level 1 and the first bracket opens level 2, so the 64th
        // bracket is the first at level 65. Seven characters stand before the brackets, which puts
        // it in column 71. The 100000 levels make sure that depth is stopped by the limit and not
        // by the stack.
        QTest::newRow("nested too deeply") << "name: x\nsteps: " + QByteArray(100000, '[') + QByteArray(100000, ']') + "\n" << "2:71" << "nests lists and maps too deeply: more than 64 levels";
        // The same limit for lists nested by dashes. The nth dash is in column 2n - 1, and the
        // 64th one, in column 127, is again the first at level 65.
        QTest::newRow("nested too deeply, block") << "name: x\nsteps:\n" + QByteArray("- ").repeated(100) + "x\n" << "3:127" << "too deeply";
        QTest::newRow("two documents") << QByteArray("name: x\nsteps: []\n---\nname: y\nsteps: []\n") << "4:1" << "second YAML document";
        // A missing key has no place of its own, so it is reported where the map that should
        // contain it begins.
        QTest::newRow("no name") << QByteArray("steps: []\n") << "1:1" << "no 'name'";
        QTest::newRow("no steps") << QByteArray("name: x\n") << "1:1" << "no 'steps'";
        // Keys and types at the top.
        QTest::newRow("unknown key") << QByteArray("name: x\nstep: []\n") << "2:1" << "unknown key 'step' in scenario; allowed: name, description";
        // The later of the two keys is the one reported. A plain map lookup would see just one of
        // them, so duplicates have to be looked for explicitly.
        QTest::newRow("key twice") << QByteArray("name: x\nsteps: []\nname: y\n") << "3:1" << "key 'name' given twice";
        QTest::newRow("name a list") << QByteArray("name: [a, b]\nsteps: []\n") << "1:7" << "'name' must be a text, not a list";
        QTest::newRow("name empty") << QByteArray("name: ''\nsteps: []\n") << "1:7" << "'name' is empty";
        // The doubled backslash leaves \n for YAML, which turns it into a line break inside double
        // quotes. The value therefore has two lines although it is written on one.
        QTest::newRow("name two lines") << QByteArray("name: \"a\\nb\"\nsteps: []\n") << "1:7" << "one line";
        QTest::newRow("steps a number") << QByteArray("name: x\nsteps: 5\n") << "2:8" << "'steps' must be a list";
        // An empty value has no text to point at, so the error is placed at the key, in column 1,
        // and not where the value would have been. The rows "baseline empty value" and "mark
        // empty" follow the same rule.
        QTest::newRow("steps empty") << QByteArray("name: x\nsteps:\n") << "2:1" << "'steps' must be a list (write 'steps: []'";
        QTest::newRow("start a text") << QByteArray("name: x\nstart: fast\nsteps: []\n") << "2:8" << "'start' must be a map";
        QTest::newRow("sun-speed a word") << QByteArray("name: x\nsun-speed: fast\nsteps: []\n") << "2:12" << "whole number";
        QTest::newRow("sun-speed 21") << QByteArray("name: x\nsun-speed: 21\nsteps: []\n") << "2:12" << "'sun-speed' must be from 1 to 20";
        QTest::newRow("sun-speed 0") << QByteArray("name: x\nsun-speed: 0\nsteps: []\n") << "2:12" << "from 1 to 20";
        // The number does not fit into 64 bits, yet it is a whole number, so the message has to
        // speak of the range and not of the form. The matching case at the upper end is "speed
        // 2^64".
        QTest::newRow("sun-speed -2^64") << QByteArray("name: x\nsun-speed: -18446744073709551616\nsteps: []\n") << "2:12" << "'sun-speed' is too small (at least 1)";
        QTest::newRow("sun-speed 1.5") << QByteArray("name: x\nsun-speed: 1.5\nsteps: []\n") << "2:12" << "whole number";
        QTest::newRow("acquired 0") << QByteArray("name: x\nacquired: 0\nsteps: []\n") << "2:11" << "more than 0";
        // Not-a-number has to be refused by name or form: each ordered comparison with it is
        // false, so a test such as "value <= 0" would let it through.
        QTest::newRow("acquired nan") << QByteArray("name: x\nacquired: nan\nsteps: []\n") << "2:11" << "must be a number";
        QTest::newRow("counted-cycles some") << QByteArray("name: x\ncounted-cycles: some\nsteps: []\n") << "2:17" << "unknown 'counted-cycles' 'some'; they are 'tracked' and 'all'";
        QTest::newRow("clock fast") << QByteArray("name: x\nclock: fast\nsteps: []\n") << "2:8" << "unknown clock 'fast'; the clocks are 'real' and 'lockstep'";
        QTest::newRow("answer-timeout in cycles") << QByteArray("name: x\nanswer-timeout: 5 cycles\nsteps: []\n") << "2:17" << "wall time, not cycles";
        QTest::newRow("answer-timeout never") << QByteArray("name: x\nanswer-timeout: never\nsteps: []\n") << "2:17" << "or 'none' to wait for ever";
        QTest::newRow("baseline a number") << QByteArray("name: x\nbaseline: 5\nsteps: []\n") << "2:11" << "'baseline' must be a map of figures";
        // These baseline rows point at the figure's name, since the choice of figure is wrong
        // whatever its value: "baseline: {" is 11 characters long, so the name starts in column
        // 12. A bad amount, as in "baseline a word", is placed at the value instead.
        QTest::newRow("baseline of no figure") << QByteArray("name: x\nbaseline: {error: 1}\nsteps: []\n") << "2:12" << "'error' is not a figure";
        QTest::newRow("baseline of a count") << QByteArray("name: x\nbaseline: {commands: 5%}\nsteps: []\n") << "2:12" << "not how well";
        QTest::newRow("baseline of CPU time") << QByteArray("name: x\nbaseline: {controller-cpu: 50%}\nsteps: []\n") << "2:12" << "is not compared with a baseline";
        QTest::newRow("baseline given twice") << QByteArray("name: x\nbaseline:\n  on-sun: 0.1\n  on-sun: 0.2\nsteps: []\n") << "4:3" << "given twice";
        // For on-sun a smaller value is worse, so a tolerated worsening can only carry a minus. A
        // plus would allow an improvement, which needs no permission and most likely means the
        // sign was mistaken.
        QTest::newRow("baseline the better way") << QByteArray("name: x\nbaseline:\n  on-sun: +0.1\nsteps: []\n") << "3:11" << "signed, if at all, '-', not '+0.1'";
        QTest::newRow("baseline a word") << QByteArray("name: x\nbaseline: {error-median: much}\nsteps: []\n") << "2:26" << "an amount (0.05) or a percentage (20%)";
        QTest::newRow("baseline empty value") << QByteArray("name: x\nbaseline:\n  on-sun:\nsteps: []\n") << "3:3" << "'on-sun' needs a value";
        QTest::newRow("expect-failure maybe") << QByteArray("name: x\nexpect-failure: maybe\nsteps: []\n") << "2:17" << "on or off";
        // start.
        QTest::newRow("unknown start key") << QByteArray("name: x\nstart:\n  sped: 10\nsteps: []\n") << "3:3" << "unknown key 'sped' in start; allowed: speed, sun, cloud, wind";
        QTest::newRow("start speed 9") << QByteArray("name: x\nstart: {speed: 9}\nsteps: []\n") << "2:16" << "from 10 to 80";
        // At the start the number of sun clicks may be 0 but not negative. A sun step differs: it
        // takes either sign and refuses 0, as "sun 0" below checks, because a step of no clicks
        // would do nothing.
        QTest::newRow("start sun 61") << QByteArray("name: x\nstart: {sun: +61}\nsteps: []\n") << "2:14" << "from 0 to 60";
        QTest::newRow("start cloud off the window") << QByteArray("name: x\nstart:\n  cloud: {x: 937, y: 40}\nsteps: []\n") << "3:14" << "x must be on the window";
        // A cloud is placed either by both coordinates or over the sun with optional offsets. The
        // rows from here to "cloud far off the sun" check that the two forms cannot be mixed and
        // that half a position is not completed silently.
        QTest::newRow("start cloud without y") << QByteArray("name: x\nstart:\n  cloud: {x: 30}\nsteps: []\n") << "3:10" << "needs both x and y";
        QTest::newRow("start cloud z") << QByteArray("name: x\nstart:\n  cloud: {x: 1, y: 2, z: 3}\nsteps: []\n") << "3:23" << "unknown key 'z' in cloud";
        QTest::newRow("cloud over the moon") << QByteArray("name: x\nstart:\n  cloud: {over: moon}\nsteps: []\n") << "3:17" << "only over the sun";
        QTest::newRow("cloud over the sun at x") << QByteArray("name: x\nstart:\n  cloud: {over: sun, x: 3}\nsteps: []\n") << "3:22" << "unknown key 'x' in cloud";
        QTest::newRow("cloud far off the sun") << QByteArray("name: x\nstart:\n  cloud: {over: sun, dy: 700}\nsteps: []\n") << "3:26" << "dy must lie within the window's size";
        QTest::newRow("start wind maybe") << QByteArray("name: x\nstart: {wind: maybe}\nsteps: []\n") << "2:15" << "'wind' must be on or off";
        // Steps.
        QTest::newRow("unknown step") << QByteArray("name: x\nsteps:\n  - jam: x\n") << "3:5" << "unknown step 'jam'; steps are: wait-until";
        QTest::newRow("step without key") << QByteArray("name: x\nsteps:\n  - delay\n") << "3:5" << "a step is a map with one key";
        // The mark is looked up among the marks that steps set, so "wind" is unknown here even
        // though it is a valid step name. The place is that of the mark inside the quoted
        // condition: the quote is in column 13, the text starts in 14 and "wind" comes 13
        // characters later, in 27.
        QTest::newRow("mark no step sets") << QByteArray("name: x\nsteps:\n  - mark: calm\n  - expect: \"on-sun since wind > 0.5\"\n") << "4:27" << "no step sets the mark 'wind'; the marks are 'calm'";
        // This is what a timeout indented too little looks like: it becomes a second key of the
        // step. The error is placed at the step's first key and names the surplus one in its
        // message.
        QTest::newRow("step with two keys") << QByteArray("name: x\nsteps:\n  - wait-until: {condition: \"error < 10\"}\n    timeout: 90s\n") << "4:5" << "exactly one key; this one also has 'timeout'";
        QTest::newRow("bad click target") << QByteArray("name: x\nsteps:\n  - click: Chk(4)\n") << "3:12" << "cannot click 'Chk(4)'; allowed: Chk(0), Chk(1), Chk(2), Chk(3), Ck(2), Ck(3), SunPlus, SunMinus";
        QTest::newRow("click Ck(0)") << QByteArray("name: x\nsteps:\n  - click: Ck(0)\n") << "3:12" << "cannot click 'Ck(0)'";
        QTest::newRow("speed 90") << QByteArray("name: x\nsteps:\n  - speed: 90\n") << "3:12" << "'speed' must be from 10 to 80, not 90";
        QTest::newRow("speed 2^64") << QByteArray("name: x\nsteps:\n  - speed: 18446744073709551616\n") << "3:12" << "'speed' is too large (at most 80)";
        QTest::newRow("speed a list") << QByteArray("name: x\nsteps:\n  - speed: [10]\n") << "3:12" << "must be a value, not a list";
        QTest::newRow("sun 0") << QByteArray("name: x\nsteps:\n  - sun: 0\n") << "3:10" << "N from 1 to 60";
        QTest::newRow("sun word") << QByteArray("name: x\nsteps:\n  - sun: plus\n") << "3:10" << "whole number";
        QTest::newRow("wind maybe") << QByteArray("name: x\nsteps:\n  - wind: maybe\n") << "3:11" << "on or off";
        QTest::newRow("mark empty") << QByteArray("name: x\nsteps:\n  - mark:\n") << "3:5" << "'mark' needs a value";
        QTest::newRow("bad duration") << QByteArray("name: x\nsteps:\n  - delay: 5 sec\n") << "3:12" << "bad duration '5 sec': unknown unit 'sec'";
        QTest::newRow("zero duration") << QByteArray("name: x\nsteps:\n  - delay: 0s\n") << "3:12" << "more than zero";
        QTest::newRow("bad timeout") << QByteArray("name: x\nsteps:\n  - wait-until: {condition: night, timeout: soon}\n") << "3:45" << "'timeout': bad duration";
        // A missing part is reported at the step's key in column 5, whether the step's map is
        // written in flow or in block style, as the next rows show.
        QTest::newRow("missing timeout") << QByteArray("name: x\nsteps:\n  - wait-until: {condition: \"error < 10\"}\n") << "3:5" << "'wait-until' needs a timeout";
        QTest::newRow("missing duration") << QByteArray("name: x\nsteps:\n  - expect-for:\n      condition: night\n") << "3:5" << "'expect-for' needs a duration";
        QTest::newRow("missing condition") << QByteArray("name: x\nsteps:\n  - wait-until: {timeout: 5s}\n") << "3:5" << "needs a condition";
        QTest::newRow("timeout in expect-for") << QByteArray("name: x\nsteps:\n  - expect-for: {condition: night, timeout: 5s}\n") << "3:36" << "unknown key 'timeout' in expect-for; allowed: condition, duration";
        QTest::newRow("wait-until a text") << QByteArray("name: x\nsteps:\n  - wait-until: night\n") << "3:17" << "must be a map {condition: ..., timeout: ...}";
        QTest::newRow("tolerance 256") << QByteArray("name: x\nsteps:\n  - screenshot: {save-to: a.png, tolerance: 256}\n") << "3:45" << "from 0 to 255";
        QTest::newRow("max-pixels -1") << QByteArray("name: x\nsteps:\n  - screenshot: {save-to: a.png, max-pixels: -1}\n") << "3:46" << "from 0 to";
        QTest::newRow("screenshot without save-to") << QByteArray("name: x\nsteps:\n  - screenshot: {compare-with: a.png}\n") << "3:5" << "needs save-to";
        QTest::newRow("save-to absolute") << QByteArray("name: x\nsteps:\n  - screenshot: {save-to: /tmp/a.png}\n") << "3:27" << "relative to the run's output directory";
        QTest::newRow("save-to climbing out") << QByteArray("name: x\nsteps:\n  - screenshot: {save-to: ../a.png}\n") << "3:27" << "stay inside";
        // The path goes down one level and up two, so it normalises to "../b/a.png". A check for a
        // leading ".." in the raw text would miss it.
        QTest::newRow("save-to climbing out later") << QByteArray("name: x\nsteps:\n  - screenshot: {save-to: a/../../b/a.png}\n") << "3:27" << "stay inside";
        QTest::newRow("save-to not a png") << QByteArray("name: x\nsteps:\n  - screenshot: {save-to: result.json}\n") << "3:27" << ".png";
        // Faults, and clearing them: a typo in a selector never passes silently.
        QTest::newRow("unknown fault") << QByteArray("name: x\nsteps:\n  - fault: {motor: 1, stall: true}\n") << "3:13" << "unknown fault 'motor'";
        QTest::newRow("fault a text") << QByteArray("name: x\nsteps:\n  - fault: sensor 1\n") << "3:12" << "'fault' must be a map";
        // The first selector, the sensor, decides what kind of fault this is. A second selector is
        // reported at its own key, so the message points at the surplus name and not at the whole
        // step.
        QTest::newRow("fault on two targets") << QByteArray("name: x\nsteps:\n  - fault: {sensor: 1, axis: O, stuck: 0}\n") << "3:24" << "also names 'axis'";
        QTest::newRow("unknown sensor fault") << QByteArray("name: x\nsteps:\n  - fault: {sensor: 1, melted: 3}\n") << "3:24" << "unknown key 'melted' in a sensor fault; allowed: sensor, stuck, offset, scale, noise, seed";
        // Sensors are counted from 1 in the file, so 0 is outside the range just as 5 is in the
        // next row.
        QTest::newRow("sensor 0") << QByteArray("name: x\nsteps:\n  - fault: {sensor: 0, stuck: 3}\n") << "3:21" << "'sensor' must be from 1 to 4, not 0";
        QTest::newRow("sensor 5") << QByteArray("name: x\nsteps:\n  - clear-fault: {sensor: 5}\n") << "3:27" << "'sensor' must be from 1 to 4, not 5";
        QTest::newRow("stuck 256") << QByteArray("name: x\nsteps:\n  - fault: {sensor: 2, stuck: 256}\n") << "3:31" << "'stuck' must be from 0 to 255, not 256";
        QTest::newRow("stuck -1") << QByteArray("name: x\nsteps:\n  - fault: {sensor: 2, stuck: -1}\n") << "3:31" << "from 0 to 255";
        QTest::newRow("offset 300") << QByteArray("name: x\nsteps:\n  - fault: {sensor: 2, offset: 300}\n") << "3:32" << "'offset' must be from -255 to 255";
        QTest::newRow("sensor does nothing") << QByteArray("name: x\nsteps:\n  - fault: {sensor: 2}\n") << "3:13" << "needs what goes wrong: stuck, offset, scale or noise";
        QTest::newRow("axis does nothing") << QByteArray("name: x\nsteps:\n  - fault: {axis: V}\n") << "3:13" << "the fault on axis V needs what goes wrong: stall or slip";
        QTest::newRow("switch does nothing") << QByteArray("name: x\nsteps:\n  - fault: {switch: home-v}\n") << "3:13" << "needs what goes wrong: stuck";
        QTest::newRow("unknown axis fault") << QByteArray("name: x\nsteps:\n  - fault: {axis: O, stuck: 1}\n") << "3:22" << "fault; allowed: axis, stall, slip, seed";
        // A sensor fault takes one effect. The second effect is the one reported, and the message
        // names the first, so that a reader sees which two are in conflict.
        QTest::newRow("sensor does two things") << QByteArray("name: x\nsteps:\n  - fault: {sensor: 2, stuck: 1, noise: 3}\n") << "3:34" << "already 'stuck'";
        // 10^20 is beyond the largest signed 64-bit number, 9223372036854775807. It must be
        // refused and not wrapped round or cut to a different seed, which would make a run repeat
        // something other than what was written.
        QTest::newRow("seed 10^20") << QByteArray("name: x\nsteps:\n  - fault: {sensor: 2, noise: 1, seed: 100000000000000000000}\n") << "3:40" << "'seed' is too large (at most 9223372036854775807)";
        QTest::newRow("seed without noise") << QByteArray("name: x\nsteps:\n  - fault: {sensor: 2, stuck: 1, seed: 3}\n") << "3:34" << "only noise and slip take a seed";
        QTest::newRow("slip 1.5") << QByteArray("name: x\nsteps:\n  - fault: {axis: O, slip: 1.5, seed: 3}\n") << "3:28" << "'slip' must be from 0 to 1, not 1.5";
        QTest::newRow("slip -0.1") << QByteArray("name: x\nsteps:\n  - fault: {axis: O, slip: -0.1}\n") << "3:28" << "from 0 to 1";
        QTest::newRow("axis W") << QByteArray("name: x\nsteps:\n  - fault: {axis: W, stall: true}\n") << "3:19" << "'axis' must be O or V, not W";
        // A fault step can only cause a fault. Writing false to end one is refused, because ending
        // a fault is the task of clear-fault.
        QTest::newRow("stall false") << QByteArray("name: x\nsteps:\n  - fault: {axis: O, stall: false}\n") << "3:29" << "'stall' can only be true";
        QTest::newRow("switch stuck 2") << QByteArray("name: x\nsteps:\n  - fault: {switch: home-o, stuck: 2}\n") << "3:36" << "'stuck' must be from 0 to 1, not 2";
        QTest::newRow("switch home-x") << QByteArray("name: x\nsteps:\n  - fault: {switch: home-x, stuck: 1}\n") << "3:21" << "home-o or home-v";
        QTest::newRow("link broken") << QByteArray("name: x\nsteps:\n  - fault: {link: broken}\n") << "3:19" << "'link' must be frozen, deaf or late, not broken";
        QTest::newRow("late without cycles") << QByteArray("name: x\nsteps:\n  - fault: {link: late}\n") << "3:13" << "needs cycles";
        QTest::newRow("late 0 cycles") << QByteArray("name: x\nsteps:\n  - fault: {link: late, cycles: 0}\n") << "3:33" << "'cycles' must be from 1";
        QTest::newRow("frozen with cycles") << QByteArray("name: x\nsteps:\n  - fault: {link: frozen, cycles: 3}\n") << "3:27" << "only 'link: late' takes cycles";
        // The loader follows which faults are active as it goes through the steps in order. Only
        // sensor 1 has a fault at this point, so clearing sensor 2 is reported as a mistake at
        // load time instead of passing without effect in a run.
        QTest::newRow("clear inactive") << QByteArray("name: x\nsteps:\n  - fault: {sensor: 1, stuck: 0}\n  - clear-fault: {sensor: 2}\n") << "4:18" << "no fault on sensor 2 is active here";
        QTest::newRow("clear twice") << QByteArray("name: x\nsteps:\n  - fault: {axis: V, stall: yes}\n  - clear-fault: {axis: V}\n  - clear-fault: {axis: V}\n") << "5:18" << "no fault on axis V is active";
        // Each link fault is a target of its own, unlike a sensor, whose different effects share
        // one target. "deaf" being active therefore does not make "frozen" clearable.
        QTest::newRow("clear other link fault") << QByteArray("name: x\nsteps:\n  - fault: {link: deaf}\n  - clear-fault: {link: frozen}\n") << "4:18" << "no fault on link frozen";
        QTest::newRow("clear after clear all") << QByteArray("name: x\nsteps:\n  - fault: {link: deaf}\n  - clear-faults: all\n  - clear-fault: {link: deaf}\n") << "5:18" << "no fault on link deaf";
        QTest::newRow("clear all with none") << QByteArray("name: x\nsteps:\n  - clear-faults: all\n") << "3:19" << "no fault is active here";
        QTest::newRow("clear-faults some") << QByteArray("name: x\nsteps:\n  - fault: {link: deaf}\n  - clear-faults: some\n") << "4:19" << "takes only 'all'";
        QTest::newRow("clear-fault with a value") << QByteArray("name: x\nsteps:\n  - fault: {sensor: 1, stuck: 0}\n  - clear-fault: {sensor: 1, stuck: 0}\n") << "4:30" << "unknown key 'stuck' in clear-fault";
        QTest::newRow("clear-fault names nothing") << QByteArray("name: x\nsteps:\n  - fault: {sensor: 1, stuck: 0}\n  - clear-fault: {sensr: 1}\n") << "4:19" << "unknown fault 'sensr'";
        // Conditions inside steps: line and column of the offending token itself.
        QTest::newRow("condition, flow, double quotes") << QByteArray("name: x\nsteps:\n  - wait-until: {condition: \"error < 1O\", timeout: 90s}\n") << "3:38" << "bad number '1O'";
        // The place reported is that of the faulty token, which combines the start of the YAML
        // value with the offset inside the condition. Here "condition: " begins in column 7 and
        // its value, with the wrong name first, in column 18.
        QTest::newRow("condition, block, plain") << QByteArray("name: x\nsteps:\n  - wait-until:\n      timeout: 90s\n      condition: erorr < 10\n") << "5:18" << "unknown name 'erorr'";
        // Quotes have to be counted too: the value starts at the quote in column 13, its text in
        // 14, and "error" is 11 characters into the text, in column 25. Without allowing for the
        // quote the result would be one column short.
        QTest::newRow("condition, single quotes") << QByteArray("name: x\nsteps:\n  - expect: 'home-o and error'\n") << "3:25" << "'error' is not a flag";
        QTest::newRow("condition, plain") << QByteArray("name: x\nsteps:\n  - delay: 1s\n  - expect: error => 3\n") << "4:19" << "bad operator '=>'";
        QTest::newRow("condition empty") << QByteArray("name: x\nsteps:\n  - expect: \"\"\n") << "3:14" << "empty";
        QTest::newRow("condition a map") << QByteArray("name: x\nsteps:\n  - expect: {error: 10}\n") << "3:13" << "must be a text, not a map";
        // The controller.
        QTest::newRow("controller not found") << QByteArray("name: x\ncontroller: no-such-controller-program {dir}\nsteps: []\n") << "2:13" << "'no-such-controller-program' is not found in PATH";
        // A program written with a slash is looked for as a file next to the scenario, whereas a
        // bare name, as in the row above, is searched in PATH. The messages differ accordingly, so
        // both ways of looking need a row.
        QTest::newRow("controller missing file") << QByteArray("name: x\ncontroller: ./missing.py {dir}\nsteps: []\n") << "2:13" << "does not exist";
        QTest::newRow("controller not executable") << QByteArray("name: x\ncontroller: ./plain.txt\nsteps: []\n") << "2:13" << "is not executable";
        // To YAML this is a valid plain value, since the quote does not come first. The mistake is
        // found only when the command is split into words, and it is then placed at the start of
        // the command.
        QTest::newRow("controller unterminated quote") << QByteArray("name: x\ncontroller: sh -c 'exit 0\nsteps: []\n") << "2:13" << "unterminated single quote";
        QTest::newRow("controller empty") << QByteArray("name: x\ncontroller: \"  \"\nsteps: []\n") << "2:13" << "the controller command is empty";
        QTest::newRow("controller a list") << QByteArray("name: x\ncontroller: [sh, x]\nsteps: []\n") << "2:13" << "must be a text";
    }
    // Runs once per row of the table. A scenario that loads is a failure, and an exception of
    // another type would not be caught here, so it would fail the row as well.
    void errors() {
        QFETCH(QByteArray, yaml);
        QFETCH(QString, where);
        QFETCH(QString, phrase);
        try {
            load(yaml);
            QFAIL("loaded");
        } catch (const ScenarioError& e) {
            // The message is checked before the place, and the complete error text is printed if
            // the phrase is missing. That shows at once whether a different mistake was found
            // first.
            QVERIFY2(QString::fromStdString(e.message()).contains(phrase), e.what());
            QCOMPARE(posText(e.pos()), where);
            QCOMPARE(e.file(), file().string());
            // The full text must begin with the file's name and a colon, as compilers print it, so
            // that tools and editors can jump to the place.
            QVERIFY(QString(e.what()).startsWith(QString::fromStdString(file().string()) + ":"));
            // One mistake is named once: nothing that hangs on it is named as a mistake of its own.
            QCOMPARE(eachMistake(e).size(), std::size_t(1));
        }
    }

    // A file's independent mistakes are all named, each at its place, in the file's order; what
    // hangs on a wrong part (a clear of a fault that was wrong, a mark that was wrong) is not.
    void everyMistake_data() {
        QTest::addColumn<QByteArray>("yaml");
        // Each entry starts with the place up to the first blank, and the rest is the phrase.
        // everyMistake() splits the entries at that blank.
        QTest::addColumn<QStringList>("named");  // "LINE:COL phrase" for each, in order
        QTest::newRow("key, duration, figure") << QByteArray(
            "name: x\nspeed: 10\nsteps:\n  - delay: 5 sec\n  - expect: \"erorr < 10\"\n")
            << QStringList{"2:1 unknown key 'speed' in scenario", "4:12 bad duration '5 sec'", "5:14 unknown name 'erorr'"};
        // The faulty step is not recorded as an active fault, yet the clear of sensor 1 after it
        // is not reported: the wrong step may have been the one that was meant to set it. The
        // condition "error <" stops short of its number, so its mistake is placed just after the
        // text, in column 37.
        QTest::newRow("fault, then its clear, then a step") << QByteArray(
            "name: x\nsteps:\n  - fault: {motor: 1, stall: true}\n  - clear-fault: {sensor: 1}\n"
            "  - wait-until: {condition: \"error <\", timeout: soon}\n")
            << QStringList{"3:13 unknown fault 'motor'", "5:37 condition 'error <'", "5:49 'timeout': bad duration 'soon'"};
        // The missing steps are placed at 1:1 but come last. They can only be noticed once the
        // keys that are present have been gone through, so the list must not be sorted by position
        // afterwards.
        QTest::newRow("name, start, baseline, no steps") << QByteArray(
            "name: ''\nstart: {speed: 9, wind: maybe}\nbaseline: {error: 1, on-sun: much}\n")
            << QStringList{"1:7 'name' is empty", "2:16 'speed' must be from 10 to 80", "2:25 'wind' must be on or off",
                           "3:12 'error' is not a figure", "3:30 'baseline': 'on-sun' takes how much worse",
                           "1:1 the scenario has no 'steps'"};
        // The empty mark might have been "calm", so the condition that uses "calm" is not reported
        // as well. In the next row no mark step is wrong, and there the same condition is a
        // mistake of its own.
        QTest::newRow("wrong mark, wrong step") << QByteArray(
            "name: x\nsteps:\n  - mark: ''\n  - expect: \"on-sun since calm > 0.5\"\n  - jam: 1\n  - delay: 0s\n")
            << QStringList{"3:11 'mark' is empty", "5:5 unknown step 'jam'", "6:12 more than zero"};
        QTest::newRow("screenshot's keys, and a mark no step sets") << QByteArray(
            "name: x\nsteps:\n  - screenshot: {save-to: ../a.png, tolerance: 300}\n  - expect: \"on-sun since calm > 0.5\"\n")
            << QStringList{"3:27 stay inside", "3:48 from 0 to 255", "4:27 no step sets the mark 'calm'"};
    }
    void everyMistake() {
        QFETCH(QByteArray, yaml);
        QFETCH(QStringList, named);
        try {
            load(yaml);
            QFAIL("loaded");
        } catch (const ScenarioError& e) {
            QStringList got;
            for (const ScenarioError& each : eachMistake(e))
                got << posText(each.pos()) + " " + QString::fromStdString(each.message());
            // The counts must agree before the entries are compared by index. A surplus mistake is
            // as much a failure as a missing one, because it would be a consequence reported as a
            // cause.
            QCOMPARE(got.size(), named.size());
            // For "2:1 unknown key 'speed' in scenario", section(' ', 0, 0) gives "2:1" and
            // section(' ', 1) gives the rest. The blank added after the place stops "2:1" from
            // matching an error at "2:16".
            for (qsizetype i = 0; i < named.size(); ++i)
                QVERIFY2(got[i].startsWith(named[i].section(' ', 0, 0) + ' ') &&
                             got[i].contains(named[i].section(' ', 1)),
                         qPrintable(named[i] + " not in:\n" + got.join('\n')));
            // As one error, the load fails with the first.
            QCOMPARE(e.message(), eachMistake(e).front().message());
        }
    }

    // Every fault kind read into its step; a later fault on a target replaces the earlier, so its
    // clearing is fine, and clear-faults ends them all.
    void faultSteps() {
        // The order of these steps matters, because each clear needs its fault to be active at
        // that point. The second fault on sensor 1 takes the place of the first, and after
        // "clear-faults: all" the last clear works only because the switch fault before it is new.
        // The lower-case axis v checks that either case is read.
        const Scenario s = load(R"(name: faults
steps:
  - fault: {sensor: 1, stuck: 0}
  - fault: {sensor: 2, offset: -20.5}
  - fault: {sensor: 3, scale: 0.5}
  - fault: {sensor: 4, noise: 8, seed: 42}
  - fault: {axis: O, stall: true}
  - fault: {axis: v, slip: 0.25, seed: 7}
  - fault: {switch: home-o, stuck: 1}
  - fault: {link: frozen}
  - fault: {link: deaf}
  - fault: {link: late, cycles: 5}
  - fault: {sensor: 1, stuck: 255}
  - clear-fault: {sensor: 1}
  - clear-fault: {link: late}
  - clear-faults: all
  - fault: {switch: home-v, stuck: 0}
  - clear-fault: {switch: home-v}
)");
        // The descriptions follow the file's order, one per step. They show what was understood
        // and not what was typed: "axis: v" appears as V and "stall: true" as stalled.
        const std::vector<std::string> expected{
            "fault sensor 1 stuck 0", "fault sensor 2 offset -20.5", "fault sensor 3 scale 0.5",
            "fault sensor 4 noise 8 seed 42", "fault axis O stalled", "fault axis V slip 0.25 seed 7",
            "fault switch home-o stuck 1", "fault link frozen", "fault link deaf", "fault link late 5 cycles",
            "fault sensor 1 stuck 255", "clear-fault sensor 1", "clear-fault link late", "clear-faults all",
            "fault switch home-v stuck 0", "clear-fault switch home-v"};
        std::vector<std::string> described;
        for (const Step& st : s.steps) described.push_back(describe(st));
        QCOMPARE(described, expected);
        // The fault holds its kind, its target, one number and a seed. What the number means
        // depends on the kind: the noise here, the share of slip for the axis and the count of
        // cycles for the late link, whose seed stays 0.
        QCOMPARE(s.steps[3].fault, (Fault{FaultKind::SensorNoise, FaultTarget::Sensor4, 8, 42}));
        QCOMPARE(s.steps[5].fault, (Fault{FaultKind::AxisSlip, FaultTarget::AxisV, 0.25, 7}));
        QCOMPARE(s.steps[9].fault, (Fault{FaultKind::LinkLate, FaultTarget::LinkLate, 5, 0}));
        QCOMPARE(s.steps[12].kind, StepKind::ClearFault);
        QCOMPARE(s.steps[12].clearTarget, FaultTarget::LinkLate);
    }

    // The link in effect, the file's or --link's, and the controller in effect agree: "{port}"
    // only over Modbus, over Modbus the port named and the gateway found. A mistake is placed
    // at what the file wrote, not at what the command line gave.
    void link_data() {
        QTest::addColumn<QByteArray>("keys");  // between the name and the steps
        QTest::addColumn<QString>("override");  // --link, or empty
        QTest::addColumn<bool>("gatewayFound");
        QTest::addColumn<QString>("loaded");  // the link in effect; empty: refused, at `where`
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("phrase");
        const QByteArray files = "controller: ./ctl.sh {dir}\n";
        const QByteArray modbus = "link: modbus\ncontroller: ./ctl.sh --port {port} {dir}\n";
        QTest::newRow("files by default") << files << "" << true << "files" << "" << "";
        QTest::newRow("modbus, port named") << modbus << "" << true << "modbus" << "" << "";
        // The placeholder is recognised inside a longer word, not just when it is a word of its
        // own. The same is checked for {tty} in "--rtu={tty}".
        QTest::newRow("--link modbus") << QByteArray("controller: ./ctl.sh -p{port}\n") << "modbus" << true << "modbus" << "" << "";
        QTest::newRow("--link files over the file's") << QByteArray("link: modbus\n" + files) << "files" << true << "files" << "" << "";
        // With no controller there is nobody to talk to over Modbus, so neither the port nor the
        // gateway is demanded.
        QTest::newRow("modbus, no controller, no gateway") << QByteArray("link: modbus\n") << "" << false << "modbus" << "" << "";
        QTest::newRow("unknown link") << QByteArray("link: tcp\n") << "" << true << "" << "2:7" << "unknown link 'tcp'; the links are 'files', 'modbus' and 'modbus-rtu'";
        QTest::newRow("link a list") << QByteArray("link: [modbus]\n") << "" << true << "" << "2:7" << "'link' must be a value";
        QTest::newRow("port over files") << QByteArray("controller: ./ctl.sh --port {port}\n") << "" << true << "" << "2:13" << "{port} is the port of the Modbus gateway";
        // The file alone would be right, but the command line turns its link into files. The link
        // line no longer counts, so the mistake is placed at the controller, whose {port} has lost
        // its meaning.
        QTest::newRow("port under --link files") << modbus << "files" << true << "" << "3:13" << "this scenario's link is 'files'";
        QTest::newRow("modbus, no port") << QByteArray("link: modbus\n" + files) << "" << true << "" << "2:7" << "learns only from {port}";
        // The file has no link line to point at, so the controller's place is used. In the row
        // before, the file itself asks for modbus and the error is placed at that value, 2:7.
        QTest::newRow("--link modbus, no port") << files << "modbus" << true << "" << "2:13" << "write 'link: files' or --link files";
        QTest::newRow("modbus, no gateway") << modbus << "" << false << "" << "2:7" << "needs tracker-bench-modbus, which is not there (looked for /nowhere)";
        const QByteArray rtu = "link: modbus-rtu\ncontroller: ./ctl.sh --rtu {tty} {dir}\n";
        QTest::newRow("modbus-rtu, tty named") << rtu << "" << true << "modbus-rtu" << "" << "";
        QTest::newRow("--link modbus-rtu") << QByteArray("controller: ./ctl.sh --rtu={tty}\n") << "modbus-rtu" << true << "modbus-rtu" << "" << "";
        QTest::newRow("modbus-rtu, no tty") << QByteArray("link: modbus-rtu\n" + files) << "" << true << "" << "2:7" << "learns only from {tty}";
        QTest::newRow("tty over files") << QByteArray("controller: ./ctl.sh --rtu {tty}\n") << "" << true << "" << "2:13" << "{tty} is the serial line of the Modbus RTU gateway";
        QTest::newRow("tty under --link modbus") << rtu << "modbus" << true << "" << "3:13" << "this scenario's link is 'modbus'";
        // {tty} is right for this link and {port} is not. Having the right placeholder does not
        // excuse the wrong one beside it.
        QTest::newRow("port under modbus-rtu") << QByteArray("link: modbus-rtu\ncontroller: ./ctl.sh {tty} {port}\n") << "" << true << "" << "3:13" << "this scenario's link is 'modbus-rtu'";
        QTest::newRow("modbus-rtu, no gateway") << rtu << "" << false << "" << "2:7" << "'link: modbus-rtu' needs tracker-bench-modbus";
    }
    // A board on a serial port is the controller: the scenario's command needs no {tty}.
    void rtuDevice() {
        // The same kind of command, without {tty}, is refused in the row "modbus-rtu, no tty".
        // Here the device named in the options lifts that demand, and the device is passed on in
        // the scenario for the run to use.
        LoadOptions options;
        options.link = LinkKind::ModbusRtu;
        options.rtuDevice = "/dev/ttyUSB0";
        options.modbusGateway = "/opt/tb/tracker-bench-modbus";
        const Scenario s = load("name: x\ncontroller: ./ctl.sh {dir}\nsteps: []\n", options);
        QCOMPARE(s.link, LinkKind::ModbusRtu);
        QCOMPARE(QString::fromStdString(s.rtuDevice), QString("/dev/ttyUSB0"));
    }

    void link() {
        QFETCH(QByteArray, keys);
        QFETCH(QString, override);
        QFETCH(bool, gatewayFound);
        QFETCH(QString, loaded);
        QFETCH(QString, where);
        QFETCH(QString, phrase);
        LoadOptions options;
        // An empty text stands for no --link at all. The option is then left unset, so the file's
        // link, or the default, stays in effect.
        if (!override.isEmpty()) options.link = linkByName(override.toStdString());
        if (gatewayFound) options.modbusGateway = "/opt/tb/tracker-bench-modbus";
        // This is set for every row, though it only shows in the message of a gateway that is not
        // found, where it tells the user which place was searched.
        options.modbusGatewaySought = "/nowhere";
        try {
            const Scenario s = load("name: x\n" + keys + "steps: []\n", options);
            // An empty `loaded` means that the row must be refused, so getting this far is the
            // failure.
            QVERIFY2(!loaded.isEmpty(), "loaded");
            QCOMPARE(QString::fromStdString(std::string(linkName(s.link))), loaded);
            // The gateway's path is handed to the run only if it will be started, which takes a
            // link other than files and a controller to serve. For "files by default" the options
            // name a gateway, but the scenario must still come out with an empty path.
            const bool startsGateway = s.link != LinkKind::Files && s.controller;
            QCOMPARE(QString::fromStdString(s.modbusGateway), startsGateway ? "/opt/tb/tracker-bench-modbus" : "");
        } catch (const ScenarioError& e) {
            // The counterpart of the check above: a row that should load has met an error, and the
            // error's full text is printed as the reason.
            QVERIFY2(loaded.isEmpty(), e.what());
            QVERIFY2(QString::fromStdString(e.message()).contains(phrase), e.what());
            QCOMPARE(posText(e.pos()), where);
        }
    }

    // A controller given on the runner's command line replaces the file's, which then need not
    // exist on this machine; its quoting must still be right.
    void controllerOverride() {
        LoadOptions options;
        // The command is parsed before the load, as a runner does with its own arguments. The
        // second argument is the directory that relative programs belong to; it has no effect here
        // because /bin/sh is absolute.
        options.controller = parseControllerCommand("/bin/sh -c 'exit 0'", ".");
        // The file names a program that is not expected to exist. The load succeeds because the
        // lookup is skipped for a command that has been replaced.
        const Scenario s = load("name: x\ncontroller: python3-missing x.py\nsteps: []\n", options);
        QCOMPARE(s.controller->words, (std::vector<std::string>{"/bin/sh", "-c", "exit 0"}));
        // The YAML is valid and the value is a 'b with its quote left open. The command is split
        // even though it is not going to be used, so this mistake is still reported.
        QVERIFY_THROWS_EXCEPTION(ScenarioError, load("name: x\ncontroller: \"a 'b\"\nsteps: []\n", options));
    }

    // From a file: relative programs are found next to the scenario, whatever the current
    // directory; a missing or unreadable file is one clear error.
    void fromFile() {
        // mkpath also succeeds if the directory already exists, so this test and textAsFile(),
        // which use the same one, do not depend on each other's order.
        QDir(root_.path()).mkpath("set");
        QFile f(root_.path() + "/set/one.yaml");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("name: one\ncontroller: ../ctl.sh {dir}\nsteps:\n  - delay: 1s\n");
        f.close();
        const Scenario s = loadScenario(f.fileName().toStdString());
        // The scenario lies in root/set, so "../ctl.sh" is root/ctl.sh. The ".." is resolved away,
        // which leaves a path that works from any current directory.
        QCOMPARE(s.controller->words[0], root_.path().toStdString() + "/ctl.sh");
        QCOMPARE(s.steps.size(), size_t(1));

        try {
            loadScenario(root_.path().toStdString() + "/none.yaml");
            QFAIL("loaded");
        } catch (const ScenarioError& e) {
            // The error has no position because no text was ever read. The file's name is then
            // followed directly by the reason, with no line or column between them.
            QCOMPARE(QString(e.what()), root_.path() + "/none.yaml: no such file");
        }
        // A directory can be opened for reading on Unix, and it is the read that fails, so it has
        // to be recognised as one. The trailing slash in the next line is a second spelling of the
        // same case.
        QVERIFY_THROWS_EXCEPTION(ScenarioError, loadScenario(root_.path().toStdString()));
        QVERIFY_THROWS_EXCEPTION(ScenarioError, loadScenario(root_.path().toStdString() + "/"));

        // A link to itself: the system's reason, not "no such file".
        QVERIFY(QFile::link(root_.path() + "/loop.yaml", root_.path() + "/loop.yaml"));
        try {
            loadScenario(root_.path().toStdString() + "/loop.yaml");
            QFAIL("loaded");
        } catch (const ScenarioError& e) {
            // Opening a link that leads to itself fails with ELOOP. The expected text is taken
            // from strerror() and not written out, since its wording belongs to the C library.
            QCOMPARE(QString::fromStdString(e.message()), "cannot read the file: " + QString(std::strerror(ELOOP)));
        }

        QFile big(root_.path() + "/big.yaml");
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte more than the limit, so the file is just too long to be accepted.
        big.write(QByteArray(kMaxScenarioFileBytes + 1, '#'));
        big.close();
        QVERIFY_THROWS_EXCEPTION(ScenarioError, loadScenario(big.fileName().toStdString()));
    }

    // The batch checks a file's text and hands that text on: loaded from it, the scenario is the
    // one the file gives, relative paths against the file's own directory, whatever the current
    // directory.
    void textAsFile_data() {
        QTest::addColumn<QString>("given");  // the file's name as given, "@" for root
        QTest::newRow("absolute") << "@/set/two.yaml";
        QTest::newRow("relative") << "set/two.yaml";
    }
    void textAsFile() {
        QFETCH(QString, given);
        QDir(root_.path()).mkpath("set");
        QFile f(root_.path() + "/set/two.yaml");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("name: two\ncontroller: ../ctl.sh {dir}\nsteps:\n  - screenshot: {save-to: a.png, compare-with: ref/a.png}\n");
        f.close();
        const QString previousDir = QDir::currentPath();
        // The relative row has meaning only from this directory. The previous one is remembered
        // because the current directory belongs to the whole process and later tests would inherit
        // the change.
        QVERIFY(QDir::setCurrent(root_.path()));
        const std::filesystem::path file = given.replace("@", root_.path()).toStdString();
        const Scenario fromFile = loadScenario(file);
        // Reads the text and loads it in two steps, as the batch does. Both loads have to happen
        // before the directory is changed back, because the relative name could not be opened
        // afterwards.
        const Scenario fromText = loadScenarioText(readScenarioFile(file), file);
        // Restored before the comparisons, since a failing one returns at once and would leave the
        // later tests in the temporary directory.
        QDir::setCurrent(previousDir);
        QCOMPARE(summary(fromText), summary(fromFile));
        // Both expected paths are absolute in either row. For the relative name this shows that
        // the current directory was applied during the load, so the result does not change when
        // the process moves elsewhere.
        QCOMPARE(fromText.controller->words[0], root_.path().toStdString() + "/ctl.sh");
        QCOMPARE(fromText.steps[0].screenshot.compareWith.string(), root_.path().toStdString() + "/set/ref/a.png");
    }

    // What is not a file to read is refused by what it is, never read or waited on.
    void notFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("directory") << "@" << "a directory, not a scenario file";
        // Reading /dev/zero would never reach an end, so the kind of file has to be found out
        // before the first read.
        QTest::newRow("device") << "/dev/zero" << "a device, not a scenario file";
    }
    void notFiles() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        path.replace("@", root_.path());
        try {
            loadScenario(path.toStdString());
            QFAIL("loaded");
        } catch (const ScenarioError& e) {
            QCOMPARE(QString::fromStdString(e.message()), message);
        }
    }

    // A FIFO the user names is read once its writer comes, to the end.
    void fifo() {
        const QByteArray path = QFile::encodeName(root_.path() + "/fifo.yaml");
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        // Opening a FIFO for writing blocks until somebody opens it for reading. Writer and loader
        // therefore need separate threads, or the test would wait for itself.
        std::thread writer([&] {
            const int fd = ::open(path.constData(), O_WRONLY);  // waits for the loader to open it
            const QByteArray yaml = "name: from a fifo\nsteps:\n  - delay: 1s\n";
            // The negation and the cast together silence the warning about an unused result. A
            // failed write needs no handling here: the loader would then get no scenario and the
            // checks below would fail.
            if (fd >= 0) (void)!::write(fd, yaml.constData(), static_cast<size_t>(yaml.size()));
            if (fd >= 0) ::close(fd);
        });
        // The result and the error are kept for later instead of being checked on the spot. A
        // failed check returns from the function, and destroying a thread that has not been joined
        // ends the whole program.
        std::optional<Scenario> s;
        QString error;
        try {
            s = loadScenario(path.toStdString());
        } catch (const ScenarioError& e) {
            error = e.what();
        }
        // Should the loader not have opened the FIFO, the writer still waits for a reader.
        const int release = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
        // The non-blocking open for reading returns at once even without a writer, and it lets a
        // writer that is still waiting go on. The descriptor must stay open until the join, or the
        // writer could miss it.
        writer.join();
        if (release >= 0) ::close(release);
        QVERIFY2(s, qPrintable(error));
        QCOMPARE(s->name, std::string("from a fifo"));
        QCOMPARE(s->steps.size(), size_t(1));
    }

    // A pipe handed on as /dev/stdin or /dev/fd/N is read through the descriptor itself, even
    // once its writer is gone: opened again by its name, it would wait for a writer for ever. Its
    // relative paths are the current directory's.
    void handedOnPipes_data() {
        QTest::addColumn<bool>("asStdin");
        QTest::newRow("/dev/fd/N") << false;
        QTest::newRow("/dev/stdin") << true;
    }
    void handedOnPipes() {
        QFETCH(bool, asStdin);
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        const QByteArray yaml = "name: piped\nsteps:\n  - screenshot: {save-to: a.png, compare-with: ref.png}\n";
        // The text is small enough for the pipe's buffer, so it can be written before anyone
        // reads. Closing the writing end next means the loader finds the data followed by the end
        // of the input.
        QCOMPARE(::write(fds[1], yaml.constData(), static_cast<size_t>(yaml.size())), ssize_t(yaml.size()));
        ::close(fds[1]);
        // The real standard input is duplicated first, because dup2() closes whatever its target
        // held. Without the copy it could not be put back for the tests that follow.
        const int savedStdin = asStdin ? ::dup(STDIN_FILENO) : -1;
        if (asStdin) QCOMPARE(::dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
        const std::string path = asStdin ? "/dev/stdin" : "/dev/fd/" + std::to_string(fds[0]);
        std::optional<Scenario> s;
        QString error;
        try {
            s = loadScenario(path);
        } catch (const ScenarioError& e) {
            error = e.what();
        }
        // The descriptors are restored and closed before the first check, which could return early
        // and leave the process with a pipe as its standard input.
        if (asStdin) {
            ::dup2(savedStdin, STDIN_FILENO);
            ::close(savedStdin);
        }
        ::close(fds[0]);
        QVERIFY2(s, qPrintable(error));
        QCOMPARE(s->name, std::string("piped"));
        // A pipe has no directory of its own, and /dev or /dev/fd would be useless for finding
        // images. The current directory stands in for it.
        QCOMPARE(s->steps.at(0).screenshot.compareWith, std::filesystem::current_path() / "ref.png");
    }

    // Nesting and aliases that could make a reader recurse or loop give an error, nothing worse.
    void hostileYaml_data() {
        QTest::addColumn<QByteArray>("yaml");
        QTest::newRow("deep flow nesting") << "name: x\nsteps: " + QByteArray(100000, '[') + "\n";
        // The list contains itself, so a reader that followed it step by step would never come to
        // an end.
        QTest::newRow("self alias") << QByteArray("name: x\nsteps: &a [*a]\n");
        QTest::newRow("alias to a map") << QByteArray("name: &n {a: 1}\nsteps: [*n]\n");
        // The bytes are a control character and two values that cannot occur in UTF-8, so this is
        // not text that YAML allows.
        QTest::newRow("binary") << QByteArray("name: \x01\xff\xfe\nsteps: []\n");
    }
    void hostileYaml() {
        QFETCH(QByteArray, yaml);
        // Which message is given does not matter here. Any other kind of exception fails the test,
        // and a crash or an endless loop would show up in the run itself.
        QVERIFY_THROWS_EXCEPTION(ScenarioError, load(yaml));
    }

    // Every kind of step has a name of its own, and a step the loader does not know is answered
    // with all of them.
    void stepNames() {
        QStringList names;
        // Goes through the kinds by number, so the enumeration has to stay without gaps and
        // kStepKindCount has to grow with it.
        for (int i = 0; i < kStepKindCount; ++i) names << QString::fromUtf8(stepKindName(static_cast<StepKind>(i)));
        // The set drops duplicates. If two kinds shared a name it would be smaller than the list.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        QVERIFY(!names.contains("?"));
        try {
            load("name: x\nsteps:\n  - jam: x\n");
            QFAIL("loaded");
        } catch (const ScenarioError& e) {
            // Takes what follows "steps are: " in the message. The list must therefore end the
            // message, and it must follow the order of the enumeration, because the next line
            // compares it as a sequence.
            const QString listed = QString::fromStdString(e.message()).section("steps are: ", 1);
            QCOMPARE(listed.split(", "), names);
        }
    }

    void descriptions_data() {
        QTest::addColumn<QByteArray>("step");
        QTest::addColumn<QString>("text");
        QTest::newRow("wait-until") << QByteArray("wait-until: {condition: \"error < 10\", timeout: 90s}") << "wait-until 'error < 10' (timeout 90s)";
        QTest::newRow("expect-for") << QByteArray("expect-for: {condition: night, duration: 30 cycles}") << "expect-for 'night' (for 30 cycles)";
        QTest::newRow("expect") << QByteArray("expect: on-sun > 0.9") << "expect 'on-sun > 0.9'";
        QTest::newRow("mark") << QByteArray("mark: cloud arrives") << "mark 'cloud arrives'";
        QTest::newRow("cloud") << QByteArray("cloud: {x: 300, y: 150.5}") << "cloud {x: 300, y: 150.5}";
        QTest::newRow("cloud over the sun") << QByteArray("cloud: {over: sun}") << "cloud {over: sun}";
        QTest::newRow("cloud near the sun") << QByteArray("cloud: {over: sun, dx: 10, dy: -5}") << "cloud {over: sun, dx: 10, dy: -5}";
        // Descriptions give a value in one form whatever the file used: 500ms is shown as 0.5s,
        // and in the sun rows below "3" gains its plus sign.
        QTest::newRow("delay") << QByteArray("delay: 500ms") << "delay 0.5s";
        QTest::newRow("wind") << QByteArray("wind: on") << "wind on";
        QTest::newRow("click") << QByteArray("click: Ck(3)") << "click Ck(3)";
        QTest::newRow("sun +") << QByteArray("sun: 3") << "sun +3";
        QTest::newRow("sun -") << QByteArray("sun: -2") << "sun -2";
        QTest::newRow("speed") << QByteArray("speed: 20") << "speed 20";
        QTest::newRow("screenshot") << QByteArray("screenshot: {save-to: end.png, compare-with: ref/end.png}") << "screenshot end.png (compare with ref/end.png)";
        // The count must appear with all its digits and not in the shorter form 1e+05. The next
        // row checks the singular "cycle".
        QTest::newRow("round number") << QByteArray("fault: {link: late, cycles: 100000}") << "fault link late 100000 cycles";
        QTest::newRow("one cycle late") << QByteArray("fault: {link: late, cycles: 1}") << "fault link late 1 cycle";
    }
    void descriptions() {
        QFETCH(QByteArray, step);
        QFETCH(QString, text);
        // The step is put behind the dash of a one-line list item, so each row has to be written
        // on a single line.
        const Scenario s = load("name: x\nsteps:\n  - " + step + "\n");
        QCOMPARE(QString::fromStdString(describe(s.steps.at(0))), text);
    }

    void fileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        // The rows down to "runs of others" show the rule: letters, digits, dot, underscore and
        // dash are kept, each run of other characters becomes one dash, and dots and dashes at the
        // front are removed. "../../etc/passwd" so becomes "etc-passwd", which can neither leave a
        // directory nor be hidden.
        QTest::newRow("blanks") << "morning acquisition" << "morning-acquisition";
        QTest::newRow("kept characters") << "wind_2.v-1" << "wind_2.v-1";
        QTest::newRow("climbing") << "../../etc/passwd" << "etc-passwd";
        QTest::newRow("slashes") << "a/b\\c" << "a-b-c";
        // If nothing is left after trimming, a fixed name takes its place, since an empty file
        // name could not be used.
        QTest::newRow("dots only") << ".." << "scenario";
        QTest::newRow("option-like") << "-rf" << "rf";
        QTest::newRow("nothing kept") << " ? " << "scenario";
        // The colon and the two blanks form one run and give one dash. The exclamation mark would
        // give another at the end, which is removed.
        QTest::newRow("runs of others") << "cloud:  shade!" << "cloud-shade";
        // Too long for a file system, cut and told apart by a hash of the whole name.
        QTest::newRow("longest kept") << QString(100, 'a') << QString(100, 'a');
        // 101 characters are one too many, so 91 are kept and a dash and eight hexadecimal digits
        // follow, which makes 100 again.
        QTest::newRow("one too long") << QString(101, 'a') << QString(91, 'a') + "-f606435a";
        QTest::newRow("300 characters") << QString(300, 'a') << QString(91, 'a') + "-49d669ca";
        // This name shares its first 299 characters with the one above. The kept parts are equal,
        // and only the hash over the whole name keeps the two files apart.
        QTest::newRow("differing at the end") << QString(299, 'a') + "b" << QString(91, 'a') + "-49d66de3";
        // The blank becomes a dash in position 91, just where the name is cut. That dash is
        // dropped before the hash is added with its own, so the result has 99 characters and no
        // double dash.
        QTest::newRow("cut at a dash") << QString(90, 'a') + " " + QString(20, 'b') << QString(90, 'a') + "-cdde5266";
    }
    void fileNames() {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        QCOMPARE(QString::fromStdString(fileNameFor(name.toStdString())), fileName);
    }
};

// Supplies main() without creating an application object, which suffices because no test here
// needs an event loop. The moc output is included after it because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_APPLESS_MAIN(ScenarioLoaderTest)
#include "test_scenario_loader.moc"
