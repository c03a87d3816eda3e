# Shared by scripts/test, scripts/run and scripts/bench. Source it; do not run it.

ZEL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ZEL_ROOT}"

# The program's data folder for scripts/run (INI file, logs, the private server's databases):
# $ZEL_HOME when set, else the per-user data folder. Never inside a build folder, which a clean
# removes with everything in it.
zel_data_home() {
  local home="${ZEL_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/TEZMO/ZEL}"
  mkdir -p "$home"
  home="$(cd "$home" && pwd -P)"
  local build; build="$(mkdir -p "$ZEL_ROOT/build" && cd "$ZEL_ROOT/build" && pwd -P)"
  case "$home/" in
    "$build"/*)
      echo "La carpeta de datos \"$home\" está dentro de la carpeta de compilación; elija otra con ZEL_HOME" >&2
      return 1
      ;;
  esac
  echo "$home"
}

# Parallel jobs for builds and tests: $ZEL_JOBS when set, else every processor.
zel_jobs() {
  echo "${ZEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}

# zel_configure <build-dir> <build-type> [extra cmake args...]
zel_configure() {
  local dir="$1" type="$2"; shift 2
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ZEL_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
  elif [ $# -gt 0 ]; then
    cmake "$dir" "$@" >/dev/null
  fi
}

# zel_build <build-dir> <build-type> [extra cmake args...]: builds everything.
zel_build() {
  zel_configure "$@"
  cmake --build "$1" -j "$(zel_jobs)"
}

# zel_build_target <build-dir> <build-type> <target> [extra cmake args...]: builds one target
# and what it needs.
zel_build_target() {
  local dir="$1" type="$2" target="$3"; shift 3
  zel_configure "$dir" "$type" "$@"
  cmake --build "$dir" -j "$(zel_jobs)" --target "$target"
}

# A private MariaDB server.
# zel_db_start <data-dir> <port> <socket>: creates the data folder when new
# (lower_case_table_names=1), starts the server on loopback, waits for it and makes sure the
# program's account exists. Sets ZEL_DB_PIDFILE.
zel_db_start() {
  local data="$1" port="$2" sock="$3"
  local me; me="$(id -un)"
  local cnf="$data.cnf"
  mkdir -p "$(dirname "$data")" "$data.tmp"
  # A private tmpdir: servers in other PID namespaces may share /tmp and reuse the same
  # temporary file names ("#sql-temptable-<pid>-..."), removing each other's files.
  cat > "$cnf" <<CNF
[mariadbd]
datadir=$data
port=$port
socket=$sock
bind-address=127.0.0.1
lower_case_table_names=1
pid-file=$data.pid
tmpdir=$data.tmp
log-error=$data.err
skip-name-resolve
character-set-server=utf8mb3
collation-server=utf8mb3_general_ci
innodb_buffer_pool_size=64M
innodb_log_file_size=16M
max_connections=500
key_buffer_size=64M
CNF
  # Extra server settings, one per line (scripts/bench turns performance_schema on with it).
  if [ -n "${ZEL_DB_CNF_EXTRA:-}" ]; then
    printf '%s\n' "$ZEL_DB_CNF_EXTRA" >> "$cnf"
  fi
  if [ ! -d "$data/mysql" ]; then
    mariadb-install-db --defaults-file="$cnf" --user="$me" --auth-root-authentication-method=socket \
      --skip-test-db >"$data.install.log" 2>&1 || { cat "$data.install.log"; return 1; }
  fi
  ZEL_DB_PIDFILE="$data.pid"
  setsid mariadbd --defaults-file="$cnf" --user="$me" >/dev/null 2>&1 &
  local i
  for i in $(seq 1 120); do
    if mariadb-admin --socket="$sock" -u "$me" ping >/dev/null 2>&1; then break; fi
    sleep 0.5
  done
  if ! mariadb-admin --socket="$sock" -u "$me" ping >/dev/null 2>&1; then
    echo "No se pudo iniciar el servidor MariaDB (vea $data.err)" >&2
    tail -20 "$data.err" >&2 || true
    return 1
  fi
  local user="${ZEL_DB_USER:-tezmo}" pass="${ZEL_DB_PASSWORD:-14abr63}"
  mariadb --socket="$sock" -u "$me" <<SQL
CREATE USER IF NOT EXISTS '$user'@'localhost' IDENTIFIED BY '$pass';
CREATE USER IF NOT EXISTS '$user'@'127.0.0.1' IDENTIFIED BY '$pass';
GRANT ALL PRIVILEGES ON *.* TO '$user'@'localhost' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$user'@'127.0.0.1' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
}

zel_db_stop() {
  local sock="$1"
  mariadb-admin --socket="$sock" -u "$(id -un)" shutdown >/dev/null 2>&1 || true
  if [ -n "${ZEL_DB_PIDFILE:-}" ] && [ -f "$ZEL_DB_PIDFILE" ]; then
    kill "$(cat "$ZEL_DB_PIDFILE")" >/dev/null 2>&1 || true
  fi
}

zel_free_port() {
  python3 - <<'PY' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}
