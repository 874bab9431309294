#!/usr/bin/python3
"""The J1939 signal page of a new project: the PGN tree with the add dialog and the PGN
reference dialog, and the PGN definition with its SPN table.

PGN tree, add and reference dialogs: File › New Project gives a J1939 line; in the tree's
context menu on "Transmit PGNs" the user adds PGN 0xFF10 (typed in hexadecimal, shown as
65296) and imports CCVS1 (65265) from the reference data, found by its hexadecimal number.

PGN definition and SPN table: the user names the new PGN (a name with a quote and a
semicolon), sets its cycle time, adds an SPN in the SPN table's context menu and gives it a
number and a name, copies the PGN and pastes it under the proposed first free number 65297;
the imported PGN shows its five SPNs. Save As writes the three PGNs, the new one and its copy
with their settings and SPN, the imported one with the reference's name and SPNs."""

import os

import qzwdriver as e2e

PGN_NAME = "Engine 'A;B'"
SPN_NAME = "Engine speed"


def tree_texts(tree):
    return [e2e.name(c) for c in e2e.find_all(tree, "table cell")]


def scenario(session):
    saved = os.path.join(session.work_dir, "signals.zvqt")
    qzw = session.start_qzw(session.example_copy())
    qzw.choose("File", "New Project")
    page = qzw.select_page("J1939 Signal Definition")
    tree = e2e.find(page, "tree", "Definitions")

    def transmit():
        # The tree is rebuilt by some commands: its items are looked up anew each time.
        return e2e.find(tree, "table cell", "Transmit PGNs")

    e2e.step("add PGN 0xFF10")
    e2e.click(transmit())
    e2e.context_menu(transmit(), "Add PGN")
    dialog = qzw.wait_for_dialog("Add PGN")
    e2e.set_text(e2e.find(dialog, "text", "hex:"), "ff10")
    decimal = e2e.find(dialog, "spin button", "decimal:")
    e2e.wait_until(lambda: e2e.text_of(decimal) == "65296", 5,
                   lambda: f"the add dialog shows {e2e.text_of(decimal)!r} for 0xff10, not 65296")
    qzw.answer(dialog, "OK")

    e2e.step("import CCVS1 from the reference data")
    e2e.click(transmit())
    e2e.context_menu(transmit(), "Import PGN")
    dialog = qzw.wait_for_dialog("PGN Import")
    e2e.set_text(e2e.find(dialog, "text", "Filter:"), "0xfef1")
    reference = e2e.find(dialog, "list", "Reference PGNs")
    e2e.wait_until(lambda: len(e2e.find_all(reference, "list item")) == 1, 5,
                   lambda: f"the filter 0xfef1 leaves {[e2e.name(i) for i in e2e.find_all(reference, 'list item')]}")
    e2e.click(e2e.find(reference, "list item", lambda text: text.startswith("65265\t0xfef1\t")))
    qzw.answer(dialog, "OK")

    e2e.expand(transmit(), "the branch Transmit PGNs")
    e2e.wait_until(lambda: tree_texts(tree)[:3] == ["Transmit PGNs", "PGN 65265 (0xfef1) - CCVS1 Cruise Control/Vehicle Speed 1",
                                                   "PGN 65296 (0xff10) - unnamed PGN"], 10,
                   lambda: f"the tree does not list both PGNs under Transmit PGNs: {tree_texts(tree)}")

    e2e.step("define PGN 65296")
    e2e.click(e2e.find(tree, "table cell", "PGN 65296 (0xff10) - unnamed PGN"))
    name_field = e2e.find(page, "text", "Name:")
    e2e.wait_until(lambda: e2e.is_enabled(name_field), 5, "the PGN's Name field did not become editable")
    e2e.set_text(name_field, PGN_NAME)
    e2e.find(tree, "table cell", f"PGN 65296 (0xff10) - {PGN_NAME}")
    settings = e2e.find(page, "table", "PGN Settings")
    e2e.edit_cell(e2e.cell(settings, 0), "250", "the Cycle Time cell")
    e2e.wait_until(lambda: e2e.name(e2e.cell(settings, 0)) == "250", 5, "the Cycle Time cell does not show 250")

    spns = e2e.find(page, "table", "SPN Implementations")
    e2e.context_menu(spns, "Add SPN")
    e2e.wait_until(lambda: e2e.row_count(spns) == 1, 5, "Add SPN added no row")
    # The row's first cell becomes current with a click; the keyboard walks to the others.
    first = e2e.cell(spns, 0, 0)
    e2e.click(first, what="the new SPN row")
    e2e.wait_until(lambda: e2e.has_state(first, "focused"), 5, "the new SPN row did not become current")
    current = 0
    for text, column in (("1234", 1), (SPN_NAME, 6)):
        while current < column:
            e2e.send_key("Right")
            current += 1
            following = e2e.cell(spns, 0, current)
            e2e.wait_until(lambda: e2e.has_state(following, "focused"), 5,
                           f"Right did not move to column {current} of the SPN row")
        e2e.send_key("F2")
        e2e.type_text(text)
        e2e.send_key("Return")
        e2e.wait_until(lambda: e2e.name(e2e.cell(spns, 0, column)) == text, 5,
                       lambda: f"the SPN row reads {e2e.table_texts(spns)} after typing {text!r}")
    e2e.wait_until(lambda: [e2e.name(e2e.cell(spns, 0, c)) for c in (1, 6)] == ["1234", SPN_NAME], 5,
                   lambda: f"the SPN row reads {e2e.table_texts(spns)}")

    e2e.step("copy PGN 65296 and paste it")
    qzw.choose("Edit", "Copy")
    qzw.choose("Edit", "Paste")
    dialog = qzw.wait_for_dialog("Select Paste destination ...")
    destination = e2e.find(dialog, "text", "Destination PGN:")
    e2e.wait_until(lambda: e2e.text_of(destination) == "65297", 5,
                   lambda: f"Paste proposes {e2e.text_of(destination)!r}, not the first free number 65297")
    qzw.answer(dialog, "OK")
    pasted = f"PGN 65297 (0xff11) - {PGN_NAME}"
    e2e.wait_until(lambda: pasted in tree_texts(tree), 10,
                   lambda: f"the tree does not list the pasted PGN: {tree_texts(tree)}")

    e2e.step("look at the imported PGN")
    e2e.click(e2e.find(tree, "table cell", "PGN 65265 (0xfef1) - CCVS1 Cruise Control/Vehicle Speed 1"))
    e2e.wait_until(lambda: e2e.row_count(spns) == 5, 5,
                   lambda: f"the imported PGN does not show its five SPNs: {e2e.table_texts(spns)}")

    qzw.choose("File", "Save Project as")
    qzw.save_file_dialog(saved)
    e2e.wait_until(lambda: os.path.isfile(saved), 10, f"Save As wrote no {saved}")
    qzw.quit()

    e2e.step("read the saved PGNs")
    project = e2e.read_project_text(saved)
    pgns = e2e.project_settings(project, "PGNs0")
    spn_items = e2e.project_settings(project, "SPNs0")
    expected = {"65296\\name": PGN_NAME, "65296\\cycletime_ms": "250", "65296\\direction": "85",
                "65265\\name": "CCVS1 Cruise Control/Vehicle Speed 1", "65265\\mappingcount": "5"}
    wrong = [f"{key}: {pgns.get(key)!r}, expected {value!r}" for key, value in expected.items() if pgns.get(key) != value]
    for pgn in ("65296", "65297"):
        spn_name = spn_items.get(pgn + "\\1234\\name")
        if spn_name != SPN_NAME:
            wrong.append(f"SPN 1234 of {pgn} is {spn_name!r}, expected {SPN_NAME!r}")
    if pgns.get("65297\\name") != PGN_NAME:
        wrong.append(f"the pasted PGN 65297 is named {pgns.get('65297' + chr(92) + 'name')!r}")
    imported = {key.split("\\")[1] for key in spn_items if key.startswith("65265\\")}
    if len(imported) != 5:
        wrong.append(f"65265 was saved with the SPNs {sorted(imported)}, expected five")
    if wrong:
        raise e2e.ScenarioFailure("the saved project does not hold the PGNs: " + "; ".join(wrong))


if __name__ == "__main__":
    e2e.main(scenario)
