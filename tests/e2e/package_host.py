#!/usr/bin/env python3
"""tests/e2e/package_host.py DESCRIPTION_XML XSCREENSAVER_FILE [SHOT]: drives the X screen savers' own
settings program (xscreensaver-settings, already started on $DISPLAY) through its accessibility tree
(AT-SPI, the bus of the session this runs in), as a user would with the mouse: finds Brisolet in the
list of display modes, selects it, reads the description the program shows under its preview,
checks that the preview shows the design's video, opens Brisolet's settings dialog, ticks
"Show frame rate" and presses Save, and reads back the command line the program stored in
~/.xscreensaver. Each finding is printed; the first failure ends it with status 1. With SHOT, the
settings window, once its preview shows the video, is saved there as a PNG screenshot.

The description shown must be the one in DESCRIPTION_XML (the package's brisolet.xml, parsed here
with Python's own XML parser): its first paragraph, then its "Written by" line."""

import re
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def fail(message):
    print(f"FAIL: {message}", flush=True)
    sys.exit(1)


def note(message):
    print(message, flush=True)


def descendants(node, wanted):
    found = []
    stack = [node]
    while stack:
        here = stack.pop()
        try:
            if wanted(here):
                found.append(here)
            count = here.get_child_count()
        except gi.repository.GLib.Error:
            continue
        for i in range(count):
            child = here.get_child_at_index(i)
            if child is not None:
                stack.append(child)
    return found


def wait_for(what, probe, seconds=20.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(0.2)
    fail(f"gave up waiting for {what}")


def role_named(role, name):
    return lambda a: a.get_role_name() == role and a.get_name() == name


def settings_app():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "xscreensaver-settings":
            return app
    return None


def press(button):
    Atspi.Action.do_action(button, 0)


def expected_description(path):
    root = ElementTree.parse(path).getroot()
    text = root.findtext("_description") or ""
    paragraphs = [" ".join(p.split()) for p in re.split(r"\n\s*\n", text.strip())]
    written = [p for p in paragraphs if p.startswith("Written by ")]
    if not written:
        fail(f"{path} has no 'Written by' line")
    return paragraphs[0], written[0]


def screen_colours(extents):
    """The share of red and of blue pixels in that part of the screen."""
    geometry = f"{extents.width}x{extents.height}+{extents.x}+{extents.y}"
    shot = subprocess.run(["import", "-window", "root", "-crop", geometry, "png:-"],
                          check=True, capture_output=True).stdout
    counts = {}
    for colour in ("red", "blue"):
        out = subprocess.run(["convert", "png:-", "-fuzz", "25%", "-fill", "white", "-opaque", colour,
                              "-fill", "black", "+opaque", "white", "-format", "%[fx:mean]", "info:"],
                             input=shot, check=True, capture_output=True).stdout
        counts[colour] = float(out)
    return counts


def save_window(app, path):
    """A screenshot of the settings program's main window (its first frame) into PATH."""
    frames = [app.get_child_at_index(i) for i in range(app.get_child_count())]
    frames = [f for f in frames if f is not None and f.get_role_name() == "frame"]
    if not frames:
        fail("the settings program shows no window to take a picture of")
    e = Atspi.Component.get_extents(frames[0], Atspi.CoordType.SCREEN)
    subprocess.run(["import", "-window", "root", "-crop", f"{e.width}x{e.height}+{e.x}+{e.y}", "+repage",
                    f"png:{path}"], check=True, capture_output=True)
    note(f"screenshot: the settings window, {e.width}x{e.height}")


def main():
    if len(sys.argv) not in (3, 4):
        fail("usage: package_host.py DESCRIPTION_XML XSCREENSAVER_FILE [SHOT]")
    first_paragraph, written_by = expected_description(sys.argv[1])
    init_file = sys.argv[2]
    shot = sys.argv[3] if len(sys.argv) == 4 else None

    app = wait_for("the settings program on the accessibility bus", settings_app)
    table = wait_for("its list of display modes",
                     lambda: descendants(app, lambda a: a.get_role_name() == "table"))[0]
    cell = wait_for("Brisolet in the list", lambda: descendants(table, role_named("table cell", "Brisolet")))[0]
    note("listed: Brisolet")

    row = Atspi.Table.get_row_at_index(table, cell.get_index_in_parent())
    if not Atspi.Table.add_row_selection(table, row):
        fail("the list did not take Brisolet's row as selected")

    # The panel beside the list is titled after the selected hack and its year ("Brisolet (2026)").
    wait_for("the panel of the selected hack to be Brisolet's",
             lambda: descendants(app, lambda a: a.get_role_name() == "panel"
                                 and (a.get_name() or "").startswith("Brisolet")))
    labels = [a.get_name() for a in descendants(app, lambda a: a.get_role_name() == "label")]
    shown = [" ".join(t.split()) for t in labels if t]
    if first_paragraph not in shown:
        fail(f"the description shown is not the package's; labels: {shown}")
    note(f"description: {first_paragraph}")
    if written_by not in shown:
        fail(f"no '{written_by}' shown; labels: {shown}")
    note(f"credit: {written_by}")

    # The preview is the drawing area of the first page of the notebook under the panel; the host
    # runs `brisolet --root --window-id ID` into it, and the design is a red-then-blue video.
    area = wait_for("the preview area", lambda: descendants(app, lambda a: a.get_role_name() == "drawing area"))[0]
    extents = Atspi.Component.get_extents(area, Atspi.CoordType.SCREEN)
    if extents.width < 50 or extents.height < 50:
        fail(f"the preview area is {extents.width}x{extents.height}")

    def video_shown():
        c = screen_colours(extents)
        return c if max(c.values()) > 0.05 else None
    colours = wait_for("the video in the host's preview", video_shown, 30)
    note(f"preview shows the video: red {colours['red']:.2f}, blue {colours['blue']:.2f} of "
         f"{extents.width}x{extents.height}")
    if shot:
        save_window(app, shot)

    # Brisolet's own settings dialog, made by the host from the description's option rows.
    press(wait_for("the Settings button", lambda: descendants(app, role_named("push button", "Settings...")))[0])
    fps = wait_for("the 'Show frame rate' box",
                   lambda: descendants(app, role_named("check box", "Show frame rate")))[0]
    wait_for("the design file row", lambda: descendants(app, lambda a: "Design file" in (a.get_name() or "")))
    note("settings dialog: 'Show frame rate' and the design file row")
    press(fps)
    press(wait_for("the dialog's Save button", lambda: descendants(app, role_named("push button", "Save")))[0])

    def stored_line():
        try:
            with open(init_file, encoding="utf-8") as f:
                text = f.read()
        except OSError:
            return None
        for line in text.splitlines():
            if "brisolet" in line and "--fps" in line:
                return line.strip()
        return None
    line = wait_for("the Brisolet line with --fps in ~/.xscreensaver", stored_line)
    note(f"stored: {line}")


if __name__ == "__main__":
    main()
