#pragma once
// The text of a gzip stream as `gzip -d` gives it, for tests of the compressed traces.

#include <QByteArray>
#include <zlib.h>

namespace tb::test {

// A note in place of the text when the stream is not whole.
inline QByteArray gunzip(const QByteArray& gz) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return {};  // 15 + 16: a gzip header, not zlib's
    QByteArray text;
    char out[4096];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    z.avail_in = static_cast<uInt>(gz.size());
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
        result = inflate(&z, Z_NO_FLUSH);
        text.append(out, static_cast<qsizetype>(sizeof out - z.avail_out));
    }
    inflateEnd(&z);
    return result == Z_STREAM_END ? text : QByteArray("not a whole gzip stream");
}

}  // namespace tb::test
