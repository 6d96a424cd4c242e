#!/usr/bin/env bash
# wine_session.sh start|stop: starts a persistent wineserver and boots the prefix named by
# WINEPREFIX, or stops them. Tests run under Wine between the two, so no test pays for Wine's
# start-up, and Wine's helper processes hold /dev/null rather than a test's output.
set -euo pipefail
case "${1:-}" in
  start)
    mkdir -p "$WINEPREFIX" "$TMPDIR"
    wineserver -p </dev/null >/dev/null 2>&1
    wine wineboot </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: wine_session.sh start|stop" >&2
    exit 2
    ;;
esac
