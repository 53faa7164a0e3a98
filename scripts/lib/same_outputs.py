#!/usr/bin/env python3
"""Holds what `tracker-bench-run merge` wrote against what one invocation of the same list wrote:
results.json, report.html, the JUnit report and the grade sheet, each without what depends on the
clock (when it began, how long runs took, the controller's CPU time) or on where the runs' folders
are (the merge's are the shards', ../shards/shard-K/ from its folder). Prints a line per file and, for one that differs,
its first differing lines.

    same_outputs.py SINGLE_OUT SINGLE_JUNIT SINGLE_GRADES MERGED_OUT MERGED_JUNIT MERGED_GRADES

Exit status: 0 every file the same, 1 some differ.
"""
import csv
import difflib
import json
import pathlib
import re
import sys

SHARD_FOLDER = re.compile(r"(\.\./)+(shards/)?shard-\d+/")
# The figures a run measures on the machine's clock, as its wall time.
MEASURED = ("controller-cpu",)
MEASURED_VALUE = re.compile(r"((?:worst )?controller-cpu(?:\.\w+)?[ =])[^\s,<]+")


def without_measured(figures):
    return [f for f in figures if f["name"] not in MEASURED]


def results(out):
    batch = json.loads((out / "results.json").read_text())
    for key in ("started", "wall-seconds"):
        batch.pop(key, None)
    for entry in batch["scenarios"]:
        for run in entry["runs"]:
            run.pop("wall-seconds", None)
            run.pop("speed-up", None)
            run["output-dir"] = SHARD_FOLDER.sub("", run["output-dir"])
            run["figures"] = without_measured(run.get("figures", []))
            for segment in run.get("segments", []):
                segment["figures"] = without_measured(segment["figures"])
    return json.dumps(batch, indent=1, sort_keys=True)


def page(out):
    text = (out / "report.html").read_text()
    text = re.sub(r"<dt>(Started|Wall time)</dt><dd>[^<]*</dd>", "", text)
    text = re.sub(r"<dt>Time</dt><dd>[0-9.]+ s ", "<dt>Time</dt><dd>", text)
    # The wall time's column, after each verdict's.
    text = re.sub(r'(</span></td>)<td class="n" data-v="[^"]*">[^<]*</td>', r"\1", text)
    # The controller's CPU time among a run's figures.
    text = re.sub(r"(<dt>controller-cpu</dt><dd>)[^<]*", r"\1", text)
    return SHARD_FOLDER.sub("", text)


def junit(path, out):
    text = path.read_text()
    text = re.sub(r' (time|timestamp)="[^"]*"', "", text)
    # Each run's folder, by its path from its --out folder.
    text = re.sub(r"output: [^\n]*?/(shard-\d+|" + re.escape(out.name) + r")/", "output: ", text)
    return MEASURED_VALUE.sub(r"\1", text)


def grades(path):
    rows = list(csv.reader(path.read_text().splitlines()))
    measured = [i for i, name in enumerate(rows[0]) if any(m in name for m in MEASURED)] if rows else []
    return "\n".join(",".join("" if i in measured else cell for i, cell in enumerate(row)) for row in rows)


def compared(name, one, merged):
    if one == merged:
        print(f"{name}: same")
        return True
    print(f"{name}: DIFFERS")
    for line in list(difflib.unified_diff(one.splitlines(), merged.splitlines(), "one invocation", "merged",
                                          lineterm=""))[:20]:
        print("  " + line[:200])
    return False


def main():
    if len(sys.argv) != 7:
        print(__doc__, file=sys.stderr)
        return 2
    single, single_junit, single_grades, merged, merged_junit, merged_grades = map(pathlib.Path, sys.argv[1:])
    same = [
        compared("results.json", results(single), results(merged)),
        compared("report.html", page(single), page(merged)),
        compared("JUnit", junit(single_junit, single), junit(merged_junit, merged)),
        compared("grade sheet", grades(single_grades), grades(merged_grades)),
    ]
    return 0 if all(same) else 1


if __name__ == "__main__":
    sys.exit(main())
