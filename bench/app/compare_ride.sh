#!/bin/sh
# The ride loop and the start-up, before and after, side by side in one run: builds the
# benchmarks of BEFORE (a commit; default e41122b, the benchmarks on the scene as it was before
# the software rasteriser got its smaller target and light detail) in $PM_BEFORE_DIR, and those
# of this tree in ./build, then runs, alternating between the two, under one X server:
#   bench_rideloop's demo rides at 1440 x 850 and 940 x 632 with LP_NUM_THREADS 2, 4 and 8,
#   bench_startup (warm starts),
# and prints one table. Usage, from the top of the tree:
#   bench/app/compare_ride.sh [BEFORE] [SECONDS per ride, default 30] [STARTS, default 7]
set -eu
before=${1:-e41122b}
seconds=${2:-30}
starts=${3:-7}
top=$(pwd)
dir=${PM_BEFORE_DIR:-/tmp/pedalmoor-before}
targets="pedalmoor bench_rideloop bench_startup"
launcher=""
command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
configure() {
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" $launcher \
    -DPM_SHARED_DIR="$top/../shared" -DPM_NODE_MODULES="$top/tools/npm/node_modules" >/dev/null
}
if [ ! -d "$dir/src" ] || [ "$(cat "$dir/commit" 2>/dev/null)" != "$before" ]; then
  rm -rf "$dir/src" && mkdir -p "$dir/src"
  git archive "$before" | tar -x -C "$dir/src"
  echo "$before" >"$dir/commit"
fi
[ -f "$dir/build/build.ninja" ] || configure "$dir/src" "$dir/build"
[ -f build/build.ninja ] || configure "$top" build
cmake --build "$dir/build" -j3 --target $targets
cmake --build build -j3 --target $targets
out=$(mktemp -d)
xvfb-run -a -s "-screen 0 1600x1000x24 +extension GLX -noreset" sh -c '
  for threads in 2 4 8; do
    for which in before after; do
      b='"$dir"'/build; [ $which = after ] && b='"$top"'/build
      LP_NUM_THREADS=$threads PM_RIDELOOP_SECONDS='"$seconds"' $b/bench/app/bench_rideloop \
        --benchmark_filter=DemoRide --benchmark_format=json >'"$out"'/ride-$which-$threads.json 2>/dev/null
    done
  done
  for which in before after; do
    b='"$dir"'/build; [ $which = after ] && b='"$top"'/build
    PM_STARTUP_RUNS='"$starts"' $b/bench/app/bench_startup --benchmark_format=json >'"$out"'/start-$which.json 2>/dev/null
  done'
python3 - "$out" <<'PY'
import json, sys, glob, os
out = sys.argv[1]
print("%-6s %-7s %-8s %7s %7s %8s %7s %8s %7s %6s %7s %9s" % ("build", "threads", "scene", "frames/s", "ticks/s",
      "gap ms", "gl ms", "raster ms", "quick ms", "gui ms", "other ms", "audio ms"))
for threads in (2, 4, 8):
    for which in ("before", "after"):
        data = json.load(open(os.path.join(out, "ride-%s-%d.json" % (which, threads))))
        for b in data["benchmarks"]:
            size = "x".join(b["name"].split("/")[2:4])
            print("%-6s %-7d %-8s %8.1f %7.1f %8.0f %7.1f %9.1f %8.1f %6.1f %8.1f %9.0f" % (which, threads, size,
                  b["frames_per_s"], b["ticks_per_s"], b["longest_tick_gap_ms"], b["gl_cpu_ms"], b["raster_cpu_ms"],
                  b["quick_cpu_ms"], b["gui_cpu_ms"], b["other_cpu_ms"], b.get("audio_longest_gap_ms", float("nan"))))
print("CPU figures: processor ms per presented frame by thread group. audio ms: the longest gap between two")
print("pulls of the bike sound's output (none where the build does not time them).")
print()
order = ["main", "application", "fonts", "session", "qml", "shown", "first-window-frame", "first-scene-frame"]
for which in ("before", "after"):
    b = json.load(open(os.path.join(out, "start-%s.json" % which)))["benchmarks"][0]
    print("start-up %-6s " % which + "  ".join("%s %.0f" % (m, b[m + "_ms"]) for m in order if m + "_ms" in b))
print("(ms after the process was started, median of the warm starts)")
PY
