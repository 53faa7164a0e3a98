// Feeds arbitrary bytes as the content of out.txt to the reader of its first field (in one
// piece, in chunks, and with runs of NULs in one step) and the rule that turns it into the four
// OUT bits, and checks the outcome against the plain restatement of the rules in
// out_field_oracle.h, which looks at the whole field at once.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "fuzz/out_field_oracle.h"
#include "exchange/out_field.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "out.txt reader: %s\n", what);
    std::abort();
}

struct Expected {
    bool fieldEnds;                       // a comma or line end comes before the end of the file
    std::optional<std::int64_t> number;   // the field's number, if any
};

// What a scanner that was fed all of `content` (or stopped early) must say.
void checkScanner(const tb::FirstFieldScanner& scanner, bool done, std::string_view content, const Expected& e,
                  const char* how) {
    std::string what;
    const auto fail = [&](const char* part) {
        what = std::string(how) + ": " + part;
        check(false, what.c_str());
    };
    const auto got = scanner.number();
    if (got.has_value() != e.number.has_value() || (got && *got != *e.number)) fail("wrong number");
    if (scanner.bits() != tb::oracle::bits(tb::oracle::firstField(content))) fail("wrong OUT bits");
    if (scanner.sawAnyByte() != !content.empty()) fail("bytes seen wrongly");
    // It may stop early only when the outcome is settled: at the field's end, or on no number.
    if (e.fieldEnds && !done) fail("the end of the field was missed");
    if (done && !e.fieldEnds && e.number) fail("stopped before the end of a field that holds a number");
}

void checkInOnePiece(std::string_view content, const Expected& e) {
    tb::FirstFieldScanner scanner;
    const bool done = scanner.feed(content);
    checkScanner(scanner, done, content, e, "one piece");
    if (done) {
        check(scanner.feed("S=1,"), "more bytes were wanted after the outcome was settled");
        checkScanner(scanner, true, content, e, "bytes after the end");
    }
}

// Chunk sizes drawn from the bytes themselves, so that a finding replays the same way.
void checkInChunks(std::string_view content, const Expected& e) {
    std::mt19937_64 random(std::hash<std::string_view>{}(content));
    tb::FirstFieldScanner scanner;
    bool done = false;
    for (std::size_t at = 0; at < content.size() && !done;) {
        const std::size_t size = random() % 8 == 0 ? random() % 600 : random() % 5;  // 0 included
        done = scanner.feed(content.substr(at, size));
        at += size;
    }
    checkScanner(scanner, done, content, e, "chunks");
}

// Runs of NULs taken in one step, as the holes of a sparse file are, the other bytes as they come.
void checkWithNulRunsInOneStep(std::string_view content, const Expected& e) {
    tb::FirstFieldScanner scanner;
    bool done = false;
    for (std::size_t at = 0; at < content.size() && !done;) {
        const bool nuls = content[at] == '\0';
        std::size_t end = at;
        while (end < content.size() && (content[end] == '\0') == nuls) ++end;
        done = nuls ? scanner.feedNuls(end - at) : scanner.feed(content.substr(at, end - at));
        at = end;
    }
    checkScanner(scanner, done, content, e, "NUL runs in one step");
}

void checkWholeRule(std::string_view content) {
    const auto bits = tb::outBitsOfFile(content);
    check(bits == tb::oracle::bitsOfFile(content), "wrong outcome for the file");
    check(!bits || *bits <= 0xF, "a bit above bit 3 is set");
    check(!bits || content.find('=') != std::string_view::npos || *bits == 0, "a file without = set bits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string field = tb::oracle::firstField(content);
    const Expected expected{tb::oracle::hasFieldEnd(content), tb::oracle::number(tb::oracle::keptText(field))};
    checkInOnePiece(content, expected);
    checkInChunks(content, expected);
    checkWithNulRunsInOneStep(content, expected);
    checkWholeRule(content);
    return 0;
}
