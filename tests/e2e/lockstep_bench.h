#pragma once
// The bench's simulation core on a clock of its own, over the real exchange files: each cycle
// reads out.txt, moves, writes inp.txt; then the run waits for the controller's answer before
// the next one. Simulated time advances by the cycle period with each cycle, and the sun's timer
// ticks every 100 ms of it. The wind stays off and nothing is clicked.

#include <QString>

#include "app/event_pump.h"
#include "app/form1.h"
#include "link/exchange_files.h"
#include "ui/element_model.h"

class LockstepBench {
public:
    // Starts the bench as it starts (Form_Load, the prologue), with its files in `directory`.
    explicit LockstepBench(const QString& directory);

    void cycle();
    qint64 simulatedMs() const { return simulatedMs_; }

private:
    // The main loop never waits here: the cycles are called one by one.
    struct NoEvents final : tb::EventPump {
        void processEvents() override {}
    };

    tb::ElementModel model_;
    tb::ExchangeFiles files_;
    NoEvents pump_;
    tb::Form1 form_;
    qint64 simulatedMs_ = 0;
    qint64 nextSunTickMs_;
};
