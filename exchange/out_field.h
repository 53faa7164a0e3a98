#pragma once
// The controller's output file: its first field, and the four OUT bits that field gives.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tb {

// Reads the first field (up to a comma, CR, LF or the end of the file) from the file's bytes,
// chunk by chunk, and decides as it goes whether the field holds a number. A field may be any
// length: blanks, leading zeros and dropped "=" can pad a small number without end. So nothing
// of the field is kept but what can still change the outcome, and memory stays the same
// whatever the size of the file.
class FirstFieldScanner {
public:
    // Returns true once the outcome is settled and no more bytes are needed: at the end of the
    // field, or as soon as what follows the first "=" can no longer be a number.
    bool feed(std::string_view bytes);
    // The same as feed() of `count` NUL bytes, such as a hole of a sparse file reads as, at the
    // cost of one: the first NUL either settles the outcome or comes before the first "=" and
    // changes nothing, and so does every further one.
    bool feedNuls(std::uint64_t count);
    bool sawAnyByte() const { return sawByte_; }
    // The field's number, from the bytes fed so far taken as the whole file.
    std::optional<std::int32_t> number() const;
    // Bits 0 to 3 for OUT toggles 0 to 3; 0 when the field holds no number.
    unsigned bits() const;

private:
    // Where the scan is in "text = blanks [sign] digits blanks", "=" after the first dropped.
    enum class Phase { BeforeEquals, LeadingBlanks, AfterSign, Digits, TrailingBlanks, NotANumber };
    void take(char c);

    Phase phase_ = Phase::BeforeEquals;
    bool negative_ = false;
    std::uint64_t magnitude_ = 0;  // at most 2^31: anything larger is no number at once
    bool done_ = false;
    bool sawByte_ = false;
};

// The first line of an out.txt that carries `command`: "S=<command>" and CR LF.
std::string commandFileText(int command);

// The whole rule on a file's content. nullopt when reading the first field fails: the file
// is empty, so nothing is set and the file stays.
std::optional<unsigned> outBitsOfFile(std::string_view content);

}  // namespace tb
