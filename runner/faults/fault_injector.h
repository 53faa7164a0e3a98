#pragma once
// The faults of a scenario run: which are active, and where each acts. Sensor, switch and link
// faults act in the link between the bench and its exchange files (FaultyLink); stalled and
// slipping drives act through the window object's step filter, which only a run with faults
// installs, so that a run without them is the bench alone.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/form1.h"
#include "runner/faults/fault.h"
#include "runner/faults/fault_random.h"
#include "runner/faults/faulty_link.h"

namespace tb::run {

class FaultInjector {
public:
    explicit FaultInjector(ExchangeFilesLink& lower) : link_(lower) {}
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    // The link the bench is to exchange through.
    ControllerLink& link() { return link_; }
    const FaultyLink& faultyLink() const { return link_; }
    // The window object of the bench that exchanges through link(), before its first cycle;
    // again when the bench was started afresh. Active faults stay.
    void attach(Form1& form);

    void apply(const Fault&);
    void clear(FaultTarget);
    void clearAll();

    bool anyActive() const { return activeCount_ > 0; }
    bool stalled(Axis a) const { return axes_[static_cast<std::size_t>(a)].stalled; }
    // "sensor 1 stuck 0; link frozen": the active faults in the targets' order; empty for none.
    const std::string& activeText() const { return activeText_; }
    // Counts the changes, so that a caller can tell cheaply whether anything changed.
    unsigned generation() const { return generation_; }
    const ActiveFaults& active() const { return active_; }
    // Every fault applied so far, each once, in the order first applied.
    const std::vector<std::string>& applied() const { return applied_; }

private:
    struct AxisFault {
        bool stalled = false;
        std::optional<double> slip;  // probability of losing a commanded step
        FaultRandom random{0};
    };
    bool allowStep(Axis);
    void changed();
    void installFilter();

    FaultyLink link_;
    Form1* form_ = nullptr;
    std::array<AxisFault, 2> axes_;
    ActiveFaults active_;
    int activeCount_ = 0;
    std::string activeText_;
    unsigned generation_ = 0;
    std::vector<std::string> applied_;
};

}  // namespace tb::run
