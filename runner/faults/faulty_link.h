#pragma once
// The link as a faulty tracker would show it to its controller, between the bench and its
// exchange files: sensors that read wrong, a home switch that sticks, inputs that stop
// being rewritten, commands that are lost or arrive late. The bench's own state is left alone,
// with one exception that a person sees: the analogue bars show what the controller is given.
// Without faults every call goes straight through.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include "runner/faults/exchange_files_link.h"
#include "runner/faults/fault.h"
#include "runner/faults/fault_random.h"
#include "ui/element_model.h"

namespace tb::run {

class FaultyLink final : public ControllerLink {
public:
    explicit FaultyLink(ExchangeFilesLink& lower) : lower_(lower) {}
    // The model of the bench that exchanges through this link, the one its cycles hand to it;
    // again when the bench was started afresh. Faults and late commands stay.
    void attach(ElementModel& model) { model_ = &model; }

    bool ReadOutputs(ElementModel& m) override;
    void WriteInputs(const ElementModel& m) override;

    // Sensor, switch and link faults; a fault replaces the one on its target.
    void set(const Fault&);
    void clear(FaultTarget);

    // Of the cycle just run: the reading sensor `cdas` (1..4) really gave, and the port value
    // as written (the one the bench would write while the link is frozen).
    int trueReading(int cdas) const { return trueReading_[static_cast<std::size_t>(cdas - 1)]; }
    int sentPort() const { return sentPort_; }

private:
    struct SensorFault {
        Fault fault;
        FaultRandom random;
    };
    struct LateCommand {
        long dueCycle;
        unsigned bits;
    };

    int faulty(SensorFault&, int reading);
    void deliverDue(ElementModel& m);

    ExchangeFilesLink& lower_;
    ElementModel* model_ = nullptr;
    std::array<std::optional<SensorFault>, 4> sensors_;
    std::array<std::optional<int>, 2> switches_;  // home-o, home-v: the value reported
    bool frozen_ = false, deaf_ = false;
    std::optional<int> lateCycles_;
    std::deque<LateCommand> late_;  // commands on their way, oldest first
    long cycle_ = 0;
    // Where the commands a deaf or late link takes in are read to: a model of its own, with no
    // click handler, so that reading them changes nothing of the bench's.
    ElementModel scratch_;
    std::array<int, 4> trueReading_{};
    int sentPort_ = 0;
};

}  // namespace tb::run
