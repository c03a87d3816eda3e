#!/usr/bin/env bash
# scripts/run builds the program alone, in its own folder, starts a private server when none
# answers (not for --version), and on every exit says whether the server is running and how to
# stop it. The build is a stand-in cmake (it records its arguments and leaves a program that
# records its own); the server is a real one.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"

TMP="$(mktemp -d)"
SOCK="$TMP/casa/mysql/mysqld.sock"
limpiar() {
  mariadb-admin --socket="$SOCK" -u "$(id -un)" shutdown >/dev/null 2>&1 || true
  rm -rf "$TMP"
}
trap limpiar EXIT
fallo() {
  echo "FALLO: $*" >&2
  [ -f "$TMP/salida" ] && cat "$TMP/salida" >&2
  exit 1
}

mkdir -p "$TMP/bin" "$TMP/casa"
cat > "$TMP/bin/cmake" <<'CMAKE'
#!/usr/bin/env bash
echo "$*" >> "$ZEL_PRUEBA/cmake.log"
anterior=""
for a in "$@"; do
  case "$anterior" in
    -B) mkdir -p "$a" && touch "$a/build.ninja" ;;
    --build)
      mkdir -p "$a/app"
      printf '#!/usr/bin/env bash\necho "$*" > "%s/zel.log"\n' "$ZEL_PRUEBA" > "$a/app/zel"
      chmod +x "$a/app/zel"
      ;;
  esac
  anterior="$a"
done
CMAKE
chmod +x "$TMP/bin/cmake"

PORT="$(zel_free_port)"
printf '[DB]\nPORT=%s\n' "$PORT" > "$TMP/casa/zel.ini"

correr() {
  ZEL_PRUEBA="$TMP" PATH="$TMP/bin:$PATH" ZEL_HOME="$TMP/casa" ZEL_RUN_BUILD_DIR="$TMP/build" \
    ZEL_JOBS=1 bash "$ZEL_ROOT/scripts/run" "$@" > "$TMP/salida" 2>&1 < /dev/null ||
    fallo "scripts/run $* terminó con error"
}

# Asking for the version starts no server, and says that none is running.
correr --version
[ "$(cat "$TMP/zel.log")" = "--version" ] || fallo "el programa no recibió --version"
! mariadb-admin --socket="$SOCK" -u "$(id -un)" ping >/dev/null 2>&1 || fallo "--version inició el servidor"
grep -q "No hay un servidor MariaDB privado en marcha" "$TMP/salida" || fallo "--version no dijo que no hay servidor"

correr --uno dos

# Only the program, in the folder given, with tests and benchmarks left out.
grep -q -- "--build $TMP/build .*--target zel" "$TMP/cmake.log" || fallo "no construyó sólo zel: $(cat "$TMP/cmake.log")"
grep -q -- "-DZEL_BUILD_TESTS=OFF" "$TMP/cmake.log" || fallo "configuró las pruebas"
grep -q -- "-DZEL_BUILD_BENCH=OFF" "$TMP/cmake.log" || fallo "configuró los benchmarks"
[ "$(cat "$TMP/zel.log")" = "--uno dos" ] || fallo "el programa no recibió sus argumentos"
# The tests' build folder is not the program's.
grep -q 'ZEL_BUILD_DIR:-$ZEL_ROOT/build/run' "$ZEL_ROOT/scripts/run" && fallo "comparte ZEL_BUILD_DIR con las pruebas"

# The server it started still answers, and the message says how to stop it.
grep -q "sigue en marcha" "$TMP/salida" || fallo "no dijo que el servidor sigue en marcha"
mariadb-admin --socket="$SOCK" -u "$(id -un)" ping >/dev/null 2>&1 || fallo "el servidor no responde"
# A run that finds the server already running says so too.
correr
grep -q "sigue en marcha" "$TMP/salida" || fallo "la segunda corrida no dijo que el servidor sigue en marcha"
detener="$(sed -n 's/^Para detenerlo: //p' "$TMP/salida")"
[ -n "$detener" ] || fallo "no dijo cómo detener el servidor"
bash -c "$detener"
for _ in $(seq 1 40); do
  mariadb-admin --socket="$SOCK" -u "$(id -un)" ping >/dev/null 2>&1 || break
  sleep 0.25
done
! mariadb-admin --socket="$SOCK" -u "$(id -un)" ping >/dev/null 2>&1 || fallo "la orden dada no detuvo el servidor"
echo "ok"
