// The user's input through real mouse events: clicks on buttons and toggles, moves of the bars,
// the cloud's drag and drop, and closing the window.

#include <QRubberBand>
#include <QScrollBar>
#include <QtTest>

#include "bench_window.h"
#include "core/rounding.h"

using namespace tb;

namespace {

// The eight toggles as one string, OUT toggles first: "0000" + "1100" after start-up.
QString toggleWidgets(const BenchWindow& b) {
    QString s;
    // The order is fixed: positions 0 to 3 are Chk(0) to Chk(3), positions 4 to 7 are Ck(0) to
    // Ck(3). toggleValues() builds its string in the same order, so one expected string serves
    // both.
    for (const char* set : {"Chk", "Ck"})
        for (int i = 0; i < 4; ++i)
            s += b.widget<QAbstractButton>(QStringLiteral("%1(%2)").arg(set).arg(i))->isChecked() ? '1' : '0';
    return s;
}

// The same eight digits taken from the model instead of the widgets. Comparing both with one
// expectation shows that a click reached the model and that the widget agrees with it.
QString toggleValues(const BenchWindow& b) {
    QString s;
    for (int i = 0; i < 4; ++i) s += QString::number(b.model[Chk(i)].value);
    for (int i = 0; i < 4; ++i) s += QString::number(b.model[Ck(i)].value);
    return s;
}

const QPoint kHandle(193, 100);  // the handle's top-left corner after the prologue

}  // namespace

