// The controller's output file: first field, kept text, number and bits.

#include <QtTest>
#include <limits>

#include "exchange/out_field.h"

using namespace tb;

// Runs tables of byte strings through the parser of the output file's first field and compares the
// number and the four low bits that come out. One table hands whole contents to outBitsOfFile; the
// others drive a FirstFieldScanner directly, in chunks or with runs of NULs, and then ask it for
// its number. Each _data slot fills the rows that the slot of the same name fetches, and a scanner
// is made afresh for each pass, so no state carries over from one row to the next.
class OutFieldTest : public QObject {
    Q_OBJECT
private slots:
    // What a file's bytes give: -1 for a failed read, otherwise the four bits.
    void bits_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("bits");
        QTest::newRow("S=5") << QByteArray("S=5\r\n") << 5;
        QTest::newRow("comma") << QByteArray("S=6,whatever follows\r\n") << 6;
        // Only the first "=" separates. The second is skipped and the digits on either side of it
        // join, so 1 and 0 give 10.
        QTest::newRow("further = dropped") << QByteArray("A=1=0") << 10;
        QTest::newRow("blank before") << QByteArray("S= 9") << 9;
        QTest::newRow("blanks around") << QByteArray("S=  12 \t") << 12;
        QTest::newRow("S=3") << QByteArray("S=3") << 3;
        QTest::newRow("S=15") << QByteArray("S=15") << 15;
        // 16 is a valid number, but only its low four bits count: 16 & 15 is 0, and 17 & 15 in the
        // next row is 1.
        QTest::newRow("higher bits ignored") << QByteArray("S=16") << 0;
        QTest::newRow("17 acts like 1") << QByteArray("S=17") << 1;
        QTest::newRow("comma mid-number") << QByteArray("S=1,2") << 1;
        QTest::newRow("LF ends the field") << QByteArray("S=4\nS=8") << 4;
        QTest::newRow("CR ends the field") << QByteArray("S=4\rS=8") << 4;
        // In two's complement -1 has every bit set, so the low four give 15. The int32 limits
        // below work the same way: the maximum ends in four ones, the minimum in four zeros.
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
        QTest::newRow("too small") << QByteArray("S=-2147483649") << 0;
        QTest::newRow("fraction") << QByteArray("S=1.5") << 0;
        QTest::newRow("hex") << QByteArray("S=0x3") << 0;
        QTest::newRow("inner blank") << QByteArray("S=1 2") << 0;
        QTest::newRow("sign alone") << QByteArray("S=-") << 0;
        QTest::newRow("two signs") << QByteArray("S=+-3") << 0;
        // The explicit length 4 keeps the NUL in the array. Without it the constructor would stop
        // at the NUL and the row would test plain "S=1", which gives 1.
        QTest::newRow("NUL in number") << QByteArray("S=1\0", 4) << 0;
        // The first line ends before any "=", and the 5 on the second line is not looked at. The
        // file does hold bytes, so the result is 0 and not -1.
        QTest::newRow("empty first line") << QByteArray("\r\nS=5") << 0;
        // Reading fails only on an empty file.
        QTest::newRow("empty file") << QByteArray() << -1;
    }
    void bits() {
        QFETCH(QByteArray, content);
        QFETCH(int, bits);
        const auto got = outBitsOfFile(std::string_view(content.constData(), size_t(content.size())));
        // Real results lie between 0 and 15, so -1 cannot be mistaken for one.
        QCOMPARE(got ? int(*got) : -1, bits);
    }

    // Blanks, leading zeros and dropped "=" pad a small number to any length; what the field
    // gives is the same whether it comes in one piece or in chunks split anywhere in the padding.
    void paddedFields_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("number");  // kNone: not a number
        // Each run is longer than the 4096 and 4097 byte chunks used below, so the padding spans
        // several feeds at every chunk size but the last, which takes the content whole.
        const QByteArray blanks(10000, ' '), tabs(10000, '\t'), zeros(10000, '0');
        const QByteArray equals = QByteArray("==").repeated(10000);
        // The LL suffix makes the value a qint64. Qt Test insists that the type of a row's value
        // matches its column.
        QTest::newRow("blanks before") << "S=" + blanks + "5" << 5LL;
        QTest::newRow("tabs and blanks before") << "S=" + tabs + blanks + "6\r\n" << 6LL;
        QTest::newRow("zeros before") << "S=" + zeros + "5" << 5LL;
        QTest::newRow("blanks after") << "S=5" + blanks << 5LL;
        QTest::newRow("blanks after, then comma") << "S=5" + blanks + ",x" << 5LL;
        QTest::newRow("= before") << "S=" + equals + "5" << 5LL;
        // The digits join across 20000 dropped signs, so the scanner has to keep the 1 until the 2
        // arrives many chunks later.
        QTest::newRow("= between digits") << "S=1" + equals + "2" << 12LL;
        QTest::newRow("zeros between =") << "S=" + QByteArray("0=").repeated(10000) + "7" << 7LL;
        QTest::newRow("all of them around a sign") << "S=" + blanks + equals + "-" + zeros + equals + "1" + blanks << -1LL;
        QTest::newRow("long text before the =") << QByteArray(100000, 'x') + "=3" << 3LL;
        QTest::newRow("zeros only") << "S=" + zeros << 0LL;
        // Leading zeros must not count towards the size of the number, or this largest value would
        // be refused as an overflow.
        QTest::newRow("zeros before int32 max") << "X=+" + zeros + "2147483647" << 2147483647LL;
        QTest::newRow("zeros before int32 min") << "X=-" + zeros + "2147483648" << -2147483648LL;
        QTest::newRow("huge field, 1 MiB of blanks") << "S=" + QByteArray(1 << 20, ' ') + "9 " << 9LL;
        QTest::newRow("zeros after a digit overflow") << "S=1" + zeros << kNone;
        QTest::newRow("zeros before int32 max + 1") << "X=" + zeros + "2147483648" << kNone;
        QTest::newRow("non-blank after the blanks") << "S=5" + blanks + "x" << kNone;
        // A blank after a digit closes the number. A second digit then spoils the field instead of
        // making 55.
        QTest::newRow("digit after the blanks") << "S=5" + blanks + "5" << kNone;
        QTest::newRow("blanks only") << "S=" + blanks << kNone;
        QTest::newRow("blanks between sign and digits") << "S=-" + blanks + "5" << kNone;
        QTest::newRow("blanks without =") << blanks + "5" << kNone;
        QTest::newRow("line end before the padding ends") << "S=" + blanks + "\n5" << kNone;
    }
    void paddedFields() {
        QFETCH(QByteArray, content);
        QFETCH(qint64, number);
        const std::string_view bytes(content.constData(), size_t(content.size()));
        // Chunks of one byte split the content at every possible place. No row is empty, so the
        // last size is never 0, which would keep the loop below from advancing.
        for (const size_t chunk : {size_t(1), size_t(3), size_t(4096), size_t(4097), bytes.size()}) {
            FirstFieldScanner s;
            bool done = false;
            // Feeding stops as soon as feed reports the end of the field. In rows without a comma
            // or line end it runs out of bytes instead, and number() must still give the result.
            for (size_t at = 0; at < bytes.size() && !done; at += chunk) done = s.feed(bytes.substr(at, chunk));
            const auto got = s.number();
            QCOMPARE(got ? qint64(*got) : kNone, number);
            // For -1 the conversion to unsigned leaves 15 in the low four bits; a field that is no
            // number must give 0.
            QCOMPARE(s.bits(), got ? unsigned(*got) & 0xFu : 0u);
        }
    }

    // A run of NULs taken in one step (a hole of a sparse file) leaves the scan exactly where
    // feeding the NULs one by one does, from every place in the field, and whatever follows.
    void nulRunInOneStep_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("at the start") << QByteArray() << QByteArray("=5");
        QTest::newRow("in the text before the =") << QByteArray("S") << QByteArray("=5\r\n");
        QTest::newRow("right after the =") << QByteArray("S=") << QByteArray("5");
        QTest::newRow("in the leading blanks") << QByteArray("S= ") << QByteArray("5");
        QTest::newRow("after the sign") << QByteArray("S=-") << QByteArray("5");
        QTest::newRow("in the digits") << QByteArray("S=1") << QByteArray("2");
        QTest::newRow("in leading zeros") << QByteArray("S=00") << QByteArray("7");
        QTest::newRow("in the trailing blanks") << QByteArray("S=5 ") << QByteArray(" ");
        QTest::newRow("after the field") << QByteArray("S=5,") << QByteArray("x");
        QTest::newRow("before a comma") << QByteArray("S") << QByteArray(",=5");
        QTest::newRow("nothing after") << QByteArray("S") << QByteArray();
        QTest::newRow("NULs only") << QByteArray() << QByteArray();
    }
    void nulRunInOneStep() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const auto view = [](const QByteArray& b) { return std::string_view(b.constData(), size_t(b.size())); };
        // A run of 0 must change nothing, which matters most in the row with nothing before or
        // after: there sawAnyByte has to agree for a scanner that got no byte at all.
        for (const std::uint64_t nuls : {std::uint64_t(0), std::uint64_t(1), std::uint64_t(2), std::uint64_t(5000)}) {
            FirstFieldScanner byByte, inOneStep;
            const QByteArray run(qsizetype(nuls), '\0');
            byByte.feed(view(before));
            inOneStep.feed(view(before));
            // Both scanners have taken the same prefix, so the two return values must agree on
            // whether the field is over. The row "S=5," has already ended it before the run
            // starts.
            QCOMPARE(inOneStep.feedNuls(nuls), byByte.feed(view(run)));
            QCOMPARE(inOneStep.feed(view(after)), byByte.feed(view(after)));
            QCOMPARE(inOneStep.number(), byByte.number());
            QCOMPARE(inOneStep.sawAnyByte(), byByte.sawAnyByte());
        }
    }

    // Bytes after the end of the field change nothing, however they come.
    void nothingAfterTheField() {
        const std::string text = "Speed=12,rest";
        // The sizes run from single bytes to the whole text. At 9 a chunk ends exactly on the
        // comma; at larger sizes bytes of "rest" arrive in the same call as the comma.
        for (size_t chunk = 1; chunk <= text.size(); ++chunk) {
            FirstFieldScanner s;
            size_t at = 0;
            while (at < text.size() && !s.feed(std::string_view(text).substr(at, chunk))) at += chunk;
            // A finished scanner keeps answering true and ignores the new digit; otherwise 12
            // could turn into 123.
            QVERIFY(s.feed("3"));
            QCOMPARE(s.number(), std::optional<std::int32_t>(12));
        }
    }

private:
    // Lies far outside the int32 range, so no number the scanner can return equals it.
    static constexpr qint64 kNone = std::numeric_limits<qint64>::min();
};

QTEST_APPLESS_MAIN(OutFieldTest)
#include "test_out_field.moc"
