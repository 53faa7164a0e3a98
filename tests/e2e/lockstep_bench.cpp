/*
 * Steps the core one cycle at a time and runs the sun ticks that fall due in the simulated time
 * each cycle adds.
 */
#include "lockstep_bench.h"

#include <QFile>

namespace {

constexpr qint64 kSunTickMs = 100;

}  // namespace

LockstepBench::LockstepBench(const QString& directory)
    : files_(QFile::encodeName(directory).toStdString()), form_(model_, files_, pump_), nextSunTickMs_(kSunTickMs) {
    form_.Form_Load();  // which runs the sun's first tick
    form_.prologue();
}

void LockstepBench::cycle() {
    form_.cycle();
    simulatedMs_ += model_[tb::Id::Vel].value;
    // With Vel at 40 the third cycle reaches 120 and runs the tick due at 100; the next is due at
    // 200.
    for (; nextSunTickMs_ <= simulatedMs_; nextSunTickMs_ += kSunTickMs) form_.timerTick(tb::TimerId::TimSun);
}
