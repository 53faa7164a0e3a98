// The trace CSV: header, numbers as written, quoting of the marks, a complete file at the end,
// and a buffer that stays the same size over a long run.

#include <QtTest>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>

#include "runner/report/trace_writer.h"

using namespace tb::run;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The columns as a reader of trace.csv knows them: written out, so that a renamed, dropped or
// reordered variable shows here.
QByteArray expectedHeader(const QByteArray& extra = {}) {
    const QByteArray variables =
        "cycle,time,"
        "port,cdas1,cdas2,cdas3,cdas4,out,out0,out1,out2,out3,home-o,home-v,wind,"
        "pos-o,pos-v,head-x,head-y,sun-x,sun-y,light,shaded,night,error,"
        "acquired-after,error-median,error-p95,error-max,on-sun,tracked-cycles,"
        "steps-o,steps-v,reversals-o,reversals-v,end-stop-cycles,commands,bad-commands,"
        "unanswered,late,in-place,"
        "fault-active,true-cdas1,true-cdas2,true-cdas3,true-cdas4,stalled-cycles-o,stalled-cycles-v,";
    return variables + extra + "marks\n";
}

qint64 sizeOnDisk(const QString& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path.toStdString(), ec);
    return ec ? -1 : qint64(size);
}

}  // namespace

class TraceWriterTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

