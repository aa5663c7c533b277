#!/usr/bin/env bash
# The whole-site jobs on a generated document: open (show), export (root, SUB Items) and
# save-as, each as a ratio to reading the same bytes (wc -l) in the same run and with its peak
# memory as a multiple of the file size.
#   bench/whole_site.sh [BUILD_DIR] [OBJECTS BLOCKS FUSES MEASUREMENTS_PER_FUSE LIMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TESSARO_HOME="$work/home"
"$build"/bin/generate_site "$work/site.TSR" "$@" >/dev/null
size=$(stat -c %s "$work/site.TSR")

# CPU seconds (user + system) and peak resident KB of one command.
measure() {
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
    awk '{ printf "%.3f %d\n", $1 + $2, $3 }' "$work/time"
}
read -r base _ < <(measure wc -l "$work/site.TSR")
base=$(awk -v b="$base" 'BEGIN { print (b < 0.001 ? 0.001 : b) }')
awk -v s="$size" -v b="$base" 'BEGIN { printf "document: %.1f MB; reading it (wc -l): %.3f s CPU\n", s / 1e6, b }'
printf "%-10s %9s %9s %11s %12s\n" job "CPU s" "x wc -l" "peak MB" "x file size"
for job in show export save-as; do
    case $job in
        show) command=("$build"/bin/tessaro-cli show "$work/site.TSR") ;;
        export) command=("$build"/bin/tessaro-cli export "$work/site.TSR" -o "$work/out.txt") ;;
        save-as) command=("$build"/bin/tessaro-cli save-as "$work/site.TSR" "$work/copy.TSR") ;;
    esac
    read -r cpu peak < <(measure "${command[@]}")
    awk -v j="$job" -v c="$cpu" -v b="$base" -v p="$peak" -v s="$size" \
        'BEGIN { printf "%-10s %9.3f %9.1f %11.1f %12.2f\n", j, c, c / b, p / 1024, p * 1024 / s }'
done

# The desktop program on the same document (offscreen), when it was built.
if [ -x "$build/bin/open_site_timing" ]; then
    QT_QPA_PLATFORM=offscreen "$build"/bin/open_site_timing "$work/site.TSR" 2>/dev/null
fi
