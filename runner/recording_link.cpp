/*
 * Hands each exchange on to files_ and remembers the input text and whether the last read consumed
 * a command, and a bad one.
 */
#include "runner/recording_link.h"

namespace tb::run {

bool RecordingLink::ReadOutputs(ElementModel& m) {
    const bool failed = files_.ReadOutputs(m);
    consumed_ = !failed;
    // A failed read has no command to judge, so it clears both flags.
    badCommand_ = consumed_ && !files_.lastCommandWasNumber();
    return failed;
}

void RecordingLink::writeInputText(std::string text) {
    files_.writeInputText(text);
    inputText_ = std::move(text);
}

}  // namespace tb::run
