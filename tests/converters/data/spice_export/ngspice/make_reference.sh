#!/bin/sh
# Regenerates the ngspice waveforms of the analog example circuits as the
# SPICE export writes them (ngspice makes this data only; neither the
# program nor its tests need it). Each example is exported by the driver
# (NAME.cir, kept beside its data), the lines ngspice does not take are
# left out, and ngspice runs it with the engine's junction thermal voltage
# (0.025 V), the trapezoidal rule and the engine's time step as the
# largest step, from the operating point. Every node voltage goes into
# NAME.ref.
#   SIMDRIVE=path/to/simdrive tests/converters/data/spice_export/ngspice/make_reference.sh
set -e
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../../../.." && pwd)
simdrive=${SIMDRIVE:-$top/build/release/tools/simdrive}
command -v ngspice >/dev/null || { echo "ngspice is not installed" >&2; exit 1; }
[ -x "$simdrive" ] || { echo "no driver at $simdrive (make build first)" >&2; exit 1; }
cd "$here"
# name, step, stop
for run in "rc_filter 10u 5m" "rectifier 10u 30m" "transistor_amplifier 2u 4m"; do
    set -- $run
    n=$1
    "$simdrive" --spice-out "$n.cir" "$top/examples/$n.ca4" 2>/dev/null
    grep -v '^\* Written ' "$n.cir" >"$n.tmp" && mv "$n.tmp" "$n.cir"
    deck=$(mktemp /tmp/vyr-ngspice-XXXXXX)
    grep -v -i -e '^\.END$' -e '^\.PRINT' -e '^\.PROBE' -e '^\.PARAM DUMMY' -e '^\.DC PARAM' \
        "$n.cir" >"$deck"
    cat >>"$deck" <<DECK
.options temp=16.96306 tnom=16.96306 gmin=1e-14 method=trap maxord=2 reltol=1e-4 abstol=1e-12 vntol=1e-7
.tran $2 $3 0 $2
.control
set wr_singlescale
set wr_vecnames
option numdgt=10
run
wrdata $here/$n.ref all
.endc
.end
DECK
    rm -f "$n.ref"
    # ngspice -b answers 1 even after a good run: the data file tells.
    ngspice -b "$deck" >"$n.log" 2>&1 || true
    rm -f "$deck"
    [ -s "$n.ref" ] || { cat "$n.log" >&2; exit 1; }
    rm -f "$n.log"
done
