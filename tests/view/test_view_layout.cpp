// The window's size, where its widgets lie and what state they show after start-up.

#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "bench_window.h"
#include "ui/layout.h"

using namespace tb;

// Compares the widgets of a freshly started bench with fixed rectangles and start values, then
// changes the model and expects the widgets to follow. Widgets are found by object name, such as
// "Chk(2)", so renaming one in the window breaks these tests. A new bench is built for each row,
// which lets a test alter the model freely. Rectangles are relative to the parent widget, so a
// row's container is part of what it checks.
class TestWindowLayout : public QObject {
    Q_OBJECT

private slots:
    void init() { bench_ = std::make_unique<BenchWindow>(); }
    void cleanup() { bench_.reset(); }

    void clientArea() {
        // The window's size and the grabbed image's size agree only at a device pixel ratio of 1,
        // which the pixel coordinates of the painting tests also rely on.
        QCOMPARE(bench_->window->size(), QSize(937, 627));
        QCOMPARE(bench_->grab().size(), QSize(937, 627));
        QCOMPARE(bench_->window->windowTitle(), QStringLiteral("Tracker Bench"));
    }

    void widgetGeometry_data() {
        QTest::addColumn<QString>("name");
        // An empty container stands for the window itself.
        QTest::addColumn<QString>("container");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("frame") << "Frame2" << "" << QRect(792, 376, 137, 249);
        QTest::newRow("OUT toggle 2") << "Chk(2)" << "Frame2" << QRect(80, 72, 25, 25);
        QTest::newRow("IN toggle 1") << "Ck(1)" << "Frame2" << QRect(56, 104, 25, 25);
        QTest::newRow("bar 0 at the bottom") << "CAD(0)" << "Frame2" << QRect(8, 224, 121, 17);
        // Relative to Testa(1), whose corner is (20, 370), so in the window the bar starts at (24,
        // 466).
        QTest::newRow("speed control") << "Vel" << "Testa(1)" << QRect(4, 96, 9, 113);
        QTest::newRow("cabinet at home") << "Testa(1)" << "" << QRect(20, 370, 88, 225);
        // The box is 58 pixels wide and high, so its corner is 29 left of and above the centre: 65
        // - 29 = 36 and 320 - 29 = 291.
        QTest::newRow("head centred on (65, 320)") << "Testa(0)" << "" << QRect(36, 291, 58, 58);
        // The arm runs from the head's centre at y 320 to the top of the cabinet: 320 + 50 = 370.
        QTest::newRow("lower arm at home") << "Braccio(0)" << "" << QRect(52, 320, 26, 50);
        // Starts at the cabinet's right edge, 20 + 88 = 108.
        QTest::newRow("bar to the mast") << "Braccio(3)" << "" << QRect(108, 392, 31, 25);
        QTest::newRow("left end stop") << "Braccio(2)" << "" << QRect(0, 560, 20, 33);
        QTest::newRow("plus") << "SunPlus" << "" << QRect(872, 40, 25, 25);
    }
    void widgetGeometry() {
        QFETCH(QString, name);
        QFETCH(QString, container);
        QFETCH(QRect, geometry);
        const QWidget* w = bench_->widget(name);
        QCOMPARE(w->geometry(), geometry);
        // A child counts as visible only if its parents are shown too, so this also covers the
        // container.
        QVERIFY(w->isVisible());
        const QWidget* parent = container.isEmpty() ? bench_->window.get() : bench_->widget(container);
        QCOMPARE(w->parentWidget(), parent);
    }

