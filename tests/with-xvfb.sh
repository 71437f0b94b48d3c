#!/usr/bin/env bash
# Runs one command inside a private Xvfb server. Xvfb picks a free display itself
# (-displayfd), so any number of these can run side by side. However this script ends (the
# command finishes, or the script is interrupted or killed by a timeout's TERM), the server
# and the command go with it.
#
# usage: with-xvfb.sh [--wm] [--screen WIDTHxHEIGHT] command [arguments...]
#   --wm      a window manager (openbox) runs in the server, as on a player's desktop; the
#             command starts once it manages the screen.
#   --screen  the screen's size in pixels (default 1280x1024).
set -u
xvfb=""
wm=""
spy=""
child=""
runtime=""
scratch=""
with_wm=0
screen=1280x1024
while [ $# -gt 0 ]; do
    case $1 in
    --wm) with_wm=1; shift ;;
    --screen) screen=${2:?with-xvfb: --screen needs WIDTHxHEIGHT}; shift 2 ;;
    --) shift; break ;;
    *) break ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "usage: with-xvfb.sh [--wm] [--screen WIDTHxHEIGHT] command [arguments...]" >&2
    exit 2
fi
case $screen in
[1-9]*x[1-9]*) ;;
*) echo "with-xvfb: --screen wants WIDTHxHEIGHT, not $screen" >&2; exit 2 ;;
esac

cleanup() {
    for pid in "$child" "$spy" "$wm" "$xvfb"; do
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        fi
    done
    [ -n "$scratch" ] && rm -rf "$scratch"
    [ -n "$runtime" ] && rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

scratch=$(mktemp -d)
fifo=$scratch/display
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xvfb=$!
read -r display <"$fifo"
if [ -z "${display:-}" ]; then
    echo "with-xvfb: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$display"

if [ "$with_wm" -eq 1 ]; then
    # A window manager says that it manages the screen by naming its check window in the
    # root window's _NET_SUPPORTING_WM_CHECK. The spy reports every change of the root
    # window's properties (that one cannot be named before it exists); it starts before the
    # window manager, so that no change slips by, and the state is read again after each
    # report, or after a second without one.
    manages() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    mkfifo "$scratch/spy"
    stdbuf -oL xprop -root -spy >"$scratch/spy" 2>/dev/null &
    spy=$!
    exec 4<"$scratch/spy"
    # Its own empty settings folder: the system's default configuration, whatever the
    # user running the tests has set up for themselves.
    mkdir "$scratch/wm-config"
    XDG_CONFIG_HOME="$scratch/wm-config" openbox --sm-disable >"$scratch/wm.log" 2>&1 &
    wm=$!
    deadline=$((SECONDS + 30))
    until manages; do
        if ! kill -0 "$wm" 2>/dev/null; then
            echo "with-xvfb: openbox ended before it managed the screen:" >&2
            cat "$scratch/wm.log" >&2
            exit 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "with-xvfb: openbox did not manage the screen within 30 s" >&2
            exit 1
        fi
        read -r -t 1 _ <&4
        status=$?
        if [ "$status" -ne 0 ] && [ "$status" -le 128 ]; then
            echo "with-xvfb: xprop stopped watching the root window" >&2
            exit 1
        fi
    done
    exec 4<&-
    kill "$spy" 2>/dev/null
    wait "$spy" 2>/dev/null
    spy=""
fi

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
