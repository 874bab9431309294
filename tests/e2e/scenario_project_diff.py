#!/usr/bin/python3
"""Misc › Project Diff compares the open project with another project file; the engineer takes
the other project's producer heartbeat time over from the context menu of the sub-object row,
closes the comparison and saves: the saved project holds the other value."""

import os
import re

import qzwdriver as e2e

OTHER_VALUE = "1234"


def other_project(session, example):
    """A copy of the example whose producer heartbeat time (0x1017 sub-index 0) differs."""
    with open(example, encoding="utf-8") as source:
        text = source.read()
    changed, count = re.subn(r"^0x1017\\0x0\\defaultvalue=.*$", f"0x1017\\\\0x0\\\\defaultvalue={OTHER_VALUE}", text,
                             flags=re.MULTILINE)
    if count != 1:
        raise e2e.ScenarioFailure(f"{example} holds no default value of 0x1017 sub-index 0")
    path = os.path.join(session.work_dir, "other.zvqt")
    with open(path, "w", encoding="utf-8") as target:
        target.write(changed)
    return path


def scenario(session):
    example = session.example_copy()
    other = other_project(session, example)
    qzw = session.start_qzw(example)

    qzw.choose("Misc", "Project Diff")
    dialog = qzw.wait_for_dialog("Project Diff")
    e2e.set_text(e2e.find(dialog, "text", "Project:"), other)
    e2e.activate(e2e.find(dialog, "push button", "Refresh"), "button Refresh")
    tree = e2e.find(dialog, "tree", "Indices")
    object_row = e2e.find(tree, "table cell", lambda text: text.startswith("0x1017") and text.endswith("different"))
    e2e.step(f"the comparison shows {e2e.name(object_row)!r}")

    e2e.step("expand the object and take its sub-object over")
    _expand(object_row)
    sub_row = e2e.find(tree, "table cell", lambda text: text.startswith("0 - ") and text.endswith("different"))
    e2e.right_click(sub_row, f"row {e2e.name(sub_row)!r}")
    # Context menus are popups, which the accessibility bus does not list: the engineer picks
    # the first entry, "Import from other project", with the keyboard.
    e2e.send_key("Down")
    e2e.send_key("Return")
    qzw.answer(dialog, "Close")

    qzw.choose("File", "Save Project")
    e2e.wait_until(lambda: _heartbeat(example) == OTHER_VALUE, 10,
                   lambda: f"the saved project holds 0x1017 sub-index 0 = {_heartbeat(example)!r}, not {OTHER_VALUE!r}")
    qzw.quit()


def _expand(row):
    """Expands the object row: by its expand action, or by a double click as a user would."""
    if e2e.has_state(row, "expanded"):
        return
    action = row.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if "expand" in names:
        action.doAction(names.index("expand"))
    else:
        box = row.queryComponent().getExtents(e2e.pyatspi.DESKTOP_COORDS)
        e2e.Atspi.generate_mouse_event(box.x + box.width // 2, box.y + box.height // 2, "b1d")
    e2e.wait_until(lambda: e2e.has_state(row, "expanded"), 10, "the row of 0x1017 did not expand")


def _heartbeat(path):
    records = e2e.object_records(e2e.read_project_text(path))
    return records.get((0, 0x1017, 0), {}).get("defaultvalue")


if __name__ == "__main__":
    e2e.main(scenario)
