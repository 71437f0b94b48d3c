#!/usr/bin/env bash
# Runs one command inside a private Xvfb server. Xvfb picks a free display itself
# (-displayfd), so any number of these can run side by side. However this script ends (the
# command finishes, or the script is interrupted or killed by a timeout's TERM), the server
# and the command go with it.
set -u
xvfb=""
child=""
runtime=""
fifo=$(mktemp -u)
cleanup() {
    if [ -n "$child" ]; then
        kill "$child" 2>/dev/null
        wait "$child" 2>/dev/null
    fi
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    fi
    rm -f "$fifo"
    [ -n "$runtime" ] && rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xvfb=$!
read -r display <"$fifo"
rm -f "$fifo"
if [ -z "${display:-}" ]; then
    echo "with-xvfb: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$display"
# Qt wants a runtime folder; without one it makes a shared one in /tmp that stays behind.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    runtime=$(mktemp -d)
    export XDG_RUNTIME_DIR=$runtime
fi
# In the background so that a signal reaches the trap at once, not after the command ends.
"$@" &
child=$!
wait "$child"
rc=$?
child=""
exit $rc
