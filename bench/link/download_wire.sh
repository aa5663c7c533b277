#!/usr/bin/env bash
# The download is limited by the wire: with the simulated instrument pacing its bytes at the
# line rate, a download of a 200-result installation should take no more than 1.05 x (its
# bytes at 10 bits per byte + the waits the protocol prescribes), and the program should spend
# under 10 % of that time on the CPU.
#
#   bench/link/download_wire.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
work=$(mktemp -d)
trap 'kill "${sim:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
export TESSARO_HOME="$work/home"

# 200 results: one object, ten boards, twenty circuits each, one measurement per circuit.
scenario="$work/big.ini"
{
    echo "[instrument]"
    echo "model=VX13"; echo "class=70"; echo "model_text=VX 13"; echo "levels=4"
    echo "[records]"
    n=0
    for board in $(seq 1 10); do
        for circuit in $(seq 1 20); do
            n=$((n + 1))
            echo "$n=P2;4;1;1;$board;4;$circuit;5;0;0 | D;12.11.2026;09:$((circuit + 10)):00 | F;2;10;0;B;16A;0.4s;80;0.45;1.2k;0.9k;0.5k;0.3k"
        done
    done
} >"$scenario"

# The waits the flow prescribes around the transfer: 0.2 s before and 1 s after the wake-up,
# 0.5 s after the identification; the port settles 0.3 s when it closes.
prescribed_waits=2.0

for baud in 115200 9600; do
    "$build/bin/vxsim" --scenario "$scenario" --delay 0 --throttle "$baud" --link "$work/instrument" >/dev/null &
    sim=$!
    for _ in $(seq 1 50); do [ -e "$work/instrument" ] && break; sleep 0.1; done
    start=$(date +%s.%N)
    /usr/bin/time -o "$work/cpu" -f "%U %S" "$build/bin/tessaro-cli" download --port "$work/instrument" \
        --baud "$baud" --model VX13 -o "$work/out.TSR" --log "$work/link.log" >/dev/null 2>&1
    cpu=$(tail -1 "$work/cpu")
    end=$(date +%s.%N)
    kill "$sim"; wait "$sim" 2>/dev/null || true
    # Only the instrument's bytes are paced by the simulator; the program's requests pass the
    # pseudo-terminal at once, so they are left out of the wire time.
    bytes=$(awk '$2 == "<" { split($0, parts, "|"); h = parts[1]; sub(/^[^<]*< /, "", h); c += split(h, x, " ") } END { print c }' "$work/link.log")
    awk -v start="$start" -v end="$end" -v cpu="$cpu" -v bytes="$bytes" -v baud="$baud" -v waits="$prescribed_waits" 'BEGIN {
        split(cpu, c, " "); wall = end - start; wire = bytes * 10 / baud; limit = wire + waits;
        printf "%6d baud: %d bytes, wall %.2f s, wire %.2f s + waits %.2f s, ratio %.3f, CPU %.2f s (%.1f %%)\n",
               baud, bytes, wall, wire, waits, wall / limit, c[1] + c[2], 100 * (c[1] + c[2]) / wall }'
done
