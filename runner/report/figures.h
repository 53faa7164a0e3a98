#pragma once
// The running figures of a run: how soon and how well the controller found and followed the
// sun, how much its motors worked, and what came over the link. Fed once per cycle.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "runner/report/running_quantile.h"
#include "runner/scenario/variables.h"
#include "world/limits.h"

namespace tb::run {

// What one cycle did, as the engine saw it.
struct CycleObservation {
    double time = 0;                        // seconds since the first cycle began
    long cycle = 0;                         // 1 for the first cycle
    double error = 0;                       // px, head centre to the point the sensors aim at
    bool day = false;                       // Light == 255
    bool shaded = false;                    // the cloud covers the sun
    bool night = false;                     // the moon is shown
    bool wind = false;                      // the wind input is on: a controller should stow
    bool outOfReach = false;                // no place the head can reach is on the sun
    double posO = 0, posV = 0;              // after this cycle's steps
    double prevPosO = 0, prevPosV = 0;      // before them
    bool commandO[2] = {false, false};      // OUT toggles on: [0] toward home, [1] away (Chk(0), Chk(1))
    bool commandV[2] = {false, false};      // the same for the vertical axis (Chk(2), Chk(3))
    bool consumed = false;                  // an out.txt was consumed this cycle
    bool badCommand = false;                // ... and its first field was not a number
    bool unanswered = false;                // in lockstep: began without the controller's answer
    bool late = false;                      // ... which came after its timeout, and was dropped
    bool answeredInPlace = false;           // in lockstep: began on an answer written in place
};

// The figures' values, in variable order from kFirstFigure.
using FigureValues = std::array<double, kFigureCount>;

class RunFigures {
public:
    // The sun counts as acquired once the error is below the threshold, px.
    explicit RunFigures(double acquiredThreshold, CountedCycles counted = CountedCycles::Tracked);

    void add(const CycleObservation& o);
    // In lockstep: an inp.txt went unanswered (its answer late, or not) and no cycle follows
    // it, since that ended the run.
    void addLastUnanswered(bool late) {
        ++unanswered_;
        late_ += late;
    }
    // Writes the figure variables, kFirstFigure to kLastFigure; those measured of the
    // controller's processes (isProcessFigure()) are NaN here.
    void fill(Sample& s) const;
    FigureValues values() const;

    bool acquired() const { return acquired_; }

    // NaN until the sun is acquired; the error figures also while no cycle since then was
    // tracked. A tracked cycle is one in which a controller can and should be on the sun:
    // daylight, the sun clear of the cloud and within the head's reach, the wind off.
    double acquiredAfter() const;
    double errorMedian() const;
    double errorP95() const;
    double errorMax() const;
    double onSun() const;
    long trackedCycles() const { return median_.count(); }

    long stepsO() const { return o_.steps; }
    long stepsV() const { return v_.steps; }
    long reversalsO() const { return o_.reversals; }
    long reversalsV() const { return v_.reversals; }
    long endStopCycles() const { return endStopCycles_; }
    long commands() const { return commands_; }
    long badCommands() const { return badCommands_; }
    long unanswered() const { return unanswered_; }
    long late() const { return late_; }
    long inPlace() const { return inPlace_; }

    // Every figure with its variable's name, in variable order.
    std::vector<std::pair<std::string, double>> named() const;

private:
    struct AxisMotion {
        long steps = 0;
        long reversals = 0;
        int lastDirection = 0;  // +1 away, -1 toward home, 0 before the first step
        void update(double before, double after);
    };

    double threshold_;
    CountedCycles counted_;
    bool acquired_ = false;
    double acquiredAfter_ = 0;

    // The error over the tracked cycles from acquisition on.
    RunningQuantile median_{50};
    RunningQuantile p95_{95};
    double errorMax_ = 0;
    long onSunCycles_ = 0;

    AxisMotion o_, v_;
    long endStopCycles_ = 0;
    long commands_ = 0;
    long badCommands_ = 0;
    long unanswered_ = 0;
    long late_ = 0;
    long inPlace_ = 0;
};

// Each figure with its variable's name, in variable order.
std::vector<std::pair<std::string, double>> namedFigures(const FigureValues&);

}  // namespace tb::run
