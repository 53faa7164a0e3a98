// The element model: the layout it starts from and the nested click of a changed toggle.

#include <QtTest>
#include <cstring>

#include "ui/element_model.h"
#include "ui/layout.h"

using namespace tb;

// Checks the fixed layout table and the stacking lists against each other, then the behaviour of a
// fresh ElementModel. Table rows are looked up by the number of their Id, so the table's order
// must follow the enum. The model tests install a click handler first, then set or click elements
// and log or count what reaches it.
class ElementModelTest : public QObject {
    Q_OBJECT
private slots:
    // A few rows where a slip in the table would show.
    void layoutRows_data() {
        // The id travels as an int, so Id needs no metatype of its own. An index of -1 marks an
        // element that stands alone under its name.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<QRectF>("box");
        QTest::newRow("Prato") << int(Id::Prato) << "Prato" << -1 << QRectF(0, 360, 937, 265);
        QTest::newRow("Sun") << int(Id::Sun) << "Sun" << -1 << QRectF(176, 288, 57, 56);
        QTest::newRow("Frame2") << int(Id::Frame2) << "Frame2" << -1 << QRectF(792, 376, 137, 249);
        QTest::newRow("Chk(2)") << int(Chk(2)) << "Chk" << 2 << QRectF(80, 72, 25, 25);
        QTest::newRow("Ck(3)") << int(Ck(3)) << "Ck" << 3 << QRectF(104, 104, 25, 25);
        QTest::newRow("CAD(0)") << int(CAD(0)) << "CAD" << 0 << QRectF(8, 224, 121, 17);
        QTest::newRow("CAD(3)") << int(CAD(3)) << "CAD" << 3 << QRectF(8, 152, 121, 17);
        QTest::newRow("FT(4)") << int(FT(4)) << "FT" << 4 << QRectF(32, 16, 25, 25);
        QTest::newRow("FcO(1)") << int(FcO(1)) << "FcO" << 1 << QRectF(64, 0, 9, 9);
        QTest::newRow("Vel") << int(Id::Vel) << "Vel" << -1 << QRectF(4, 96, 9, 113);
        QTest::newRow("Braccio(4)") << int(Braccio(4)) << "Braccio" << 4 << QRectF(770, 560, 20, 33);
        QTest::newRow("Testa(0)") << int(Testa(0)) << "Testa" << 0 << QRectF(448, 16, 58, 58);
    }
    void layoutRows() {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QRectF, box);
        const Element& e = layoutTable()[id];
        QCOMPARE(int(e.id), id);
        QCOMPARE(QString(e.name), name);
        QCOMPARE(e.index, index);
        QCOMPARE(QRectF(e.left, e.top, e.width, e.height), box);
    }

    // Every element appears exactly once in its container's stacking order.
    void stackingCoversEveryElement() {
        // One counter per element: a missing element would leave a 0, and one listed twice, in one
        // container or in two, a 2, so the final comparison catches both.
        QList<int> seen(kElementCount, 0);
        for (Container c : {Container::Window, Container::Frame2, Container::Testa0, Container::Testa1}) {
            for (Id id : windowedFrontToBack(c)) {
                QVERIFY(isWindowed(layoutTable()[int(id)].kind));
                QCOMPARE(layoutTable()[int(id)].container, c);
                ++seen[int(id)];
            }
            for (Id id : paintedFrontToBack(c)) {
                QVERIFY(!isWindowed(layoutTable()[int(id)].kind));
                QCOMPARE(layoutTable()[int(id)].container, c);
                ++seen[int(id)];
            }
        }
        QCOMPARE(seen, QList<int>(kElementCount, 1));
    }

    // The program's change runs the handler inside the statement; an unchanged value runs none.
    void toggleHandlerRunsNested() {
        ElementModel m;
        QStringList log;
        m.setClickHandler([&](Id id) {
            log << QString("click %1=%2").arg(m[id].name).arg(m[id].value);
            // Setting a second toggle in here calls the handler again before the first call has
            // returned.
            if (id == Chk(0)) m.setValue(Chk(1), 0);
        });
        m.setValue(Chk(1), 1);
        log << "after set 1";
        m.setValue(Chk(0), 1);
        log << "after set 0";
        m.setValue(Chk(0), 1);  // no change: no handler
        // The names carry no index: the second "click Chk=1" is Chk(0), and the "click Chk=0"
        // after it is Chk(1), switched off inside Chk(0)'s handler. Both stand before "after set
        // 0" because setValue returns only when the handlers are done.
        QCOMPARE(log, (QStringList{"click Chk=1", "after set 1", "click Chk=1", "click Chk=0", "after set 0"}));
    }

    // Disabled elements ignore clicks; positions are kept exactly as handed over.
    void clicksAndFractions() {
        ElementModel m;
        int clicks = 0;
        m.setClickHandler([&](Id) { ++clicks; });
        m.click(Ck(0));
        m.click(Braccio(0));
        // 1 is the value the layout starts with; the click neither toggled it nor reached the
        // handler.
        QCOMPARE(m[Ck(0)].value, 1);
        QCOMPARE(clicks, 0);
        m.click(Braccio(3));
        QCOMPARE(clicks, 1);
        // This is 36.3 after a pass through single precision, the kind of value PlaceHead hands
        // over. Rounding to whole pixels would lose it.
        m.setLeft(Testa(0), 36.29999923706055);
        QCOMPARE(m[Testa(0)].left, 36.29999923706055);
    }
};

QTEST_APPLESS_MAIN(ElementModelTest)
#include "test_element_model.moc"
