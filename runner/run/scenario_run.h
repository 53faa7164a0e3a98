#pragma once
// One scenario, run from start to verdict in this process: the bench (offscreen, or shown), its
// exchange files in a directory of their own, the controller, the steps between the cycles, and
// the run's files: trace.csv (and trace.vcd), plot.png, controller.log and final.png in the
// output directory, the traces and pictures of a passed run removed with --artefacts failed.

#include <QString>
#include <chrono>
#include <vector>

#include "runner/files/run_artefacts.h"
#include "runner/scenario/scenario.h"
#include "runner/report/scenario_result.h"
#include "runner/run/run_watcher.h"

namespace tb::run {

struct RunSettings {
    QString outputDir;    // this scenario's own directory for its files; must exist
    QString exchangeDir;  // empty: a fresh directory, removed afterwards
    bool keep = false;    // keep the fresh exchange directory
    bool show = false;    // the window is on a screen for someone to watch, not offscreen
    bool vcd = false;     // trace.vcd too
    bool compressTraces = false;  // trace.csv.gz (and trace.vcd.gz) in place of trace.csv (and trace.vcd)
    ArtefactsKept artefacts = ArtefactsKept::All;  // Failed: a passed run keeps no trace and no picture
    bool exchangeOnTmpfs = true;  // a fresh exchange directory on a tmpfs when there is one, else under $TMPDIR
    std::vector<RunWatcher*> watchers = {};  // told how the run goes; they outlive it
};

// How long a run asked to stop may take to end before it is ended from outside its event loop:
// well over what stopping the controller and whatever it left behind takes.
inline constexpr std::chrono::seconds kRunStopsWithin{8};

// Needs a QApplication, and a process of its own: at the end every process below this one is
// ended, whatever started it. A TERM, INT or HUP during the run ends it early, with the controller
// stopped and the files written; the verdict is then Error ("interrupted").
ScenarioResult runScenario(const Scenario& scenario, const RunSettings& settings);

}  // namespace tb::run
