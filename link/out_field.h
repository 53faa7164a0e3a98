#pragma once
// The controller's output file: its first field, and the four OUT bits that field gives.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tb {

// Longer than any first field that can hold a number; a longer one is not a number, and
// reading stops there, however large the file.
constexpr std::size_t kMaxFieldLength = 4096;

// Collects the first field (up to a comma, CR, LF or the end of the file) from the file's
// bytes, chunk by chunk, keeping at most kMaxFieldLength + 1 of them.
class FirstFieldScanner {
public:
    // Returns true once the field is complete and no more bytes are needed.
    bool feed(std::string_view bytes);
    bool sawAnyByte() const { return sawByte_; }
    bool tooLong() const { return field_.size() > kMaxFieldLength; }
    const std::string& field() const { return field_; }

private:
    std::string field_;
    bool done_ = false;
    bool sawByte_ = false;
};

// The text after the first "=", every further "=" dropped.
std::string keptText(std::string_view field);

// An optionally signed 32-bit decimal integer with blanks around it allowed.
std::optional<std::int32_t> parseInt32(std::string_view text);

// Bits 0 to 3 for OUT toggles 0 to 3; 0 when the field holds no such number.
unsigned outBits(std::string_view field);

// The whole rule on a file's content. nullopt when reading the first field fails: the file
// is empty, so nothing is set and the file stays.
std::optional<unsigned> outBitsOfFile(std::string_view content);

}  // namespace tb
