// The controller's output file: first field, kept text, number and bits.

#include <QtTest>

#include "link/out_field.h"

using namespace tb;

// Checks how raw file bytes become a four-bit mask, on two levels. The table rows pass whole
// contents to outBitsOfFile, whose empty optional is turned into -1 so that one int column covers
// both outcomes. The scanner test feeds FirstFieldScanner piece by piece and hands the text it
// kept to outBits. Text that is no number gives 0, the same as a real zero.
class OutFieldTest : public QObject {
    Q_OBJECT
private slots:
    // What a file's bytes give: -1 for a failed read, otherwise the four bits.
    void bits_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("bits");
        QTest::newRow("S=5") << QByteArray("S=5\r\n") << 5;
        QTest::newRow("comma") << QByteArray("S=6,whatever follows\r\n") << 6;
        // The digits on both sides of the second = join: "1" and "0" read as 10, not as 1.
        QTest::newRow("further = dropped") << QByteArray("A=1=0") << 10;
        QTest::newRow("blank before") << QByteArray("S= 9") << 9;
        QTest::newRow("blanks around") << QByteArray("S=  12 \t") << 12;
        QTest::newRow("S=3") << QByteArray("S=3") << 3;
        QTest::newRow("S=15") << QByteArray("S=15") << 15;
        // 16 is binary 10000, so its low four bits are 0; 17 keeps just the lowest one.
        QTest::newRow("higher bits ignored") << QByteArray("S=16") << 0;
        QTest::newRow("17 acts like 1") << QByteArray("S=17") << 1;
        QTest::newRow("comma mid-number") << QByteArray("S=1,2") << 1;
        QTest::newRow("LF ends the field") << QByteArray("S=4\nS=8") << 4;
        QTest::newRow("CR ends the field") << QByteArray("S=4\rS=8") << 4;
        // In two's complement -1 has every bit set, so the low four give 15.
        QTest::newRow("-1 sets all four") << QByteArray("X=-1") << 15;
        QTest::newRow("+7") << QByteArray("X=+7") << 7;
        QTest::newRow("int32 max") << QByteArray("X=2147483647") << 15;
        QTest::newRow("int32 min") << QByteArray("X=-2147483648") << 0;
        QTest::newRow("leading zeros") << QByteArray("X=0003") << 3;
        QTest::newRow("prefix is anything") << QByteArray("motor bits \x01 now=2") << 2;
        // Not a number: all four off.
        QTest::newRow("S=") << QByteArray("S=") << 0;
        QTest::newRow("S") << QByteArray("S") << 0;
        QTest::newRow("S=x") << QByteArray("S=x") << 0;
        QTest::newRow("number without =") << QByteArray("5") << 0;
        QTest::newRow("too large") << QByteArray("S=2147483648") << 0;
        // Wrapped to 32 bits this would be 2147483647 and give 15, so the 0 shows that it is
        // refused instead.
        QTest::newRow("too small") << QByteArray("S=-2147483649") << 0;
        QTest::newRow("fraction") << QByteArray("S=1.5") << 0;
        QTest::newRow("hex") << QByteArray("S=0x3") << 0;
        QTest::newRow("inner blank") << QByteArray("S=1 2") << 0;
        QTest::newRow("sign alone") << QByteArray("S=-") << 0;
        QTest::newRow("two signs") << QByteArray("S=+-3") << 0;
        // The explicit length keeps the NUL in the content; without it the array would end at
        // "S=1" and give 1.
        QTest::newRow("NUL in number") << QByteArray("S=1\0", 4) << 0;
        QTest::newRow("empty first line") << QByteArray("\r\nS=5") << 0;
        // Reading fails only on an empty file.
        QTest::newRow("empty file") << QByteArray() << -1;
    }
    void bits() {
        QFETCH(QByteArray, content);
        QFETCH(int, bits);
        const auto got = outBitsOfFile(std::string_view(content.constData(), size_t(content.size())));
        QCOMPARE(got ? int(*got) : -1, bits);
    }

    // The field is collected the same whatever the chunks, and never beyond its bound.
    void scannerChunksAndBound() {
        const std::string text = "Speed=12,rest";
        for (size_t chunk = 1; chunk <= text.size(); ++chunk) {
            FirstFieldScanner s;
            // The loop stops once feed returns true. substr shortens the last piece, so chunk
            // sizes that do not divide the 13 characters work too.
            for (size_t i = 0; i < text.size() && !s.feed(std::string_view(text).substr(i, chunk)); i += chunk) {
            }
            QCOMPARE(s.field(), std::string("Speed=12"));
        }
        FirstFieldScanner s;
        const std::string huge(1 << 20, '7');
        // No comma or line end ever comes, so it is the length bound alone that ends the field.
        QVERIFY(s.feed("S=" + huge));
        QVERIFY(s.tooLong());
        QVERIFY(s.field().size() <= kMaxFieldLength + 1);
        QCOMPARE(outBits(s.field()), 0u);
        // A number padded within the bound still reads.
        QCOMPARE(*outBitsOfFile("S=" + std::string(kMaxFieldLength - 3, ' ') + "5"), 5u);
    }
};

// Nothing here needs an event loop, so no application object is made.
QTEST_APPLESS_MAIN(OutFieldTest)
#include "test_out_field.moc"
