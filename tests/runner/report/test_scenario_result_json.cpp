// A run's result through JSON and back, as a child process hands it to the runner.

#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "runner/report/scenario_result_json.h"
#include "sample_result.h"

using namespace tb::run;
using tb::run::test::sample;
using Verdict = ScenarioResult::Verdict;
using Kind = ResultFieldKind;

namespace {

// QJsonObject keeps its keys sorted, so two objects with equal contents give the same bytes
// whatever order their fields were inserted in.
QByteArray bytesOf(const QJsonObject& o) { return QJsonDocument(o).toJson(); }

// Passes the length explicitly, so the key need not end in a zero byte.
QString keyOf(const ResultField& f) { return QString::fromLatin1(f.key.data(), qsizetype(f.key.size())); }

// A value of the field's kind unlike its default, told apart from every other field's by its key.
QJsonValue sampleValue(const ResultField& f, Verdict verdict) {
    const QString key = keyOf(f);
    // In doubles 0.1 + 0.2 is 0.30000000000000004, so a writer that rounds to fewer digits is
    // caught. The second figure has null as its value, the JSON form of not known.
    const QJsonObject figure{{"name", "on-sun"}, {"value", 0.1 + 0.2}}, unknown{{"name", key}, {"value", QJsonValue::Null}};
    switch (f.kind) {
        // Quotes, markup characters and a non-ASCII letter check escaping and UTF-8. The key
        // "name" gives: the name <&"> ü
        case Kind::Text: return "the " + key + " <&\"> ü";
        // The length of the key serves as the number: "failed-step" would give 11, and as a real
        // in the next case 1.1.
        case Kind::WholeNumber: return int(key.size());
        case Kind::Number: return 0.1 * double(key.size());
        // Read up to a zero byte, so verdictName must return terminated text.
        case Kind::Verdict: return QString::fromLatin1(verdictName(verdict).data());
        case Kind::Texts: return QJsonArray{key, "on-sun"};
        case Kind::Figures: return QJsonArray{figure, unknown};
        // One segment is filled and one has empty lists, which must come back as empty lists and
        // not be left out.
        case Kind::Segments:
            return QJsonArray{QJsonObject{{"mark", key}, {"figures", QJsonArray{figure, unknown}}, {"in-conditions", QJsonArray{"on-sun"}}},
                              QJsonObject{{"mark", "link back"}, {"figures", QJsonArray{}}, {"in-conditions", QJsonArray{}}}};
        // Three forms of tolerance: a signed amount, a percentage and a whole count. Each must
        // suit its figure, or fromJson refuses the whole object, as the "commands" row in
        // badJson_data shows.
        case Kind::Tolerances: return QJsonObject{{"on-sun", "-0.05"}, {"error-median", "+20%"}, {"reversals-o", "+3"}};
        // The two entries cover both values of "regressed", and the second has an unknown "after".
        case Kind::Changes:
            return QJsonArray{QJsonObject{{"figure", "on-sun"}, {"before", 0.99}, {"after", 0.9731}, {"allowed", "-0.02"}, {"regressed", true}},
                              QJsonObject{{"figure", key}, {"before", 3.5}, {"after", QJsonValue::Null}, {"allowed", "+20%"}, {"regressed", false}}};
        // A derived field is computed when writing, so it has no sample; the caller skips this
        // kind. A new kind needs a case of its own, or it ends in the null value below.
        case Kind::Derived: break;
    }
    return {};
}

}  // namespace

class ResultJsonTest : public QObject {
    Q_OBJECT
private slots:
    // Every field of the table, each set unlike its default: read and written again, it is what
    // was read, and a second round trip gives the same bytes. A new field is covered by its row.
    void everyFieldRoundTrips_data() {
        QTest::addColumn<Verdict>("verdict");
        // One row for each verdict, since a single result can carry only one of them.
        for (const Verdict v : kAllVerdicts) QTest::newRow(verdictName(v).data()) << v;
    }
    void everyFieldRoundTrips() {
        QFETCH(Verdict, verdict);
        QJsonObject given;
        for (const ResultField& f : resultFields())
            if (f.kind != Kind::Derived) given.insert(keyOf(f), sampleValue(f, verdict));
        QString error;
        const auto read = fromJson(given, &error);
        // Stops before read is dereferenced; a sample value that the reader refuses shows up here
        // with its reason.
        QVERIFY2(read, qPrintable(error));
        const QJsonObject written = toJson(*read);
        for (const ResultField& f : resultFields()) {
            // Derived fields must be written too, though they were not given; only their values go
            // unchecked in this loop.
            QVERIFY2(written.contains(keyOf(f)), qPrintable(keyOf(f)));
            if (f.kind != Kind::Derived) QCOMPARE(written.value(keyOf(f)), given.value(keyOf(f)));
        }
        // The loop found the table's keys in the output, so an equal count means that nothing
        // outside the table was written.
        QCOMPARE(written.size(), qsizetype(resultFields().size()));
        QCOMPARE(read->verdict, verdict);
        // This time the input also holds the derived fields, so the reader has to accept them.
        const auto again = fromJson(written, &error);
        QVERIFY2(again, qPrintable(error));
        QCOMPARE(bytesOf(toJson(*again)), bytesOf(written));
    }

