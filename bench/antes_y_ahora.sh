#!/usr/bin/env bash
# Runs a benchmark program built elsewhere (the engine before a change) and then this tree's,
# with the same arguments, against the one server scripts/bench started, printing the load
# average before each:
#   ZEL_BENCH_ENVOLTURA="bench/antes_y_ahora.sh <program before>" scripts/bench <program> [args]
set -euo pipefail
antes="$1"
shift
echo "== antes: $antes (carga $(cut -d' ' -f1-3 /proc/loadavg))"
"$antes" "${@:2}"
echo "== ahora: $1 (carga $(cut -d' ' -f1-3 /proc/loadavg))"
"$@"
echo "== fin (carga $(cut -d' ' -f1-3 /proc/loadavg))"