    // Each of left, top, width and height is rounded on its own, to nearest, ties to even.
    void fractionalPlaces_data() {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("height");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("halves to even, down") << 20.5 << 370.5 << 49.5 << QRect(20, 370, 26, 50);
        QTest::newRow("halves to even, up") << 21.5 << 371.5 << 50.5 << QRect(22, 372, 26, 50);
        QTest::newRow("nearest") << 20.6 << 369.4 << 50.51 << QRect(21, 369, 26, 51);
        // This row shows that the height is rounded by itself. Rounding the bottom edge instead
        // would take -1.5 + 0.4 = -1.1 to -1, and with the top at -2 that would give a height of
        // 1, not 0. The width stays 26 because the test never sets it.
        QTest::newRow("minus a half is zero") << -0.5 << -1.5 << 0.4 << QRect(0, -2, 26, 0);
    }
    void fractionalPlaces() {
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(double, height);
        QFETCH(QRect, geometry);
        bench_->model.setLeft(Braccio(0), left);
        bench_->model.setTop(Braccio(0), top);
        bench_->model.setHeight(Braccio(0), height);
        QCOMPARE(bench_->widget("Braccio(0)")->geometry(), geometry);
    }

    void startUpStates() {
        for (int i = 0; i < 4; ++i) {
            const auto* out = bench_->widget<QAbstractButton>(QStringLiteral("Chk(%1)").arg(i));
            QVERIFY2(!out->isChecked() && out->isEnabled(), qPrintable(out->objectName()));
        }
        for (int i : {0, 1}) {  // the home switches: on, and not for the user
            const auto* home = bench_->widget<QAbstractButton>(QStringLiteral("Ck(%1)").arg(i));
            QVERIFY2(home->isChecked() && !home->isEnabled(), qPrintable(home->objectName()));
        }
        for (int i : {2, 3}) {
            const auto* in = bench_->widget<QAbstractButton>(QStringLiteral("Ck(%1)").arg(i));
            QVERIFY2(!in->isChecked() && in->isEnabled(), qPrintable(in->objectName()));
        }

        const auto* vel = bench_->widget<QScrollBar>("Vel");
        QCOMPARE(vel->orientation(), Qt::Vertical);
        QCOMPARE(vel->minimum(), 10);
        QCOMPARE(vel->maximum(), 80);
        QCOMPARE(vel->value(), 60);

        // The head faces the sun at the upper left: the top sensor reads more than the others.
        const int expected[] = {132, 110, 110, 110};
        // The array index is the bar's number, so CAD(0) is the one that has to read 132.
        for (int i = 0; i < 4; ++i) {
            const auto* bar = bench_->widget<QScrollBar>(QStringLiteral("CAD(%1)").arg(i));
            QCOMPARE(bar->orientation(), Qt::Horizontal);
            QCOMPARE(bar->maximum(), 255);
            QCOMPARE(bar->value(), expected[i]);
        }

        // Both look like buttons, but only Braccio(3) is enabled: it takes a click, while
        // Braccio(0) ignores one.
        QVERIFY(!bench_->widget("Braccio(0)")->isEnabled());
        QVERIFY(bench_->widget("Braccio(3)")->isEnabled());
        const auto* minus = bench_->widget<QPushButton>("SunMinus");
        QCOMPARE(minus->text(), QStringLiteral("-"));
        QVERIFY(minus->font().bold());
        QCOMPARE(minus->font().pointSizeF(), 12.0);
    }

    // No events are processed between a change and its check, so the widget has to be updated
    // within the model's setter call. An update that was queued for later would fail here.
    void modelChangesShowAtOnce() {
        bench_->model.setValue(CAD(2), 200);
        QCOMPARE(bench_->widget<QScrollBar>("CAD(2)")->value(), 200);
        bench_->model.setValue(Chk(3), 1);
        QVERIFY(bench_->widget<QAbstractButton>("Chk(3)")->isChecked());
        bench_->model.setVisible(Braccio(3), false);
        QVERIFY(!bench_->widget("Braccio(3)")->isVisible());
        // Ck(3) starts enabled, so the check can pass only if the change reached the widget.
        bench_->model.setEnabled(Ck(3), false);
        QVERIFY(!bench_->widget("Ck(3)")->isEnabled());
    }

private:
    std::unique_ptr<BenchWindow> bench_;
};

QTEST_MAIN(TestWindowLayout)
#include "test_view_layout.moc"
