# shellcheck shell=bash
# Source this file (". tools/wine-env.sh") to run the project's Windows
# binaries under Wine with the project's own prefix, made by tools/setup.sh.
#
#   nuvq_start_wineserver / nuvq_stop_wineserver
#       Keep one wineserver alive across many short Wine runs (each start then
#       costs a fraction of a second instead of a server boot).
#   nuvq_start_xvfb [DISPLAY_NUMBER] / nuvq_stop_xvfb
#       A virtual X display for anything that opens a window. Start it before
#       the wineserver: a Wine session begun without DISPLAY stays headless.

_nuvq_tools_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
NUVQ_REPO_ROOT="$(dirname "$_nuvq_tools_dir")"
unset _nuvq_tools_dir

export WINEPREFIX="${NUVQ_WINEPREFIX:-$NUVQ_REPO_ROOT/build/wineprefix}"
export WINEDEBUG=-all
# mscoree, mshtml: keep Wine from offering to download its .NET and HTML
#   engines, a dialog that blocks forever on a headless machine; the project
#   needs neither.
# winedbg.exe: on a crash Wine's debugger prints a backtrace but then, at
#   random, lets the program exit with status 0 (a crashed test would pass),
#   and with a display it waits on a crash dialog instead. Without it a crash
#   ends the program at once with a non-zero status. To get a backtrace while
#   debugging, set WINEDLLOVERRIDES="mscoree,mshtml=" before sourcing this.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}"

# Debian's /usr/bin/wine is a wrapper that warns about a missing 32-bit Wine
# on every start; the 64-bit loader itself is quiet.
if [ -x /usr/lib/wine/wine64 ]; then
  WINE=/usr/lib/wine/wine64
else
  WINE="$(command -v wine64 || command -v wine || true)"
fi
export WINE
if [ -x /usr/lib/wine/wineserver64 ]; then
  WINESERVER=/usr/lib/wine/wineserver64
elif [ -x /usr/lib/wine/wineserver ]; then
  WINESERVER=/usr/lib/wine/wineserver
else
  WINESERVER="$(command -v wineserver || true)"
fi
export WINESERVER

_nuvq_check_wine() {
  if [ -z "$WINE" ] || [ -z "$WINESERVER" ]; then
    echo "wine-env.sh: Wine is not installed (run tools/setup.sh)" >&2
    return 1
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-env.sh: no Wine prefix at $WINEPREFIX (run tools/setup.sh)" >&2
    return 1
  fi
}

# nuvq_ensure_wineserver [SECONDS]: make sure a wineserver runs for the
# prefix, started detached; it stays SECONDS after its last client exits
# (forever when empty).
#
# Whatever Wine starts in the background must not hold the caller's
# stdout/stderr: ctest (and CI) read a test's output until every holder of
# the pipe has closed it. A wineserver that Wine starts on demand inherits the
# pipe and keeps it for its linger time (3 s per test), and the services that
# the first process of a server session launches keep it for as long as the
# server lives (a hang with a persistent server). So the server is started
# here with its output detached, and a throwaway process takes the first-
# process role; the lock stops parallel tests from racing for that role.
nuvq_ensure_wineserver() {
  _nuvq_check_wine || return 1
  (
    exec 9>"$WINEPREFIX/.nuvq-wineserver.lock" && flock 9 || exit 1
    rc=0
    "$WINESERVER" "-p${1:-}" >/dev/null 2>&1 </dev/null 9>&- || rc=$?
    case $rc in
      0) "$WINE" cmd.exe /c exit >/dev/null 2>&1 </dev/null 9>&- || {
           echo "wine-env.sh: Wine failed to start in $WINEPREFIX" >&2
           exit 1
         } ;;
      2) ;;  # a server already runs for this prefix
      *) echo "wine-env.sh: wineserver failed to start (exit $rc)" >&2
         exit 1 ;;
    esac
  )
}

nuvq_start_wineserver() {
  nuvq_ensure_wineserver ""
}

nuvq_stop_wineserver() {
  [ -n "$WINESERVER" ] || return 0
  "$WINESERVER" -k >/dev/null 2>&1 </dev/null || true
  "$WINESERVER" -w >/dev/null 2>&1 </dev/null || true
}

nuvq_start_xvfb() {
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "wine-env.sh: Xvfb is not installed (run tools/setup.sh)" >&2
    return 1
  fi
  # Wine's desktop process, started once per server session, keeps the
  # display of whoever started it: a session begun without DISPLAY can never
  # open a window. End any running one, so the next session uses this display.
  nuvq_stop_wineserver
  local n="${1:-99}"
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do
    n=$((n + 1))
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
  NUVQ_XVFB_PID=$!
  local _
  for _ in $(seq 1 100); do
    if [ -S "/tmp/.X11-unix/X$n" ]; then
      export DISPLAY=":$n"
      return 0
    fi
    if ! kill -0 "$NUVQ_XVFB_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "wine-env.sh: Xvfb did not come up on :$n" >&2
  kill "$NUVQ_XVFB_PID" 2>/dev/null || true
  unset NUVQ_XVFB_PID
  return 1
}

nuvq_stop_xvfb() {
  if [ -n "${NUVQ_XVFB_PID:-}" ]; then
    kill "$NUVQ_XVFB_PID" 2>/dev/null || true
    wait "$NUVQ_XVFB_PID" 2>/dev/null || true
    unset NUVQ_XVFB_PID
  fi
  unset DISPLAY
}
