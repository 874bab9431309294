#!/usr/bin/python3
"""The PDO mapping mask on the index form's "Mask" tab, on the example's TPDO1 mapping 0x1A00.

The user opens 0x1A00, whose two entries map Inputs 1 and 2 of 0x2100, adds "Analog output 1"
of 0x2001 with a double click in the mappable objects, removes the first entry with a double
click in the mapped objects, and saves: the project file holds the two remaining entries in
their order (0x21000208, then 0x20010110), sub-index 0 counts them, the third sub-index of
the static mapping is gone and no other object changed."""

import qzwdriver as e2e


def mapped_rows(table):
    return [row for row in e2e.table_texts(table)]


def scenario(session):
    project = session.example_copy()
    original = e2e.object_records(e2e.read_project_text(project))
    qzw = session.start_qzw(project)
    page = qzw.select_page("CANopen Object Dictionary")
    tree = e2e.find(page, "tree", "Object Dictionary")
    e2e.set_text(e2e.find(page, "text", "Filter"), "0x1a00")
    e2e.click(e2e.find(tree, "table cell", "0x1a00 - TPDO1 mapping parameter"))
    e2e.activate(e2e.find(page, "page tab", "Mask"))

    mapped = e2e.find(page, "table", "Objects mapped into PDO")
    mappable = e2e.find(page, "table", "Mappable Objects")
    before = [["0x2100", "1", "8", "Digital inputs:Inputs 1"], ["0x2100", "2", "8", "Digital inputs:Inputs 2"]]
    e2e.wait_until(lambda: mapped_rows(mapped) == before, 10,
                   lambda: f"the mask does not show the two stored entries: {mapped_rows(mapped)}")

    e2e.step("add Analog output 1 and remove Inputs 1")
    e2e.click(e2e.find(mappable, "table cell", "Analog outputs:Analog output 1"), double=True)
    after_add = before + [["0x2001", "1", "16", "Analog outputs:Analog output 1"]]
    e2e.wait_until(lambda: mapped_rows(mapped) == after_add, 10,
                   lambda: f"the double click did not map Analog output 1: {mapped_rows(mapped)}")
    e2e.click(e2e.find(mapped, "table cell", "Digital inputs:Inputs 1"), double=True)
    after_remove = after_add[1:]
    e2e.wait_until(lambda: mapped_rows(mapped) == after_remove, 10,
                   lambda: f"the double click did not remove Inputs 1: {mapped_rows(mapped)}")

    qzw.choose("File", "Save Project")
    e2e.wait_until(lambda: "0x20010110" in open(project, encoding="utf-8").read(), 10,
                   "the project file was not saved with the new mapping")
    qzw.quit()

    e2e.step("read the saved mapping")
    saved = e2e.object_records(e2e.read_project_text(project))
    entries = {sub: saved.get((0, 0x1A00, sub), {}).get("defaultvalue") for sub in range(4)}
    expected = {0: "2", 1: "0x21000208", 2: "0x20010110", 3: None}
    if entries != expected:
        raise e2e.ScenarioFailure(f"0x1A00 was saved as {entries}, expected {expected}")
    changed = [e2e.object_name(where) for where, fields in original.items()
               if where[1] != 0x1A00 and saved.get(where) != fields]
    if changed:
        raise e2e.ScenarioFailure(f"objects besides the mapping changed: {changed[:5]}")


if __name__ == "__main__":
    e2e.main(scenario)
