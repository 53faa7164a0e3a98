/*
 * Carries out a scenario's steps on the running bench and tells how they went. Clicks and values
 * go to the element model, the cloud's drag goes to the window as mouse events, and the bench's
 * state is read back afterwards to see what came of them. dropCloud() and screenshot() return an
 * empty string for success and otherwise the text of the failure. click() leaves the sun's angle
 * behind for sunClicksShown() to compare with.
 */
#include "runner/run/bench_actions.h"

#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QTest>
#include <cmath>
#include <cstdio>

#include "runner/plot/image_compare.h"
#include "runner/run/cloud_placement.h"
#include "runner/files/regular_file.h"
#include "ui/view/form_window.h"

namespace tb::run {

namespace {

Id elementOf(ClickTarget t) {
    switch (t) {
        case ClickTarget::Chk0: return Chk(0);
        case ClickTarget::Chk1: return Chk(1);
        case ClickTarget::Chk2: return Chk(2);
        case ClickTarget::Chk3: return Chk(3);
        case ClickTarget::Ck2: return Ck(2);
        case ClickTarget::Ck3: return Ck(3);
        case ClickTarget::SunPlus: return Id::SunPlus;
        case ClickTarget::SunMinus: return Id::SunMinus;
    }
    // Reached only by a value that none of the cases names.
    return Id::SunPlus;
}

}  // namespace

std::string BenchActions::dropCloud(const CloudDrop& drop) {
    // A person presses on the middle of the handle and lets go where its top-left corner should
    // land; Qt routes the mouse exactly as it would route theirs.
    const Element& handle = bench_->model()[Id::LabNuv];
    const double oldX = bench_->form().state().CloudX;
    const int oldY = bench_->form().state().CloudY;
    QWindow* window = bench_->window().windowHandle();
    const QPoint grab(static_cast<int>(std::lround(handle.left + handle.width / 2)),
                      static_cast<int>(std::lround(handle.top + handle.height / 2)));
    // From the handle's top-left corner to the point grabbed: a handle at (100, 50), 20 wide and
    // 10 high, is grabbed at (110, 55), which makes the offset (10, 5).
    const QPoint offset = grab - QPoint(static_cast<int>(std::lround(handle.left)),
                                        static_cast<int>(std::lround(handle.top)));
    QPoint target = QPoint(static_cast<int>(std::lround(drop.x)), static_cast<int>(std::lround(drop.y)));
    if (drop.overSun) {
        // Here drop.x and drop.y are distances from the sun, not window coordinates, so the target
        // rounded from them above is replaced.
        const auto point = dropPointOverSun(bench_->form().state(), bench_->model(), bench_->window(), drop.x, drop.y);
        if (!point) return "the cloud could not be dropped " + cloudDropText(drop) + ": no point that hides the sun takes the drop";
        target = *point;
    }
    // Why the window would refuse this drag, told as a user would see it, before the drag
    // changes anything.
    const ElementModel& model = bench_->model();
    const std::string atHandle = whatRefusesDrop(model, bench_->window(), grab);
    // The press reaches the cloud only if its handle is the topmost thing at the grab point.
    // Anything else found there is the reason; otherwise the reason is looked for at the target.
    // The text is used only if the drag turns out to have failed.
    const std::string refusal = atHandle != elementDescription(model, Id::LabNuv)
                                    ? "its handle is covered by " + (atHandle.empty() ? "the window" : atHandle)
                                    : whatRefusesDrop(model, bench_->window(), target) + " lies there";
    QTest::mousePress(window, Qt::LeftButton, {}, grab);
    QTest::mouseMove(window, target + offset);
    QTest::mouseRelease(window, Qt::LeftButton, {}, target);
    const State& s = bench_->form().state();
    const std::string at = "(" + std::to_string(target.x()) + ", " + std::to_string(target.y()) + ")";
    // A cloud that has not moved means a refused drop, unless it lay at the target already: from
    // (120, 40) to (120, 40) is a success.
    if (s.CloudX == oldX && s.CloudY == oldY && (oldX != target.x() || oldY != target.y()))
        return "the cloud could not be dropped at " + at + ": " + refusal;
    // Where a drop relative to the sun went is known only now: the run's log says it.
    if (drop.overSun) std::fprintf(stderr, "cloud %s: dropped at %s\n", cloudDropText(drop).c_str(), at.c_str());
    return {};
}

void BenchActions::click(ClickTarget t) {
    bench_->model().click(elementOf(t));
    // Read after the click, so that it holds the angle the click produced.
    if (t == ClickTarget::SunPlus || t == ClickTarget::SunMinus) sunAngleAfterClicks_ = bench_->form().state().SunAng;
}

// An exact comparison is enough: the angle was copied from the same field, and a tick of the sun
// shifts it by at least 0.0003.
bool BenchActions::sunClicksShown() { return bench_->form().state().SunAng != sunAngleAfterClicks_; }

void BenchActions::setWind(bool on) {
    // Clicks only when the control differs from what is wanted, so asking for wind that already
    // blows does nothing.
    if ((bench_->model()[Ck(2)].value == 1) != on) bench_->model().click(Ck(2));
}

void BenchActions::setSpeed(int milliseconds) { bench_->model().setValue(Id::Vel, milliseconds); }

std::string BenchActions::screenshot(const ScreenshotStep& step) {
    const QString saveTo = QString::fromStdString(step.saveTo);
    const QString path = QDir(outputDir_).filePath(saveTo);
    const QImage shot = bench_->window().grab().toImage();
    QFile file;
    // Empty as long as nothing has failed; the saving and the reading of the reference both report
    // through it.
    QString why;
    if (createRegularBelow(file, outputDir_, saveTo, &why)) {
        QImageWriter writer(&file, "png");
        // The flush brings out a failure to write buffered bytes here, where it can still be
        // reported.
        if (!writer.write(shot)) why = writer.errorString();
        else if (!file.flush()) why = file.errorString();
    }
    if (!why.isEmpty()) return "the screenshot could not be saved as " + path.toStdString() + ": " + why.toStdString();
    // Without a reference, saving the picture is the whole step. With one, the screenshot is
    // already on disk whatever the comparison says.
    if (step.compareWith.empty()) return {};

    QFile referenceFile;
    QImage reference;
    if (openRegularToRead(referenceFile, QString::fromStdString(step.compareWith.string()), true, &why)) {
        QImageReader reader(&referenceFile);
        if (!reader.read(&reference)) why = reader.errorString();
    }
    // Tests the picture rather than `why`: it is null as well when the file could not be opened.
    if (reference.isNull())
        return "the reference picture " + step.compareWithText + " could not be read: " + why.toStdString() +
               " (the screenshot is " + path.toStdString() + ")";
    const ImageDiff diff = compareImages(shot, reference, step.tolerance);
    // The tolerance went into the comparison; maxPixels now judges its result.
    if (imagesMatch(diff, step.maxPixels)) return {};
    // The diff picture goes beside the screenshot, with the same care about what is in its place.
    QFile diffPlace;
    // A failure here is not returned: the step's result stays the difference found, not the
    // trouble with its picture.
    if (createRegularBelow(diffPlace, outputDir_, QDir(outputDir_).relativeFilePath(diffImagePath(path)), &why)) {
        diffPlace.close();
        writeDiffImage(shot, reference, step.tolerance, path, nullptr);
    }
    // Sizes come first: when they differ, no pixel count is given.
    if (!diff.sizeMatches) return "the screenshot's size differs from " + step.compareWithText;
    return "the screenshot differs from " + step.compareWithText + " in " + std::to_string(diff.differingPixels) +
           " pixels (at most " + std::to_string(step.maxPixels) + " allowed; see " +
           diffImagePath(path).toStdString() + ")";
}

}  // namespace tb::run
