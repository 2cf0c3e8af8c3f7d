#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Where a conversion leaves cores idle by itself: runs one command under the scheduler's trace
# (perf sched, as root) and prints, over the command's life, how long it had 0, 1, ... runnable
# threads (running or waiting for a core). A moment with fewer runnable threads than cores is a
# core the program itself leaves idle, whatever else the machine runs, so the figure holds on a
# busy machine where wall-clock core use does not. Also: its core use as measured, the use it
# could reach at most ("bound"), the idle core-seconds per quarter second, how long the cores
# really idled and how much of that while a thread of ours was ready and waiting for a core
# (where the bound is well above the use, that is the gap: work was there, the kernel had it
# queued elsewhere), and which thread ran alone how long after the first and before the last 0.1 s.
#
# usage: bench/idle_cores.sh COMMAND [ARG...]
#    e.g. bench/idle_cores.sh build/cli/quillmar-cli engine -i in.mp4 -s 320x240 -vcodec mpeg4 out.mp4
# The busiest process named like COMMAND is the one measured; PROCESS=NAME names another (a
# wrapper script's child).
set -euo pipefail
[ $# -ge 1 ] || { sed -n '2,14p' "$0" >&2; exit 2; }
command -v perf >/dev/null || { echo "perf is needed (apt-get install linux-perf)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
perf sched record -o "$work/sched.data" -- "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; exit 1; }
perf sched timehist --state -i "$work/sched.data" >"$work/timehist" 2>/dev/null
cores=$(nproc)
python3 - "$work/timehist" "${PROCESS:-$(basename "$1")}" "$cores" <<'EOF'
import bisect, collections, re, sys

path, name, cores = sys.argv[1], sys.argv[2][:15], int(sys.argv[3])
line = re.compile(r'^\s*([\d.]+)\s+\[\d+\]\s+(.*?)\[(\d+)(?:/(\d+))?\]\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+(\S)')
# Each switch-out: the thread ran `run` ms up to `t`. Before that it was runnable for `delay` ms
# after a wake-up, or for the whole `wait` since its last switch-out when that one preempted it
# (state R): time another program held the core counts as runnable, not as idle.
spans = collections.defaultdict(list)  # pid -> [(tid, runnable from, to, ran)]
idle_spans = []  # (from, to): a core with nothing to run
idle_line = re.compile(r'^\s*([\d.]+)\s+\[\d+\]\s+<idle>\s+[\d.]+\s+[\d.]+\s+([\d.]+)')
preempted = set()
for text in open(path):
    m = idle_line.match(text)
    if m:
        t = float(m.group(1))
        idle_spans.append((t - float(m.group(2)) / 1000, t))
        continue
    m = line.match(text)
    if not m or not m.group(2).strip().startswith(name):
        continue
    t, tid, pid = float(m.group(1)), int(m.group(3)), int(m.group(4) or m.group(3))
    wait, delay, run = (float(m.group(k)) / 1000 for k in (5, 6, 7))
    before = wait if tid in preempted else delay
    spans[pid].append((tid, t - run - before, t, run))
    if m.group(8) == "R":
        preempted.add(tid)
    else:
        preempted.discard(tid)
if not spans:
    sys.exit(f"no thread of {name} in the trace")
pid = max(spans, key=lambda p: sum(s[3] for s in spans[p]))
mine = spans[pid]
start = min(s[2] - s[3] for s in mine)
end = max(s[2] for s in mine)
life = end - start
ran = sum(s[3] for s in mine)

edges = sorted([(a, 1, tid) for tid, a, b, _ in mine] + [(b, -1, tid) for tid, a, b, _ in mine])
runnable = collections.Counter()
by_count = collections.Counter()
idle_bins = collections.Counter()
alone = collections.Counter()
last = start
for t, step, tid in edges:
    if t > last:
        live = [k for k, v in runnable.items() if v > 0]
        n = len(live)
        by_count[min(n, cores)] += t - last
        if n < cores:
            x = last
            while x < t:
                b = int((x - start) / 0.25)
                y = min(t, start + (b + 1) * 0.25)
                idle_bins[b] += (y - x) * (cores - n)
                x = y
        if n == 1 and start + 0.1 < last and t < end - 0.1:
            alone[live[0]] += t - last
    last = max(last, t)
    runnable[tid] += step

idle = sum(idle_bins.values())
print(f"pid {pid}: life {life:.3f} s, ran {ran:.3f} s on {cores} cores, use {ran / cores / life:.3f}, "
      f"bound {1 - idle / cores / life:.3f}")
for n in range(cores + 1):
    more = "+" if n == cores else ""
    print(f"  {n}{more} runnable: {by_count[n]:.3f} s ({by_count[n] / life * 100:.1f} %)")
print("  idle core-seconds per 0.25 s:", " ".join(f"{idle_bins[b]:.2f}" for b in range(int(life / 0.25) + 1)))
# A thread of ours ready but waiting for a core while a core had nothing to run: the kernel had
# queued it behind another thread (or the core was still waking up). That idle is the scheduler's
# placement, not a lack of work.
waiting = sorted((a, b - r) for _, a, b, r in mine if b - r > a)
merged = []
for a, b in waiting:
    if merged and a <= merged[-1][1]:
        merged[-1][1] = max(merged[-1][1], b)
    else:
        merged.append([a, b])
starts = [a for a, _ in merged]
core_idle = queued = 0.0
for a, b in idle_spans:
    a, b = max(a, start), min(b, end)
    if b <= a:
        continue
    core_idle += b - a
    k = max(bisect.bisect_right(starts, a) - 1, 0)
    while k < len(merged) and merged[k][0] < b:
        queued += max(0.0, min(b, merged[k][1]) - max(a, merged[k][0]))
        k += 1
print(f"  cores idle: {core_idle:.3f} core-s ({core_idle / cores / life * 100:.1f} %), of which {queued:.3f} "
      f"while a thread of ours waited for a core")
print("  alone (s):", " ".join(f"{'main' if tid == pid else tid}:{v:.3f}" for tid, v in alone.most_common(8)))
EOF
