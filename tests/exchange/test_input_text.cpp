// inp.txt's text as the bench writes it and as a reader of the exchange takes it.

#include <QtTest>

#include "exchange/input_text.h"

using namespace tb;

namespace {
std::optional<InputValues> parse(const QByteArray& text) {
    return parseInputText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}
}  // namespace

class InputTextTest : public QObject {
    Q_OBJECT
private slots:
    // Both axes at home, wind off, the bars 12, 34, 56 and 78 as CDAS4, CDAS1, CDAS3, CDAS2.
    void workedExample() {
        const std::string text = inputFileText(3, {34, 78, 56, 12});
        QCOMPARE(QByteArray::fromStdString(text),
                 QByteArray("INP PORT= 3\r\nCDAS1=34\r\nCDAS2=78\r\nCDAS3=56\r\nCDAS4=12\r\n"));
        QCOMPARE(text.size(), std::size_t{53});
    }

    // Whatever the bench writes reads back as the values it was written from, at the edges too.
    void writtenTextReadsBack_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<QList<int>>("cdas");
        QTest::newRow("port 0, darkness") << 0 << QList<int>{0, 0, 0, 0};
        QTest::newRow("port 7, full light") << 7 << QList<int>{255, 255, 255, 255};
        QTest::newRow("uneven") << 5 << QList<int>{1, 10, 100, 200};
    }
    void writtenTextReadsBack() {
        QFETCH(int, port);
        QFETCH(QList<int>, cdas);
        const InputValues values{port, {cdas[0], cdas[1], cdas[2], cdas[3]}};
        QCOMPARE(parse(QByteArray::fromStdString(inputFileText(values))), std::optional(values));
    }

    // A text that is not the bench's five lines is no reading at all.
    void otherTextIsNoReading_data() {
        QTest::addColumn<QByteArray>("text");
        const QByteArray good = "INP PORT= 3\r\nCDAS1=110\r\nCDAS2=110\r\nCDAS3=110\r\nCDAS4=132\r\n";
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << good.left(good.size() - 2);
        QTest::newRow("something after") << good + "CDAS5=1\r\n";
        QTest::newRow("no blank before the port") << QByteArray(good).replace("= 3", "=3");
        QTest::newRow("port 8") << QByteArray(good).replace("= 3", "= 8");
        QTest::newRow("a reading of 256") << QByteArray(good).replace("=132", "=256");
        QTest::newRow("a negative reading") << QByteArray(good).replace("=132", "=-1");
        QTest::newRow("a reading left out") << QByteArray(good).replace("=132", "=");
        QTest::newRow("lines out of order") << QByteArray(good).replace("CDAS1", "CDAS9");
    }
    void otherTextIsNoReading() {
        QFETCH(QByteArray, text);
        QVERIFY(!parse(text));
    }

    void bareLineFeedsAreTaken() {
        QCOMPARE(parse("INP PORT= 1\nCDAS1=2\nCDAS2=3\nCDAS3=4\nCDAS4=5\n"), std::optional(InputValues{1, {2, 3, 4, 5}}));
    }
};

QTEST_APPLESS_MAIN(InputTextTest)
#include "test_input_text.moc"
