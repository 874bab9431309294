#!/usr/bin/python3
"""Import File on the example's CANopen line: the file import dialog reads another project
file into the staging line, lists what it read (the objects the line already has counted as
red), and imports the chosen ARRAY under an index offset with a highest sub-index.

The user reads the manufacturer range 0x2000-0x2FFF of a second copy of the example, picks
"0x2001 - Analog outputs", imports it with offset 0x0300 and highest sub-index 1, finds
0x2301 in the object dictionary and saves: the project file holds 0x2301 with sub-indices 0
and 1 only, sub-index 0 counting 1, and 0x2001 as it was.

Before that, a J1939 documentation text is refused at the read with the console's reason (the
CANopen line carries no PGNs), and Import stays off until a read the line takes."""

import os
import shutil

import qzwdriver as e2e


def scenario(session):
    project = session.example_copy()
    source = os.path.join(session.work_dir, "source.zvqt")
    shutil.copyfile(project, source)
    original = e2e.object_records(e2e.read_project_text(project))
    qzw = session.start_qzw(project)

    qzw.choose("File", "Import File")
    dialog = qzw.wait_for_dialog("File Import")
    doc = os.path.join(session.work_dir, "j1939_doc.txt")
    with open(doc, "w", encoding="utf-8") as text:
        text.write("PGN/SPN Documentation\n")
    e2e.set_text(e2e.find(dialog, "text", "File path"), doc)
    e2e.activate(e2e.find(dialog, "push button", "Read data file"))
    box = qzw.wait_for_dialog(lambda title: title != "File Import")
    e2e.find(box, "label", f"Nothing of {doc} was imported. "
                           "Line 0 carries CANopen: PGNs need a line with the protocol J1939.")
    qzw.answer(box, "OK")
    import_button = e2e.find(dialog, "push button", "Import")
    e2e.wait_until(lambda: not e2e.is_enabled(import_button), 5, "Import is on after the refused read")

    e2e.set_text(e2e.find(dialog, "text", "File path"), source)
    e2e.set_text(e2e.find(dialog, "text", "First index"), "0x2000")
    e2e.set_text(e2e.find(dialog, "text", "Last index"), "0x2FFF")
    e2e.activate(e2e.find(dialog, "push button", "Read data file"))
    objects = e2e.find(dialog, "list", "Objects read")
    e2e.find(dialog, "label", "7 objects read. (7 red objects already exist in project. Import overwrites them.)")
    e2e.click(e2e.find(objects, "list item", "0x2001 - Analog outputs"))
    e2e.set_text(e2e.find(dialog, "text", "Import index offset"), "0x0300")
    highest = e2e.find(dialog, "spin button", "Highest sub index")
    e2e.set_value(highest, 1)
    e2e.wait_until(lambda: e2e.text_of(highest) == "1", 5, "the highest sub index does not show 1")
    e2e.activate(e2e.find(dialog, "push button", "Import"))

    qzw.answer(dialog, "Close")
    page = qzw.select_page("CANopen Object Dictionary")
    tree = e2e.find(page, "tree", "Object Dictionary")
    e2e.set_text(e2e.find(page, "text", "Filter"), "0x2301")
    e2e.find(tree, "table cell", "0x2301 - Analog outputs")
    e2e.wait_until(lambda: [e2e.name(c) for c in e2e.find_all(tree, "table cell")][2:]
                   == ["0 - Highest sub-index supported", "1 - Analog output 1"], 5,
                   lambda: f"0x2301 does not list sub-indices 0 and 1: {[e2e.name(c) for c in e2e.find_all(tree, 'table cell')]}")

    qzw.choose("File", "Save Project")
    e2e.wait_until(lambda: "0x2301" in open(project, encoding="utf-8").read(), 10,
                   "the project file was not saved with the imported object")
    qzw.quit()

    e2e.step("read the saved project")
    saved = e2e.object_records(e2e.read_project_text(project))
    subs = sorted(where[2] for where in saved if where[:2] == (0, 0x2301) and where[2] is not None)
    wrong = []
    if subs != [0, 1]:
        wrong.append(f"0x2301 has the sub-indices {subs}, expected [0, 1]")
    if saved.get((0, 0x2301, None), {}).get("name") != "Analog outputs":
        wrong.append(f"0x2301 is named {saved.get((0, 0x2301, None), {}).get('name')!r}")
    if saved.get((0, 0x2301, 0), {}).get("defaultvalue") != "1":
        wrong.append(f"sub-index 0 of 0x2301 holds {saved.get((0, 0x2301, 0), {}).get('defaultvalue')!r}, expected '1'")
    changed = [e2e.object_name(where) for where, fields in original.items() if saved.get(where) != fields]
    if changed:
        wrong.append(f"objects of the line changed: {changed[:5]}")
    if wrong:
        raise e2e.ScenarioFailure("the import did not reach the saved project as chosen: " + "; ".join(wrong))


if __name__ == "__main__":
    e2e.main(scenario)
