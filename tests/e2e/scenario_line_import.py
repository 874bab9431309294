#!/usr/bin/python3
"""Import File on a J1939 line opens the line import dialog: it reads a DBC file into the
staging line, lists the parameter groups it found by their hexadecimal numbers, says in one box
what the line could not take from the file, filters them, and copies the chosen one into the
line as a receive PGN.

On a new project's J1939 line the user reads a DBC file with the messages EEC1 (PGN 0xF004)
and CCVS1 (PGN 0xFEF1), filters the list down to EEC1, imports it as a receive PGN and sees it
under "Receive PGNs" on the J1939 signal page; the saved project holds EEC1 as a receive PGN
with its signal, and no CCVS1."""

import os

import qzwdriver as e2e

DBC = """VERSION ""

BO_ 2364540158 EEC1: 8 Vector__XXX
 SG_ EngineSpeed : 24|16@1+ (0.125,0) [0|8031.875] "rpm" Vector__XXX

BO_ 2566844672 CCVS1: 8 Vector__XXX
 SG_ WheelBasedVehicleSpeed : 8|16@1+ (0.00390625,0) [0|250.996] "km/h" Vector__XXX
"""
RECEIVE = "119"


def entries(listing):
    return [e2e.name(item) for item in e2e.find_all(listing, "list item")]


def scenario(session):
    source = os.path.join(session.work_dir, "engine.dbc")
    with open(source, "w", encoding="utf-8") as dbc:
        dbc.write(DBC)
    saved = os.path.join(session.work_dir, "imported.zvqt")
    qzw = session.start_qzw(session.example_copy())
    qzw.choose("File", "New Project")
    qzw.choose("File", "Import File")

    dialog = qzw.wait_for_dialog("J1939 project import dialog")
    e2e.set_text(e2e.find(dialog, "text", "File path"), source)
    e2e.activate(e2e.find(dialog, "push button", "Read data file"))
    e2e.find(dialog, "label", "2 PGNs read.")
    # The scaling and units of the signals have no place in a line: one box says so.
    box = qzw.wait_for_dialog(lambda title: title != "J1939 project import dialog")
    e2e.find(box, "label", f"Reading {source} gave 1 remark(s).")
    qzw.answer(box, "OK")
    listing = e2e.find(dialog, "list", "Entries read")
    e2e.wait_until(lambda: sorted(entries(listing)) == ["0xf004 - EEC1", "0xfef1 - CCVS1"], 5,
                   lambda: f"the dialog lists {entries(listing)}, expected EEC1 and CCVS1")
    e2e.set_text(e2e.find(dialog, "text", "Filter"), "EEC")
    e2e.wait_until(lambda: entries(listing) == ["0xf004 - EEC1"], 5,
                   lambda: f"the filter EEC leaves {entries(listing)}")
    e2e.click(e2e.find(listing, "list item", "0xf004 - EEC1"))
    e2e.activate(e2e.find(dialog, "radio button", "Import as Receive PGNs"))
    e2e.activate(e2e.find(dialog, "push button", "Import"))
    e2e.find(dialog, "label", "1 PGNs imported.")
    qzw.answer(dialog, "Close")

    page = qzw.select_page("J1939 Signal Definition")
    tree = e2e.find(page, "tree", "Definitions")
    e2e.expand(e2e.find(tree, "table cell", "Receive PGNs"), "the branch Receive PGNs")
    e2e.find(tree, "table cell", "PGN 61444 (0xf004) - EEC1")

    qzw.choose("File", "Save Project as")
    qzw.save_file_dialog(saved)
    e2e.wait_until(lambda: os.path.isfile(saved), 10, f"Save As wrote no {saved}")
    qzw.quit()

    e2e.step("read the saved PGNs")
    project = e2e.read_project_text(saved)
    pgns = e2e.project_settings(project, "PGNs0")
    spns = e2e.project_settings(project, "SPNs0")
    wrong = []
    if pgns.get("61444\\name") != "EEC1" or pgns.get("61444\\direction") != RECEIVE:
        wrong.append(f"EEC1 was saved as {({k: v for k, v in pgns.items() if k.startswith('61444')})}")
    if any(key.startswith("65265\\") for key in pgns):
        wrong.append("CCVS1, which was not chosen, was saved")
    names = [value for key, value in spns.items() if key.startswith("61444\\") and key.endswith("\\name")]
    # The importer fills the bits before a signal with a placeholder of its own.
    if "EngineSpeed" not in names:
        wrong.append(f"EEC1's signals were saved as {names}")
    if wrong:
        raise e2e.ScenarioFailure("the saved project does not hold the import: " + "; ".join(wrong))


if __name__ == "__main__":
    e2e.main(scenario)
