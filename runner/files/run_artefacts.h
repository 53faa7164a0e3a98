#pragma once
// The files a run leaves in its folder, and which of them are kept: a class of thirty
// controllers runs hundreds of scenarios, and most of their traces and pictures are of runs that
// passed. result.json, controller.log and runner.log are always kept: they say what happened.

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tb::run {

// --artefacts: every run's traces and pictures, or only those of the runs that did not pass.
enum class ArtefactsKept { All, Failed };
std::optional<ArtefactsKept> artefactsKeptByName(std::string_view name);  // "all", "failed"
std::string_view artefactsKeptName(ArtefactsKept kept);

// The trace and the waveforms, plain or compressed (--compress-traces).
inline constexpr std::string_view kTraceFile = "trace.csv", kWaveformsFile = "trace.vcd", kCompressedSuffix = ".gz";
std::string traceFileName(bool compressed);
std::string waveformsFileName(bool compressed);

// What --artefacts failed removes from a passed run's folder: its traces and pictures.
inline constexpr std::string_view kBulkyArtefacts[] = {"trace.csv", "trace.csv.gz", "trace.vcd", "trace.vcd.gz",
                                                       "plot.png",  "final.png",    "failure.png"};
// Every file a run may leave beside its result.json, the bulky ones among them.
inline constexpr std::string_view kRunArtefacts[] = {"trace.csv", "trace.csv.gz", "trace.vcd",      "trace.vcd.gz", "plot.png",
                                                     "final.png", "failure.png",  "controller.log", "runner.log"};

// Removes the bulky artefacts from `runDir`, each only where it is a plain file (never what a
// link points to). What could not be removed, each with why; empty when all went.
std::string removeBulkyArtefacts(const QString& runDir);

// Those of kRunArtefacts that `runDir` holds, as plain files, in that order.
std::vector<std::string> artefactsIn(const QString& runDir);

}  // namespace tb::run
