// The controllers of --controller: a name before '=' only where it can be a folder's, a name of
// its own for each of several, and a value that the child process reads back the same.

#include <QtTest>

#include <stdexcept>

#include "runner/scenario/controller_choice.h"

using namespace tb::run;

namespace {

// The choices come out in the order given and not yet named by nameControllers, so those without a
// name of their own still have an empty one.
std::vector<ControllerChoice> parsed(const QStringList& values) {
    std::vector<ControllerChoice> choices;
    for (const QString& v : values) choices.push_back(parseControllerChoice(v.toStdString()));
    return choices;
}

QStringList names(const std::vector<ControllerChoice>& choices) {
    QStringList out;
    for (const ControllerChoice& c : choices) out << QString::fromStdString(c.name);
    return out;
}

}  // namespace

// Covers the two steps from --controller values to named controllers. First parseControllerChoice
// reads each value by itself into a name, possibly empty, and a command. Then nameControllers
// takes the whole list and fills in the missing names in place, which it can do only once all the
// given ones are known. A bad value, or one name given twice, ends in std::invalid_argument.
class ControllerChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void parsesNameAndCommand_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        QTest::newRow("named") << "alice=python3 alice.py {dir}" << "alice" << "python3 alice.py {dir}";
        QTest::newRow("unnamed") << "./follower {dir}" << "" << "./follower {dir}";
        // The "=" comes after the first blank, so it belongs to the command. In the next row the
        // first "=" ends the name and the later one stays in the command.
        QTest::newRow("'=' in a later word") << "./ctl --gain=3 {dir}" << "" << "./ctl --gain=3 {dir}";
        QTest::newRow("'=' in the command of a named one") << "v2=./ctl --gain=3" << "v2" << "./ctl --gain=3";
        // The value begins with a quote, so A=B is the program's own name and the whole value is
        // the command.
        QTest::newRow("quoted first word") << "'A=B' {dir}" << "" << "'A=B' {dir}";
        QTest::newRow("dots, dashes, underscores") << "team_3.v-2=./x" << "team_3.v-2" << "./x";
    }
    void parsesNameAndCommand() {
        QFETCH(QString, value);
        QFETCH(QString, name);
        QFETCH(QString, command);
        const ControllerChoice c = parseControllerChoice(value.toStdString());
        QCOMPARE(QString::fromStdString(c.name), name);
        QCOMPARE(QString::fromStdString(c.command), command);
        // What the parent hands its child reads back as the same controller.
        const ControllerChoice again = parseControllerChoice(controllerArgument(c));
        // The name must match as well: a choice without one has to come back without one, even
        // where its command contains "=".
        QCOMPARE(again.name, c.name);
        QCOMPARE(again.command, c.command);
    }

    // A name that is not a folder name of its own is refused, never cleaned: the user chose it.
    void refusesNamesThatAreNoFolderName_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("slash") << "a/b=./x" << "'a/b' cannot be a name";
        QTest::newRow("dot dot") << "..=./x" << "'..' cannot be a name";
        QTest::newRow("hidden") << ".alice=./x" << "'.alice' cannot be a name";
        QTest::newRow("option-like") << "-x=./x" << "'-x' cannot be a name";
        // 120 letters stand against a limit of 100.
        QTest::newRow("too long") << QString(120, 'a') + "=./x" << "up to 100 letters";
        // A value that starts with "=" is an error, not a controller without a name.
        QTest::newRow("empty") << "=./x" << "nothing before '='";
        QTest::newRow("no command") << "alice=  " << "'alice' needs a command";
    }
    void refusesNamesThatAreNoFolderName() {
        QFETCH(QString, value);
        QFETCH(QString, message);
        try {
            parseControllerChoice(value.toStdString());
            QFAIL("accepted");
        } catch (const std::invalid_argument& e) {
            QVERIFY2(QString(e.what()).contains(message), e.what());
        }
    }

    void namesEachOfSeveral_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("names");
        // The directory and the extension are dropped: "./examples/other.sh" becomes "other".
        QTest::newRow("program by path") << QStringList{"build/sun-follower {dir}", "./examples/other.sh {dir}"}
                                         << QStringList{"sun-follower", "other"};
        // The interpreter and its option are passed over, and so are env and its assignment, so
        // the script gives the name.
        QTest::newRow("script of an interpreter")
            << QStringList{"python3 -u examples/sun_follower.py {dir}", "env GAIN=2 ./v2.py {dir}"}
            << QStringList{"sun_follower", "v2"};
        // Both run softplc, so the file after the placeholder tells them apart: "alice.st" gives
        // "alice".
        QTest::newRow("placeholders name nothing") << QStringList{"softplc {port} alice.st", "softplc {dir} bob.st"}
                                                   << QStringList{"alice", "bob"};
        QTest::newRow("program on PATH alone") << QStringList{"follower {dir}", "alice=./x"}
                                               << QStringList{"follower", "alice"};
        // The first keeps the plain name and later ones are numbered from 2. The options --fast
        // and -v do not serve as names.
        QTest::newRow("same program") << QStringList{"./ctl {dir}", "./ctl --fast {dir}", "./ctl -v {dir}"}
                                      << QStringList{"ctl", "ctl-2", "ctl-3"};
        // A name the user gave is kept even when it comes later in the list, so the derived "ctl"
        // has to give way and becomes "ctl-2".
        QTest::newRow("given names come first") << QStringList{"./ctl {dir}", "ctl=./other {dir}"}
                                                << QStringList{"ctl-2", "ctl"};
        // The blank in "my ctl" becomes a dash. Nothing usable is left of "...", so the fallback
        // "controller" stands in.
        QTest::newRow("cleaned") << QStringList{"'./my ctl.sh' {dir}", "'./...' {dir}"}
                                 << QStringList{"my-ctl", "controller"};
        // With a single controller there is nothing to tell apart, so the empty name stays.
        QTest::newRow("a lone one keeps none") << QStringList{"./ctl {dir}"} << QStringList{""};
        QTest::newRow("a lone named one") << QStringList{"v1=./ctl {dir}"} << QStringList{"v1"};
    }
    void namesEachOfSeveral() {
        QFETCH(QStringList, values);
        QFETCH(QStringList, names);
        std::vector<ControllerChoice> choices = parsed(values);
        nameControllers(choices);
        // The local list hides the helper of the same name, hence the "::".
        QCOMPARE(::names(choices), names);
    }

    void refusesTwoOfOneName() {
        // Given names are not numbered as derived ones are: a repeated one is refused, even with
        // another between the two.
        std::vector<ControllerChoice> choices = parsed({"a=./x", "b=./y", "a=./z"});
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, nameControllers(choices));
    }
};

QTEST_GUILESS_MAIN(ControllerChoiceTest)
#include "test_controller_choice.moc"
