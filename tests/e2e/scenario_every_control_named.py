#!/usr/bin/python3
"""A screen reader's walk through every page of both editions and the main dialogs, as a new
user takes it.

Each start of the program below shows the pages of one kind of line; on every page, every tab
of it and every form or mask its object tree opens, each focusable control and each widget in
a table cell must have a name (a combo box: a label and a current entry), each table and tree a
name, and no settings value may read its row's label instead of its value. The findings of all
pages are reported together; a page the table does not know fails too, so that a new page is
walked as well."""

import os

import energybus_steps as eb
import qzwdriver as e2e


def open_object_forms(qzw, page):
    """The service creator, index forms with and without a mask and a sub-index form, one
    after another, each yielded by name once it shows (its tabs are walked by the caller)."""
    tree = e2e.find(page, "tree", "Object Dictionary")
    e2e.click(e2e.find(tree, "table cell", "Communication Segment"))
    e2e.find(page, "push button", "Add CANopen service")
    yield "the communication segment's service creator"
    # The heartbeat consumer mask needs 0x1016, which the example lacks.
    e2e.choose_in_combo(page, "-", "Heartbeat")
    e2e.activate(e2e.find(page, "radio button", "Heartbeat Consumer"))
    e2e.set_value(e2e.find(page, "spin button", "Number of Heartbeat Consumers"), 2)
    e2e.activate(e2e.find(page, "push button", "Add CANopen service"))
    for wanted in ("0x1016", "0x1a00", "0x2001"):
        e2e.filter_tree(page, tree, wanted)
        e2e.click(e2e.find(tree, "table cell", lambda text: text.startswith(wanted + " - ")))
        e2e.activate(e2e.find(page, "page tab", "Attributes"))
        e2e.find(page, "table", "Attributes")
        yield f"the index form of {wanted}"
    e2e.expand(e2e.find(tree, "table cell", lambda text: text.startswith("0x2001 - ")))
    e2e.click(e2e.find(tree, "table cell", lambda text: text.startswith("1 - ")))
    e2e.activate(e2e.find(page, "page tab", "Attributes"))
    e2e.find(page, "table", "Implementation")
    yield "the sub-index form of 0x2001 sub-index 1"


def add_battery(qzw, page):
    """The virtual configuration of a device shows only once a device is chosen."""
    yield "the empty device list"
    eb.add_device(qzw, page, "Battery")
    tree = e2e.find(page, "tree", "Virtual devices")
    e2e.click(e2e.find(tree, "table cell", lambda text: text.endswith("Battery")))
    yield "a battery's configuration"


# Every page of every kind of line, with what it shows only after a choice of the user.
PAGES = {
    "CANopen Stack Settings": None,
    "CANopen Device Description": None,
    "CANopen Object Dictionary": open_object_forms,
    "Generator Output": None,
    "Common Settings": None,
    "J1939 Configuration": None,
    "J1939 Signal Definition": None,
    "CAN ID Database": None,
    "EnergyBus Device Settings": add_battery,
}


# Editors in table cells that views must show on the bus, by view and tab as the walk names them.
CELL_EDITORS = {
    "qzw, 'CANopen Object Dictionary', the index form of 0x2001, tab 'Attributes'": ["Data Type"],
    "qzw, 'CANopen Object Dictionary', the index form of 0x1016, tab 'Mask'": ["Node-Id", "Consumer Time"],
    "qzw, 'Common Settings', tab 'Generation'": ["Initialization of managed variables"],
    "qzw, 'Common Settings', tab 'Target 1- active'": ["Endianess (Byte-Order)", "Enable CAN Filter (FullCAN)"],
    "qzw, 'CANopen Stack Settings', tab 'optional CANopen Services'": ["LSS (Layer Setting Services) supported"],
    "qzw_ombrel, 'EnergyBus Device Settings', a battery's configuration":
        ["Device changeable by end-user", "Request Limiting Support"],
}
# Cells that hold their choice as data: each reads its value, and its row as its description.
# The rows of rarely used attributes are hidden by default.
CHOICE_CELLS = {
    "qzw, 'CANopen Object Dictionary', the sub-index form of 0x2001 sub-index 1, tab 'Attributes'":
        ["Data Type", "Access Type", "PDO Mapping", "Defaultvalue", "Limit Check", "Defaultvalue in EDS",
         "Implementation Type"],
}


