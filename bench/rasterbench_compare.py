#!/usr/bin/env python3
"""Runs the peer library's triangle benchmark and rasterbench interleaved in
one session (peer, ours, peer, ours, ... one set at a time), keeps each side's
best rate per case and prints the ratio ours / peer in triangles per second,
and FLAT's share of the memset rate on each target.

    bench/rasterbench_compare.py [--rounds N] [--min-time S] [--quick]
                                 [--rasterbench PATH] [--peer-dir DIR]

The peer is built by its own script (it installs its library through apt).
Never run by the tests or CI."""

import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SETS = ["bench", "small", "medium", "large", "fullscreen"]
# Direct-path modes with a peer, all held to the goals: every case at least
# TARGET times the peer, none below FLOOR in any run (GCOL too, though the
# peer writes the interpolated index without a table look-up).
PAIRED = ["FLAT", "FLAT_TRANS", "GCOL", "ATEX", "ATEX_LIT_CONST", "ATEX_LIT", "ATEX_TRANS"]
TARGET = 2.0
FLOOR = 1.5


def fields(line):
    return dict(re.findall(r"(\w+)=(\S+)", line))


def run(cmd):
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    return [l for l in out.splitlines() if l and not l.startswith("#")]


def keep(best, key, rate, line):
    if key not in best or rate > best[key][0]:
        best[key] = (rate, line)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--min-time", default="0.3")
    ap.add_argument("--quick", action="store_true", help="0.05 s per repeat, 2 rounds")
    ap.add_argument("--rasterbench", default=os.path.join(ROOT, "build", "bench", "rasterbench"))
    ap.add_argument("--peer-dir", default=os.path.join(ROOT, "..", "shared", "bench", "peer"))
    a = ap.parse_args()
    if a.quick:
        a.rounds, a.min_time = 2, "0.05"
    peer = [os.path.join(a.peer_dir, "run.sh")]
    ours = [a.rasterbench]
    if not os.path.exists(ours[0]):
        sys.exit("rasterbench not built: " + ours[0])
    common = ["--repeats", "1", "--min-time", a.min_time]
    best_peer, best_ours, limits = {}, {}, {}
    for r in range(a.rounds):
        for s in SETS:
            for side, cmd, best in (("peer", peer, best_peer), ("ours", ours, best_ours)):
                for line in run(cmd + common + ["--size", s, "--no-limits"]):
                    f = fields(line)
                    if "mode" in f and "tris_per_s" in f:
                        keep(best, (f["mode"], f["size"]), float(f["tris_per_s"]), line)
        for side, cmd in (("peer", peer), ("ours", ours)):
            for line in run(cmd + common + ["--limits-only"]):
                f = fields(line)
                if line.startswith("limit"):
                    kind = line.split()[1]
                    keep(limits, (side, kind, f["target"]), float(f["mpix_per_s"]), line)
        print("# round %d of %d done" % (r + 1, a.rounds), file=sys.stderr)

    for key in sorted(best_peer, key=lambda k: (SETS.index(k[1]), k[0])):
        print(best_peer[key][1])
    for key in sorted(best_ours, key=lambda k: (SETS.index(k[1]), k[0])):
        print(best_ours[key][1])
    for key in sorted(limits):
        print(limits[key][1] + "  # " + key[0])

    failed, short = [], []
    for s in SETS:
        for m in PAIRED:
            if (m, s) not in best_peer or (m, s) not in best_ours:
                continue
            ratio = best_ours[(m, s)][0] / best_peer[(m, s)][0]
            if ratio < FLOOR:
                failed.append("%s/%s" % (m, s))
            elif ratio < TARGET:
                short.append("%s/%s" % (m, s))
            print("ratio mode=%s size=%s corvandel_tris_per_s=%.0f peer_tris_per_s=%.0f ratio=%.2f"
                  % (m, s, best_ours[(m, s)][0], best_peer[(m, s)][0], ratio))
    for s, target in (("fullscreen", "1024x768"),):
        key = ("FLAT", s)
        lim = max((v[0] for k, v in limits.items() if k[1] == "memset" and k[2] == target), default=0)
        if key in best_ours and lim > 0:
            mpix = float(fields(best_ours[key][1])["mpix_per_s"])
            share = mpix / lim
            if share < 0.5:
                failed.append("FLAT/%s memset share" % s)
            print("share mode=FLAT size=%s mpix_per_s=%.1f memset_mpix_per_s=%.1f share=%.2f"
                  % (s, mpix, lim, share))
    if not failed and not short:
        print("goals: met")
    else:
        print("goals: missed: below %.1f: %s; below %.1f: %s"
              % (FLOOR, ", ".join(failed) or "none", TARGET, ", ".join(short) or "none"))


if __name__ == "__main__":
    main()