class TestWindowInput : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each data row as well as each plain test, so a row
    // starts from a fresh bench and cannot inherit clicks or a moved cloud from the row before.
    void init() { bench_ = std::make_unique<BenchWindow>(); }
    void cleanup() { bench_.reset(); }

    void toggleClicks_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("toggles");
        QTest::newRow("start-up") << QStringList{} << "00001100";
        QTest::newRow("OUT toggle on") << QStringList{"Chk(2)"} << "00101100";
        QTest::newRow("and off again") << QStringList{"Chk(2)", "Chk(2)"} << "00001100";
        // Chk(0) alone would give 1000 in the first four digits; the click on Chk(1) must set the
        // second digit and clear the first, hence 0100.
        QTest::newRow("opposite command turns the other off") << QStringList{"Chk(0)", "Chk(1)"} << "01001100";
        QTest::newRow("disabled home switch ignores a click") << QStringList{"Ck(0)"} << "00001100";
        QTest::newRow("IN toggle 3 only changes its look") << QStringList{"Ck(3)"} << "00001101";
    }
    void toggleClicks() {
        QFETCH(QStringList, clicks);
        QFETCH(QString, toggles);
        // Read before the clicks, because the last check is that none of the listed clicks changes
        // this colour.
        const Rgb windLamp = bench_->model[Id::Vento].back;
        for (const QString& name : clicks) bench_->click(bench_->centreOf(name));
        QCOMPARE(toggleWidgets(*bench_), toggles);
        QCOMPARE(toggleValues(*bench_), toggles);
        QCOMPARE(bench_->model[Id::Vento].back, windLamp);
    }

    void pushButtons() {
        const double before = bench_->form.state().SunAng;
        bench_->click(bench_->centreOf("SunPlus"));
        // One click takes kPi / 30, that is 6 degrees, off the angle.
        QCOMPARE(bench_->form.state().SunAng, before - kPi / 30);
        bench_->click(bench_->centreOf("Braccio(0)"));  // disabled: nothing happens
        bench_->click(bench_->centreOf("Braccio(3)"));  // takes the click and does nothing
        QCOMPARE(bench_->form.state().SunAng, before - kPi / 30);
    }

    void barsAndModelMeet() {
        auto* vel = bench_->widget<QScrollBar>("Vel");
        vel->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // what the down arrow does
        // The single step and the page step must each add just one, so the value goes to 61 and
        // then 62.
        QCOMPARE(bench_->model[Id::Vel].value, 61);
        vel->triggerAction(QAbstractSlider::SliderPageStepAdd);  // a click on the track
        QCOMPARE(bench_->model[Id::Vel].value, 62);
        // The other direction: a value set in the model must move the bar. 10 is also the bar's
        // minimum, as the next two checks together require.
        bench_->model.setValue(Id::Vel, 10);
        QCOMPARE(vel->value(), 10);
        QCOMPARE(vel->sliderPosition(), vel->minimum());  // thumb at the top
    }

    void drops_data() {
        QTest::addColumn<QPoint>("handleAt");
        QTest::addColumn<int>("shown");  // an element shown before the drag, or -1
        QTest::addColumn<QPoint>("target");
        QTest::addColumn<bool>("moves");
        const int none = -1;
        QTest::newRow("bare background") << kHandle << none << QPoint(600, 150) << true;
        QTest::newRow("meadow") << kHandle << none << QPoint(600, 450) << true;
        QTest::newRow("sun") << kHandle << none << QPoint(107, 194) << true;
        QTest::newRow("cloud oval") << kHandle << none << QPoint(240, 130) << true;
        QTest::newRow("mast") << kHandle << none << QPoint(140, 300) << true;
        QTest::newRow("hidden label") << kHandle << none << QPoint(630, 60) << true;
        // The same point as the row above. Only the label's visibility differs, and that alone
        // decides whether the drop is taken.
        QTest::newRow("shown label") << kHandle << int(Id::Label2) << QPoint(630, 60) << false;
        // Press and release fall on the same point, so the pointer never leaves the handle.
        QTest::newRow("handle itself") << kHandle << none << kHandle + QPoint(3, 4) << false;
        QTest::newRow("push button") << kHandle << none << QPoint(880, 50) << false;
        QTest::newRow("toggle") << kHandle << none << QPoint(792 + 68, 376 + 84) << false;
        QTest::newRow("frame") << kHandle << none << QPoint(800, 600) << false;
        QTest::newRow("head") << kHandle << none << QPoint(65, 320) << false;
        QTest::newRow("cabinet") << kHandle << none << QPoint(60, 450) << false;
        QTest::newRow("moon picture") << kHandle << int(Id::Moon) << QPoint(786, 54) << false;
        QTest::newRow("outside, right") << kHandle << none << QPoint(1000, 300) << false;
        QTest::newRow("outside, above") << kHandle << none << QPoint(300, -5) << false;
        // Shapes take no mouse input: a handle behind the meadow is still grabbed through it,
        // but not through the moon picture.
        QTest::newRow("handle behind the meadow") << QPoint(400, 400) << none << QPoint(600, 150) << true;
        QTest::newRow("handle behind the moon") << QPoint(770, 40) << int(Id::Moon) << QPoint(600, 150) << false;
    }
    void drops() {
        QFETCH(QPoint, handleAt);
        QFETCH(int, shown);
        QFETCH(QPoint, target);
        QFETCH(bool, moves);
        // Rows that start elsewhere put the handle there by a direct call, before any mouse input.
        if (handleAt != kHandle) bench_->form.Form_DragDrop(handleAt.x(), handleAt.y());
        if (shown >= 0) bench_->model.setVisible(static_cast<Id>(shown), true);
        // Must be set up before the mouse input, and fails the test if no such warning comes. Qt
        // Test warns for points past the right or bottom edge, so of these rows only (1000, 300)
        // expects it; (300, -5) does not.
        if (target.x() >= 937 || target.y() >= 627) QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside"));

        bench_->press(handleAt + QPoint(3, 4));
        bench_->moveTo(target);
        bench_->release(target);

        // An accepted drop puts the cloud at the pointer itself, without taking off the (3, 4)
        // grab offset: released at (600, 150), CloudX is 600, not 597. A refused one leaves it
        // where the drag began.
        const QPoint expected = moves ? target : handleAt;
        QCOMPARE(bench_->form.state().CloudX, double(expected.x()));
        QCOMPARE(int(bench_->form.state().CloudY), expected.y());
        QCOMPARE(bench_->model[Id::LabNuv].left, double(expected.x()));
        QCOMPARE(bench_->model[Id::LabNuv].top, double(expected.y()));
        // The rubber band must exist as a child of the window in each row, even where the press
        // starts no drag, or findChild() would give null here.
        QVERIFY(!bench_->window->findChild<QRubberBand*>()->isVisible());
    }

    // The outline keeps the grab offset while it follows the pointer, and goes with the drag.
    void outlineFollowsPointer() {
        const QColor sky = colourOf(bench_->model.formBackColor());
        bench_->press(kHandle + QPoint(3, 4));
        const auto* outline = bench_->window->findChild<QRubberBand*>();
        QVERIFY(outline->isVisible());
        QCOMPARE(outline->geometry(), QRect(kHandle, QSize(10, 10)));
        bench_->moveTo({600, 200});
        // The pointer at (600, 200) less the grab offset (3, 4) gives (597, 196).
        QCOMPARE(outline->geometry(), QRect(597, 196, 10, 10));
        // Read from the screen, not from the widget's geometry: the outline must really be painted
        // at its corner.
        QVERIFY(bench_->grab().pixelColor(597, 196) != sky);
        bench_->moveTo({650, 220});
        QCOMPARE(outline->geometry(), QRect(647, 216, 10, 10));
        QCOMPARE(bench_->grab().pixelColor(597, 196), sky);  // nothing left behind
        bench_->release({880, 50});                           // over a button: no drop
        QVERIFY(!outline->isVisible());
        QCOMPARE(bench_->grab().pixelColor(647, 216), sky);
        // 193 is the x of kHandle: the cancelled drag left the cloud alone.
        QCOMPARE(bench_->form.state().CloudX, 193.0);
    }

    void closeRunsUnload() {
        QVERIFY(bench_->form.state().Running);
        // Closing the window must reach Form_Unload() through the callback BenchWindow hands to
        // FormWindow; Running turning false is the sign that it did.
        QVERIFY(bench_->window->close());
        QVERIFY(!bench_->form.state().Running);
        QVERIFY(!bench_->window->isVisible());
    }

private:
    std::unique_ptr<BenchWindow> bench_;
};

// The class with Q_OBJECT lives in this .cpp file, so its moc output has to be included below it.
QTEST_MAIN(TestWindowInput)
#include "test_view_input.moc"
