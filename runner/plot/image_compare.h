#pragma once
// Comparing a screenshot with a reference picture, channel by channel with a tolerance.

#include <QImage>
#include <QString>

namespace tb::run {

struct ImageDiff {
    bool sizeMatches = false;
    long differingPixels = 0;  // pixels with any channel off by more than the tolerance
    int maxChannelDelta = 0;   // largest difference of one channel over the whole picture
};

// Both pictures are compared as opaque RGB (Format_RGB32): red, green and blue, no alpha. When
// the sizes differ nothing else is compared and every pixel of the larger picture counts as
// differing.
ImageDiff compareImages(const QImage& actual, const QImage& reference, int tolerance);

// True when `diff` is within what a screenshot step allows.
inline bool imagesMatch(const ImageDiff& diff, long maxPixels) {
    return diff.sizeMatches && diff.differingPixels <= maxPixels;
}

// "shot.png" -> "shot.diff.png", beside it.
QString diffImagePath(const QString& screenshotPath);

// Writes the picture of where two pictures of the same size differ beside the screenshot: the
// actual picture faded to grey, with every differing pixel in pure magenta. False with a message
// in *error when it cannot (also when the sizes differ).
bool writeDiffImage(const QImage& actual, const QImage& reference, int tolerance,
                    const QString& screenshotPath, QString* error);

}  // namespace tb::run
