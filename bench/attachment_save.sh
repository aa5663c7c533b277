#!/usr/bin/env bash
# Peak memory and time of saving a document whose attachment folder holds many files, every one
# of which has to follow its item's new ID: save-as in place (the files are renamed) and to
# another folder (the files are copied). Peak memory is given against the folder's listing (the
# bytes of its file names, as `ls` prints them).
#   bench/attachment_save.sh [BUILD_DIR] [FILES]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
files=${2:-400000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TESSARO_HOME="$work/home"

# One Object holding one Block per file; the IDs in the file are twice the positions, so that a
# save gives every item a new ID and every file a new name.
make_site() {
    local folder=$1
    mkdir -p "$folder/.Site.TSR_data"
    awk -v n="$files" -v out="$folder/Site.TSR" 'BEGIN {
        printf "Version: 7\r\n$InstrumentData%%\r\n------\r\n$HeaderOperator%%\r\n------\r\n" > out
        printf "$HeaderInstrData%%\r\n------\r\n$EndTableData%%\r\n0\r\n0\r\n0\r\n------\r\n" > out
        printf "$ReportComments%%\r\n------\r\n$StructureItems%%\r\n" > out
        printf "ID: 2\r\nPID: -1\r\nBID: -1\r\nName: Site\r\nType: 1\r\n----------2\r\n" > out
        for (i = 2; i <= n + 1; i++) {
            printf "ID: %d\r\nPID: 2\r\nBID: %d\r\nName: Board %d\r\nType: 2\r\n----------%d\r\n",
                2 * i, i == 2 ? -1 : 2 * (i - 1), i, 2 * i > out
        }
    }'
    (cd "$folder/.Site.TSR_data" &&
        awk -v n="$files" 'BEGIN { for (i = 2; i <= n + 1; i++)
            printf "Board %d_%d_inspection photo of the board.jpg\n", i, 2 * i }' |
        tr '\n' '\0' | xargs -0 touch)
}

measure() {
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || {
        cat "$work/err" >&2
        return 1
    }
    read -r seconds kb <"$work/time"
    echo "$seconds $kb"
}

make_site "$work/a"
listing=$(ls "$work/a/.Site.TSR_data" | wc -c)
printf "%d attachment files, listing %.1f MB\n" "$files" "$(awk -v l="$listing" 'BEGIN { print l / 1e6 }')"
printf "%-22s %9s %9s %11s\n" job "seconds" "peak MB" "x listing"
report() {
    awk -v j="$1" -v s="$2" -v k="$3" -v l="$listing" \
        'BEGIN { printf "%-22s %9.2f %9.1f %11.2f\n", j, s, k / 1024, k * 1024 / l }'
}
mkdir -p "$work/b" "$work/plain"
# The same document without attachment folder: what the document itself takes.
cp "$work/a/Site.TSR" "$work/plain/Site.TSR"
read -r seconds kb < <(measure "$build"/bin/tessaro-cli save-as "$work/plain/Site.TSR" "$work/plain/Copy.TSR")
report "no attachments" "$seconds" "$kb"
read -r seconds kb < <(measure "$build"/bin/tessaro-cli save-as "$work/a/Site.TSR" "$work/b/Site.TSR")
report "save-as elsewhere" "$seconds" "$kb"
read -r seconds kb < <(measure "$build"/bin/tessaro-cli save-as "$work/a/Site.TSR" "$work/a/Site.TSR")
report "save in place" "$seconds" "$kb"
