#pragma once
// A run's picture inside a page: a copy small enough that a page of hundreds of runs stays
// light, held by the page itself so that it still shows when the page is mailed or moved alone,
// and a link to the full-size file for a reader who keeps the run's folder beside it.

#include <QString>
#include <optional>
#include <string>

namespace tb::run {

struct EmbeddedPicture {
    std::string dataUri;  // the copy, as a PNG with a palette
    int width = 0, height = 0;
};

// The picture at `path`, scaled down to at most `maxWidth` pixels wide (never up), in the 256
// colours it has most of. Nothing when the file is missing, not a regular file, too large to be a
// run's picture or no picture.
std::optional<EmbeddedPicture> embedPicture(const QString& path, int maxWidth);

}  // namespace tb::run
