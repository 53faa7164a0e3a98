#pragma once
// The bottom of a run's link: every call goes straight to the exchange files, exactly as with the
// bench alone, and the link tells of each cycle whether an out.txt was consumed and whether its
// first field was no number, counts the inp.txt files it was asked to write, and keeps why the
// first of them that could not be written was not.

#include <string>

#include "link/exchange_files.h"

namespace tb::run {

class ExchangeFilesLink final : public ControllerLink {
public:
    explicit ExchangeFilesLink(const std::string& directory) : files_(directory) {}

    bool ReadOutputs(ElementModel& m) override {
        const bool failed = files_.ReadOutputs(m);
        consumed_ = !failed;
        badCommand_ = consumed_ && !files_.lastCommandWasNumber();
        return failed;
    }
    void WriteInputs(const ElementModel& m) override { writeInputText(inputFileText(m)); }
    // Writes inp.txt with this text, as WriteInputs does with the model's.
    void writeInputText(const std::string& text) {
        const Replacement r = files_.writeInputText(text);
        if (!r.done() && inputsFailure_.empty())
            inputsFailure_ = "the bench could not write " + files_.inputPath().string() + " (" + r.failure + ")";
        ++inputsWritten_;
    }

    // Of the cycle just run: whether an out.txt was consumed, and whether its first field was no
    // number.
    bool consumed() const { return consumed_; }
    bool badCommand() const { return badCommand_; }
    // How many inp.txt were written so far (a frozen link writes none).
    unsigned long inputsWritten() const { return inputsWritten_; }
    // Empty, or which inp.txt could not be written and why, the first time that happened.
    const std::string& inputsFailure() const { return inputsFailure_; }

private:
    ExchangeFiles files_;
    bool consumed_ = false;
    bool badCommand_ = false;
    unsigned long inputsWritten_ = 0;
    std::string inputsFailure_;
};

}  // namespace tb::run
