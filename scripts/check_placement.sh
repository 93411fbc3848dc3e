#!/bin/bash
# Runs Zellom under a real window manager (Xvfb + openbox) several times, closing it each
# time with Alt+F4, and prints the placement it stored after each run. A window that keeps
# its place and size prints the same line every time.
#   scripts/check_placement.sh [ZELLOM_BINARY] [RUNS]
set -euo pipefail
binary=${1:-build/bin/zellom}
runs=${2:-3}
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done
work=$(mktemp -d /tmp/zellom-placement.XXXXXX)
cp "$binary" "$work/zellom"
display=:$((90 + RANDOM % 500))
while [ -e "/tmp/.X11-unix/X${display#:}" ]; do display=:$((90 + RANDOM % 500)); done
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp &
xvfb=$!
trap 'kill $openbox $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
DISPLAY=$display openbox &
openbox=$!
sleep 1
printf '[All]\nLeft=300\nTop=150\nWidth=800\nHeight=500\n' > "$work/zellom.ini"
for ((run = 1; run <= runs; ++run)); do
  DISPLAY=$display "$work/zellom" &
  program=$!
  window=$(DISPLAY=$display xdotool search --sync --onlyvisible --name "Zellom" | head -1)
  sleep 1
  DISPLAY=$display xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
  wait $program
  echo "run $run: $(grep -E '^(Left|Top|Width|Height)=' "$work/zellom.ini" | tr '\n' ' ')"
done
