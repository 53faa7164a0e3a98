/*
 * Keeps the faults in force, one per target, and passes them on: axis faults act through a step
 * filter on the form, the others through link_. apply and clear update the part concerned, then
 * active_, and then call changed, which rebuilds the count and text from active_; that order
 * matters, as the summary would otherwise lag behind.
 */
#include "runner/faults/fault_injector.h"

#include <algorithm>

namespace tb::run {

namespace {

bool isAxis(FaultTarget t) { return t == FaultTarget::AxisO || t == FaultTarget::AxisV; }
// allowStep indexes the same array by the Axis value itself, so Axis has to number O as 0 and V as
// 1.
std::size_t axisIndex(FaultTarget t) { return t == FaultTarget::AxisO ? 0 : 1; }

}  // namespace

void FaultInjector::attach(Form1& form) {
    form_ = &form;
    link_.attach(form.model());
    installFilter();
}

void FaultInjector::installFilter() {
    const bool any = std::any_of(axes_.begin(), axes_.end(), [](const AxisFault& a) { return a.stalled || a.slip; });
    // Faults may be applied before attach; they wait in axes_ until attach calls this again.
    if (!form_) return;
    // No filter at all while no drive is faulty: the cycle is then exactly the bench's own.
    if (any) form_->setStepFilter([this](Axis a, std::int16_t) { return allowStep(a); });
    else form_->setStepFilter({});
}

bool FaultInjector::allowStep(Axis a) {
    AxisFault& f = axes_[static_cast<std::size_t>(a)];
    if (f.stalled) return false;
    // With slip 0.25, a draw of 0.1 loses the step and one of 0.6 lets it through.
    return !f.slip || f.random.uniform() >= *f.slip;
}

void FaultInjector::apply(const Fault& f) {
    if (isAxis(f.target)) {
        AxisFault& a = axes_[axisIndex(f.target)];
        // Starts from a blank entry, so that a slip replacing a stall does not stay stalled.
        a = AxisFault{};
        if (f.kind == FaultKind::AxisStall) a.stalled = true;
        else a.slip = f.value;
        a.random = FaultRandom(f.seed);
        installFilter();
    } else {
        link_.set(f);
    }
    active_[static_cast<std::size_t>(f.target)] = f;
    const std::string text = faultText(f);
    // A history without repeats, which clearing a fault leaves as it is.
    if (std::find(applied_.begin(), applied_.end(), text) == applied_.end()) applied_.push_back(text);
    changed();
}

void FaultInjector::clear(FaultTarget t) {
    // Clearing an idle target changes nothing, the generation included.
    if (!active_[static_cast<std::size_t>(t)]) return;
    if (isAxis(t)) {
        axes_[axisIndex(t)] = AxisFault{};
        installFilter();
    } else {
        link_.clear(t);
    }
    active_[static_cast<std::size_t>(t)].reset();
    changed();
}

void FaultInjector::clearAll() {
    for (int t = 0; t < kFaultTargetCount; ++t) clear(static_cast<FaultTarget>(t));
}

void FaultInjector::changed() {
    ++generation_;
    activeCount_ = 0;
    activeText_.clear();
    for (const auto& f : active_) {
        if (!f) continue;
        ++activeCount_;
        if (!activeText_.empty()) activeText_ += "; ";
        activeText_ += faultText(*f);
    }
}

}  // namespace tb::run
