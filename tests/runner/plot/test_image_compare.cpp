// Screenshot against reference: per-channel tolerance, size mismatch, and the picture of the
// differences written beside a failed screenshot.

#include "runner/plot/image_compare.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tb::run;

namespace {

// The format defaults to four-byte RGB32; formatsAreComparedAsRgb passes another one to get the
// same colours in a different memory layout.
QImage filled(QSize size, QColor colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    image.fill(colour);
    return image;
}

}  // namespace

// Slots whose name ends in `_data` fill a table, and Qt Test runs the slot of the same name once
// per row, so each row passes or fails under its own name.
class TestImageCompare : public QObject {
    Q_OBJECT

private slots:
    void identicalPicturesDoNotDiffer() {
        const QImage a = filled({40, 30}, QColor(12, 200, 77));
        const ImageDiff diff = compareImages(a, a, 0);
        QVERIFY(diff.sizeMatches);
        QCOMPARE(diff.differingPixels, 0L);
        QCOMPARE(diff.maxChannelDelta, 0);
        QVERIFY(imagesMatch(diff, 0));
    }

    // A pixel counts as differing when its largest channel delta is above the tolerance, not when
    // it equals it. The largest delta is reported even when the tolerance forgives it: 108 against
    // 100 with tolerance 8 gives 0 pixels but a delta of 8.
    void onePixelAgainstTolerance_data() {
        QTest::addColumn<QColor>("changed");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<long>("differing");
        QTest::addColumn<int>("maxDelta");
        // The reference is grey 100 everywhere; one pixel of the actual picture is `changed`.
        QTest::newRow("delta equals tolerance") << QColor(108, 100, 100) << 8 << 0L << 8;
        QTest::newRow("one above tolerance") << QColor(109, 100, 100) << 8 << 1L << 9;
        QTest::newRow("darker by more") << QColor(100, 100, 91) << 8 << 1L << 9;
        QTest::newRow("green only") << QColor(100, 101, 100) << 0 << 1L << 1;
        // The deltas are 3, 5 and 10. Only the 10 is above 9, so one channel is enough; an average
        // of 6 would have let the pixel pass.
        QTest::newRow("largest channel counts") << QColor(103, 95, 110) << 9 << 1L << 10;
        QTest::newRow("full swing") << QColor(255, 0, 100) << 154 << 1L << 155;
        // The deltas are 100, 155 and 100. None can exceed 255, so no pixel counts, yet 155 is
        // still reported.
        QTest::newRow("tolerance 255 allows anything") << QColor(0, 255, 0) << 255 << 0L << 155;
    }
    void onePixelAgainstTolerance() {
        QFETCH(QColor, changed);
        QFETCH(int, tolerance);
        QFETCH(long, differing);
        QFETCH(int, maxDelta);
        const QImage reference = filled({20, 10}, QColor(100, 100, 100));
        // QImage shares its pixels until one copy is written to, so the change below detaches
        // `actual` and leaves `reference` grey.
        QImage actual = reference;
        actual.setPixelColor(7, 3, changed);
        const ImageDiff diff = compareImages(actual, reference, tolerance);
        QVERIFY(diff.sizeMatches);
        QCOMPARE(diff.differingPixels, differing);
        QCOMPARE(diff.maxChannelDelta, maxDelta);
    }

    // RGB32 takes four bytes a pixel and RGB888 three, so comparing raw memory would find
    // differences here although the colours are equal.
    void formatsAreComparedAsRgb() {
        const QImage actual = filled({16, 16}, QColor(10, 20, 30), QImage::Format_RGB32);
        const QImage reference = filled({16, 16}, QColor(10, 20, 30), QImage::Format_RGB888);
        QCOMPARE(compareImages(actual, reference, 0).differingPixels, 0L);
    }

