"""The gallery's tree as a screen reader reads it over AT-SPI (pyatspi), for atspi_window.sh.

The window named by the frame's title; the frame's close button and size toggle named by their
caption and tool tip; the three bars of the first page, named by the labels before them, with
their values and ranges, announced as they move and still once Detener is pressed; the three
tabs with the first selected, and a press on another that selects it and shows its page. Ends by
pressing the frame's close button. Prints what it checked; exits 1 at the first fault.

    /usr/bin/python3 atspi_gallery.py
"""

import sys
import time

import pyatspi
from gi.repository import GLib


def fail(message):
    print(message)
    sys.exit(1)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def pieces(root, role):
    return [n for n in walk(root) if n.getRoleName() == role]


def piece(root, role, name):
    found = [n for n in pieces(root, role) if n.name == name]
    if not found:
        fail("no %s named %r; the tree:\n%s" % (role, name, outline(root)))
    return found[0]


def outline(node, depth=0):
    lines = ["%s%s %r" % ("  " * depth, node.getRoleName(), node.name)]
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            lines.append(outline(child, depth + 1))
    return "\n".join(lines)


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            return
    fail("%s %r has no press action" % (node.getRoleName(), node.name))


def selected(node):
    return node.getState().contains(pyatspi.STATE_SELECTED)


def until(condition, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def the_window():
    """The gallery's window, once the program is on the bus with its window."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "lustrin":
            for i in range(app.childCount):
                window = app.getChildAtIndex(i)
                if window is not None and window.getRoleName() == "frame":
                    return window
    return None


def values_announced(window, seconds):
    """The names of the pieces whose value change was announced in the next `seconds`."""
    heard = set()

    def on_change(event):
        if event.source is not None and event.source.getRoleName() == "progress bar":
            heard.add(event.source.name)

    pyatspi.Registry.registerEventListener(on_change, "object:property-change:accessible-value")
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_change, "object:property-change:accessible-value")
    return heard


BARS = {"Porcentaje de 250": 250, "Valor de 100": 100, "Porcentaje de 1000, lento": 1000}
TABS = ["Progreso", "Aspecto", "Acerca de"]


def main():
    if not until(lambda: the_window() is not None, 20):
        fail("the gallery did not come onto the accessibility bus")
    window = the_window()
    if window.name != "Lustrin":
        fail("the window is named %r, not by the frame's title 'Lustrin'" % window.name)

    frame = piece(window, "panel", "Lustrin")
    close = piece(frame, "push button", "Cerrar")
    piece(frame, "push button", "Muestra más Opciones")

    # The bars of the first page move on a timer: their changes are announced.
    heard = values_announced(window, 2.0)
    if not set(BARS) <= heard:
        fail("value changes announced for %s, not for all of %s" % (sorted(heard), sorted(BARS)))

    press(piece(window, "push button", "Detener"))
    bars = pieces(window, "progress bar")
    if sorted(b.name for b in bars) != sorted(BARS):
        fail("the bars shown are %s, not %s" % ([b.name for b in bars], sorted(BARS)))
    time.sleep(0.5)
    values = {}
    for bar in bars:
        value = bar.queryValue()
        if value.minimumValue != 0 or value.maximumValue != BARS[bar.name]:
            fail("%r runs from %s to %s, not 0 to %s"
                 % (bar.name, value.minimumValue, value.maximumValue, BARS[bar.name]))
        if not 0 <= value.currentValue <= value.maximumValue:
            fail("%r is at %s, outside its range" % (bar.name, value.currentValue))
        values[bar.name] = value.currentValue
    time.sleep(0.5)
    for bar in bars:
        if bar.queryValue().currentValue != values[bar.name]:
            fail("%r still moves after Detener" % bar.name)

    tab_list = pieces(window, "page tab list")
    if len(tab_list) != 1:
        fail("%d page tab lists, not one" % len(tab_list))
    tabs = pieces(tab_list[0], "page tab")
    if [t.name for t in tabs] != TABS:
        fail("the tabs are %s, not %s" % ([t.name for t in tabs], TABS))
    if [t.name for t in tabs if selected(t)] != ["Progreso"]:
        fail("the selected tabs are %s, not the first" % [t.name for t in tabs if selected(t)])

    # A press on the third tab selects it and shows its page; the first page, with its bars, goes.
    press(tabs[2])
    if not until(lambda: [t.name for t in pieces(the_window(), "page tab") if selected(t)]
                 == ["Acerca de"]):
        fail("pressing 'Acerca de' did not select it")
    if not until(lambda: not pieces(the_window(), "progress bar")):
        fail("the bars still show on the third page")
    piece(the_window(), "label", "Clases del registro y sus bibliotecas")

    print("over AT-SPI: window 'Lustrin'; the frame's Cerrar and size toggle; bars %s announced"
          " as they moved, still after Detener; tabs %s, the third selected by a press"
          % (", ".join("%s at %g" % (n, v) for n, v in sorted(values.items())), TABS))
    press(close)


if __name__ == "__main__":
    main()
