#pragma once
// Stands between the bench and its exchange files during a scenario run: the files are read and
// written exactly as by the bench alone, and the link notes what each cycle exchanged.

#include <string>

#include "link/exchange_files.h"

namespace tb::run {

class RecordingLink final : public ControllerLink {
public:
    explicit RecordingLink(const std::string& directory) : files_(directory) {}

    bool ReadOutputs(ElementModel& m) override;
    void WriteInputs(const ElementModel& m) override { files_.WriteInputs(m); }
    // Writes inp.txt with this text, as WriteInputs does with the model's.
    void writeInputText(const std::string& text) { files_.writeInputText(text); }

    // Of the cycle just run: whether an out.txt was consumed, and whether its first field was no
    // number.
    bool consumed() const { return consumed_; }
    bool badCommand() const { return badCommand_; }

private:
    ExchangeFiles files_;
    bool consumed_ = false;
    bool badCommand_ = false;
};

}  // namespace tb::run
