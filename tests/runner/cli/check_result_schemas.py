#!/usr/bin/env python3
"""Runs a small batch with tracker-bench-run and holds its results.json and every run's
result.json to the JSON Schemas in docs/, as a tool reading them would.

    check_result_schemas.py RUNNER DOCS_DIR WORK_DIR
"""
import json
import pathlib
import shutil
import subprocess
import sys
import warnings

import jsonschema

# Newer jsonschema prefers another resolver; this one is in every version Debian ships.
warnings.filterwarnings("ignore", category=DeprecationWarning)


def validator(docs, name):
    path = (docs / name).resolve()
    schema = json.loads(path.read_text())
    resolver = jsonschema.RefResolver(base_uri=path.as_uri(), referrer=schema)
    return jsonschema.Draft202012Validator(schema, resolver=resolver)


def problems(v, path):
    document = json.loads(path.read_text())
    return [f"{path}: {'/'.join(map(str, e.absolute_path)) or '(top)'}: {e.message}" for e in v.iter_errors(document)]


def main():
    runner, docs, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    # A pass, a failed step (with a mark's figures), and a controller of each name kind.
    (work / "steady.yaml").write_text("name: steady\nclock: lockstep\nsteps:\n  - mark: calm\n  - delay: 3 cycles\n"
                                      "  - expect: \"on-sun since calm >= 0 or commands >= 0\"\n")
    (work / "stuck.yaml").write_text("name: stuck\nclock: lockstep\nsteps:\n  - delay: 2 cycles\n"
                                     "  - expect: \"pos-o > 5\"\n")
    out = work / "out"
    subprocess.run([runner, "--out", str(out), "--repeat", "2", str(work / "steady.yaml"), str(work / "stuck.yaml")],
                   cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    found = problems(validator(docs, "results.schema.json"), out / "results.json")
    runs = sorted(out.glob("**/result.json"))
    if len(runs) != 4:
        found.append(f"{out}: {len(runs)} result.json files, not 4")
    for run in runs:
        found += problems(validator(docs, "result.schema.json"), run)
    # The failed step as the console counts it: the second.
    stuck = json.loads((out / "stuck" / "run-1" / "result.json").read_text())
    if stuck.get("failed-step") != 2:
        found.append(f"stuck: failed-step is {stuck.get('failed-step')}, not 2")
    print("\n".join(found) if found else "both files valid against their schemas")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
