#!/usr/bin/env bash
# The whole-site jobs on a generated document: open (show), export (root, SUB Items), the
# spreadsheet export (comma-separated and workbook) and save-as, each as a ratio to reading the same bytes (wc -l) in the same run and with its peak
# memory as a multiple of the file size; gzip -1 of the same bytes is a second yardstick (a
# program that does real work on every byte).
#   RUNS=3 bench/whole_site.sh [BUILD_DIR] [OBJECTS BLOCKS FUSES MEASUREMENTS_PER_FUSE LIMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TESSARO_HOME="$work/home"
"$build"/bin/generate_site "$work/site.TSR" "$@" >/dev/null
size=$(stat -c %s "$work/site.TSR")

runs=${RUNS:-3}

# CPU seconds (user + system) and peak resident KB of one command: the least CPU of $runs runs
# (a busy machine only ever adds time) and the largest peak.
measure() {
    local best="" peak=0
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
        read -r cpu kb < <(awk '{ printf "%.3f %d\n", $1 + $2, $3 }' "$work/time")
        if [ -z "$best" ] || awk -v a="$cpu" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$cpu; fi
        [ "$kb" -gt "$peak" ] && peak=$kb
    done
    echo "$best $peak"
}
# Reading the bytes takes less than the timer's resolution once: twenty passes in one run.
read_twenty() { for ((k = 0; k < 20; k++)); do wc -l "$1"; done; }
export -f read_twenty
read -r twenty _ < <(measure bash -c 'read_twenty "$0"' "$work/site.TSR")
base=$(awk -v t="$twenty" 'BEGIN { b = t / 20; print (b < 0.001 ? 0.001 : b) }')
read -r gzip _ < <(measure sh -c 'gzip -1 -c "$0" >/dev/null' "$work/site.TSR")
awk -v s="$size" -v b="$base" -v g="$gzip" 'BEGIN {
    printf "document: %.1f MB; reading it (wc -l): %.3f s CPU; gzip -1: %.3f s CPU\n", s / 1e6, b, g }'
printf "%-10s %9s %9s %9s %11s %12s\n" job "CPU s" "x wc -l" "x gzip" "peak MB" "x file size"
for job in show export sheet-csv sheet-xlsx save-as; do
    case $job in
        show) command=("$build"/bin/tessaro-cli show "$work/site.TSR") ;;
        export) command=("$build"/bin/tessaro-cli export "$work/site.TSR" -o "$work/out.txt") ;;
        sheet-csv) command=("$build"/bin/tessaro-cli export-sheet "$work/site.TSR" -o "$work/out.csv") ;;
        sheet-xlsx) command=("$build"/bin/tessaro-cli export-sheet "$work/site.TSR" -o "$work/out.xlsx") ;;
        save-as) command=("$build"/bin/tessaro-cli save-as "$work/site.TSR" "$work/copy.TSR") ;;
    esac
    read -r cpu peak < <(measure "${command[@]}")
    awk -v j="$job" -v c="$cpu" -v b="$base" -v g="$gzip" -v p="$peak" -v s="$size" \
        'BEGIN { printf "%-10s %9.3f %9.1f %9.1f %11.1f %12.2f\n", j, c, c / b, c / g, p / 1024, p * 1024 / s }'
done

# The desktop program on the same document (offscreen), when it was built.
if [ -x "$build/bin/open_site_timing" ]; then
    QT_QPA_PLATFORM=offscreen "$build"/bin/open_site_timing "$work/site.TSR" 2>/dev/null
fi
