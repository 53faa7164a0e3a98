/*
 * Passes each read on and notes its outcome; a failed read never counts as a bad command.
 */
#include "runner/faults/recording_link.h"

namespace tb::run {

bool RecordingLink::ReadOutputs(ElementModel& m) {
    const bool failed = files_.ReadOutputs(m);
    consumed_ = !failed;
    badCommand_ = consumed_ && !files_.lastCommandWasNumber();
    return failed;
}

}  // namespace tb::run
