// How names and values read in messages.

#include <QtTest>

#include "runner/scenario/text.h"

using namespace tb::run;

// Checks that inQuotes wraps text in single quotes and escapes the bytes that can't be shown as
// they are. Qt Test runs quoting once for each row of quoting_data, and both sides are compared as
// raw bytes.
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
        // The length of 4 is needed because a literal without one would end at the NUL.
        QTest::newRow("NUL and DEL") << QByteArray("a\0b\x7f", 4) << QByteArray("'a\\x00b\\x7f'");
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe") << QByteArray("'\\xff\\xfe'");
        // 0xe2 opens a three-byte character, but only two bytes are there, so each is spelt out.
        QTest::newRow("cut character") << QByteArray("\xe2\x89") << QByteArray("'\\xe2\\x89'");
        // Decoded loosely these two bytes would give 0x2f, a slash that has a one-byte form.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QByteArray("'\\xc0\\xaf'");
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("'\\xed\\xa0\\x80'");
        // Decodes to 0x110000, one past the last code point.
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QByteArray("'\\xf4\\x90\\x80\\x80'");
    }
    void quoting() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(inQuotes(text.toStdString())), shown);
    }
};

QTEST_APPLESS_MAIN(TextTest)
#include "test_text.moc"
