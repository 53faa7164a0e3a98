// Feeds arbitrary bytes as the content of out.txt to the reader of its first field and the
// rule that turns it into the four OUT bits, and checks every step against the plain
// restatement of the rules in out_field_oracle.h.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "fuzz/out_field_oracle.h"
#include "link/out_field.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "out.txt reader: %s\n", what);
    std::abort();
}

bool hasDelimiter(std::string_view content) { return content.find_first_of(",\r\n") != std::string_view::npos; }

// The reader's own bound: it keeps at most kMaxFieldLength + 1 bytes of a field, and takes a
// longer field for no number.
bool overBound(const std::string& field) { return field.size() > tb::kMaxFieldLength; }
std::string keptPart(const std::string& field) { return field.substr(0, tb::kMaxFieldLength + 1); }
unsigned expectedBits(const std::string& field) { return overBound(field) ? 0 : tb::oracle::bits(field); }

void checkScannerInOnePiece(std::string_view content, const std::string& field) {
    tb::FirstFieldScanner scanner;
    const bool done = scanner.feed(content);
    check(done == (hasDelimiter(content) || overBound(field)), "one piece: wrong end of field");
    check(scanner.field() == keptPart(field), "one piece: wrong field");
    check(scanner.sawAnyByte() == !content.empty(), "one piece: bytes seen wrongly");
    if (done) {
        check(scanner.feed("S=1,"), "more bytes after the end of the field were wanted");
        check(scanner.field() == keptPart(field), "bytes after the end of the field changed it");
    }
}

// Chunk sizes drawn from the bytes themselves, so that a finding replays the same way.
void checkScannerInChunks(std::string_view content, const std::string& field) {
    std::mt19937_64 random(std::hash<std::string_view>{}(content));
    tb::FirstFieldScanner scanner;
    bool done = false;
    for (std::size_t at = 0; at < content.size() && !done;) {
        const std::size_t size = random() % 8 == 0 ? random() % 600 : random() % 5;  // 0 included
        done = scanner.feed(content.substr(at, size));
        at += size;
    }
    check(done == (hasDelimiter(content) || overBound(field)), "chunks: wrong end of field");
    check(scanner.field() == keptPart(field), "chunks: a different field than in one piece");
    check(scanner.sawAnyByte() == !content.empty(), "chunks: bytes seen wrongly");
}

void checkSteps(const std::string& field) {
    const std::string kept = tb::oracle::keptText(field);
    check(tb::keptText(field) == kept, "wrong kept text");
    const auto parsed = tb::parseInt32(kept);
    const auto number = tb::oracle::number(kept);
    check(parsed.has_value() == number.has_value(), "number or not: wrong");
    check(!parsed || *parsed == *number, "wrong number");

    const unsigned bits = tb::outBits(field);
    check(bits <= 0xF, "a bit above bit 3 is set");
    check(field.find('=') != std::string::npos || bits == 0, "a field without = set bits");
    check(bits == expectedBits(field), "wrong OUT bits for the field");
}

void checkWholeRule(std::string_view content, const std::string& field) {
    const auto bits = tb::outBitsOfFile(content);
    if (content.empty()) {
        check(!bits.has_value(), "an empty file read as a field");
        return;
    }
    check(bits.has_value(), "a non-empty file failed to read");
    check(*bits == expectedBits(field), "wrong OUT bits for the file");
    check(tb::outBitsOfFile(content) == bits, "the same bytes gave other bits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string field = tb::oracle::firstField(content);
    checkScannerInOnePiece(content, field);
    checkScannerInChunks(content, field);
    checkSteps(field);
    checkWholeRule(content, field);
    return 0;
}
