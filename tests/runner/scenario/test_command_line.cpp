// Controller command lines: split like a shell splits them, never run by one, and the program
// found the way the scenario's author expects.

#include <QtTest>

#include <stdexcept>

#include "runner/scenario/command_line.h"

using namespace tb::run;

namespace {

// Words from the code under test are turned into a QStringList so that QCOMPARE can set them
// against the rows' lists and say where two of them differ.
QStringList toQt(const std::vector<std::string>& words) {
    QStringList out;
    for (const std::string& w : words) out << QString::fromStdString(w);
    return out;
}

std::vector<std::string> toStd(const QStringList& words) {
    std::vector<std::string> out;
    for (const QString& w : words) out.push_back(w.toStdString());
    return out;
}

// The permissions are set outright after writing, so the umask of the test run has no say in them.
// QVERIFY returns from this helper alone: a failure is recorded for the running test function, and
// the caller goes on to its next line.
void writeFile(const QString& path, QFileDevice::Permissions permissions) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    QVERIFY(f.setPermissions(permissions));
}

// The two sets differ in the owner's execute bit alone, so that bit decides between finding
// sub/ctl.sh and refusing sub/plain.txt.
constexpr QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPlain = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

// Follows a command line from text to argument list: splitting into words, finding the program,
// filling in placeholders, and the ControllerCommand that joins these steps. One directory tree is
// built before the first test, made the current directory and shared by the tests after it. PATH
// belongs to the whole process and resolve() changes it for each row, so it is put back after
// every test. Rows that carry an error phrase expect std::invalid_argument with that phrase in its
// message.
class CommandLineTest : public QObject {
    Q_OBJECT

