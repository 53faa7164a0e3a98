/*
 * Keeps the window as it looked when a run failed, and later saves it as a PNG with a caption band
 * underneath; the plot's own mark for a failure is made here too. The grab is taken at once, since
 * the window may change afterwards, while the verdict is given only when the picture is written.
 * So capture() has to come before write(), which composes the image afresh from what was kept.
 */
#include "runner/run/failure_picture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>
#include <optional>

#include "runner/plot/png_file.h"
#include "runner/text/text.h"

namespace tb::run {

namespace {

constexpr int kMargin = 10;       // px around the caption's text
constexpr int kHeadlinePx = 16;   // the headline: verdict and time
constexpr int kTextPx = 13;       // what failed, wrapped
constexpr int kMaxTextLines = 4;  // a long message ends with an ellipsis after these
const QColor kBandColour(40, 40, 40);
const QColor kHeadlineColour(255, 120, 110);
const QColor kTextColour(245, 245, 245);
constexpr std::size_t kMaxPlotLabelBytes = 120;  // about half the plot's width

// Sized in pixels, not points, so that the caption keeps its proportions to the grabbed window
// whatever the screen's resolution.
QFont pixelFont(int px, bool bold) {
    QFont font;
    font.setPixelSize(px);
    font.setBold(bold);
    return font;
}

// `text` broken into lines of at most `width` pixels, at most kMaxTextLines of them.
QStringList wrapped(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it has to be set before the line's
        // start and length are read.
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.size() > kMaxTextLines) {
        lines = lines.mid(0, kMaxTextLines);
        // The ellipsis is added first because the fourth line may fit the width by itself, and
        // would then show no sign that text was dropped. If the line is now too wide, elidedText
        // shortens it to fit.
        lines.last() = QFontMetrics(font).elidedText(lines.last() + QStringLiteral(" \u2026"), Qt::ElideRight, width);
    }
    return lines;
}

// The plot's scale for a name, if it has one.
std::optional<PlotScale> plotScaleOf(Var v) {
    // ErrorMedian, ErrorP95 and ErrorMax are drawn on the scale of Error itself, and TrueCdas1 to
    // TrueCdas4 on that of Cdas1 to Cdas4. A name that reaches the default gets no threshold on
    // the plot.
    switch (v) {
        case Var::Error: case Var::ErrorMedian: case Var::ErrorP95: case Var::ErrorMax: return PlotScale::Error;
        case Var::Cdas1: case Var::Cdas2: case Var::Cdas3: case Var::Cdas4:
        case Var::TrueCdas1: case Var::TrueCdas2: case Var::TrueCdas3: case Var::TrueCdas4: return PlotScale::Sensors;
        case Var::PosO: return PlotScale::PosO;
        case Var::PosV: return PlotScale::PosV;
        default: return std::nullopt;
    }
}

}  // namespace

// Once a picture is held, later calls change nothing, so the image, time and message all stay
// those of the same failure.
void FailurePicture::capture(QWidget& window, double time, long cycle, std::string what) {
    if (captured()) return;
    window_ = window.grab().toImage();
    time_ = time;
    cycle_ = cycle;
    what_ = std::move(what);
}

QImage FailurePicture::picture(const std::string& verdict) const {
    const QFont headline = pixelFont(kHeadlinePx, true), text = pixelFont(kTextPx, false);
    const int width = window_.width();
    // The caption shows what the message says with its invisible characters spelt out, one line.
    const QString what = QString::fromStdString(escaped(what_)).replace(QStringLiteral("\\n"), QStringLiteral(" "));
    const QStringList lines = wrapped(what, text, width - 2 * kMargin);
    const int lineHeight = QFontMetrics(text).lineSpacing();
    // Has to add up to what the drawing below steps through, including the gap of 4 under the
    // headline. With a headline spacing of 19 and three lines of 16, the band is 10 + 19 + 4 + 48
    // + 10 = 91 pixels high.
    const int band = kMargin + QFontMetrics(headline).lineSpacing() + 4 + lines.size() * lineHeight + kMargin;

    QImage image(width, window_.height() + band, QImage::Format_RGB32);
    image.fill(kBandColour);
    QPainter painter(&image);
    painter.drawImage(0, 0, window_);
    painter.setRenderHint(QPainter::TextAntialiasing);
    int y = window_.height() + kMargin;
    painter.setFont(headline);
    painter.setPen(kHeadlineColour);
    const QString head = QStringLiteral("%1 at %2 s (cycle %3)")
                             .arg(QString::fromStdString(verdict).toUpper(), QString::fromStdString(numberText(time_, 2)))
                             .arg(cycle_);
    painter.drawText(QRect(kMargin, y, width - 2 * kMargin, QFontMetrics(headline).lineSpacing()),
                     Qt::AlignLeft | Qt::AlignVCenter, head);
    y += QFontMetrics(headline).lineSpacing() + 4;
    painter.setFont(text);
    painter.setPen(kTextColour);
    for (const QString& line : lines) {
        painter.drawText(QRect(kMargin, y, width - 2 * kMargin, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    return image;
}

PlotFailure plotFailure(double time, const std::string& what, const Condition* condition) {
    PlotFailure failure;
    failure.time = time;
    const std::string label = "failed at " + numberText(time, 2) + " s: " + escaped(what);
    // The limit applies before the dots are added: a label of 130 bytes keeps its first 120 and
    // ends up at 123.
    failure.label = label.size() <= kMaxPlotLabelBytes ? label : label.substr(0, kMaxPlotLabelBytes) + "...";
    // Without a condition the failure has just its time and label. With one, each threshold whose
    // name has a plot scale is added, and the others are passed over.
    if (!condition) return failure;
    for (const Condition::Threshold& t : condition->thresholds()) {
        const std::optional<PlotScale> scale = plotScaleOf(t.var);
        if (scale) failure.thresholds.push_back({*scale, t.value, std::string(varName(t.var)) + " " + numberText(t.value)});
    }
    return failure;
}

// `error` may be null when the caller does not want the reason; otherwise it gets the path
// followed by why saving failed, and is left untouched on success.
bool FailurePicture::write(const QString& path, const std::string& verdict, QString* error) const {
    QString why;
    if (savePng(picture(verdict), path, &why)) return true;
    if (error) *error = path + QStringLiteral(": ") + why;
    return false;
}

}  // namespace tb::run
