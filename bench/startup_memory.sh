#!/usr/bin/env bash
# Start-up time and memory of a windowed run of the demo: from the process start to its
# first presented frame (the player reports it on standard error when
# VORNPLAYER_REPORT_FIRST_FRAME=1), and the run's peak resident memory. Runs under a virtual
# X server (xvfb-run) when no display is set. Targets: first frame within 50 ms, peak RSS
# below 45 MiB. Prints every run, the medians and the load average (a busy machine inflates
# the times); with --strict the status is 1 when a median misses its target.
#
#   bench/startup_memory.sh [--strict] [--runs N] [PLAYER [GAME_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."

strict=0
runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    --strict) strict=1; shift ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
  esac
done
player=${1:-build/release/src/vornplayer}
game=${2:-build/release/examples/demo/game}
[ -x "$player" ] || { echo "startup_memory: no player at $player (build it first)" >&2; exit 2; }
[ -d "$game" ] || { echo "startup_memory: no game at $game (build the demo_game target)" >&2; exit 2; }

if [ -z "${DISPLAY:-}" ] && [ -z "${STARTUP_MEMORY_INNER:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "startup_memory: no display and no xvfb-run" >&2; exit 2; }
  args=(--runs "$runs")
  [ "$strict" = 1 ] && args+=(--strict)
  STARTUP_MEMORY_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "${args[@]}" "$player" "$game"
fi

# Microseconds since the epoch, from bash's own clock (no process started to read it).
now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }

# Peak RSS through GNU time (Debian package "time").
[ -x /usr/bin/time ] || { echo "startup_memory: /usr/bin/time is needed (Debian package time)" >&2; exit 2; }
time_cmd=(/usr/bin/time -f "maxrss_kb %M")

firsts=()
peaks=()
for ((i = 1; i <= runs; i++)); do
  first=""
  peak=""
  start=$(now_us)
  exec 3< <(VORNPLAYER_REPORT_FIRST_FRAME=1 SDL_AUDIODRIVER=dummy "${time_cmd[@]}" "$player" --frames 40 "$game" 2>&1 >/dev/null)
  pid=$!
  while IFS= read -r -u 3 line; do
    case "$line" in
      *"first frame presented"*) first=$(( ($(now_us) - start) / 1000 )) ;;
      "maxrss_kb "*) peak=$(( ${line#maxrss_kb } / 1024 )) ;;
      *) echo "  player: $line" ;;
    esac
  done
  exec 3<&-
  wait "$pid" 2>/dev/null || true
  [ -n "$first" ] || { echo "startup_memory: run $i presented no frame" >&2; exit 1; }
  [ -n "$peak" ] || peak="?"
  echo "run $i: first frame after ${first} ms, peak RSS ${peak} MiB"
  firsts+=("$first")
  peaks+=("$peak")
done

# The processor time a run takes that ends after its first frame (start-up, one frame and
# the shutdown): unlike the times above, hardly changed by other work on the machine.
cpu=$( { VORNPLAYER_REPORT_FIRST_FRAME=0 SDL_AUDIODRIVER=dummy /usr/bin/time -f "cpu %U %S" "$player" --frames 1 "$game" >/dev/null; } 2>&1 | awk '/^cpu / {printf "%d", ($2 + $3) * 1000}')
echo "processor time of a run ending after its first frame: ${cpu} ms (user + system)"

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
first_median=$(median "${firsts[@]}")
peak_median=$(median "${peaks[@]}")
echo "median: first frame after ${first_median} ms (target 50), peak RSS ${peak_median} MiB (target 45)"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
status=0
if [ "$first_median" -gt 50 ]; then echo "first frame: over the 50 ms target"; status=1; fi
if [ "$peak_median" != "?" ] && [ "$peak_median" -ge 45 ]; then echo "peak RSS: over the 45 MiB target"; status=1; fi
[ "$strict" = 1 ] && exit "$status"
exit 0
