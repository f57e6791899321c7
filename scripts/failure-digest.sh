#!/usr/bin/env bash
# After a ctest run that failed: what each failing test said about its failure, printed last,
# where the whole output of a long test cannot bury it. For each failing test: its failed
# checks and where they are, a sanitizer's finding, the signal it died of with the function
# that was running, and the stack of the thread that took the signal (the test library prints
# the stacks of all threads through gdb). A test that printed none of these shows its last
# lines.
# Usage: scripts/failure-digest.sh BUILD_DIR
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
function digest(name,    i, told, inCrashed, frames, start) {
    print "=== " name " ==="
    told = 0
    for (i = 1; i <= n; ++i)
        if (out[i] ~ /^FAIL!|^   Loc: |^Received signal|function time:|^XPASS|^SUMMARY: |runtime error: /) {
            print out[i]
            told = 1
        }
    # The thread section that holds the signal frame, from its heading to some frames on.
    for (i = 1; i <= n; ++i) {
        if (out[i] ~ /^Thread [0-9]+ /)
            start = i
        if (out[i] ~ /<signal handler called>/) {
            for (j = start; j <= n && j < i + 25; ++j) {
                if (j > i && out[j] ~ /^Thread [0-9]+ /)
                    break
                print out[j]
            }
            told = 1
            break
        }
    }
    if (!told && n == 0)
        print "(it printed nothing)"
    if (!told)
        for (i = (n > 15 ? n - 14 : 1); i <= n; ++i)
            print out[i]
}
/^[0-9]+\/[0-9]+ Test: / { name = $3; n = 0; reading = 0; next }
/^Output:$/ { reading = 1; getline; next }
/^<end of output>$/ { reading = 0; ended = name; next }
reading { out[++n] = $0; next }
/^Test Failed\.$/ { if (ended != "") failed[ended] = 1 }
/^"[^"]+" end time: / {
    if (ended != "" && (ended in failed))
        digest(ended)
    ended = ""
}
' "$log"