# The program's dialogs that the walk opens on the example: title, how it opens, the button
# that closes it.
DIALOGS = [
    ("Project Diff", lambda qzw: qzw.choose("Misc", "Project Diff"), "Close"),
]


def walk_dialogs(qzw, findings):
    for title, opening, closing in DIALOGS:
        e2e.step(f"open the dialog {title!r}")
        opening(qzw)
        dialog = qzw.wait_for_dialog(title)
        walk_tabs(dialog, f"the dialog {title!r}", findings)
        qzw.answer(dialog, closing)
        qzw.wait_gone(dialog)


def raw_can_project(session):
    project = session.example_copy()
    with open(project, encoding="utf-8") as source:
        text = source.read()
    raw = os.path.join(session.work_dir, "rawcan.zvqt")
    with open(raw, "w", encoding="utf-8") as target:
        target.write(text.replace("line0type=1", "line0type=4"))
    return raw


# The starts: the program, the project it opens (None: its own new one), whether File › New
# Project comes first, whether the dialogs are walked. Together they show every page of PAGES;
# the object forms are opened on the example's objects, so the example comes first.
STARTS = [
    ("qzw", lambda session: session.example_copy(), False, True),
    ("qzw", lambda session: session.example_copy(), True, False),
    ("qzw", raw_can_project, False, False),
    ("qzw_ombrel", lambda session: None, False, False),
]


def walk_tabs(page, view, findings):
    """Audits each tab of the page in turn (nested tabs as they show), or the page as shown
    when it has no tabs."""
    seen = set()
    for _ in range(30):
        fresh = [tab for tab in e2e.find_all(page, "page tab")
                 if e2e.name(tab) not in seen and e2e.is_enabled(tab)]
        if not fresh:
            break
        tab = fresh[0]
        seen.add(e2e.name(tab))
        e2e.activate(tab)
        e2e.wait_until(lambda: e2e.is_showing(tab), 5, f"the tab {e2e.name(tab)!r} went away when chosen")
        audit(page, f"{view}, tab {e2e.name(tab)!r}", findings)
    if not seen:
        audit(page, view, findings)


def audit(page, view, findings):
    findings.extend(f"{view}: {problem}" for problem in e2e.unlabelled_controls(page))
    shown = {e2e.label_of(widget) for table in e2e.find_all(page, "table") for widget in e2e.cell_widgets(table)}
    for label in CELL_EDITORS.get(view, ()):
        if label not in shown:
            findings.append(f"{view}: the editor {label!r} in a table cell is not on the bus")
    for label in CHOICE_CELLS.get(view, ()):
        cell = e2e.row_value_cell(page, label)
        if not e2e.name(cell) or cell.description != label:
            findings.append(f"{view}: the cell of {label!r} reads {e2e.name(cell)!r} described as "
                            f"{cell.description!r}, not its value described by its row")


def scenario(session):
    session.set_window_size(1280, 1000)
    findings = []
    walked = set()
    for program, project_of, new_project, dialogs in STARTS:
        project = project_of(session)
        qzw = session.start_qzw(*([project] if project else []), program=program)
        if new_project:
            qzw.choose("File", "New Project")
        for title in qzw.page_titles():
            if title not in PAGES:
                findings.append(f"{program}: the page {title!r} is not in the table of pages")
                continue
            # A page is the same form in every edition and on every line: walked once.
            if title in walked:
                continue
            page = qzw.select_page(title)
            walked.add(title)
            opener = PAGES[title]
            views = opener(qzw, page) if opener else iter([None])
            for view in views:
                walk_tabs(page, f"{program}, {title!r}" + (f", {view}" if view else ""), findings)
        if dialogs:
            walk_dialogs(qzw, findings)
        # The walk changed the project (the heartbeat consumers); nothing of it is kept.
        qzw.stop()
    missing = sorted(set(PAGES) - walked)
    if missing:
        findings.append(f"no start showed the pages {missing}")
    if findings:
        raise e2e.ScenarioFailure(f"{len(findings)} controls a screen reader cannot tell:\n  "
                                  + "\n  ".join(findings))


if __name__ == "__main__":
    e2e.main(scenario)