    // Through a file and back: the same bytes, NaN kept as not known, the speed-up derived.
    void fileRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath("result.json");
        auto r = sample();
        r.clock = "lockstep";
        r.simulatedSeconds = 2100;
        QString error;
        QVERIFY2(saveScenarioResult(path, r, &error), qPrintable(error));
        const auto back = loadScenarioResult(path, &error);
        QVERIFY2(back, qPrintable(error));
        // Comparing text avoids comparing NaN with NaN: unknown figures are null on both sides.
        QCOMPARE(bytesOf(toJson(*back)), bytesOf(toJson(r)));
        // Equal bytes show only that both results write the same; this checks that the loaded
        // figure itself is NaN.
        QVERIFY(std::isnan(back->figure("error-p95")));
        // 2100 / 12.34 is about 170.18; the divisor must match the wall time in sample().
        QCOMPARE(toJson(r).value("speed-up").toDouble(), 2100 / 12.34);  // simulated over wall time
    }

    // Whatever a result file holds, reading it gives a result or a reason that says what is
    // wrong, never a crash.
    void badJson_data() {
        QTest::addColumn<QByteArray>("json");
        // A part of the expected message, found anywhere in the error. Rewording a message in the
        // reader means changing its row here.
        QTest::addColumn<QString>("why");
        QTest::newRow("not JSON") << QByteArray("{\"name\": ") << "not JSON";
        // The explicit length carries the text past the NUL, where a plain C string would end.
        // Offsets count from 0: 19 characters come before it, so it stands at offset 19.
        QTest::newRow("NUL byte") << QByteArray("{\"verdict\": \"pass\",\0 \"name\": \"a\"}", 32) << "a NUL byte at offset 19";
        QTest::newRow("an array") << QByteArray("[1, 2]") << "not a JSON object";
        QTest::newRow("no verdict") << QByteArray("{\"name\": \"a\"}") << "\"verdict\" is missing";
        QTest::newRow("unknown verdict") << QByteArray("{\"verdict\": \"maybe\"}") << "\"verdict\" 'maybe' is not a verdict";
        QTest::newRow("name a number") << QByteArray("{\"verdict\": \"pass\", \"name\": 3}")
                                       << "\"name\" is a number where a string is wanted";
        QTest::newRow("step a fraction") << QByteArray("{\"verdict\": \"pass\", \"failed-step\": 1.5}") << "not a whole number";
        QTest::newRow("step huge") << QByteArray("{\"verdict\": \"pass\", \"failed-step\": 1e300}") << "not a whole number";
        QTest::newRow("wall a string") << QByteArray("{\"verdict\": \"pass\", \"wall-seconds\": \"1\"}")
                                       << "\"wall-seconds\" is a string where a number is wanted";
        // Entries are counted from 1 in messages, and an entry whose name is known has it added in
        // brackets.
        QTest::newRow("figure value a string")
            << QByteArray("{\"verdict\": \"pass\", \"figures\": [{\"name\": \"on-sun\", \"value\": \"x\"}]}")
            << "\"figures\" entry 1 (on-sun) \"value\" is a string where a number or null is wanted";
        QTest::newRow("figures not a list") << QByteArray("{\"verdict\": \"pass\", \"figures\": \"none\"}")
                                            << "\"figures\" is a string where a list is wanted";
        QTest::newRow("figure not an object") << QByteArray("{\"verdict\": \"pass\", \"figures\": [7]}")
                                              << "\"figures\" entry 1 is a number where an object is wanted";
        QTest::newRow("fault a number") << QByteArray("{\"verdict\": \"pass\", \"faults\": [7]}")
                                        << "\"faults\" entry 1 is a number where a string is wanted";
        // The fields before the bad one are valid, so the message has to lead through both lists,
        // the segment and then its entry.
        QTest::newRow("segment's read figure a number")
            << QByteArray("{\"verdict\": \"pass\", \"segments\": [{\"mark\": \"m\", \"figures\": [], \"in-conditions\": [1]}]}")
            << "\"segments\" entry 1 \"in-conditions\" entry 1 is a number";
        // Several fields are absent; the message is expected to name "before".
        QTest::newRow("baseline change without values")
            << QByteArray("{\"verdict\": \"pass\", \"baseline-changes\": [{\"figure\": \"on-sun\"}]}")
            << "\"baseline-changes\" entry 1 \"before\" is missing where a number or null is wanted";
        QTest::newRow("tolerance of a count") << QByteArray("{\"verdict\": \"pass\", \"tolerances\": {\"commands\": \"+5%\"}}")
                                              << "\"tolerances\" of 'commands' '+5%' is not a tolerance of that figure";
        QTest::newRow("tolerance a number") << QByteArray("{\"verdict\": \"pass\", \"tolerances\": {\"on-sun\": 0.1}}")
                                            << "\"tolerances\" of 'on-sun' is a number where a string is wanted";
    }
    void badJson() {
        QFETCH(QByteArray, json);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath("result.json");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(json);
        f.close();
        QString error;
        // Loading must give no result at all, not one filled up to the bad field.
        QVERIFY(!loadScenarioResult(path, &error));
        // The path comes first and the reason after it, so both checks are made on the same
        // message.
        QVERIFY2(error.startsWith(path + ": "), qPrintable(error));
        QVERIFY2(error.contains(why), qPrintable(error));
    }

    void missingFile() {
        QString error;
        QVERIFY(!loadScenarioResult("/nonexistent/result.json", &error));
        // Only the path is required, because the rest of the message may depend on the system.
        QVERIFY(error.contains("/nonexistent/result.json"));
    }
};

// Defines main(), so this test has to be built as a program of its own.
QTEST_APPLESS_MAIN(ResultJsonTest)
#include "test_scenario_result_json.moc"
