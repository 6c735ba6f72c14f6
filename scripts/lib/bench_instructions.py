"""Sums up scripts/bench's callgrind runs: for each benchmark, the instructions
of its counted pass and the items it did, from the .cg and .json files that
one run per benchmark left in WORK. Writes them to OUT as JSON.

    bench_instructions.py WORK OUT
"""

import glob, json, os, sys
work, out = sys.argv[1], sys.argv[2]
counts = {}
for cg in glob.glob(os.path.join(work, "*.cg")):
    with open(cg[:-3] + ".json") as f:
        run = json.load(f)["benchmarks"][0]
    with open(cg) as f:
        total = next(int(l.split()[1]) for l in f if l.startswith("summary:"))
    counts[run["run_name"]] = {"instructions": total, "items": run.get("items", 1.0)}
with open(out, "w") as f:
    json.dump(counts, f, indent=1, sort_keys=True)
