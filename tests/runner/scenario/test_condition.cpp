// Conditions: what they mean for a cycle's values, and how a mistake in one is reported.

#include <QtTest>

#include <cmath>
#include <limits>

#include "runner/scenario/condition.h"
#include "runner/scenario/scenario_error.h"

using namespace tb::run;

namespace {

// One cycle's values: error 7, night, the horizontal axis at home and at its far end, the sun not
// acquired yet (on-sun unknown), and a time that is not exactly 0.3.
Sample sample() {
    // Each pair of flags has one set and one clear (night and shaded, home-o and home-v), so that
    // "and", "or" and "not" give results that can be told apart.
    Sample s;
    s[Var::Error] = 7;
    s[Var::Night] = 1;
    s[Var::Shaded] = 0;
    s[Var::HomeO] = 1;
    s[Var::HomeV] = 0;
    s[Var::ReversalsO] = 3;
    s[Var::PosO] = 2200;
    s[Var::PosV] = 0;
    // NaN stands for "not known yet": by the rules of floating point each comparison with it is
    // false except !=, and the rows on unknown values rest on that.
    s[Var::OnSun] = std::numeric_limits<double>::quiet_NaN();
    // In doubles the sum is 0.30000000000000004, a little above the double nearest to 0.3.
    s[Var::Time] = 0.1 + 0.2;
    return s;
}

Condition parse(const QString& text) {
    return Condition::parse(text.toStdString(), SourcePos{1, 1}, "c.yaml");
}

}  // namespace

