// What the window shows, pixel by pixel: stacking, shapes, lines, labels, the two pictures,
// and a window enlarged beyond its layout.

#include <QtTest>
#include <functional>

#include "bench_window.h"
#include "ui/layout.h"
#include "ui/pictures.h"

using namespace tb;

using Setup = std::function<void(BenchWindow&)>;
// Lets a std::function travel through Qt's meta-type system, which addColumn and QFETCH use to
// store and fetch a row's setup.
Q_DECLARE_METATYPE(Setup)

namespace {

// These colours are compared exactly, so a change to the palette or blended edges at a tested
// pixel would fail the tests.
const QColor kSky = rgb(200, 200, 255);  // the day's background
const QColor kMeadow = rgb(0, 255, 0);
const QColor kSun = rgb(255, 255, 0);
const QColor kCloud = rgb(250, 250, 250);
const QColor kBlack = rgb(0, 0, 0);
const QColor kWhite = rgb(255, 255, 255);
const QColor kFace = rgb(240, 240, 240);
const QColor kCabinetGrey = rgb(64, 64, 64);
const QColor kDial = rgb(0, 183, 239);
// The top-left corner of the cabinet in the window. Points given in cabinet or picture coordinates
// are added to it before a pixel of the window is read.
const QPoint kCabinetAt(20, 370);
const QPoint kMoonAt(752, 16);

// For rows that look at the window just as BenchWindow leaves it. They write Setup(nothing),
// because a bare function would not have the column's type.
void nothing(BenchWindow&) {}

Setup dropCloud(float x, float y) {
    // The coordinates are captured by value, since the row keeps this function and runs it long
    // after dropCloud has returned.
    return [=](BenchWindow& b) { b.form.Form_DragDrop(x, y); };
}

// Pixels of a box that are nearer the text colour than the background.
int textPixels(const QImage& image, const QRect& box, QColor text, QColor back) {
    // Adds up the differences of the three channels. For black text on (64, 64, 64), a pixel of
    // (20, 20, 20) is 60 from the text and 132 from the background, so it counts as text. A pixel
    // equally far from both does not count.
    auto distance = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    int n = 0;
    // bottom() and right() of a QRect are the last row and column inside it, so the loops include
    // them.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (const QColor c = image.pixelColor(x, y); distance(c, text) < distance(c, back)) ++n;
    return n;
}

// An element's place is relative to its container. The corner passed in moves the box to window
// pixels, while an empty point leaves it in the container's own coordinates.
QRect boxOf(const BenchWindow& b, Id id, QPoint containerAt) {
    const Element& e = b.model[id];
    return QRect(qRound(e.left), qRound(e.top), qRound(e.width), qRound(e.height)).translated(containerAt);
}

}  // namespace

// Grabs the window's backing store and compares single pixels or whole areas with known colours.
// Stacking is tested where two elements overlap: the pixel shows which one lies in front. The two
// pictures are checked both as data and as they appear in the window.
class TestWindowPainting : public QObject {
    Q_OBJECT

private slots:
    // A new window for each row, so what one setup moves or hides cannot show in the next.
    void init() { bench_ = std::make_unique<BenchWindow>(); }
    void cleanup() { bench_.reset(); }

    void scene_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");

        // The sun as placed by the first cycle: a 56-pixel circle at (79, 166), black outline.
        QTest::newRow("sun's centre") << Setup(nothing) << QPoint(107, 194) << kSun;
        QTest::newRow("sun's outline, left") << Setup(nothing) << QPoint(79, 194) << kBlack;
        QTest::newRow("left of the sun") << Setup(nothing) << QPoint(78, 194) << kSky;
        // The circle covers y 166 to 221, since 166 + 56 = 222 is already outside. Its centre is
        // at (79 + 28, 166 + 28) = (107, 194).
        QTest::newRow("sun's outline, bottom") << Setup(nothing) << QPoint(107, 221) << kBlack;
        QTest::newRow("below the sun") << Setup(nothing) << QPoint(107, 222) << kSky;
        // With a box 56 wide and 20 high, the circle takes the shorter side as its diameter and
        // spans about x 97 to 117. The point (90, 176) is inside the box but outside the circle,
        // so it shows the sky.
        const Setup flatSun = [](BenchWindow& b) { b.model.setHeight(Id::Sun, 20); };
        QTest::newRow("circle centred in a wide box") << flatSun << QPoint(107, 176) << kSun;
        QTest::newRow("wide box beside the circle") << flatSun << QPoint(90, 176) << kSky;

