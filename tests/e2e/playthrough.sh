#!/usr/bin/env bash
# A whole game played on the real program with real X input (xdotool), on the X display named
# by DISPLAY (tests/with-xvfb.sh gives each run its own):
#   start, choose a one-push map file through "Other..." and the open-file dialog, Play, make
#   the winning push, click the win window away, type a nick name into the input box, leave the
#   top ten with Out, open Option (OK), Top ten (Out) and About (OK), close the main window;
#   the program must end with status 0 and the settings file must hold the new row.
#
# usage: playthrough.sh <zobrak executable> <close_window helper>
# ZOBRAK_E2E_SHOTS: folder for the screenshots (default: a temporary folder, kept on failure).
# ZOBRAK_E2E_WAIT:  seconds any one step may wait for the program (default 90; the sanitizer
#                   build on a loaded machine is slow).
set -u

zobrak=${1:?usage: playthrough.sh <zobrak> <close_window>}
close_window=${2:?usage: playthrough.sh <zobrak> <close_window>}
wait_limit=${ZOBRAK_E2E_WAIT:-90}

work=$(mktemp -d "${TMPDIR:-/tmp}/zobrak-e2e.XXXXXX")
shots=${ZOBRAK_E2E_SHOTS:-$work/shots}
mkdir -p "$shots" "$work/game/Musik" "$work/config"
rm -f "$shots"/*.png
step="setting up"
pid=""
failed=1

cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    if [ "$failed" -eq 0 ]; then
        rm -rf "$work"
    else
        echo "e2e: files of this run in $work, screenshots in $shots" >&2
    fi
}
trap cleanup EXIT

shot() { # name
    import -window root "$shots/$1.png" 2>/dev/null || echo "e2e: no screenshot $1" >&2
}

fail() {
    echo "e2e: FAILED at step \"$step\": $*" >&2
    shot "failed"
    if [ -s "$work/zobrak.log" ]; then
        echo "---- the program's output ----" >&2
        tail -n 40 "$work/zobrak.log" >&2
    fi
    exit 1
}

alive() {
    kill -0 "$pid" 2>/dev/null
}

# Fails unless the program is still running (a crash is reported at the step it happened).
require_alive() {
    alive || {
        wait "$pid"
        local rc=$?
        pid=""
        fail "the program ended unexpectedly (status $rc)"
    }
}

# Waits for the one visible window whose name is exactly $1 and puts its id in $found. (No
# command substitution around these helpers: fail must end the script, not a subshell.)
window_named() { # name
    local deadline ids
    deadline=$((SECONDS + wait_limit))
    while :; do
        require_alive
        ids=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)
        if [ -n "$ids" ]; then
            if [ "$(echo "$ids" | wc -l)" -ne 1 ]; then
                fail "more than one window named \"$1\""
            fi
            found=$ids
            return 0
        fi
        ((SECONDS > deadline)) && fail "no window \"$1\" after ${wait_limit}s"
        sleep 0.05
    done
}

# Waits until no visible window is named $1.
window_gone() { # name
    local deadline
    deadline=$((SECONDS + wait_limit))
    while xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
        require_alive
        ((SECONDS > deadline)) && fail "window \"$1\" still up after ${wait_limit}s"
        sleep 0.05
    done
}

dialog_up() {
    xdotool search --onlyvisible --name '^Buka file map\.\.\.$' >/dev/null 2>&1
}

# Gives a window the keyboard focus, as a window manager does when a window comes up or when
# the window above it goes. There is none on this bare X server.
focus() { # window id
    timeout "$wait_limit" xdotool windowfocus --sync "$1" 2>/dev/null ||
        fail "window $1 does not take the focus"
}

# A left click at a point of a window's client area. The pointer first moves there and waits
# until it has arrived, so that the program sees the move before the press.
click_at() { # window id, x, y
    timeout "$wait_limit" xdotool mousemove --sync --window "$1" "$2" "$3" ||
        fail "the pointer does not move to $2,$3 of window $1"
    xdotool click 1 || fail "the click at $2,$3 of window $1 failed"
}

# Puts the position and size of a window, in screen coordinates, in $gx $gy $gw $gh.
geometry() { # window id
    local X= Y= WIDTH= HEIGHT= WINDOW= SCREEN= shell
    shell=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || fail "no geometry of window $1"
    eval "$shell"
    [ -n "$X" ] && [ -n "$WIDTH" ] || fail "no geometry of window $1"
    gx=$X gy=$Y gw=$WIDTH gh=$HEIGHT
}

# Waits until the settings file holds a line matching $1.
stored_row() { # extended regular expression
    local deadline
    deadline=$((SECONDS + wait_limit))
    until grep -Eq "$1" "$ini" 2>/dev/null; do
        ((SECONDS > deadline)) && {
            echo "---- $ini ----" >&2
            cat "$ini" >&2 2>/dev/null
            fail "the settings file holds no row matching /$1/"
        }
        sleep 0.05
    done
}

for tool in xdotool xprop import timeout; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY: run this under tests/with-xvfb.sh"

# The program with its music folder beside it, and a map file that one push to the right wins:
# the player at 1, a block at 2, its target at 3.
cp "$zobrak" "$work/game/zobrak" || fail "cannot copy $zobrak"
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\14\0\220\74\144\140\200\74\0\0\377\57\0' \
    >"$work/game/Musik/Music1.mid"
map="$work/one push.map"
{
    printf '413'
    printf '0%.0s' $(seq 97)
    printf '\r\n'
} >"$map"
ini="$work/config/Zobrak_prj/Zobrak_prj.ini"

export XDG_CONFIG_HOME="$work/config"
export SDL_AUDIODRIVER=dummy
export ZOBRAK_SOUNDFONT=${ZOBRAK_SOUNDFONT:-/usr/share/sounds/sf2/TimGM6mb.sf2}
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME

# Start with the pointer away from where any window comes up.
xdotool mousemove 5 5

step="start"
"$work/game/zobrak" >"$work/zobrak.log" 2>&1 &
pid=$!
window_named "Zobrak"
main=$found
focus "$main"
geometry "$main"
mw=$gw mh=$gh
[ "$mw" -eq 566 ] && [ "$mh" -eq 504 ] || fail "the main window is ${mw}x${mh}, not 566x504"
shot "01-start"

step="choose the map file"
# The map list has the focus at start-up: the arrow keys walk it down to "Other...", which
# opens the open-file dialog.
xdotool key --delay 30 Down Down Down Down Down Down Down Down Down Down Down
window_named "Buka file map..."
dialog=$found
focus "$dialog"
shot "02-open-file-dialog"
xdotool type --delay 20 "$map"
# The first Enter may only close the completer's list; then another one opens the file. Enter
# again while the dialog stays up for a while after one, until the usual deadline.
deadline=$((SECONDS + wait_limit))
while dialog_up; do
    ((SECONDS > deadline)) && fail "the open-file dialog is still up after ${wait_limit}s"
    xdotool key Return
    for _ in $(seq 40); do
        dialog_up || break
        sleep 0.05
    done
done
window_gone "Buka file map..."
focus "$main"

step="Play"
click_at "$main" 485 130 # Play
sleep 0.2 # only so that the picture for a person shows the board; nothing is checked here
shot "03-playing"

step="the winning push"
focus "$main"
xdotool key Right
window_named "You Win !!!"
win=$found
focus "$win"
shot "04-win-window"
click_at "$win" 30 30 # its background

step="the nick name"
window_named "Selamat yaa, kong !!"
ask=$found
focus "$ask"
xdotool key ctrl+a
xdotool type --delay 20 "Budi"
shot "05-nick-name"
xdotool key Return

step="the top ten after the win"
window_named "Form2"
top=$found
focus "$top"
shot "06-top-ten-after-win"
click_at "$top" 164 330 # Out
window_gone "Form2"
stored_row '^[0-9]=Budi  [0-9]+$'
focus "$main"

step="Option"
click_at "$main" 485 194
window_named "Form3"
options=$found
focus "$options"
shot "07-options"
click_at "$options" 280 232 # its OK
window_gone "Form3"
focus "$main"

step="Top ten"
click_at "$main" 485 258
window_named "Form2"
top=$found
focus "$top"
shot "08-top-ten"
click_at "$top" 164 330 # Out
window_gone "Form2"
focus "$main"

step="About"
click_at "$main" 485 322
window_named "Zobrak 1.0"
about=$found
focus "$about"
geometry "$main"
mx=$gx my=$gy mw=$gw mh=$gh
geometry "$about"
ax=$gx ay=$gy aw=$gw ah=$gh
[ "$aw" -eq 467 ] && [ "$ah" -eq 353 ] || fail "the about window is ${aw}x${ah}, not 467x353"
dx=$(((2 * ax + aw) - (2 * mx + mw)))
dy=$(((2 * ay + ah) - (2 * my + mh)))
[ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ] ||
    fail "the about window ($ax,$ay ${aw}x${ah}) is not centred on the main window ($mx,$my ${mw}x${mh})"
# What a window manager reads: owned by the main window (so no task-bar entry of its own),
# modal, and of one fixed size.
props=$(xprop -id "$about" WM_TRANSIENT_FOR _NET_WM_STATE WM_NORMAL_HINTS 2>/dev/null)
[ "$(printf '%d' "$(grep -o 'window id # 0x[0-9a-f]*' <<<"$props" | grep -o '0x.*')")" -eq "$main" ] ||
    fail "the about window is not owned by the main window: $props"
grep -q '_NET_WM_STATE_MODAL' <<<"$props" || fail "the about window is not modal: $props"
grep -q 'minimum size: 467 by 353' <<<"$props" && grep -q 'maximum size: 467 by 353' <<<"$props" ||
    fail "the about window can be resized: $props"
shot "09-about"
click_at "$about" 405 298 # OK
window_gone "Zobrak 1.0"

step="close the main window"
shot "10-before-close"
"$close_window" "$main" || fail "cannot send the close request"
deadline=$((SECONDS + wait_limit))
while alive; do
    ((SECONDS > deadline)) && fail "the program is still running ${wait_limit}s after the close"
    sleep 0.05
done
wait "$pid"
rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "the program ended with status $rc"

step="the stored top ten"
stored_row '^[0-9]=Budi  [0-9]+$'
rows=$(grep -Ec '^[0-9]=' "$ini")
[ "$rows" -eq 10 ] || fail "the settings file holds $rows rows, not 10"
[ "$(grep -Ec '^[0-9]=Wulani3600$' "$ini")" -eq 9 ] || fail "the other nine rows are not the defaults"

failed=0
echo "e2e: the play-through passed"