private slots:
    void header() {
        TraceWriter w(path("header.csv"));
        QVERIFY(w.ok());
        w.writeHeader();
        QVERIFY(w.close());
        QCOMPARE(readAll(path("header.csv")), expectedHeader());
    }

    // Extra columns come after the variables and before the marks, in their rows too.
    void extraColumns() {
        TraceWriter w(path("extra.csv"));
        const std::string_view columns[] = {"fault", "odd,name"};
        w.writeHeader(columns);
        Sample s;
        const std::string_view fields[] = {"stuck-o", ""};
        w.writeRow(s, fields, "m");
        QVERIFY(w.close());
        const auto lines = readAll(path("extra.csv")).split('\n');
        QCOMPARE(lines[0] + '\n', expectedHeader("fault,\"odd,name\","));
        QVERIFY(lines[1].endsWith(",0,stuck-o,,m"));
    }

    // What a value looks like in its column: whole numbers as integers, reals to 6 decimals
    // without trailing zeros, NaN as an empty field.
    void numbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero") << 0.0 << QByteArray("0");
        QTest::newRow("minus zero") << -0.0 << QByteArray("0");
        QTest::newRow("integer") << 2200.0 << QByteArray("2200");
        QTest::newRow("negative integer") << -3.0 << QByteArray("-3");
        QTest::newRow("sensor value") << 255.0 << QByteArray("255");
        QTest::newRow("large cycle") << 123456789.0 << QByteArray("123456789");
        QTest::newRow("half") << 0.5 << QByteArray("0.5");
        // Running sums of 0.3 and 0.2 px steps carry rounding noise that is not worth a column.
        QTest::newRow("running sum") << (60 + 0.3 + 0.3 + 0.3) << QByteArray("60.9");
        QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << QByteArray("0.3");
        QTest::newRow("microseconds") << 12.345678 << QByteArray("12.345678");
        QTest::newRow("rounded to 6 decimals") << 123.4567891 << QByteArray("123.456789");
        QTest::newRow("negative real") << -0.25 << QByteArray("-0.25");
        QTest::newRow("tiny") << 1e-9 << QByteArray("0");
        QTest::newRow("tiny negative") << -1e-9 << QByteArray("0");
        QTest::newRow("huge") << 1e20 << QByteArray("1e+20");
        QTest::newRow("nan") << std::nan("") << QByteArray("");
        QTest::newRow("infinity") << HUGE_VAL << QByteArray("inf");
    }
    void numbers() {
        QFETCH(double, value);
        TraceWriter w(path("numbers.csv"));
        Sample s;
        s[Var::Error] = value;
        s[Var::Cycle] = 1;
        w.writeRow(s, "");
        QVERIFY(w.close());
        const auto fields = readAll(path("numbers.csv")).split(',');
        QCOMPARE(fields.size(), expectedHeader().split(',').size());
        QCOMPARE(fields[0], QByteArray("1"));
        QTEST(fields[int(Var::Error)], "text");
        QCOMPARE(fields[int(Var::Error) + 1], QByteArray("0"));
        QCOMPARE(fields.last(), QByteArray("\n"));
    }

    // The marks are one CSV field whatever they contain.
    void marks_data() {
        QTest::addColumn<QByteArray>("marks");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("none") << QByteArray() << QByteArray();
        QTest::newRow("plain") << QByteArray("cloud arrives") << QByteArray("cloud arrives");
        QTest::newRow("comma") << QByteArray("cloud, then wind") << QByteArray("\"cloud, then wind\"");
        QTest::newRow("quotes") << QByteArray("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"");
        QTest::newRow("only a quote") << QByteArray("\"") << QByteArray("\"\"\"\"");
        QTest::newRow("newline") << QByteArray("two\nlines") << QByteArray("\"two\nlines\"");
        QTest::newRow("carriage return") << QByteArray("a\rb") << QByteArray("\"a\rb\"");
        QTest::newRow("semicolon stays bare") << QByteArray("a; b") << QByteArray("a; b");
    }
    void marks() {
        QFETCH(QByteArray, marks);
        QFETCH(QByteArray, field);
        TraceWriter w(path("marks.csv"));
        w.writeRow(Sample{}, std::string_view(marks.constData(), size_t(marks.size())));
        QVERIFY(w.close());
        const auto row = readAll(path("marks.csv"));
        QCOMPARE(row, QByteArray("0,").repeated(expectedHeader().count(',')) + field + '\n');
    }

    // Everything reaches the file by close, and by the destructor when close was not called.
    void completeAtTheEnd() {
        for (const bool closeIt : {true, false}) {
            const QString p = path(closeIt ? "closed.csv" : "destroyed.csv");
            {
                TraceWriter w(p);
                w.writeHeader();
                Sample s;
                for (int cycle = 1; cycle <= 10000; ++cycle) {
                    s[Var::Cycle] = cycle;
                    s[Var::Time] = cycle * 0.01;
                    w.writeRow(s, cycle == 10000 ? "last" : "");
                }
                if (closeIt) {
                    QVERIFY(w.close());
                    w.writeRow(s, "after close");  // dropped, the file stays as closed
                }
            }
            const auto lines = readAll(p).split('\n');
            QCOMPARE(lines.size(), 10002);  // header, rows, and nothing after the last newline
            QVERIFY(lines[10000].startsWith("10000,100,"));
            QVERIFY(lines[10000].endsWith(",last"));
            QVERIFY(lines.last().isEmpty());
        }
    }

    // Over a long run the rows go to the file as the buffer fills: what is held back never
    // exceeds the buffer, the buffer never grows, and nothing is lost. A mark far larger than
    // the buffer passes through it the same way.
    void longRunStaysBounded() {
        const QString p = path("long.csv");
        TraceWriter w(p);
        const auto capacity = w.bufferCapacity();
        QCOMPARE(capacity, TraceWriter::kBufferSize);
        w.writeHeader();
        Sample s;
        s[Var::HeadX] = 60.3;
        s[Var::Error] = 3.14159;
        const std::string bigMark(1 << 20, 'x');
        qint64 lastTotal = 0;
        for (int cycle = 1; cycle <= 200000; ++cycle) {
            s[Var::Cycle] = cycle;
            s[Var::Time] = cycle * 0.01;
            w.writeRow(s, cycle == 100000 ? std::string_view(bigMark) : std::string_view("m"));
            if (cycle % 997 == 0 || cycle == 100000) {
                QVERIFY(w.pendingBytes() <= capacity);
                const qint64 total = sizeOnDisk(p) + qint64(w.pendingBytes());
                QVERIFY(total > lastTotal);
                lastTotal = total;
                QVERIFY(sizeOnDisk(p) >= total - qint64(capacity));
            }
        }
        QCOMPARE(w.bufferCapacity(), capacity);
        const qint64 total = sizeOnDisk(p) + qint64(w.pendingBytes());
        QVERIFY(w.close());
        QCOMPARE(sizeOnDisk(p), total);
        const auto content = readAll(p);
        QCOMPARE(content.count('\n'), 200001);
        QVERIFY(content.contains("\n100000,"));
        QVERIFY(content.contains(QByteArray(bigMark.data(), qsizetype(bigMark.size())) + '\n'));
        QVERIFY(content.endsWith(",m\n"));
    }

    // A file that cannot be created: the writer says so and takes rows without harm.
    void cannotOpen() {
        TraceWriter w(path("no/such/dir/trace.csv"));
        QVERIFY(!w.ok());
        QVERIFY(!w.errorString().isEmpty());
        w.writeHeader();
        w.writeRow(Sample{}, "x");
        QVERIFY(!w.close());
    }

    // A disk that fills up is reported, not mistaken for a complete trace.
    void diskFull() {
        if (!QFileInfo::exists("/dev/full")) QSKIP("no /dev/full here");
        TraceWriter w("/dev/full");
        QVERIFY(w.ok());
        w.writeHeader();
        for (int cycle = 0; cycle < 5000; ++cycle) w.writeRow(Sample{}, "mark");
        QVERIFY(!w.ok());
        QVERIFY(w.pendingBytes() <= w.bufferCapacity());
        QVERIFY(!w.close());
    }
};

QTEST_APPLESS_MAIN(TraceWriterTest)
#include "test_trace_writer.moc"
