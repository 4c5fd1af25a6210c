#!/usr/bin/env python3
"""Runs framebench and the whole-frame peer (a software OpenGL drawing the same
mesh, texture, light and background; built by its own script under
../shared/bench/peer-gl) interleaved in one session, case by case: the peer on
its calling thread only (THREADS=0), ours on one thread, the peer at its
default threading (the machine's cores), ours on all cores. Keeps each side's
best frame rate per case and prints ours / peer for every pair measured:

    ratio scene=S mode=WxH shading=SH ours-threads=N peer=llvmpipe-T ours/peer=R

    bench/framebench_compare.py [--build DIR] [--rounds N] [--scenes LIST]
                                [--modes LIST] [--shading LIST] [--threads N]
                                [--peer-dir DIR]

Never run by the tests or CI."""

import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SCENES = ["torus1k", "torus10k", "torus100k", "torus1M"]
# Frames a run; the same for both sides.
FRAMES = {"torus1k": 3000, "torus10k": 1000, "torus100k": 100, "torus1M": 10}
VIEW_DISTANCE = "420"


def fields(line):
    return dict(re.findall(r"([\w-]+)=(\S+)", line))


def run(cmd, cwd=None):
    p = subprocess.run(cmd, capture_output=True, text=True, cwd=cwd)
    if p.returncode != 0:
        sys.exit("failed (%d): %s\n%s%s" % (p.returncode, " ".join(cmd), p.stdout[-2000:], p.stderr[-2000:]))
    return p.stdout.splitlines()


def keep(best, key, fps):
    if fps > best.get(key, -1.0):
        best[key] = fps


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="a build tree (default: build/)")
    ap.add_argument("--rounds", type=int, default=5, help="runs of each side a case, the best kept (5)")
    ap.add_argument("--scenes", default=",".join(SCENES))
    ap.add_argument("--modes", default="640x480,1024x768")
    ap.add_argument("--shading", default="textured,flat")
    ap.add_argument("--threads", type=int, default=os.cpu_count() or 1,
                    help="ours on all cores and the peer's default threading (default: the machine's cores)")
    ap.add_argument("--peer-dir", default=os.path.join(ROOT, "..", "shared", "bench", "peer-gl"))
    a = ap.parse_args()
    framebench = os.path.join(a.build, "bench", "framebench")
    if not os.path.exists(framebench):
        sys.exit("framebench not built: " + framebench)
    peer = os.path.join(a.peer_dir, "run.sh")
    scenes = [s for s in a.scenes.split(",") if s]
    modes = [m for m in a.modes.split(",") if m]
    shadings = [s for s in a.shading.split(",") if s]
    prepared = run([framebench, "--build", a.build, "--prepare", "--scenes", ",".join(scenes),
                    "--modes", ",".join(modes)])
    folder = fields(prepared[-1])["scenes"]
    # (ours threads, peer THREADS) pairs: one thread against the peer's caller
    # alone, all cores against its default.
    pairs = [(1, 0)]
    helptext = subprocess.run([os.path.join(a.build, "host", "corvandel"), "--help"], capture_output=True,
                              text=True).stdout
    if a.threads > 1 and "--threads" not in helptext:
        print("# this renderer draws on one thread only: no all-core pairs", file=sys.stderr)
    elif a.threads > 1:
        pairs.append((a.threads, a.threads))
    ours, theirs = {}, {}
    for r in range(a.rounds):
        for s in scenes:
            for m in modes:
                w, h = m.split("x")
                for sh in shadings:
                    for ot, pt in pairs:
                        line = run([peer, folder, s + ".asc", w, h, VIEW_DISTANCE, str(FRAMES[s]), sh, str(pt)])[-1]
                        keep(theirs, (s, m, sh, pt), float(fields(line)["fps"]))
                        line = run([framebench, "--build", a.build, "--dir", folder, "--scenes", s, "--modes", m,
                                    "--shading", sh, "--threads", str(ot)])[-1]
                        keep(ours, (s, m, sh, ot), float(fields(line)["fps"]))
        print("# round %d of %d done" % (r + 1, a.rounds), file=sys.stderr)

    print("# cores: machine=%d ours-threads=%s peer-threads=%s"
          % (os.cpu_count() or 1, ",".join(str(o) for o, _ in pairs), ",".join(str(p) for _, p in pairs)))
    for (s, m, sh, t), fps in ours.items():
        print("framebench scene=%s mode=%s shading=%s threads=%d fps=%.2f" % (s, m, sh, t, fps))
    for (s, m, sh, t), fps in theirs.items():
        print("peer llvmpipe scene=%s.asc mode=%s shading=%s threads=%d fps=%.2f" % (s, m, sh, t, fps))
    for s in scenes:
        for m in modes:
            for sh in shadings:
                for ot, pt in pairs:
                    o, p = ours.get((s, m, sh, ot)), theirs.get((s, m, sh, pt))
                    if o is None or not p:
                        continue
                    print("ratio scene=%s mode=%s shading=%s ours-threads=%d peer=llvmpipe-%d ours/peer=%.2f"
                          % (s, m, sh, ot, pt, o / p))


if __name__ == "__main__":
    main()
