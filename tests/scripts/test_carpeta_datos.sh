#!/usr/bin/env bash
# scripts/run's data folder: $ZEL_HOME when set, else the per-user data folder; never inside the
# build folder.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"

TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
fallo() { echo "FALLO: $*" >&2; exit 1; }

got="$(unset ZEL_HOME; HOME="$TMP/casa" XDG_DATA_HOME= zel_data_home)"
[ "$got" = "$(cd "$TMP/casa/.local/share/TEZMO/ZEL" && pwd -P)" ] || fallo "por omisión: $got"

got="$(unset ZEL_HOME; XDG_DATA_HOME="$TMP/xdg" zel_data_home)"
[ "$got" = "$(cd "$TMP/xdg/TEZMO/ZEL" && pwd -P)" ] || fallo "XDG_DATA_HOME: $got"

got="$(ZEL_HOME="$TMP/estacion" zel_data_home)"
[ "$got" = "$(cd "$TMP/estacion" && pwd -P)" ] || fallo "ZEL_HOME: $got"

if ZEL_HOME="$ZEL_ROOT/build/run/bin" zel_data_home >/dev/null 2>"$TMP/err"; then
  fallo "aceptó una carpeta dentro de build"
fi
grep -q "carpeta de compilación" "$TMP/err" || fallo "sin mensaje: $(cat "$TMP/err")"

# scripts/run takes its folder from here, not from the build.
grep -q 'ZEL_HOME="$(zel_data_home)"' "$ZEL_ROOT/scripts/run" || fallo "scripts/run no usa zel_data_home"
! grep -q 'ZEL_HOME:-$BUILD' "$ZEL_ROOT/scripts/run" || fallo "scripts/run aún usa la carpeta de compilación"
echo "ok"
