#!/usr/bin/python3
"""The CAN ID page with its Add CAN-ID dialog and data-element table, on a raw-CAN line.

The example, its line 0 made a raw-CAN line, opens on the page "CAN ID Database". In the
tree's context menu on "Transmit CAN-IDs" the user adds 0x123 (typed in hexadecimal, shown as
291) named with a quote and a semicolon, opens it, types the cycle time "0x10", adds two
signals in the data-element table's context menu and names the first one; Edit › Copy says
that the page has no such command. The saved project holds the CAN-ID with cycle time 16 and both
data elements."""

import os

import qzwdriver as e2e

CAN_ID_NAME = "Motor 'cmd';1"
SIGNAL_NAME = "Speed set point"


def tree_texts(tree):
    return [e2e.name(c) for c in e2e.find_all(tree, "table cell")]


def scenario(session):
    project = session.example_copy()
    with open(project, encoding="utf-8") as source:
        text = source.read()
    with open(project, "w", encoding="utf-8") as target:
        target.write(text.replace("line0type=1", "line0type=4"))
    saved = os.path.join(session.work_dir, "canids.zvqt")
    qzw = session.start_qzw(project)
    page = qzw.select_page("CAN ID Database")
    tree = e2e.find(page, "tree", "Definitions")

    def transmit():
        return e2e.find(tree, "table cell", "Transmit CAN-IDs")

    e2e.step("add CAN-ID 0x123")
    e2e.click(transmit())
    e2e.context_menu(transmit(), "Add CAN-ID")
    dialog = qzw.wait_for_dialog("Add CANID")
    e2e.set_text(e2e.find(dialog, "text", "hex:"), "123")
    decimal = e2e.find(dialog, "spin button", "decimal:")
    e2e.wait_until(lambda: e2e.text_of(decimal) == "291", 5,
                   lambda: f"the dialog shows {e2e.text_of(decimal)!r} for 0x123, not 291")
    e2e.set_text(e2e.find(dialog, "text", "Name:"), CAN_ID_NAME)
    qzw.answer(dialog, "OK")
    e2e.expand(transmit(), "the branch Transmit CAN-IDs")
    item_text = f"ID std 291 (0x123) - {CAN_ID_NAME}"
    e2e.wait_until(lambda: item_text in tree_texts(tree), 10,
                   lambda: f"the tree does not list the new CAN-ID: {tree_texts(tree)}")

    e2e.step("define it")
    e2e.click(e2e.find(tree, "table cell", item_text))
    settings = e2e.find(page, "table", "Settings")
    e2e.wait_until(lambda: e2e.is_enabled(e2e.find(page, "text", "Name:")), 5, "the CAN-ID did not open")
    e2e.edit_cell(e2e.cell(settings, 0), "0x10", "the Cycle Time cell", shows=False)
    elements = e2e.find(page, "table", "Signal Implementations")
    for count in (1, 2):
        # On the empty table, then on the first row's position (widgets in the other cells
        # would take the click).
        e2e.context_menu(elements if count == 1 else e2e.cell(elements, 0, 0), "Add Signal")
        e2e.wait_until(lambda: e2e.row_count(elements) == count, 5, f"Add Signal did not give {count} rows")
    first = e2e.cell(elements, 0, 0)
    e2e.click(first, what="the first signal's row")
    e2e.wait_until(lambda: e2e.has_state(first, "focused"), 5, "the first signal did not become current")
    e2e.send_key("Right")
    e2e.send_key("F2")
    e2e.type_text(SIGNAL_NAME)
    e2e.send_key("Return")
    e2e.wait_until(lambda: e2e.name(e2e.cell(elements, 0, 1)) == SIGNAL_NAME, 5,
                   lambda: f"the first signal is not named: {e2e.table_texts(elements)}")

    e2e.step("Copy is no command of this page")
    qzw.choose("Edit", "Copy")
    box = qzw.wait_for_dialog("Not supported.")
    e2e.find(box, "label", "This action is not supported in this form.")
    qzw.answer(box, "OK")

    qzw.choose("File", "Save Project as")
    qzw.save_file_dialog(saved)
    e2e.wait_until(lambda: os.path.isfile(saved), 10, f"Save As wrote no {saved}")
    qzw.quit()

    e2e.step("read the saved CAN-ID")
    project_text = e2e.read_project_text(saved)
    can_ids = e2e.project_settings(project_text, "CANIDs0")
    elements_saved = e2e.project_settings(project_text, "DataElements0")
    expected = {"291\\name": CAN_ID_NAME, "291\\cycletime_ms": "16", "291\\direction": "85"}
    wrong = [f"{key}: {can_ids.get(key)!r}, expected {value!r}" for key, value in expected.items()
             if can_ids.get(key) != value]
    names = {key: value for key, value in elements_saved.items() if key.startswith("291\\") and key.endswith("\\name")}
    if sorted(names.values()) != sorted([SIGNAL_NAME, names.get("291\\1\\name", "")]) or len(names) != 2 \
            or SIGNAL_NAME not in names.values():
        wrong.append(f"the data elements of 291 were saved as {names}")
    if wrong:
        raise e2e.ScenarioFailure("the saved project does not hold the CAN-ID: " + "; ".join(wrong))


if __name__ == "__main__":
    e2e.main(scenario)
