// How names, values and counted nouns read in messages.

#include <QtTest>

#include "runner/text/text.h"

using namespace tb::run;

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
        QTest::newRow("NUL and DEL") << QByteArray("a\0b\x7f", 4) << QByteArray("'a\\x00b\\x7f'");
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe") << QByteArray("'\\xff\\xfe'");
        QTest::newRow("cut character") << QByteArray("\xe2\x89") << QByteArray("'\\xe2\\x89'");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QByteArray("'\\xc0\\xaf'");
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("'\\xed\\xa0\\x80'");
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QByteArray("'\\xf4\\x90\\x80\\x80'");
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
        QTest::newRow("one") << 1 << "cycle" << "" << "1 cycle";
        QTest::newRow("none") << 0 << "cycle" << "" << "0 cycles";
        QTest::newRow("several") << 30 << "cycle" << "" << "30 cycles";
        QTest::newRow("plural given") << 2 << "unexpected pass" << "unexpected passes" << "2 unexpected passes";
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

QTEST_APPLESS_MAIN(TextTest)
#include "test_text.moc"
