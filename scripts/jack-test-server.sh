#!/usr/bin/env bash
# Starts or stops a JACK server with the dummy backend for the MIDI tests; it needs no
# sound hardware. The server is stopped by its process id, never by name.
#   jack-test-server.sh start NAME PIDFILE   returns once clients can connect
#   jack-test-server.sh stop PIDFILE
set -euo pipefail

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
    setsid jackd -n "$name" --no-realtime -S -t 5000 -d dummy -r 48000 -p 1024 \
        </dev/null >"$log" 2>&1 &
    pid=$!
    echo "$pid" >"$pidfile"
    for _ in $(seq 200); do
        if JACK_DEFAULT_SERVER="$name" jack_lsp >/dev/null 2>&1; then
            exit 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            break
        fi
        sleep 0.05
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
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    # Killed at last, it is gone once its process id is: a server started under the same
    # name before then finds this one still active.
    if kill -9 "$pid" 2>/dev/null; then
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
    fi
    rm -f "$pidfile"
    ;;
*)
    echo "usage: $0 start NAME PIDFILE | stop PIDFILE" >&2
    exit 2
    ;;
esac
