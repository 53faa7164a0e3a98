#pragma once
// The two files shared with the controller, both in the program's directory: inp.txt, written
// whole every cycle, and out.txt, read and then deleted.

#include <filesystem>
#include <string>

#include "exchange/file_replacer.h"
#include "exchange/input_text.h"
#include "ui/element_model.h"

namespace tb {

// The bar that CDAS line n (1 to 4) of inp.txt is read from: CDAS1 the left sensor's, CDAS2 the
// right's, CDAS3 the bottom's, CDAS4 the top's.
constexpr Id barOfCdas(int n) {
    constexpr int bar[] = {1, 3, 2, 0};
    return CAD(bar[n - 1]);
}

// The five lines of inp.txt for the current IN toggles and analogue bars.
std::string inputFileText(const ElementModel&);

// What a cycle exchanges with the controller.
class ControllerLink {
public:
    virtual ~ControllerLink() = default;
    // Sets OUT toggles 0 to 3 from the controller; true when nothing could be read.
    virtual bool ReadOutputs(ElementModel&) = 0;
    // Hands the IN toggles and the analogue bars to the controller.
    virtual void WriteInputs(const ElementModel&) = 0;
};

class ExchangeFiles final : public ControllerLink {
public:
    // Also removes the temporaries that benches killed in the middle of a write left in
    // `directory`, those whose process no longer runs.
    explicit ExchangeFiles(std::filesystem::path directory);

    const std::filesystem::path& inputPath() const { return inputs_.target(); }
    const std::filesystem::path& outputPath() const { return outputPath_; }

    // Replaces inp.txt whole (a new file put in its place in one step), so a reader never sees
    // a partial file. An inp.txt this process may not write is left alone, and on any failure
    // the previous inp.txt stays as it was.
    void WriteInputs(const ElementModel&) override;
    // The same with the text given: what WriteInputs does with inputFileText of the model.
    // Done when the file is in place, or may not be written and so keeps its content.
    Replacement writeInputText(const std::string& text);

    // Sets OUT toggles 0 to 3 from out.txt's first field and deletes the file. Returns true
    // when the file could not be opened or its first field not read: then nothing changes.
    bool ReadOutputs(ElementModel&) override;

    // Whether the first field of the out.txt last read held a number (all four off otherwise).
    bool lastCommandWasNumber() const { return lastCommandWasNumber_; }

private:
    bool lastCommandWasNumber_ = false;
    FileReplacer inputs_;
    std::filesystem::path outputPath_;
};

}  // namespace tb