        // The meadow has a black outline one pixel thick at y 360, and its green begins at y 361.
        QTest::newRow("meadow's top edge") << Setup(nothing) << QPoint(500, 360) << kBlack;
        QTest::newRow("meadow") << Setup(nothing) << QPoint(500, 361) << kMeadow;
        QTest::newRow("cloud oval, no outline") << Setup(nothing) << QPoint(138, 85) << kCloud;
        QTest::newRow("handle's border") << Setup(nothing) << QPoint(193, 100) << kBlack;
        QTest::newRow("handle in front of the cloud") << Setup(nothing) << QPoint(197, 104) << kWhite;

        // Mast 6 pixels wide with flat ends from y 232 to 432; the cup arm lies in front of it.
        QTest::newRow("mast") << Setup(nothing) << QPoint(137, 300) << rgb(0, 0, 255);
        // The six columns are x 137 to 142, so 143 is the first one beside the mast.
        QTest::newRow("mast's width") << Setup(nothing) << QPoint(143, 300) << kSky;
        QTest::newRow("mast in front of the meadow") << Setup(nothing) << QPoint(140, 431) << rgb(0, 0, 255);
        // The last row of the mast is y 431. A rounded line end would reach further down and paint
        // this pixel blue.
        QTest::newRow("mast's flat end") << Setup(nothing) << QPoint(140, 432) << kMeadow;
        QTest::newRow("cup arm in front of the mast") << Setup(nothing) << QPoint(140, 232) << kBlack;
        QTest::newRow("cup in front of the meadow")
            << Setup([](BenchWindow& b) { b.model.setTop(Ane(0), 352); }) << QPoint(124, 364) << rgb(64, 64, 64);

        // Puts the sun's box at y 340 to 395, across the meadow's top edge at 360. The same column
        // then shows the sun at y 350 and the meadow at y 380.
        const Setup lowSun = [](BenchWindow& b) {
            b.model.setLeft(Id::Sun, 300);
            b.model.setTop(Id::Sun, 340);
        };
        QTest::newRow("setting sun above the meadow") << lowSun << QPoint(328, 350) << kSun;
        QTest::newRow("meadow in front of the sun") << lowSun << QPoint(328, 380) << kMeadow;
        // The handle is 10 pixels high and covers y 352 to 361. At y 358 it is still above the
        // meadow. In the next row, y 361 would show the handle's border if the handle lay in
        // front.
        QTest::newRow("low handle above the meadow") << dropCloud(500, 352) << QPoint(505, 358) << kWhite;
        QTest::newRow("meadow in front of the handle") << dropCloud(500, 352) << QPoint(505, 361) << kMeadow;
        QTest::newRow("low cloud above the meadow") << dropCloud(500, 352) << QPoint(540, 340) << kCloud;
        QTest::newRow("meadow in front of the cloud") << dropCloud(500, 352) << QPoint(540, 380) << kMeadow;

        // The head's box ends at y 348 and the lower arm begins at y 320, so this point belongs to
        // both and shows which is in front.
        QTest::newRow("head in front of the lower arm") << Setup(nothing) << QPoint(53, 347) << rgb(128, 128, 128);
        QTest::newRow("lower arm, flat outline") << Setup(nothing) << QPoint(52, 360) << kBlack;
        QTest::newRow("lower arm, flat face") << Setup(nothing) << QPoint(60, 360) << kFace;
        // Stretches the upper arm over y 200 to 399, so that it can be seen above the head and
        // also passes behind the lower arm. Its black outline lies at x 55; at y 355 the same
        // column shows the lower arm's face instead.
        const Setup longUpperArm = [](BenchWindow& b) {
            b.model.setTop(Braccio(1), 200);
            b.model.setHeight(Braccio(1), 200);
        };
        QTest::newRow("upper arm's outline") << longUpperArm << QPoint(55, 250) << kBlack;
        QTest::newRow("lower arm in front of the upper arm") << longUpperArm << QPoint(55, 355) << kFace;

