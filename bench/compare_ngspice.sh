#!/bin/sh
# Runs the circuits of bench/sim_cases_bench.cpp in the engine and, when
# ngspice is installed, in ngspice with the same netlist, the same method and
# the same 1 us step for 10,000 steps, each as a process of its own, and
# prints the points both took, their whole-process wall times, ngspice time /
# our time (above 1: ours is faster), the peak memory of both and the growth
# exponent of the time with the ladder's size. Then the times of reading a
# 2,000-part circuit file once and five times in one process.
#
#   bench/compare_ngspice.sh [--install] [build-dir]   (default: build/release)
#
# --install installs ngspice (and GNU time, for the peak memory) when they are
# missing; `make bench` passes it. The tests never need either.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
install=0
if [ "$1" = --install ]; then
    install=1
    shift
fi
build="${1:-$root/build/release}"
cases_bin="$build/bench/sim_cases_bench"
read_bin="$build/bench/read_circuit_bench"
[ -x "$cases_bin" ] || { echo "no $cases_bin: build the target sim_cases_bench first" >&2; exit 1; }
steps=10000

if [ $install = 1 ]; then
    need=""
    command -v ngspice >/dev/null || need="$need ngspice"
    [ -x /usr/bin/time ] || need="$need time"
    if [ -n "$need" ]; then
        if [ "$(id -u)" -eq 0 ]; then
            echo "installing:$need"
            DEBIAN_FRONTEND=noninteractive apt-get update -qq
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need >/dev/null
        else
            echo "missing packages (install them as root):$need" >&2
        fi
    fi
fi
have_spice=0
command -v ngspice >/dev/null && have_spice=1
have_time=0
[ -x /usr/bin/time ] && have_time=1

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

# Runs a command; sets ms (wall time), kb (peak resident memory, "-"
# without GNU time) and rc (its exit status). Its output goes to $work/out.
measure() {
    t0=$(now_ns)
    rc=0
    if [ $have_time = 1 ]; then
        /usr/bin/time -f '%M' -o "$work/rss" "$@" >"$work/out" 2>&1 || rc=$?
        kb=$(tail -n 1 "$work/rss")
    else
        "$@" >"$work/out" 2>&1 || rc=$?
        kb=-
    fi
    t1=$(now_ns)
    ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')
}

# The netlists: a 1 kHz sine of 1 V RMS, trapezoidal rule, 1 us steps.
# Temperature and gmin as the engine's junctions have them (Vt = 25 mV).
spice_tail() {
    echo ".options temp=16.96306 tnom=16.96306 gmin=1e-14 method=trap maxord=2"
    echo ".tran 1u $((steps / 1000))m 0 1u"
    echo ".control"
    echo "run"
    echo "rusage all"
    echo ".endc"
    echo ".end"
}
ladder_cir() {
    n=$1
    echo "* RC ladder of $n sections"
    echo "V1 n0 0 SIN(0 1.4142135623730951 1k)"
    awk -v n="$n" 'BEGIN { for (i = 1; i <= n; i++) printf "R%d n%d n%d 100\nC%d n%d 0 100n\n", i, i - 1, i, i, i }'
    spice_tail
}
grid_cir() {
    k=$1
    echo "* RC grid of $k x $k nodes"
    echo "V1 n0 0 SIN(0 1.4142135623730951 1k)"
    awk -v k="$k" 'BEGIN {
        for (r = 0; r < k; r++) for (c = 0; c < k; c++) {
            i = r * k + c
            if (c + 1 < k) printf "RH%d n%d n%d 100\n", i, i, i + 1
            if (r + 1 < k) printf "RV%d n%d n%d 100\n", i, i, i + k
            if (i != 0) printf "C%d n%d 0 100n\n", i, i
        } }'
    spice_tail
}
transistors_cir() {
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
    spice_tail
}

printf "%-16s %8s %8s %10s %10s %7s %9s %9s\n" circuit "points" "ngspice" "ours ms" "ngspice ms" ratio "ours MB" "ngspice MB"
: >"$work/fit"
for case in "ladder 10" "ladder 50" "ladder 200" "ladder 500" "ladder 1000" "grid 20" "grid 40" "transistors 10"; do
    set -- $case
    name="$1 $2"
    [ "$1" = grid ] && name="grid $2x$2"
    [ "$1" = transistors ] && name="ten transistors"
    measure "$cases_bin" --run "$1" "$2" "$steps"
    if [ $rc != 0 ]; then
        printf "%-16s the engine's run failed: %s\n" "$name" "$(cat "$work/out")"
        continue
    fi
    e_points=$(awk '/^points/ { print $2 }' "$work/out")
    e_ms=$ms
    e_kb=$kb
    s_points=-
    s_ms=-
    s_kb=-
    ratio=-
    if [ $have_spice = 1 ]; then
        "${1}_cir" "$2" >"$work/case.cir"
        # ngspice -b ends with status 1 even after a good run: its point
        # count says whether the analysis ran.
        measure ngspice -b "$work/case.cir"
        s_points=$(awk '/Accepted timepoints/ { print $NF }' "$work/out")
        if [ -n "$s_points" ]; then
            s_ms=$ms
            s_kb=$kb
            ratio=$(awk -v e="$e_ms" -v s="$s_ms" 'BEGIN { printf "%.2f", s / e }')
        fi
    fi
    mb() { [ "$1" = - ] && echo - || awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
    printf "%-16s %8s %8s %10s %10s %7s %9s %9s\n" "$name" "$e_points" "${s_points:--}" "$e_ms" "$s_ms" \
        "$ratio" "$(mb "$e_kb")" "$(mb "$s_kb")"
    [ "$1" = ladder ] && [ "$2" -ge 50 ] && echo "$2 $e_ms $s_ms" >>"$work/fit"
done

# Least-squares slope of log(time) over log(N) for the ladders of 50 and more
# sections: the cost per step grows as N to that power.
awk '
    function slope(col,   i, sx, sy, sxx, sxy, n, x, y) {
        n = 0
        for (i = 1; i <= rows; i++) {
            if (v[i, col] == "-" || v[i, col] <= 0) continue
            x = log(v[i, 1]); y = log(v[i, col]); n++
            sx += x; sy += y; sxx += x * x; sxy += x * y
        }
        if (n < 2) return "-"
        return sprintf("%.2f", (n * sxy - sx * sy) / (n * sxx - sx * sx))
    }
    { rows++; v[rows, 1] = $1; v[rows, 2] = $2; v[rows, 3] = $3 }
    END { printf "growth of the ladder time with N (N = 50 .. 1000): ours N^%s, ngspice N^%s\n", slope(2), slope(3) }
' "$work/fit"
[ $have_spice = 1 ] || echo "(ngspice is not installed: bench/compare_ngspice.sh --install installs it)"

if [ -x "$read_bin" ]; then
    "$read_bin" --times 2000 || echo "reading the generated circuit failed"
fi
