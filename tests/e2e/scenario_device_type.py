#!/usr/bin/python3
"""The device type mask on the index form's "Mask" tab of object 0x1000 of the example.

The user opens 0x1000 (device type 0), chooses the profile "401 - Generic I/O modules",
ticks digital inputs and outputs and device-specific PDO mapping, and saves: the project file
holds 0x830191 (profile 401 with bits 16, 17 and 23). Reopened, the mask shows profile 401
with the same boxes ticked; the user switches to "0 - none" and saves again: the file holds 0
and no other object changed."""

import pyatspi
from gi.repository import Atspi

import qzwdriver as e2e

DOWN = 0xFF54
UP = 0xFF52
RETURN = 0xFF0D
PROFILE_401 = "401 - Generic I/O modules"
TICKED = ("Digital Inputs (bit 16)", "Digital Outputs (bit 17)", "Device-specific PDO mapping is supported (bit 20)")


def click(acc, what):
    """Clicks the middle of a widget or tree cell, as a user does where actions do not reach."""
    e2e.step(f"click on {what}")
    extents = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if extents.width <= 0 or extents.height <= 0:
        raise e2e.ScenarioFailure(f"{what} has no place on the screen to click")
    Atspi.generate_mouse_event(extents.x + extents.width // 2, extents.y + extents.height // 2, "b1c")


def choose_profile(page, current, downs, chosen):
    """Opens the profile combo box, which the bus names by the profile it shows, moves downs
    entries from current and takes that one."""
    combo = e2e.find(page, "combo box", current)
    click(combo, f"the profile combo box showing {current!r}")
    for _ in range(abs(downs)):
        Atspi.generate_keyboard_event(DOWN if downs > 0 else UP, None, Atspi.KeySynthType.SYM)
    Atspi.generate_keyboard_event(RETURN, None, Atspi.KeySynthType.SYM)
    e2e.wait_until(lambda: e2e.name(combo) == chosen, 5, f"the profile combo box did not take {chosen!r}")


def open_device_type(qzw):
    page = qzw.select_page("CANopen Object Dictionary")
    tree = e2e.find(page, "tree", "Object Dictionary")
    e2e.set_text(e2e.find(page, "text", "Filter"), "0x1000")
    click(e2e.find(tree, "table cell", "0x1000 - Device type"), "0x1000 in the object tree")
    e2e.activate(e2e.find(page, "page tab", "Mask"))
    return page


def saved_device_type(project):
    return e2e.object_records(e2e.read_project_text(project)).get((0, 0x1000, 0), {}).get("defaultvalue")


def save(qzw, project, expected):
    qzw.choose("File", "Save Project")
    e2e.wait_until(lambda: saved_device_type(project) == expected, 10,
                   lambda: f"0x1000 was saved as {saved_device_type(project)!r}, expected {expected!r}")


def scenario(session):
    project = session.example_copy()
    original = e2e.object_records(e2e.read_project_text(project))
    if original.get((0, 0x1000, 0), {}).get("defaultvalue") != "0x00000000":
        raise e2e.ScenarioFailure("the example's device type is no longer 0")

    qzw = session.start_qzw(project)
    page = open_device_type(qzw)
    e2e.step(f"choose {PROFILE_401!r} and tick three boxes")
    choose_profile(page, "0 - none", 1, PROFILE_401)
    for caption in TICKED:
        e2e.activate(e2e.find(page, "check box", caption))
    e2e.wait_until(lambda: all(e2e.has_state(e2e.find(page, "check box", c), "checked") for c in TICKED), 5,
                   "the three boxes did not read ticked")
    save(qzw, project, "0x830191")
    qzw.quit()

    e2e.step("reopen: the mask shows what was saved")
    qzw = session.start_qzw(project)
    page = open_device_type(qzw)
    e2e.find(page, "combo box", PROFILE_401)
    e2e.find(page, "check box", TICKED[0])
    unticked = [c for c in TICKED if not e2e.has_state(e2e.find(page, "check box", c), "checked")]
    if unticked:
        raise e2e.ScenarioFailure(f"the reopened mask shows these boxes unticked: {unticked}")
    if e2e.has_state(e2e.find(page, "check box", "Analogue Inputs (bit 18)"), "checked"):
        raise e2e.ScenarioFailure("the reopened mask ticks analogue inputs, which were not saved")

    e2e.step("choose '0 - none'")
    choose_profile(page, PROFILE_401, -1, "0 - none")
    e2e.wait_until(lambda: not e2e.find_all(page, "check box", TICKED[0]), 5,
                   "the 401 page stays after choosing '0 - none'")
    save(qzw, project, "0")
    qzw.quit()

    saved = e2e.object_records(e2e.read_project_text(project))
    changed = [e2e.object_name(where) for where, fields in original.items()
               if where != (0, 0x1000, 0) and saved.get(where) != fields]
    if changed:
        raise e2e.ScenarioFailure(f"objects besides the device type changed: {changed[:5]}")


if __name__ == "__main__":
    e2e.main(scenario)