        // Raises the cabinet to y 150 and drops the cloud at (80, 200), so the cloud reaches over
        // the cabinet's right edge at x 108. One point is tested on either side of that edge.
        const Setup cloudOverRaisedCabinet = [](BenchWindow& b) {
            b.model.setTop(Testa(1), 150);
            b.form.Form_DragDrop(80, 200);
        };
        QTest::newRow("cloud beside the cabinet") << cloudOverRaisedCabinet << QPoint(120, 200) << kCloud;
        QTest::newRow("cabinet in front of the cloud") << cloudOverRaisedCabinet << QPoint(60, 200) << kCabinetGrey;
        QTest::newRow("frame in front of the meadow") << Setup(nothing) << QPoint(860, 620) << kCabinetGrey;
        QTest::newRow("end stop in front of the meadow") << Setup(nothing) << QPoint(10, 570) << kFace;

        // Inside the cabinet: lamps in front of its picture, its right column its black background.
        QTest::newRow("home lamp lit red") << Setup(nothing) << QPoint(20 + 20, 370 + 4) << rgb(255, 0, 0);
        // The picture is 87 pixels wide and the box 88, so column 87 shows the box's own
        // background.
        QTest::newRow("cabinet's right column") << Setup(nothing) << QPoint(20 + 87, 370 + 100) << kBlack;
        // The grey level 132 is also the start value of the bar CAD(0).
        QTest::newRow("sensor grey on the head") << Setup(nothing) << QPoint(36 + 28, 291 + 3) << rgb(132, 132, 132);
    }
    void scene() {
        QFETCH(Setup, setup);
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        // The setup changes the model or the form first; grab() then processes pending events, so
        // the repaints are done before the pixel is read.
        setup(*bench_);
        QCOMPARE(bench_->grab().pixelColor(at), colour);
    }

    // A painted element that moves leaves nothing behind: its old place is painted again.
    void movesRepaintBothPlaces() {
        // This first grab makes sure the old places are painted. Without it, a missing repaint of
        // those places might go unnoticed.
        bench_->grab();
        bench_->model.setLeft(Id::Sun, 500);
        bench_->form.Form_DragDrop(700, 300);
        const QImage after = bench_->grab();
        QCOMPARE(after.pixelColor(107, 194), kSky);
        // The sun's new left edge plus half its width: 500 + 28 = 528.
        QCOMPARE(after.pixelColor(528, 194), kSun);
        QCOMPARE(after.pixelColor(197, 104), kSky);
        QCOMPARE(after.pixelColor(704, 304), kWhite);
        // A change of colour alone, without a move, also has to cause a repaint.
        bench_->model.setBack(FT(1), {7, 7, 7});
        QCOMPARE(bench_->grab().pixelColor(36 + 28, 291 + 3), rgb(7, 7, 7));
    }

    void labelsShowText_data() {
        QTest::addColumn<int>("label");
        QTest::addColumn<QColor>("back");
        QTest::newRow("panel title") << int(Id::Label1) << kCabinetGrey;
        QTest::newRow("time of day") << int(Id::PTxt) << rgb(128, 255, 128);
        QTest::newRow("OUT") << int(Id::Label5) << kCabinetGrey;
        QTest::newRow("IN") << int(Id::Label4) << kCabinetGrey;
    }
    void labelsShowText() {
        QFETCH(int, label);
        QFETCH(QColor, back);
        const Id id = static_cast<Id>(label);
        // The labels lie in Frame2, whose corner is (792, 376). Two pixels are cut from each side
        // so that a border in the text colour cannot pass for text.
        const QRect box = boxOf(*bench_, id, QPoint(792, 376)).adjusted(2, 2, -2, -2);  // inside any border
        // One pixel nearer the text colour is enough, so the result does not hang on which font
        // the machine has.
        QVERIFY(textPixels(bench_->grab(), box, colourOf(bench_->model[id].fore), back) > 0);
    }

    void cabinetPicture_data() {
        // These points are in the picture's own coordinates; cabinetPicture() adds the cabinet's
        // corner for the check in the window.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("background") << QPoint(5, 20) << kCabinetGrey;
        QTest::newRow("grille row 30, left end") << QPoint(25, 30) << kWhite;
        QTest::newRow("grille row 30, right end") << QPoint(61, 30) << kWhite;
        QTest::newRow("grille row 46") << QPoint(43, 46) << kWhite;
        QTest::newRow("left of the grille") << QPoint(24, 30) << kCabinetGrey;
        QTest::newRow("right of the grille") << QPoint(62, 30) << kCabinetGrey;
        QTest::newRow("between grille lines") << QPoint(43, 32) << kCabinetGrey;
        // Row 31 has a white pixel at x 24 and another at x 62, one step beyond either end of row
        // 30, which runs from 25 to 61.
        QTest::newRow("extra pixel left") << QPoint(24, 31) << kWhite;
        QTest::newRow("extra pixel right") << QPoint(62, 31) << kWhite;
        QTest::newRow("upper dial's centre") << QPoint(43, 114) << kDial;
        // The dial reaches 20 pixels up from its centre, from y 114 to 94, and the row above it is
        // background again.
        QTest::newRow("upper dial's top pixel") << QPoint(43, 94) << kDial;
        QTest::newRow("upper dial's left pixel") << QPoint(24, 114) << kDial;
        QTest::newRow("above the upper dial") << QPoint(43, 93) << kCabinetGrey;
        QTest::newRow("lower dial's centre") << QPoint(44, 177) << kDial;
        // The lower dial is larger: it reaches 26 pixels to the left, from x 44 to 18.
        QTest::newRow("lower dial's left edge") << QPoint(18, 177) << kDial;
        QTest::newRow("left of the lower dial") << QPoint(17, 177) << kCabinetGrey;
    }
    // The picture itself and the picture shown unscaled at the cabinet's top-left corner.
    void cabinetPicture() {
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        // The picture is checked before the window, so a failure tells whether the drawing or its
        // display is wrong. The tb:: is needed because this slot has the same name and would hide
        // the function.
        QCOMPARE(colourOf(tb::cabinetPicture().at(at.x(), at.y())), colour);
        QCOMPARE(bench_->grab().pixelColor(kCabinetAt + at), colour);
    }

    void cabinetMarksStayInPlace_data() {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QRect>("place");
        // A QRect made from two points includes both corners, so this place covers x 18 to 47 and
        // y 59 to 72.
        QTest::newRow("emblem") << rgb(255, 242, 0) << QRect(QPoint(18, 59), QPoint(47, 72));
        QTest::newRow("small sun's body") << rgb(255, 255, 0) << QRect(QPoint(55, 59), QPoint(69, 73));
        QTest::newRow("small sun's rays") << rgb(255, 194, 14) << QRect(QPoint(55, 59), QPoint(69, 73));
    }
    void cabinetMarksStayInPlace() {
        QFETCH(QColor, colour);
        QFETCH(QRect, place);
        const PixelImage& picture = tb::cabinetPicture();
        QCOMPARE(picture.width, 87);
        QCOMPARE(picture.height, 229);
        // Strays are collected rather than failing at once, so the message lists their positions.
        // The count inside guards against a picture without the colour, which would have no strays
        // either.
        int inside = 0;
        QString outside;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (colourOf(picture.at(x, y)) == colour) {
                    if (place.contains(x, y)) ++inside;
                    else outside += QStringLiteral(" (%1, %2)").arg(x).arg(y);
                }
        QVERIFY(inside > 0);
        QVERIFY2(outside.isEmpty(), qPrintable("outside its place:" + outside));
    }

    // Every picture pixel not covered by the cabinet's own elements shows in the window, the
    // last four rows cut off and the box's right column black.
    void cabinetShownUnscaled() {
        QList<QRect> covered;
        // The boxes stay in cabinet coordinates and grow by one pixel on each side, so that pixels
        // along an element's edge are not compared with the picture.
        for (Id id : paintedFrontToBack(Container::Testa1)) covered << boxOf(*bench_, id, {}).adjusted(-1, -1, 1, 1);
        // The speed control is a scroll bar widget and not a painted element, so it is added
        // separately.
        covered << boxOf(*bench_, Id::Vel, {}).adjusted(-1, -1, 1, 1);
        const QImage shot = bench_->grab();
        const PixelImage& picture = tb::cabinetPicture();
        for (int y = 0; y < 225; ++y)
            for (int x = 0; x < 88; ++x) {
                if (std::any_of(covered.begin(), covered.end(), [&](const QRect& r) { return r.contains(x, y); }))
                    continue;
                // Checking the width first keeps at() within the picture: x reaches 87, while the
                // picture's last column is 86.
                const QColor expected = x < picture.width ? colourOf(picture.at(x, y)) : kBlack;
                if (shot.pixelColor(kCabinetAt + QPoint(x, y)) != expected)
                    QFAIL(qPrintable(QStringLiteral("cabinet pixel (%1, %2)").arg(x).arg(y)));
            }
        // Row 225 of the cabinet is y 595 in the window, the first row under the box. The picture
        // has 229 rows, so meadow here shows that it is cut at the box.
        QCOMPARE(shot.pixelColor(kCabinetAt + QPoint(40, 225)), kMeadow);  // below the box
    }

    void moonPicture() {
        const PixelImage& moon = tb::moonPicture();
        QCOMPARE(moon.width, 68);
        QCOMPARE(moon.height, 77);
        // The same colour that the form's background takes at night, so the picture's corners
        // blend into the night sky.
        const QColor night = rgb(0, 0, 25);
        QCOMPARE(colourOf(moon.at(0, 0)), night);
        QCOMPARE(colourOf(moon.at(67, 76)), night);
        QCOMPARE(colourOf(moon.at(6, 40)), kWhite);   // the crescent's back, near the left edge
        QCOMPARE(colourOf(moon.at(50, 40)), night);   // the hollow between the horns
        QCOMPARE(colourOf(moon.at(33, 14)), kWhite);  // upper horn
        QCOMPARE(colourOf(moon.at(33, 66)), kWhite);  // lower horn
        QCOMPARE(colourOf(moon.at(58, 15)), kWhite);  // the horn tips reach out to the right
        QCOMPARE(colourOf(moon.at(60, 64)), kWhite);
        // Goes over the whole picture, because the sample points above would miss a stray white
        // pixel. White may appear only at x 4 to 60 and y 9 to 71.
        for (int y = 0; y < moon.height; ++y)
            for (int x = 0; x < moon.width; ++x)
                if (moon.at(x, y) == colours::white && !(x >= 4 && x <= 60 && y >= 9 && y <= 71))
                    QFAIL(qPrintable(QStringLiteral("white outside the crescent at (%1, %2)").arg(x).arg(y)));

        // Shown at night at its natural size, every pixel as drawn.
        bench_->model.setVisible(Id::Moon, true);
        const QImage shot = bench_->grab();
        for (int y = 0; y < moon.height; ++y)
            for (int x = 0; x < moon.width; ++x)
                if (shot.pixelColor(kMoonAt + QPoint(x, y)) != colourOf(moon.at(x, y)))
                    QFAIL(qPrintable(QStringLiteral("moon pixel (%1, %2)").arg(x).arg(y)));
        // Offset 68 is the first column right of the picture, whose columns run from 0 to 67. The
        // sky there is still the day's, since the test shows the moon without changing the
        // background.
        QCOMPARE(shot.pixelColor(kMoonAt + QPoint(68, 40)), kSky);
    }

    // Enlarges the window past its layout of 937 by 627. Widgets and shapes have to keep their
    // places and sizes, and the added area shows the form's background.
    void enlargedWindowScalesNothing() {
        bench_->window->resize(1200, 800);
        QImage shot = bench_->grab();
        QCOMPARE(shot.size(), QSize(1200, 800));
        QCOMPARE(bench_->widget("Frame2")->geometry(), QRect(792, 376, 137, 249));
        // The meadow still reaches x 935 but not 937, the first column beyond the layout, so it
        // did not stretch with the window.
        QCOMPARE(shot.pixelColor(935, 500), kMeadow);
        QCOMPARE(shot.pixelColor(937, 500), kSky);
        QCOMPARE(shot.pixelColor(500, 623), kMeadow);
        QCOMPARE(shot.pixelColor(500, 625), kSky);
        QCOMPARE(shot.pixelColor(1150, 750), kSky);

        bench_->model.setFormBackColor({0, 0, 25});  // night falls: the whole background follows
        shot = bench_->grab();
        // One point lies in the added area and the other inside the layout, so a repaint limited
        // to either part would fail.
        QCOMPARE(shot.pixelColor(1150, 750), rgb(0, 0, 25));
        QCOMPARE(shot.pixelColor(600, 150), rgb(0, 0, 25));
    }

private:
    std::unique_ptr<BenchWindow> bench_;
};

// Grabbing the window needs a QApplication and its screen, so the macro without an application
// would not do here.
QTEST_MAIN(TestWindowPainting)
#include "test_view_painting.moc"
