#!/bin/sh
# Runs a test program on a private session bus.
#   with-keyring.sh service PROGRAM...  the bus has an unlocked gnome-keyring (Secret Service)
#   with-keyring.sh none PROGRAM...     the bus offers no services at all
# The program learns what it got from PM_SECRET_SERVICE ("up" or "none"); when the bus or the
# keyring cannot start it runs with PM_SECRET_SERVICE_PROBLEM set to the reason, and skips.
mode=$1
shift
here=$(dirname "$0")
# The keyring keeps its files and control socket under the test's own folders.
for dir in "$HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"; do
    [ -n "$dir" ] && mkdir -p "$dir"
done
[ -n "$XDG_RUNTIME_DIR" ] && chmod 700 "$XDG_RUNTIME_DIR"
if ! command -v dbus-run-session >/dev/null 2>&1; then
    PM_SECRET_SERVICE_PROBLEM="dbus-run-session is not installed" exec "$@"
fi
case $mode in
service)
    if ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
        PM_SECRET_SERVICE_PROBLEM="gnome-keyring-daemon is not installed" exec "$@"
    fi
    exec dbus-run-session -- sh -c '
        if printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
            PM_SECRET_SERVICE=up exec "$@"
        fi
        PM_SECRET_SERVICE_PROBLEM="gnome-keyring-daemon did not start" exec "$@"' sh "$@"
    ;;
none)
    exec dbus-run-session --config-file="$here/no-services-bus.conf" -- env PM_SECRET_SERVICE=none "$@"
    ;;
esac
echo "unknown mode $mode" >&2
exit 2
