# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Starting, waiting for and stopping private MariaDB servers, sourced by scripts/testdb,
# scripts/testcluster, scripts/demo and scripts/bench:
#
#   . "$here/scripts/lib/mariadb.sh"
#
# A server keeps its files in a folder of its own and listens on loopback; root reaches it
# through its socket. The queue service is loaded into DESK_DB_NAME with the desk account
# DESK_DB_USER / DESK_DB_PASSWORD (the defaults below are the tests' own).

mariadb_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

DESK_DB_NAME=${DESK_DB_NAME:-antrian}
DESK_DB_USER=${DESK_DB_USER:-adminloket}
DESK_DB_PASSWORD=${DESK_DB_PASSWORD:-desk-test-password}

# mariadbd and mariadb-install-db refuse to run as root unless told to.
mariadb_user_option=()
[ "$(id -u)" = 0 ] && mariadb_user_option=(--user=root)

# mariadb_client SOCKET [OPTION...]: the command-line client, as root through SOCKET.
mariadb_client() {
    local sock=$1
    shift
    mariadb --no-defaults --protocol=socket -S "$sock" -u root --abort-source-on-error "$@"
}

# mariadb_answers SOCKET: true when the server behind SOCKET answers a query.
mariadb_answers() {
    [ -S "$1" ] && mariadb_client "$1" -e 'SELECT 1' >/dev/null 2>&1
}

# mariadb_alive PID: true while the process runs. A killed server nobody has reaped yet is
# a zombie: it counts as gone.
mariadb_alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

# mariadb_running PIDFILE: true when the server that wrote PIDFILE runs.
mariadb_running() {
    [ -f "$1" ] && mariadb_alive "$(cat "$1")"
}

# mariadb_port_free PORT [ADDRESS...]: true when nothing listens on PORT at any of the
# addresses (127.0.0.1 when none is given).
mariadb_port_free() {
    local port=$1 a
    shift
    [ $# -gt 0 ] || set -- 127.0.0.1
    for a in "$@"; do
        (exec 3<>"/dev/tcp/$a/$port") 2>/dev/null && return 1
    done
    return 0
}

# mariadb_install DATADIR TMPDIR LOG: creates the system tables in DATADIR, root allowed
# through the socket only; on a failure prints LOG and is false.
mariadb_install() {
    mariadb-install-db --no-defaults --datadir="$1" --tmpdir="$2" "${mariadb_user_option[@]}" \
        --auth-root-authentication-method=socket --skip-test-db >"$3" 2>&1 || {
        cat "$3" >&2
        return 1
    }
}

# mariadb_wait PID TENTHS COMMAND...: waits until COMMAND succeeds, for the server PID that
# was just started, checking every tenth of a second. False when the server ends first or
# after TENTHS tries; the server is then killed.
mariadb_wait() {
    local pid=$1 tries=$2 i
    shift 2
    for ((i = 0; i < tries; i++)); do
        "$@" && return 0
        mariadb_alive "$pid" || return 1
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    return 1
}

# mariadb_stop PIDFILE TENTHS: asks the server of PIDFILE to shut down and gives it TENTHS
# tenths of a second before it is killed outright.
mariadb_stop() {
    mariadb_running "$1" || return 0
    local pid i
    pid=$(cat "$1")
    kill "$pid" 2>/dev/null || true
    for ((i = 0; i < $2; i++)); do
        mariadb_alive "$pid" || return 0
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
}

# mariadb_load SOCKET: creates DESK_DB_NAME and loads the queue service (server/schema.sql,
# server/procedures.sql) and the desk account (server/desk_account.sql) into it. root, which
# takes tickets for the simulated visitors and sets up the tests through the procedures, is
# listed as an account of every tenant: on these private servers only, never in an office.
mariadb_load() {
    local sock=$1 f
    mariadb_client "$sock" -e "CREATE DATABASE IF NOT EXISTS \`$DESK_DB_NAME\` CHARACTER SET utf8mb4"
    for f in schema.sql procedures.sql; do
        [ -f "$mariadb_repo/server/$f" ] && mariadb_client "$sock" "$DESK_DB_NAME" <"$mariadb_repo/server/$f"
    done
    if [ -f "$mariadb_repo/server/desk_account.sql" ]; then
        mariadb_client "$sock" "$DESK_DB_NAME" -e "SET @desk_user='$DESK_DB_USER', @desk_host='%', \
            @desk_password='$DESK_DB_PASSWORD', @desk_database='$DESK_DB_NAME'; \
            SOURCE $mariadb_repo/server/desk_account.sql;"
        mariadb_client "$sock" "$DESK_DB_NAME" -e \
            "INSERT IGNORE INTO desk_account_tenant (db_user, tenant_id) VALUES ('root', '')"
    fi
}