    // root/bin/tool, root/bin2/tool (both executable), root/sub/ctl.sh (executable),
    // root/sub/plain.txt (not executable), root/sub/adir/ (a directory).
    QTemporaryDir root_;
    QString root() const { return root_.path(); }
    QString previousDir_;
    // Read when the test object is constructed, before a row of resolve() has replaced the
    // variable.
    QByteArray previousPath_ = qgetenv("PATH");

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        QDir d(root());
        // mkpath creates the parents too: "sub/adir" also makes sub, which ctl.sh and plain.txt
        // need below.
        QVERIFY(d.mkpath("bin") && d.mkpath("bin2") && d.mkpath("sub/adir"));
        writeFile(root() + "/bin/tool", kExecutable);
        writeFile(root() + "/bin2/tool", kExecutable);
        writeFile(root() + "/sub/ctl.sh", kExecutable);
        writeFile(root() + "/sub/plain.txt", kPlain);
        // From root, a relative PATH entry "bin" would find bin/tool: such entries must be skipped.
        previousDir_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root()));
    }
    // The process must leave the tree before root_ is destroyed, since QTemporaryDir then removes
    // the directory.
    void cleanupTestCase() { QDir::setCurrent(previousDir_); }
    // Qt Test calls this after each data row as well as each plain test. Without it the last PATH
    // of resolve() would stay in force, and controllerCommand() could not find sh.
    void cleanup() { qputenv("PATH", previousPath_); }

    // The literals carry C++ escapes on top of the shell's: undo the C++ ones first to see the
    // line that is split.
    void split_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("blanks") << "  a b\t c\n d  " << QStringList{"a", "b", "c", "d"};
        QTest::newRow("typical") << "python3 ../examples/sun_follower.py {dir}"
                                 << QStringList{"python3", "../examples/sun_follower.py", "{dir}"};
        QTest::newRow("single quotes") << "sh -c 'exit 0'" << QStringList{"sh", "-c", "exit 0"};
        // The line is 'a\"b\\' and the word a\"b\\: between single quotes a backslash is an
        // ordinary character, even before a quote or another backslash.
        QTest::newRow("single quotes keep backslashes") << "'a\\\"b\\\\'" << QStringList{"a\\\"b\\\\"};
        QTest::newRow("quotes join a word") << "'a b'c\"d e\"" << QStringList{"a bcd e"};
        QTest::newRow("double-quote escapes") << "\"\\\" \\\\ \\$ \\` \\n\"" << QStringList{"\" \\ $ ` \\n"};
        QTest::newRow("single quote inside double") << "\"it's\"" << QStringList{"it's"};
        // Three pieces with no blank between them make one word: 'it', then \' for the quote
        // itself, then 's'.
        QTest::newRow("quote closed and reopened") << "'it'\\''s'" << QStringList{"it's"};
        QTest::newRow("backslash outside quotes") << "a\\ b \\'c \\\\" << QStringList{"a b", "'c", "\\"};
        // Backslash and line break vanish together, outside quotes and between double quotes
        // alike, so "ab" and "cd" become one word.
        QTest::newRow("backslash-newline joins") << "ab\\\ncd \"ef\\\ngh\"" << QStringList{"abcd", "efgh"};
        // A pair of quotes makes a word even with nothing inside, whereas blanks alone make none.
        QTest::newRow("empty words") << "'' x \"\"" << QStringList{"", "x", ""};
        // Variables, patterns and operators come through as plain text. Blanks alone divide the
        // words, so a|b stays whole and ";" is a word of its own.
        QTest::newRow("nothing expanded") << "$HOME \"$HOME\" *.py ~ a|b ; > out &"
                                          << QStringList{"$HOME", "$HOME", "*.py", "~", "a|b", ";", ">", "out", "&"};
        // No words is a valid result at this level; parseControllerCommand is what refuses a blank
        // line.
        QTest::newRow("empty line") << "" << QStringList{};
        QTest::newRow("only blanks") << " \t " << QStringList{};
    }
    void split() {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        QCOMPARE(toQt(splitCommandLine(line.toStdString())), words);
    }

    // Characters are counted from 1 and the place given is that of the opening quote, not of the
    // end of the line: in sh -c 'exit 0 the quote is the 7th character.
    void splitErrors_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("single quote") << "sh -c 'exit 0" << "unterminated single quote at character 7";
        QTest::newRow("double quote") << "say \"hello" << "unterminated double quote at character 5";
        // The line is "abc\" and its last quote is escaped, so it belongs to the word and the
        // first quote stays open.
        QTest::newRow("escaped closing quote") << "\"abc\\\"" << "unterminated double quote";
        QTest::newRow("trailing backslash") << "abc\\" << "trailing backslash";
    }
    void splitErrors() {
        QFETCH(QString, line);
        QFETCH(QString, phrase);
        try {
            splitCommandLine(line.toStdString());
            QFAIL("accepted");
        } catch (const std::invalid_argument& e) {
            QVERIFY2(QString(e.what()).contains(phrase), e.what());
        }
    }

    // Placeholders match exactly, so {di} and {DIR} stay, and {{dir}} loses only its inner pair.
    // Substitution works on words already split, which is why the blank in "/tmp/a b" does not
    // break a word in two.
    void substitution() {
        const QStringList words{"prog", "{dir}", "--in={dir}/inp.txt", "{dir}{dir}", "{di}", "{DIR}", "{{dir}}"};
        const QStringList expected{"prog", "/tmp/a b", "--in=/tmp/a b/inp.txt", "/tmp/a b/tmp/a b",
                                   "{di}", "{DIR}", "{/tmp/a b}"};
        QCOMPARE(toQt(substitutePlaceholders(toStd(words), "/tmp/a b", {})), expected);
        // A directory that itself contains "{dir}" is not substituted again.
        QCOMPARE(toQt(substitutePlaceholders({"{dir}/x"}, "/t/{dir}", {})), QStringList{"/t/{dir}/x"});
    }

    // "{port}" beside "{dir}", in one pass: neither value is looked into for the other's name.
    void portSubstitution() {
        const QStringList words{"prog", "--port={port}", "{dir}:{port}", "{port}{dir}", "{por}"};
        // Replacing {dir} first and {port} in a second pass would turn "{dir}:{port}" into
        // "/d5020:5020" instead of "/d{port}:5020".
        QCOMPARE(toQt(substitutePlaceholders(toStd(words), "/d{port}", "5020")),
                 (QStringList{"prog", "--port=5020", "/d{port}:5020", "5020/d{port}", "{por}"}));
        // The opposite order is ruled out here: {port} first and {dir} after it would give "/d".
        QCOMPARE(toQt(substitutePlaceholders({"{port}"}, "/d", "{dir}")), QStringList{"{dir}"});

        ControllerCommand c = parseControllerCommand("sh {dir}", root().toStdString());
        QVERIFY(!c.usesPort());
        c = parseControllerCommand("sh {dir} -p{port}", root().toStdString());
        QVERIFY(c.usesPort());
        // The first word is left out because it is the absolute path of sh, which differs between
        // machines.
        QCOMPARE(toQt(c.argv("/x", "7")).mid(1), (QStringList{"/x", "-p7"}));
    }

    // "{tty}" beside the others, in the same one pass.
    void ttySubstitution() {
        const QStringList words{"prog", "--rtu", "{tty}", "{tty}{port}", "{dir}/{tty}"};
        // Each value contains another placeholder's name, and all of them must survive. The double
        // slash in the last word is the word's own "/" followed by the absolute tty path;
        // substitution does not tidy paths.
        QCOMPARE(toQt(substitutePlaceholders(toStd(words), "/d{tty}", "{tty}", "/dev/pts/{port}")),
                 (QStringList{"prog", "--rtu", "/dev/pts/{port}", "/dev/pts/{port}{tty}", "/d{tty}//dev/pts/{port}"}));
        ControllerCommand c = parseControllerCommand("sh --rtu {tty}", root().toStdString());
        QVERIFY(c.usesTty());
        QVERIFY(!c.usesPort());
        QVERIFY(!parseControllerCommand("sh {dir}", root().toStdString()).usesTty());
    }

    // program, base directory and PATH relative to root; the absolute path expected (relative to
    // root), or empty and a phrase of the error.
    void resolve_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("phrase");
        // PATH holds "bin" here and in the next row, yet a name with a slash is taken from the
        // base directory.
        QTest::newRow("relative with ./") << "./sub/ctl.sh" << "" << "bin" << "sub/ctl.sh" << "";
        QTest::newRow("relative with a slash") << "sub/ctl.sh" << "" << "bin" << "sub/ctl.sh" << "";
        // From root/bin the name leads to root/sub/ctl.sh, and the comparison is by text, so the
        // result must come back without "bin/..".
        QTest::newRow("relative climbing up") << "../sub/ctl.sh" << "bin" << "" << "sub/ctl.sh" << "";
        QTest::newRow("absolute") << "@/sub/ctl.sh" << "bin" << "" << "sub/ctl.sh" << "";
        // A PATH directory that does not exist is passed over and the search goes on to the next.
        QTest::newRow("bare name on the path") << "tool" << "sub" << "/nonexistent:@/bin" << "bin/tool" << "";
        QTest::newRow("first on the path wins") << "tool" << "" << "@/bin2:@/bin" << "bin2/tool" << "";
        // The base directory is sub, which does hold an executable ctl.sh; a bare name is still
        // looked for in PATH alone.
        QTest::newRow("bare name not in the base directory") << "ctl.sh" << "sub" << "@/bin" << "" << "'ctl.sh' is not found in PATH";
        // The entries are "bin", an empty one, which a shell takes for the current directory, and
        // ".". None is absolute, so nothing is left to search.
        QTest::newRow("relative path entries skipped") << "tool" << "" << "bin::." << "" << "not found in PATH";
        QTest::newRow("empty path") << "tool" << "" << "" << "" << "not found in PATH";
        // A file that is there but cannot be run gets a message of its own, not "not found in
        // PATH".
        QTest::newRow("on the path but not executable") << "plain.txt" << "" << "@/sub" << "" << "plain.txt is not executable";
        QTest::newRow("missing") << "./sub/missing" << "" << "" << "" << "sub/missing) does not exist";
        QTest::newRow("not executable") << "sub/plain.txt" << "" << "" << "" << "is not executable";
        // Directories normally carry execute bits too, so a test of those bits alone would let
        // this one through.
        QTest::newRow("a directory") << "./sub/adir" << "" << "" << "" << "is a directory";
        QTest::newRow("empty") << "" << "" << "@/bin" << "" << "empty";
        // The program is looked up when the command is parsed, while the values of {dir}, {port}
        // and {tty} arrive only with argv(), so none of them may appear in the program's name.
        QTest::newRow("in the exchange directory") << "{dir}/ctl" << "" << "" << "" << "exchange directory";
        QTest::newRow("named by the port") << "./{port}/ctl" << "" << "" << "" << "cannot name the gateway's port";
        QTest::newRow("named by the tty") << "./{tty}" << "" << "" << "" << "cannot be the gateway's serial line";
    }
    void resolve() {
        QFETCH(QString, program);
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, found);
        QFETCH(QString, phrase);
        // "@" in a row stands for the temporary root, whose path is known only at run time.
        program.replace("@", root());
        path.replace("@", root());
        const std::filesystem::path baseDir = (root() + "/" + base).toStdString();
        qputenv("PATH", path.toUtf8());
        // A row has either a path or a phrase. Whichever outcome comes, the phrase column is
        // checked first, so a wrong outcome fails showing the path found or the error raised.
        try {
            const std::string result = resolveProgram(program.toStdString(), baseDir);
            QVERIFY2(phrase.isEmpty(), result.c_str());
            QCOMPARE(QString::fromStdString(result), root() + "/" + found);
        } catch (const std::invalid_argument& e) {
            QVERIFY2(!phrase.isEmpty(), e.what());
            QVERIFY2(QString(e.what()).contains(phrase), e.what());
        }
    }

    // The environment's PATH serves bare names; the arguments stay templates until the run.
    void controllerCommand() {
        const ControllerCommand c = parseControllerCommand("sh -c 'exec ./x \"$0\"' {dir}", root().toStdString());
        QCOMPARE(c.text, std::string("sh -c 'exec ./x \"$0\"' {dir}"));
        // Where sh lives depends on the machine, so its properties are checked instead of a fixed
        // path.
        QVERIFY(QFileInfo(QString::fromStdString(c.words[0])).isAbsolute());
        QVERIFY(QFileInfo(QString::fromStdString(c.words[0])).isExecutable());
        QCOMPARE(toQt(c.argv("/run/x"))[1], "-c");
        // Splitting has removed the single quotes and left "$0" alone. sh -c takes the first
        // argument after its script as $0, which here is the run's directory.
        QCOMPARE(toQt(c.argv("/run/x")).mid(2), (QStringList{"exec ./x \"$0\"", "/run/x"}));

        const ControllerCommand relative = parseControllerCommand("./ctl.sh --fast", (root() + "/sub").toStdString());
        QCOMPARE(toQt(relative.words), (QStringList{root() + "/sub/ctl.sh", "--fast"}));
        // It runs where it was named from, so that relative arguments mean what they meant there.
        QCOMPARE(QString::fromStdString(relative.workingDir.string()), root() + "/sub");

        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, parseControllerCommand("  ", root().toStdString()));
        // The splitter's error for the open quote reaches the caller as the same exception type as
        // a blank line's.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, parseControllerCommand("sh -c 'x", root().toStdString()));
    }
};

QTEST_APPLESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
