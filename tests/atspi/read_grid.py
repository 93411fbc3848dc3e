#!/usr/bin/python3
# Reads a running program's window and grid through AT-SPI, as a screen reader does, and
# checks them against the table it was started on:
#   read_grid.py PROGRAM
# The table is "Name,Price" / "first,1" / "second,2". Exit 0 when all holds, 1 with the
# differences on stderr.

import sys
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
TABLE = "org.a11y.atspi.Table"
PROPERTIES = "org.freedesktop.DBus.Properties"
ROLE_TABLE = 55
ROLE_FRAME = 23
STATE_FOCUSED = 12

program = sys.argv[1]
session = dbus.SessionBus()
address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
bus = dbus.bus.BusConnection(address)
failures = []


def at(ref):
    return bus.get_object(str(ref[0]), str(ref[1]), introspect=False)


def name(obj):
    return str(obj.Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES))


def role(obj):
    return int(obj.GetRole(dbus_interface=ACCESSIBLE))


def children(obj):
    return [at(ref) for ref in obj.GetChildren(dbus_interface=ACCESSIBLE)]


def focused(obj):
    states = obj.GetState(dbus_interface=ACCESSIBLE)
    return bool(states[STATE_FOCUSED // 32] & (1 << (STATE_FOCUSED % 32)))


def check(what, got, want):
    if got != want:
        failures.append(f"{program}: {what} is {got!r}, not {want!r}")


def find_app():
    root = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    for _ in range(100):
        for app in children(root):
            try:
                if name(app).lower() == program:
                    return app
            except dbus.DBusException:
                pass
        time.sleep(0.1)
    sys.exit(f"{program} did not show on the accessibility bus")


def find_table(obj, depth=0):
    # A table manages its cells: they are asked of it, never listed.
    if role(obj) == ROLE_TABLE:
        return obj
    if depth > 8:
        return None
    for child in children(obj):
        found = find_table(child, depth + 1)
        if found is not None:
            return found
    return None


def wait_for(condition):
    for _ in range(50):
        if condition():
            return True
        time.sleep(0.1)
    return False


app = find_app()
windows = [w for w in children(app) if role(w) == ROLE_FRAME]
check("the number of windows", len(windows), 1)
window = windows[0]
if program not in name(window).lower():
    failures.append(f"{program}: the window is called {name(window)!r}")
table = find_table(window)
if table is None:
    sys.exit(f"{program}: no table under the window")
check("the table's name", name(table), {"zellom": "Cells", "plankwright": "Records"}[program])
check("the row count", int(table.Get(TABLE, "NRows", dbus_interface=PROPERTIES)), 2)
check("the column count", int(table.Get(TABLE, "NColumns", dbus_interface=PROPERTIES)), 2)
check("cell (1, 0)", name(at(table.GetAccessibleAt(1, 0, dbus_interface=TABLE))), "second")
check("cell (0, 1)", name(at(table.GetAccessibleAt(0, 1, dbus_interface=TABLE))), "1")
check("column 1's header", name(at(table.GetColumnHeader(1, dbus_interface=TABLE))), "Price")
check("column 0's description", str(table.GetColumnDescription(0, dbus_interface=TABLE)), "Name")
first = at(table.GetAccessibleAt(0, 0, dbus_interface=TABLE))
if not wait_for(lambda: focused(first)):
    failures.append(f"{program}: the current cell (0, 0) does not have the focus")

for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
