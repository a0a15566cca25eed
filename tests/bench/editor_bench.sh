#!/usr/bin/env bash
# The editor's figures on the host's GUI thread, through vsthost's editor mode on a private
# virtual display: opening the editor (effEditOpen, the first idle pass and the window messages
# waiting then, which draw it all), an idle pass with nothing to redraw, and an idle pass that
# redraws one knob and its value field (In.Gain moved). Natively with X11 and, when the 64-bit
# Windows build is there, under Wine; at each scale of SCALES (default "1 1.5 2"), which the host
# tells the editor before it opens.
# Each figure is the mean of its runs, wall time and the GUI thread's processor time, and of
# those means the median of RUNS processes (default 3: other work on the machine makes single
# processes stray). A last table sets each scale's figures against those at 1x.
#   tests/bench/editor_bench.sh [OPENS [PASSES]]
# NATIVE_BUILD and WIN64_BUILD name other build folders than build/native and build/win64.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
opens=${1:-20}
passes=${2:-500}
read -r -a scales <<<"${SCALES:-1 1.5 2}"
runs=${RUNS:-3}
native_build=${NATIVE_BUILD:-$ROOT/build/native}
win64_build=${WIN64_BUILD:-$ROOT/build/win64}
in_gain=9
display=$ROOT/tests/support/with_virtual_display.sh
# Wide enough for the editor at 2x.
export XVFB_SCREEN=${XVFB_SCREEN:-1600x1024x24}

# One process's six means on a line; nothing when the editor did not run.
measure_once() {
    printf 'measure open %d\nmeasure idle %d\nmeasure redraw %d %d\nquit\n' \
        "$opens" "$passes" "$passes" "$in_gain" | "$display" "$@" 2>/dev/null | tr -d "\r" |
        awk '/^ok [0-9.]+ [0-9.]+$/ { figures = figures " " $2 " " $3; ++n }
             END { if (n == 3) print figures }'
}

# One row: the label and the medians of the six means, or the label alone when the editor did
# not run.
measure() {
    local label=$1
    shift
    for ((run = 0; run < runs; ++run)); do
        measure_once "$@"
    done | awk -v label="$label" '
        { for (i = 1; i <= 6; ++i) column[i, NR] = $i }
        END {
            row = label
            for (i = 1; i <= 6 && NR > 0; ++i) {
                for (a = 1; a <= NR; ++a)
                    for (b = a + 1; b <= NR; ++b)
                        if (column[i, b] < column[i, a]) {
                            t = column[i, a]; column[i, a] = column[i, b]; column[i, b] = t
                        }
                row = row " " (NR % 2 ? column[i, (NR + 1) / 2] \
                                      : (column[i, NR / 2] + column[i, NR / 2 + 1]) / 2)
            }
            print row
        }'
}

rows=()
if [[ -x $native_build/tools/vsthost/vsthost ]]; then
    for scale in "${scales[@]}"; do
        rows+=("$(measure "X11 ${scale}x" "$native_build/tools/vsthost/vsthost" --editor \
            --scale "$scale" "$native_build/plugins/QRV_BrambleCascader.so")")
    done
fi
if [[ -f $win64_build/tools/vsthost/vsthost.exe && -x $win64_build/wine-run.sh ]]; then
    for scale in "${scales[@]}"; do
        rows+=("$(WINEPREFIX=$win64_build/wineprefix measure "Wine ${scale}x" \
            "$win64_build/wine-run.sh" "$win64_build/tools/vsthost/vsthost.exe" --editor \
            --scale "$scale" "Z:$win64_build/plugins/QRV_BrambleCascader.dll")")
    done
fi

printf '%s\n' "${rows[@]}" | awk '
    BEGIN {
        format = "%-10s %12s %11s %11s %10s %12s %11s\n"
        printf format, "", "open wall", "open cpu", "idle wall", "idle cpu", "redraw wall", \
               "redraw cpu"
        printf format, "", "(us)", "(us)", "(us)", "(us)", "(us)", "(us)"
    }
    {
        label = $1 " " $2
        order[++n] = label
        if (NF < 8) { printf "%-10s (no figures: the editor did not run)\n", label; next }
        printf "%-10s %12.0f %11.0f %11.1f %10.1f %12.0f %11.0f\n", label, $3, $4, $5, $6, $7, $8
        for (i = 3; i <= 8; ++i) figure[label, i] = $i
    }
    END {
        printf "\nagainst 1x\n"
        for (k = 1; k <= n; ++k) {
            split(order[k], part, " ")
            base = part[1] " 1x"
            if (order[k] == base || !((order[k], 3) in figure) || !((base, 3) in figure)) continue
            for (i = 3; i <= 8; ++i)
                ratio[i] = figure[base, i] > 0 ? \
                           sprintf("%.2fx", figure[order[k], i] / figure[base, i]) : "-"
            printf format, order[k], ratio[3], ratio[4], ratio[5], ratio[6], ratio[7], ratio[8]
        }
    }'