// Conditions are parsed from text and then evaluated against a hand-made Sample, or are expected
// to fail with a ScenarioError at a given place. A condition that uses "since" needs one step
// more: bindMarks must come between parse and holds, with the marks in the order in which the
// sample's segments are laid out. Mistakes in the text surface in parse, while a mark that nobody
// sets surfaces in bindMarks. The rest covers long input: evaluating it, and keeping its error
// messages short.
class ConditionTest : public QObject {
    Q_OBJECT
private slots:
    void meaning_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("holds");
        // Each comparison, both ways round, without blanks too.
        QTest::newRow("<") << "error < 10" << true;
        // The error is exactly 7, so this row and the next two sit on the boundary: <= and >= hold
        // there, > does not.
        QTest::newRow("<=") << "error <= 7" << true;
        QTest::newRow(">") << "error > 7" << false;
        QTest::newRow(">=") << "error >= 7" << true;
        QTest::newRow("==") << "error == 7" << true;
        QTest::newRow("!=") << "error != 7" << false;
        QTest::newRow("number on the left") << "10 > error" << true;
        // The hyphen is part of the name, while "<" ends it without a blank; in the next row a
        // hyphen before a digit is the number's sign.
        QTest::newRow("no blanks") << "reversals-o<5" << true;
        QTest::newRow("negative number") << "pos-v > -3" << true;
        QTest::newRow("decimal") << "error < 7.5" << true;
        QTest::newRow("two names") << "pos-v < pos-o" << true;
        // Flags alone and compared.
        QTest::newRow("flag") << "night" << true;
        QTest::newRow("not flag") << "not shaded" << true;
        QTest::newRow("flag compared") << "home-o == 1" << true;
        QTest::newRow("and of flags") << "home-o and home-v" << false;
        QTest::newRow("or of flags") << "home-o or home-v" << true;
        // Precedence: or < and < not < comparison.
        QTest::newRow("and before or") << "night or shaded and home-v" << true;
        // Here the "and" stands first: (shaded and error < 10) or night holds, while shaded and
        // (error < 10 or night) would not.
        QTest::newRow("and before or, other side") << "shaded and error < 10 or night" << true;
        // (not night) or home-o holds; not (night or home-o) would be false.
        QTest::newRow("not before or") << "not night or home-o" << true;
        QTest::newRow("not before and") << "not shaded and night" << true;
        // "not" takes the whole comparison: 7 < 10 is true, so the result is false.
        QTest::newRow("comparison before not") << "not error < 10" << false;
        QTest::newRow("not not") << "not not night" << true;
        QTest::newRow("parentheses") << "(night or shaded) and home-v" << false;
        QTest::newRow("not parentheses") << "not (home-o and home-v)" << true;
        QTest::newRow("nested parentheses") << "((night) and (not (shaded or home-v)))" << true;
        // Not known yet: false except for !=.
        QTest::newRow("NaN >") << "on-sun > 0.9" << false;
        QTest::newRow("NaN <=") << "on-sun <= 0.9" << false;
        // Even compared with itself an unknown value is not equal; sinceAMark_data uses the
        // reverse, on-sun != on-sun, to show that a value is unknown.
        QTest::newRow("NaN ==") << "on-sun == on-sun" << false;
        QTest::newRow("NaN !=") << "on-sun != 0.9" << true;
        // The comparison is false and "not" turns it to true. So "not on-sun > 0.9" differs from
        // "on-sun <= 0.9", which is false in a row above, as long as the value is unknown.
        QTest::newRow("not of NaN") << "not on-sun > 0.9" << true;
        // Equality is exact: 0.1 + 0.2 is not 0.3.
        QTest::newRow("exact ==") << "time == 0.3" << false;
        QTest::newRow("exact !=") << "time != 0.3" << true;
        QTest::newRow("exact >") << "time > 0.3" << true;
        QTest::newRow("large integer") << "pos-o == 2200" << true;
    }
    void meaning() {
        QFETCH(QString, text);
        QFETCH(bool, holds);
        const Condition c = parse(text);
        QCOMPARE(c.holds(sample()), holds);
        // The text is kept as it was written, with no blanks added or removed: "reversals-o<5"
        // comes back just so.
        QCOMPARE(QString::fromStdString(c.text()), text);
    }

    // The value changes from cycle to cycle; the compiled condition follows it.
    void followsTheSample() {
        const Condition c = parse("error < 10 and not shaded");
        Sample s = sample();
        QVERIFY(c.holds(s));
        s[Var::Shaded] = 1;
        QVERIFY(!c.holds(s));
        // Shaded is cleared again so that the error alone decides: 10 < 10 is false.
        s[Var::Shaded] = 0;
        s[Var::Error] = 10;
        QVERIFY(!c.holds(s));
    }

    // Long chains make no deep tree: thousands of "and" neither overflow nor slow down.
    void longChains() {
        // The chain has 5001 operands at one level. The nesting limit that errors_data checks must
        // not count them.
        QString text = "night";
        for (int i = 0; i < 5000; ++i) text += " and home-o";
        QVERIFY(parse(text).holds(sample()));
        // The last operand must still count: "and shaded" makes the whole chain false, and in the
        // next line "or error == 7" makes it true again.
        QVERIFY(!parse(text + " and shaded").holds(sample()));
        QVERIFY(parse(text + " and shaded or error == 7").holds(sample()));
    }

    void names() {
        const Condition c = parse("error < 10 and not shaded or error > on-sun and 1 < 2");
        // Each name is listed once, in the order of its first appearance: error stands twice in
        // the text, and the numbers in 1 < 2 add nothing.
        QCOMPARE(c.names(), (std::vector<Var>{Var::Error, Var::Shaded, Var::OnSun}));
    }

    // When something is missing at the end, the column is one past the last character: "error <"
    // has 7 characters and the error is at 8. Otherwise it is where the offending token starts.
    void errors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("empty") << "" << 1 << "empty";
        QTest::newRow("blank") << "   " << 4 << "empty";
        QTest::newRow("unknown name") << "erorr < 10" << 1 << "unknown name 'erorr'; did you mean 'error'?";
        QTest::newRow("unknown name, right side") << "error < limit" << 9 << "unknown name 'limit'";
        QTest::newRow("upper case") << "Error < 10" << 1 << "unknown name 'Error'";
        QTest::newRow("=") << "error = 10" << 7 << "bad operator '='";
        // The operator characters are taken together, so the message names the "=>" that was typed
        // and not just its first half.
        QTest::newRow("=>") << "error => 10" << 7 << "bad operator '=>'";
        QTest::newRow("<>") << "error <> 10" << 7 << "bad operator '<>'";
        QTest::newRow("!") << "! shaded" << 1 << "bad operator '!'";
        QTest::newRow("&&") << "error < 10 && night" << 12 << "unexpected character '&'; use 'and'";
        // The message must quote the whole character, although it takes several bytes in UTF-8,
        // and name the spelling that works.
        QTest::newRow("\u2265") << "cycle \u2265 3" << 7 << "unexpected character '\u2265'; use '>='";
        QTest::newRow("\u2264") << "cycle \u2264 3" << 7 << "unexpected character '\u2264'; use '<='";
        QTest::newRow("\u2260") << "error \u2260 3" << 7 << "unexpected character '\u2260'; use '!='";
        QTest::newRow("other UTF-8") << "error < 3\u00b0" << 10 << "unexpected character '\u00b0'";
        QTest::newRow("arithmetic") << "error < 10 + 2" << 12 << "unexpected character '+'";
        // The last character is the letter O. Letters that directly follow digits belong to the
        // same token, so this is one bad number and not a number followed by a name.
        QTest::newRow("bad number") << "error < 1O" << 9 << "bad number '1O'";
        QTest::newRow("missing right operand") << "error <" << 8 << "missing operand after '<'";
        QTest::newRow("missing left operand") << "< 10" << 1 << "missing operand before '<'";
        QTest::newRow("operand is a keyword") << "error < and" << 9 << "missing operand after '<', found 'and'";
        QTest::newRow("dangling and") << "error < 10 and" << 15 << "missing operand";
        QTest::newRow("leading or") << "or night" << 1 << "missing operand, found 'or'";
        QTest::newRow("dangling not") << "not" << 4 << "missing operand";
        QTest::newRow("missing operator") << "error 10" << 7 << "missing operator before '10'";
        QTest::newRow("name alone") << "error" << 1 << "'error' is not a flag";
        QTest::newRow("name alone in and") << "night and cycle" << 11 << "'cycle' is not a flag";
        QTest::newRow("number alone") << "10" << 1 << "a number cannot stand alone";
        // The column is that of the second "<", where the chain begins; inside parentheses, in the
        // next row, it moves by one.
        QTest::newRow("chained") << "1 < error < 10" << 11 << "chained comparisons";
        QTest::newRow("chained in parentheses") << "(1 < error < 10)" << 12 << "chained comparisons";
        // Two places are given: the error stands at the end, where the ")" was expected, and the
        // message names the column of the "(" left open.
        QTest::newRow("missing )") << "(error < 10" << 12 << "missing ')' for the '(' at column 1";
        QTest::newRow("extra )") << "error < 10)" << 11 << "')' without a matching '('";
        QTest::newRow("empty parentheses") << "()" << 2 << "missing operand, found ')'";
        QTest::newRow("trailing name") << "error < 10 shaded" << 12 << "expected 'and', 'or'";
        // Parentheses enclose conditions, not operands, so what stands inside must be able to
        // stand alone, and "error" is not a flag.
        QTest::newRow("parenthesised operand") << "(error) < 10" << 2 << "'error' is not a flag";
        // 64 levels are accepted and the 65th "(" is refused, at column 65.
        QTest::newRow("nested too deeply") << QString(100, '(') + "night" + QString(100, ')') << 65 << "nested too deeply";
        // The same limit holds for "not": each "not " takes 4 characters, so the 65th starts at 64
        // * 4 + 1 = 257.
        QTest::newRow("not too deeply") << QString("not ").repeated(100) + "night" << 257 << "nested too deeply";
        // In this row and the two after it the name itself is unsuitable, so the column is the
        // name's even where "since" follows.
        QTest::newRow("since after a value") << "error since a < 3" << 1 << "'error' is not a figure";
        QTest::newRow("CPU time since a mark") << "controller-cpu since a < 0.5" << 1 << "measured over the whole run";
        QTest::newRow("processes left, before the end") << "reaped == 0" << 1 << "'reaped' is counted when the run has ended";
        // Column 14 is where the mark should stand, and ">" stands there instead. For an unclosed
        // or an empty quoted mark it is the opening quote's column.
        QTest::newRow("since without a mark") << "on-sun since > 0.9" << 14 << "missing the mark after 'since'";
        QTest::newRow("since alone") << "since a" << 1 << "'since' follows a figure";
        QTest::newRow("unclosed quote") << "on-sun since 'a b > 0.9" << 14 << "missing the closing '";
        QTest::newRow("empty mark") << "on-sun since '' > 0.9" << 14 << "the mark after 'since' is empty";
    }

    // A figure since a mark reads that mark's stretch, wherever it stands among the marks; the
    // whole run's figure stays what it is.
    void sinceAMark_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("holds");
        QTest::newRow("named mark") << "on-sun since calm > 0.9" << true;
        QTest::newRow("quoted mark") << "on-sun since 'link back' < 0.5" << true;
        QTest::newRow("double quotes") << "on-sun since \"link back\" < 0.5" << true;
        // The second half holds only while on-sun is NaN, so it shows that the whole run's figure
        // was not replaced by the one since "calm".
        QTest::newRow("whole run beside") << "on-sun since calm == 1 and on-sun != on-sun" << true;
        // The median is 2 since "calm" and 40 since "link back", so each side must read its own
        // mark's stretch.
        QTest::newRow("on the right") << "error-median since calm < error-median since 'link back'" << true;
        // Any number is either >= 0 or < 0. Only NaN makes both sides false, and nothing is stored
        // for "never".
        QTest::newRow("before the mark is set") << "steps-o since never >= 0 or steps-o since never < 0" << false;
    }
    void sinceAMark() {
        QFETCH(QString, text);
        QFETCH(bool, holds);
        const std::vector<std::string> marks{"link back", "calm", "never"};
        // One flat array holds kFigureCount values for each mark, one mark after the other in the
        // order of marks. It starts as NaN throughout, so a figure that is not filled in below
        // counts as unknown.
        std::vector<double> segments(marks.size() * kFigureCount, std::nan(""));
        // A figure's place is the mark's number times kFigureCount plus the figure's own index, so
        // on-sun since "calm" lies in the second block.
        auto at = [&](std::size_t mark, Var figure) -> double& {
            return segments[mark * kFigureCount + static_cast<std::size_t>(figureIndex(figure))];
        };
        at(0, Var::OnSun) = 0.25;
        at(0, Var::ErrorMedian) = 40;
        at(1, Var::OnSun) = 1;
        at(1, Var::ErrorMedian) = 2;
        Sample s = sample();
        s.segments = segments;
        Condition c = parse(text);
        // holds() is given no mark names, so they must be tied to places in the list beforehand.
        // This has to be the list that laid out segments, or a name would lead to another mark's
        // block.
        c.bindMarks(marks, "c.yaml");
        QCOMPARE(c.holds(s), holds);
    }

    // A mark that no step sets is an error at the mark, naming those that are set.
    void unknownMark() {
        // parse cannot know the marks and accepts any name; the misspelling comes to light when
        // they are bound. The place is kept from parsing: "acquird" starts at column 28.
        Condition c = parse("error < 3 and on-sun since acquird > 0.9");
        try {
            c.bindMarks({"acquired", "calm"}, "c.yaml");
            QFAIL("no error");
        } catch (const ScenarioError& e) {
            QCOMPARE(e.pos().column, 28);
            QVERIFY2(QString::fromStdString(e.message()).contains("no step sets the mark 'acquird'; the marks are 'acquired', 'calm'"), e.what());
        }
    }
    // The place must match exactly and the message only has to contain the phrase, so the words
    // around it may change without touching the rows.
    void errors() {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(QString, phrase);
        try {
            parse(text);
            QFAIL("no error");
        } catch (const ScenarioError& e) {
            QCOMPARE(e.pos().line, 1);
            QCOMPARE(e.pos().column, column);
            QVERIFY2(QString::fromStdString(e.message()).contains(phrase), e.what());
        }
    }

    // A long condition is not echoed whole in an error: the part around the error is, on a line of
    // its own, with a caret under the error.
    void longConditions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("atCaret");  // what the excerpt shows from the caret on
        // "night and " has 10 characters, so each chain adds 100000 to the text, against the 200
        // allowed for the whole message.
        const QString chain = QString("night and ").repeated(10000);
        QTest::newRow("error in the middle") << chain + "erorr < 1 and " + chain + "night" << "erorr < 1 and ni";
        QTest::newRow("UTF-8 error") << chain + "cycle \u2265 3 and " + chain + "night" << "\u2265 3 and ";
        // The text has thousands of line breaks before the error, yet the message must keep to
        // three lines, so those breaks may not reach the excerpt as they are.
        QTest::newRow("line breaks before") << QString("night and\n").repeated(10000) + "erorr < 1" << "erorr < 1";
        // The error lies past the last character. An empty string matches at any place, so
        // longConditions() checks the caret separately for this row.
        QTest::newRow("error at the end") << chain + "error <" << "";
    }
    void longConditions() {
        QFETCH(QString, text);
        QFETCH(QString, atCaret);
        try {
            parse(text);
            QFAIL("no error");
        } catch (const ScenarioError& e) {
            const QString message = QString::fromStdString(e.message());
            QVERIFY2(message.size() < 200, e.what());
            const QStringList lines = message.split('\n');
            // The lines are the message, the excerpt, and one that holds nothing but blanks and
            // the caret.
            QCOMPARE(lines.size(), 3);
            const qsizetype caret = lines[2].indexOf('^');
            QCOMPARE(lines[2].trimmed(), "^");
            // The caret's index in its own line is used as an index into the excerpt, which is
            // what makes the two line up on the screen.
            QCOMPARE(lines[1].mid(caret, atCaret.size()), atCaret);
            if (atCaret.isEmpty()) QCOMPARE(caret, lines[1].size());
        }
    }

    // The place handed in is where the text starts in the file; the column of the offending token
    // is counted from there, and what() reads as an editor's link.
    void placeInTheFile() {
        try {
            Condition::parse("error < 10 and shaded <", SourcePos{12, 20}, "dir/s.yaml");
            QFAIL("no error");
        } catch (const ScenarioError& e) {
            QCOMPARE(e.file(), std::string("dir/s.yaml"));
            // The text has 23 characters and the operand is missing at its 24th place. With the
            // text starting at column 20 of the file, that is 20 + 24 - 1 = 43.
            QCOMPARE(e.pos(), (SourcePos{12, 43}));
            QCOMPARE(QString(e.what()),
                     "dir/s.yaml:12:43: condition 'error < 10 and shaded <': missing operand after '<'");
        }
    }
};

QTEST_APPLESS_MAIN(ConditionTest)
#include "test_condition.moc"
