// A screenshot step on a real bench, with things in the run's folder or in the reference's place
// that should not be there: a link never takes the picture outside the folder, a FIFO as the
// reference is refused at once instead of waited on, and a picture that differs still says so.

#include <sys/stat.h>

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include "app/bench_app.h"
#include "runner/faults/exchange_files_link.h"
#include "runner/faults/fault_injector.h"
#include "runner/run/bench_actions.h"
#include "ui/view/form_window.h"
#include "world/world.h"

using namespace tb;
using namespace tb::run;

namespace {

// A bench after its start-up, its actions writing into out/; outside/ is where links point.
struct ActionsBench {
    QTemporaryDir root;
    QString out = root.filePath("out"), outside = root.filePath("outside");
    ExchangeFilesLink link{(QDir().mkpath(root.filePath("exchange")), root.filePath("exchange").toStdString())};
    FaultInjector faults{link};
    std::unique_ptr<BenchApp> bench = std::make_unique<BenchApp>(faults.link());
    BenchActions actions{bench, out, faults};

    ActionsBench() {
        QDir().mkpath(out);
        QDir().mkpath(outside);
        faults.attach(bench->form());
        bench->window().show();
        bench->form().prologue();
    }
    std::string screenshot(const QString& saveTo, const QString& reference = {}) {
        ScreenshotStep step;
        step.saveTo = saveTo.toStdString();
        if (!reference.isEmpty()) {
            step.compareWith = reference.toStdString();
            step.compareWithText = QFileInfo(reference).fileName().toStdString();
        }
        return actions.screenshot(step);
    }
    QStringList outsideEntries() const { return QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries); }
};

}  // namespace

class BenchActionsTest : public QObject {
    Q_OBJECT
private slots:
    void screenshots_data() {
        QTest::addColumn<QString>("saveTo");
        QTest::addColumn<QString>("placed");     // what stands in the run's folder first
        QTest::addColumn<QString>("reference");  // none, same, altered, fifo, missing
        QTest::addColumn<QString>("message");    // what the step says; empty: it passes
        QTest::newRow("saved") << "shots/end.png" << "" << "none" << "";
        QTest::newRow("same as the reference") << "end.png" << "" << "same" << "";
        QTest::newRow("folder is a link") << "shots/end.png" << "shots -> outside" << "none"
                                          << "could not be saved as OUT/shots/end.png: shots: it is a symbolic link";
        QTest::newRow("file is a link") << "end.png" << "end.png -> outside/end.png" << "none"
                                        << "could not be saved as OUT/end.png: it is a symbolic link, not a regular file";
        QTest::newRow("file is a FIFO") << "end.png" << "end.png fifo" << "none"
                                        << "could not be saved as OUT/end.png: it is a FIFO, not a regular file";
        QTest::newRow("reference is a FIFO") << "end.png" << "" << "fifo"
                                             << "the reference picture ref.png could not be read: it is a FIFO";
        QTest::newRow("reference is missing") << "end.png" << "" << "missing"
                                              << "could not be read: No such file or directory";
        QTest::newRow("differs, diff picture's place a link") << "end.png" << "end.diff.png -> outside/diff.png"
                                                              << "altered" << "differs from ref.png in 1 pixels";
    }
    void screenshots() {
        QFETCH(QString, saveTo);
        QFETCH(QString, placed);
        QFETCH(QString, reference);
        QFETCH(QString, message);
        ActionsBench b;
        const QString ref = b.root.filePath("ref.png");
        if (reference == "same" || reference == "altered") {
            QCOMPARE(b.screenshot("now.png"), std::string());  // the window as it is now
            QImage picture(QDir(b.out).filePath("now.png"));
            if (reference == "altered") picture.setPixel(0, 0, picture.pixel(0, 0) ^ 0xffffff);
            QVERIFY(picture.save(ref));
        }
        if (reference == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(ref).constData(), 0600), 0);
        const QStringList place = placed.split(' ', Qt::SkipEmptyParts);
        if (place.size() == 3) QVERIFY(QFile::link(b.root.filePath(place[2]), QDir(b.out).filePath(place[0])));
        if (place.size() == 2) QCOMPARE(::mkfifo(QFile::encodeName(QDir(b.out).filePath(place[0])).constData(), 0600), 0);

        const std::string said = b.screenshot(saveTo, reference == "none" ? QString() : ref);
        message.replace("OUT", b.out);
        QVERIFY2(message.isEmpty() ? said.empty() : QString::fromStdString(said).contains(message), said.c_str());
        QCOMPARE(b.outsideEntries(), QStringList{});
        if (message.isEmpty()) QCOMPARE(QImageReader(QDir(b.out).filePath(saveTo)).format(), QByteArray("png"));
    }

    // A drop over the sun lands where the cloud hides it, around whatever stands in front of
    // the sun; a refused drop names what lies where it was to land, or over the handle.
    void cloudDrops_data() {
        QTest::addColumn<QString>("head");     // where the head is placed first: "", "sun", "handle"
        QTest::addColumn<bool>("overSun");
        QTest::addColumn<double>("x");         // the drop's x, or dx over the sun; NaN: onto the sun
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("message");  // empty: the drop hides the sun
        const double sun = qQNaN();
        QTest::newRow("over the sun") << "" << true << 0.0 << 0.0 << "";
        QTest::newRow("over the sun, the head in front") << "sun" << true << 0.0 << 0.0 << "";
        QTest::newRow("offset beyond the shade") << "" << true << 300.0 << -20.0 << "";
        QTest::newRow("onto the head") << "sun" << false << sun << sun << "the sensor head (Testa(0)) lies there";
        QTest::newRow("onto the cabinet") << "" << false << 40.0 << 450.0 << "the cabinet (Testa(1)) lies there";
        QTest::newRow("handle under the head") << "handle" << true << 0.0 << 0.0
                                               << "its handle is covered by the sensor head (Testa(0))";
    }
    void cloudDrops() {
        QFETCH(QString, head);
        QFETCH(bool, overSun);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QString, message);
        ActionsBench b;
        const State& state = b.bench->form().state();
        if (head == "sun") PlaceHead(state, b.bench->model(), state.SunX, state.SunY);
        if (head == "handle") PlaceHead(state, b.bench->model(), state.CloudX + 4, static_cast<std::int16_t>(state.CloudY + 4));
        if (qIsNaN(x)) {
            x = state.SunX;
            y = state.SunY;
        }
        const std::string said = b.actions.dropCloud({x, y, overSun});
        QVERIFY2(message.isEmpty() ? said.empty() : QString::fromStdString(said).contains(message), said.c_str());
        if (message.isEmpty()) QVERIFY(sunBehindCloud(state));
        // Nothing in the way: the shade is centred as asked.
        if (overSun && head.isEmpty() && x == 0)
            QCOMPARE(QPointF(state.CloudX, state.CloudY), QPointF(std::lround(state.SunX + 4), state.SunY + 4));
    }
};

QTEST_MAIN(BenchActionsTest)
#include "test_bench_actions.moc"
