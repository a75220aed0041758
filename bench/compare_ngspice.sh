#!/bin/sh
# Times the transient analysis of bench/transient_bench.cpp's circuits in the
# engine and, when ngspice is installed, in ngspice on the same circuits with
# the same method and step, and prints simulated time points per second of
# both and their ratio.
#
#   bench/compare_ngspice.sh [build-dir]     (default: build/release, where make bench builds)
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
bench="$build/bench/transient_bench"
[ -x "$bench" ] || { echo "no $bench: build the target transient_bench first" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$bench" --benchmark_format=csv --benchmark_counters_tabular=true 2>/dev/null >"$work/engine.csv"
# name,iterations,real_time,cpu_time,time_unit,bytes_per_point,points_per_s,...
engine_rate() {
    awk -F, -v n="\"$1\"" '
        NR == 1 { for (i = 1; i <= NF; i++) if ($i == "\"points_per_s\"" || $i == "points_per_s") c = i; next }
        $1 == n { print $c }' "$work/engine.csv"
}

# The same circuits as netlists: 1 kHz sine of 1 V RMS, trapezoidal rule,
# 1 us steps; 50 ms simulated so that the timer's resolution does not matter.
ladder() {
    n=$1
    {
        echo "* RC ladder of $n sections"
        echo "V1 n0 0 SIN(0 1.4142135623730951 1k)"
        i=1
        while [ $i -le $n ]; do
            echo "R$i n$((i - 1)) n$i 1k"
            echo "C$i n$i 0 10n"
            i=$((i + 1))
        done
    } >"$work/ladder$n.cir"
}
transistors() {
    {
        echo "* ten common-emitter stages"
        echo "VCC vcc 0 12"
        echo "VIN src 0 SIN(0 0.014142135623730951 1k)"
        k=0
        while [ $k -lt 10 ]; do
            echo "CIN$k src b$k 10u"
            echo "R1$k vcc b$k 47k"
            echo "R2$k b$k 0 10k"
            echo "RC$k vcc c$k 4.7k"
            echo "RE$k e$k 0 1k"
            echo "Q$k c$k b$k e$k qmod"
            k=$((k + 1))
        done
        echo ".model qmod NPN(IS=1e-14 BF=100 BR=1)"
    } >"$work/transistors.cir"
}
spice_rate() {
    cir="$work/$1.cir"
    {
        echo ".options temp=16.96306 tnom=16.96306 gmin=1e-14 method=trap maxord=2"
        echo ".tran 1u 50m 0 1u"
        echo ".control"
        echo "run"
        echo "rusage all"
        echo ".endc"
        echo ".end"
    } >>"$cir"
    ngspice -b "$cir" 2>&1 | awk '
        /Accepted timepoints/ { p = $NF }
        /Transient analysis time/ { t = $NF }
        END { if (t > 0) printf "%.0f\n", p / t; else print "" }'
}

printf "%-20s %16s %16s %8s\n" circuit "engine points/s" "ngspice points/s" ratio
have_spice=0
command -v ngspice >/dev/null && have_spice=1
for case in "BM_RcLadder/10 ladder 10" "BM_RcLadder/50 ladder 50" "BM_RcLadder/200 ladder 200" \
            "BM_TenTransistors transistors"; do
    set -- $case
    e=$(engine_rate "$1")
    s=""
    if [ $have_spice = 1 ]; then
        if [ "$2" = ladder ]; then ladder "$3"; name="ladder$3"; else transistors; name=transistors; fi
        s=$(spice_rate "$name")
    fi
    if [ -n "$s" ] && [ -n "$e" ]; then
        r=$(awk -v e="$e" -v s="$s" 'BEGIN { printf "%.2f", e / s }')
    else
        r="-"
    fi
    printf "%-20s %16.0f %16s %8s\n" "$1" "$e" "${s:--}" "$r"
done
