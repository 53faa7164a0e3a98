// How names, values and counted nouns read in messages.

#include <QtTest>

#include "runner/text/text.h"

using namespace tb::run;

// Checks three helpers for message text: inQuotes, shownOnTerminal and counted. Each test runs
// once for each row of the _data method that shares its name, and fetches its columns by name and
// type, so a column renamed in one must be renamed in the other. The first two share most of their
// escapes; shownOnTerminal adds no quotes, keeps line feeds and tabs, and also breaks up text that
// a CI log would take as a command.
class TextTest : public QObject {
    Q_OBJECT
private slots:
    // Shown as written, each byte that a terminal would hide or mangle spelt out.
    void quoting_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("plain") << QByteArray("error < 10") << QByteArray("'error < 10'");
        QTest::newRow("empty") << QByteArray("") << QByteArray("''");
        QTest::newRow("UTF-8 kept whole") << QByteArray("cycle \xe2\x89\xa5 3, \xf0\x9f\x8c\x9e") << QByteArray("'cycle \xe2\x89\xa5 3, \xf0\x9f\x8c\x9e'");
        QTest::newRow("line breaks and tabs") << QByteArray("a\nb\r\tc") << QByteArray("'a\\nb\\r\\tc'");
        // The explicit length keeps the bytes after the NUL in the input.
        QTest::newRow("NUL and DEL") << QByteArray("a\0b\x7f", 4) << QByteArray("'a\\x00b\\x7f'");
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe") << QByteArray("'\\xff\\xfe'");
        QTest::newRow("cut character") << QByteArray("\xe2\x89") << QByteArray("'\\xe2\\x89'");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QByteArray("'\\xc0\\xaf'");
        // These bytes decode to U+D800, half of a UTF-16 pair and not a character in UTF-8, so
        // they are escaped byte by byte.
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("'\\xed\\xa0\\x80'");
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QByteArray("'\\xf4\\x90\\x80\\x80'");
        // Invisible characters that would reorder or break the text around them.
        QTest::newRow("right-to-left override") << QByteArray("bidi \xe2\x80\xae" "abc PASS") << QByteArray("'bidi \\u202eabc PASS'");
        QTest::newRow("isolates and marks") << QByteArray("\xe2\x81\xa7x\xe2\x81\xa9\xe2\x80\x8f\xd8\x9c")
                                            << QByteArray("'\\u2067x\\u2069\\u200f\\u061c'");
        // U+009B does the work of ESC and [ in one character, so 31m after it could change the
        // colour. The literal is split because the hex escape would otherwise take in the digits 3
        // and 1.
        QTest::newRow("C1 control CSI") << QByteArray("a\xc2\x9b" "31m") << QByteArray("'a\\u009b31m'");
        QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8" "b") << QByteArray("'a\\u2028b'");
        // Letters that run right to left by nature are ordinary text; only the invisible controls
        // are escaped.
        QTest::newRow("right-to-left letters kept") << QByteArray("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d") << QByteArray("'\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d'");
    }

    // On the terminal the same, but a message keeps its lines and tabs.
    void onTerminal_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("lines and tabs kept") << QByteArray("FAIL step 2\n    last\tline") << QByteArray("FAIL step 2\n    last\tline");
        // A carriage return is escaped although line feeds are kept, since it would let later text
        // overwrite the start of the line.
        QTest::newRow("escape sequence") << QByteArray("x\x1b[2Jy\r") << QByteArray("x\\x1b[2Jy\\r");
        QTest::newRow("override") << QByteArray("bidi \xe2\x80\xae" "abc  PASS") << QByteArray("bidi \\u202eabc  PASS");
        QTest::newRow("not UTF-8") << QByteArray("\xff") << QByteArray("\\xff");
        // No line can be a CI log's workflow command; colons and brackets elsewhere stay.
        QTest::newRow("command first") << QByteArray("::error::x  FAIL") << QByteArray("\\u003a:error::x  FAIL");
        // The check starts afresh after each line feed and looks past spaces and tabs. Only the
        // first colon is replaced, which is enough to break the pair that opens a command; the
        // indentation and later colons stay.
        QTest::newRow("command after a line feed, indented")
            << QByteArray("FAIL: ended\n    ::add-mask::secret\n\t::stop-commands::t")
            << QByteArray("FAIL: ended\n    \\u003a:add-mask::secret\n\t\\u003a:stop-commands::t");
        // U+00A0 and U+3000 count as indentation too, and are themselves kept.
        QTest::newRow("command after Unicode spaces")
            << QByteArray("\xc2\xa0\xe3\x80\x80::error::x") << QByteArray("\xc2\xa0\xe3\x80\x80\\u003a:error::x");
        // This form is caught in mid-line as well. Only the bracket after ## is replaced, and a
        // third # before it makes no difference.
        QTest::newRow("older command anywhere")
            << QByteArray("x ##[add-mask]s ###[error]t") << QByteArray("x ##\\u005badd-mask]s ###\\u005berror]t");
        // Near misses that must stay unchanged: a double colon after other text, a bracket after a
        // single # and a single colon at the start of a line.
        QTest::newRow("other colons and brackets") << QByteArray("a::b  FAIL  x: [1]  #[2]  :\n:x")
                                                   << QByteArray("a::b  FAIL  x: [1]  #[2]  :\n:x");
    }
    void onTerminal() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(shownOnTerminal(text.toStdString())), shown);
    }
    void quoting() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(inQuotes(text.toStdString())), shown);
    }

    void counting_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("many");
        QTest::addColumn<QString>("text");
        // An empty plural asks for the default one, the singular with an s added, as the rows for
        // 0 and 30 show.
        QTest::newRow("one") << 1 << "cycle" << "" << "1 cycle";
        QTest::newRow("none") << 0 << "cycle" << "" << "0 cycles";
        QTest::newRow("several") << 30 << "cycle" << "" << "30 cycles";
        QTest::newRow("plural given") << 2 << "unexpected pass" << "unexpected passes" << "2 unexpected passes";
        // With a count of 1 the singular is used even when a plural is given.
        QTest::newRow("plural given, one") << 1 << "unexpected pass" << "unexpected passes" << "1 unexpected pass";
    }
    void counting() {
        QFETCH(int, n);
        QFETCH(QString, one);
        QFETCH(QString, many);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(counted(n, one.toStdString(), many.toStdString())), text);
    }
};

// Runs the tests without an application object, so they can't rely on an event loop. The .moc file
// is included below because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TextTest)
#include "test_text.moc"
