/*
 * Feeds each cycle to the figures of the one stretch that is open and keeps a flat copy of every
 * stretch's figures for values(). `open_` is that stretch's index, or -1 before the first mark and
 * after a mark without a stretch, when cycles are left out. markSet opens a stretch afresh and add
 * fills it; publish has to follow each change, or values() and named() would show old figures.
 */
#include "runner/report/segment_figures.h"

#include <algorithm>

namespace tb::run {

SegmentFigures::SegmentFigures(double acquiredThreshold, std::vector<std::string> marks, CountedCycles counted)
    : threshold_(acquiredThreshold), counted_(counted), marks_(std::move(marks)) {
    stretches_.assign(marks_.size(), Stretch{RunFigures(threshold_, counted_)});
    values_.resize(marks_.size() * kFigureCount);
    for (std::size_t i = 0; i < marks_.size(); ++i) publish(i);
}

void SegmentFigures::add(const CycleObservation& o) {
    if (open_ < 0) return;
    Stretch& s = stretches_[static_cast<std::size_t>(open_)];
    // The first cycle sets the stretch's zero: if it came at 12.0 s, one at 12.5 s counts as 0.5.
    if (!s.started) {
        s.start = o.time;
        s.started = true;
    }
    CycleObservation shifted = o;
    shifted.time -= s.start;
    s.figures.add(shifted);
    publish(static_cast<std::size_t>(open_));
}

void SegmentFigures::addLastUnanswered(bool late) {
    if (open_ < 0) return;
    stretches_[static_cast<std::size_t>(open_)].figures.addLastUnanswered(late);
    publish(static_cast<std::size_t>(open_));
}

void SegmentFigures::markSet(std::string_view mark) {
    const auto at = std::find(marks_.begin(), marks_.end(), mark);
    if (at == marks_.end()) {
        open_ = -1;
        return;
    }
    open_ = at - marks_.begin();
    stretches_[static_cast<std::size_t>(open_)] = Stretch{RunFigures(threshold_, counted_)};
    publish(static_cast<std::size_t>(open_));
}

void SegmentFigures::publish(std::size_t i) {
    const FigureValues v = stretches_[i].figures.values();
    // Stretch i owns the kFigureCount values from i * kFigureCount on. They are overwritten in
    // place, so a span from values() stays valid.
    std::copy(v.begin(), v.end(), values_.begin() + static_cast<std::ptrdiff_t>(i * kFigureCount));
}

std::vector<std::pair<std::string, double>> SegmentFigures::named(std::size_t i) const {
    FigureValues v;
    std::copy_n(values_.begin() + static_cast<std::ptrdiff_t>(i * kFigureCount), kFigureCount, v.begin());
    // Those measured of the controller's processes are of the whole run only.
    std::vector<std::pair<std::string, double>> named = namedFigures(v);
    std::erase_if(named, [](const auto& figure) { return isProcessFigure(*varByName(figure.first)); });
    return named;
}

}  // namespace tb::run
