#!/usr/bin/env bash
# Starts or stops a JACK server with the dummy backend for the MIDI tests; it needs no
# sound hardware. The server is stopped by its process id, never by name.
#   jack-test-server.sh start NAME PIDFILE   returns once clients can connect
#   jack-test-server.sh stop PIDFILE
# Every wait here is bounded in time rather than in rounds, so that a busy machine, on which
# each round takes longer, does not stretch it.
set -euo pipefail

# True while the process runs. A process that has ended but is not reaped yet (a zombie)
# has ended: the server started here is left to whoever adopts it when this script ends,
# and that may reap it only seconds later.
running() {
    local stat
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    stat=${stat##*) }
    [ "${stat:0:1}" != Z ] && [ "${stat:0:1}" != X ]
}

# Waits until the process has ended or SECONDS reaches the deadline; false if it still runs.
ended_by() {
    while running "$1"; do
        [ "$SECONDS" -lt "$2" ] || return 1
        sleep 0.05
    done
}

# True while any JACK server runs on the machine, of whoever started it.
any_server_running() {
    local comm pid
    for comm in /proc/[0-9]*/comm; do
        pid=${comm#/proc/}
        pid=${pid%/comm}
        if { read -r name_ <"$comm"; } 2>/dev/null && [ "$name_" = jackd ] && running "$pid"; then
            return 0
        fi
    done
    return 1
}

case "${1:-}" in
start)
    name=$2
    pidfile=$3
    log="${pidfile%.pid}.log"
    # Its own session, and no descriptor shared with the caller, so the test runner does
    # not wait on it. Long periods and a long client timeout, so that on a busy machine a
    # client that is late for a period is not thrown out; synchronous (-S), so the server
    # waits for a late client instead of running the period without it, which would lose
    # what was sent to it in that period.
    # A server killed by a test keeps its entry in JACK's registry of servers, which holds
    # eight, until a server of the same name starts; servers of many build trees fill it.
    # When it is full and no JACK server runs on the machine, every entry is stale: the
    # registry is removed and the next server makes a new one.
    for attempt in 1 2; do
        setsid jackd -n "$name" --no-realtime -S -t 5000 -d dummy -r 48000 -p 1024 \
            </dev/null >"$log" 2>&1 &
        pid=$!
        echo "$pid" >"$pidfile"
        deadline=$((SECONDS + 30))
        while running "$pid" && [ "$SECONDS" -lt "$deadline" ]; do
            # Answered by this server, not by one of the same name that an earlier run left.
            if JACK_DEFAULT_SERVER="$name" jack_lsp >/dev/null 2>&1 && running "$pid"; then
                exit 0
            fi
            sleep 0.05
        done
        if [ "$attempt" = 1 ] && ! running "$pid" &&
            grep -q 'Too many servers already active' "$log" && ! any_server_running; then
            echo "JACK's registry of servers is full of servers that are gone; it is made anew." >&2
            rm -f /dev/shm/jack-shm-registry
            continue
        fi
        break
    done
    echo "The JACK server \"$name\" did not start:" >&2
    cat "$log" >&2
    echo "JACK servers running now:" >&2
    ps -eo pid,ppid,stat,etime,args | grep '[j]ackd' >&2 || true
    kill "$pid" 2>/dev/null || true
    rm -f "$pidfile"
    exit 1
    ;;
stop)
    pidfile=$2
    [ -f "$pidfile" ] || exit 0
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null || true
    if ! ended_by "$pid" $((SECONDS + 5)); then
        # Killed, the server leaves its entry in JACK's registry, which a new server of the
        # same name takes only once this process is reaped.
        kill -9 "$pid" 2>/dev/null || true
        ended_by "$pid" $((SECONDS + 5)) || echo "The JACK server $pid did not end." >&2
    fi
    rm -f "$pidfile"
    ;;
*)
    echo "usage: $0 start NAME PIDFILE | stop PIDFILE" >&2
    exit 2
    ;;
esac
