#pragma once
// The bottom of a run's link: every call goes straight to the exchange files, exactly as with the
// bench alone, and the link tells of each cycle whether an out.txt was consumed and whether its
// first field was no number, and counts the inp.txt files it was asked to write.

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
    void WriteInputs(const ElementModel& m) override {
        files_.WriteInputs(m);
        ++inputsWritten_;
    }
    // Writes inp.txt with this text, as WriteInputs does with the model's.
    void writeInputText(const std::string& text) {
        files_.writeInputText(text);
        ++inputsWritten_;
    }

    // Of the cycle just run: whether an out.txt was consumed, and whether its first field was no
    // number.
    bool consumed() const { return consumed_; }
    bool badCommand() const { return badCommand_; }
    // How many inp.txt were written so far (a frozen link writes none).
    unsigned long inputsWritten() const { return inputsWritten_; }

private:
    ExchangeFiles files_;
    bool consumed_ = false;
    bool badCommand_ = false;
    unsigned long inputsWritten_ = 0;
};

}  // namespace tb::run