    void sizeMismatchNeverMatches_data() {
        QTest::addColumn<QSize>("actual");
        QTest::addColumn<QSize>("reference");
        QTest::newRow("wider") << QSize(21, 10) << QSize(20, 10);
        QTest::newRow("shorter") << QSize(20, 9) << QSize(20, 10);
        // A default QSize is invalid, which the test turns into a null QImage, as loading a file
        // that does not exist would.
        QTest::newRow("no screenshot") << QSize() << QSize(20, 10);
    }
    void sizeMismatchNeverMatches() {
        QFETCH(QSize, actual);
        QFETCH(QSize, reference);
        const QImage a = actual.isValid() ? filled(actual, Qt::white) : QImage();
        // Both pictures are white and the tolerance is the largest possible, so only the size can
        // cause the mismatch.
        const ImageDiff diff = compareImages(a, filled(reference, Qt::white), 255);
        QVERIFY(!diff.sizeMatches);
        QVERIFY(diff.differingPixels > 0);
        // The allowance is far above the 210 pixels of the largest picture here: a wrong size must
        // fail however many pixels are allowed to differ.
        QVERIFY(!imagesMatch(diff, 1000000));
    }

    void maxPixelsIsInclusive() {
        const QImage reference = filled({10, 10}, Qt::black);
        QImage actual = reference;
        // Five pixels go from black to white, which puts the count exactly on the limit: 5 allowed
        // passes, 4 allowed fails.
        for (int x = 0; x < 5; ++x) actual.setPixelColor(x, 0, Qt::white);
        const ImageDiff diff = compareImages(actual, reference, 0);
        QCOMPARE(diff.differingPixels, 5L);
        QVERIFY(imagesMatch(diff, 5));
        QVERIFY(!imagesMatch(diff, 4));
    }

    void diffImageIsWrittenBesideTheScreenshot() {
        QTemporaryDir dir;
        const QString shot = dir.filePath(QStringLiteral("end.png"));
        QCOMPARE(diffImagePath(shot), dir.filePath(QStringLiteral("end.diff.png")));
        const QImage reference = filled({30, 20}, QColor(200, 200, 255));
        QImage actual = reference;
        actual.setPixelColor(4, 5, QColor(0, 0, 0));
        // The green delta is 3 against a tolerance of 8, so this pixel must not be highlighted.
        actual.setPixelColor(20, 10, QColor(200, 203, 255));  // within the tolerance
        QString error;
        QVERIFY2(writeDiffImage(actual, reference, 8, shot, &error), qPrintable(error));
        const QImage written(diffImagePath(shot));
        QCOMPARE(written.size(), reference.size());
        const QColor magenta(255, 0, 255);
        QCOMPARE(written.pixelColor(4, 5), magenta);
        QVERIFY(written.pixelColor(20, 10) != magenta);
        QVERIFY(written.pixelColor(0, 0) != magenta);
        // Counting over the whole picture also catches highlights at places the three checks above
        // do not look at.
        int highlighted = 0;
        for (int y = 0; y < written.height(); ++y)
            for (int x = 0; x < written.width(); ++x) highlighted += written.pixelColor(x, y) == magenta;
        QCOMPARE(highlighted, 1);
    }

    void diffImageFailsClearly_data() {
        QTest::addColumn<QSize>("actual");
        QTest::addColumn<QString>("name");
        // Each row has one cause of failure: here the directory exists and only the sizes
        // disagree, in the next the sizes agree and only the directory is absent.
        QTest::newRow("sizes differ") << QSize(5, 5) << QStringLiteral("end.png");
        QTest::newRow("directory missing") << QSize(10, 10) << QStringLiteral("missing/end.png");
    }
    void diffImageFailsClearly() {
        QFETCH(QSize, actual);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString shot = dir.filePath(name);
        QString error;
        QVERIFY(!writeDiffImage(filled(actual, Qt::red), filled({10, 10}, Qt::blue), 0, shot, &error));
        // The message must name the path of the difference picture, not that of the screenshot,
        // and a failure must leave no file there.
        QVERIFY2(error.contains(diffImagePath(shot)), qPrintable(error));
        QVERIFY(!QFile::exists(diffImagePath(shot)));
    }
};

QTEST_MAIN(TestImageCompare)
#include "test_image_compare.moc"
