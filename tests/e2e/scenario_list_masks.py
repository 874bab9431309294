#!/usr/bin/python3
"""The MPDO object scanner list mask on the index form's "Mask" tab.

The example gets an object scanner list 0x1FA0 whose one entry scans Inputs 1 of 0x2100. The
user opens it, sees the entry split into index, sub-index, block size and the scanned object's
name, adds an entry and types Analog output 1 of 0x2001 into it, and saves: the project file
holds both entries as Scan 1 and Scan 2 in the stored form, sub-index 0 counts them and no
other object changed."""

import re

import qzwdriver as e2e

SCANNER = 0x1FA0


def add_scanner_list(project):
    """Adds 0x1FA0 beside 0x1018, made of the identity object's keys: sub-index 0 holds 1 and
    sub-index 1 scans 0x2100 sub-index 1 with block size 1."""
    values = {"0x0": {"name": "Highest sub-index supported", "defaultvalue": "1"},
              "0x1": {"name": "Scan 1", "defaultvalue": "0x01210001", "accesstype": "rw", "implementation": "0"}}
    lines = []
    with open(project, encoding="utf-8") as source:
        for line in source:
            lines.append(line)
            match = re.match(r"0x1018\\(?:(0x[01])\\)?(\w+)=", line)
            if not match:
                continue
            sub, field = match.groups()
            if sub is None:
                value = {"name": "Object scanner list", "objecttype": "8", "datatype": "7"}.get(field)
            else:
                value = values[sub].get(field)
            key = "0x1fa0\\" + (sub + "\\" if sub else "") + field
            lines.append(f"{key}={value}\n" if value is not None else key + line[line.index("="):])
    with open(project, "w", encoding="utf-8") as target:
        target.writelines(lines)


def scenario(session):
    project = session.example_copy()
    add_scanner_list(project)
    original = e2e.object_records(e2e.read_project_text(project))
    qzw = session.start_qzw(project)
    page = qzw.select_page("CANopen Object Dictionary")
    tree = e2e.find(page, "tree", "Object Dictionary")
    e2e.filter_tree(page, tree, "0x1fa0")
    e2e.click(e2e.find(tree, "table cell", "0x1fa0 - Object scanner list"))
    e2e.activate(e2e.find(page, "page tab", "Mask"))

    table = e2e.find(page, "table", "MPDO Object Scanner List")
    stored = [["0x2100", "0x01", "1", "Inputs 1"]]
    e2e.wait_until(lambda: e2e.table_texts(table) == stored, 10,
                   lambda: f"the mask does not show the stored entry: {e2e.table_texts(table)}")

    e2e.step("add an entry scanning Analog output 1 of 0x2001")
    e2e.activate(e2e.find(page, "push button", "Add Entry"))
    e2e.wait_until(lambda: e2e.row_count(table) == 2, 10, "Add Entry added no row")
    e2e.edit_cell(e2e.cell(table, 1, 0), "0x2001")
    e2e.edit_cell(e2e.cell(table, 1, 1), "1")
    e2e.edit_cell(e2e.cell(table, 1, 2), "1")
    e2e.wait_until(lambda: e2e.table_texts(table)[1] == ["0x2001", "1", "1", "Analog output 1"], 10,
                   lambda: f"the new row does not name the scanned object: {e2e.table_texts(table)}")

    qzw.choose("File", "Save Project")
    e2e.wait_until(lambda: "0x01200101" in open(project, encoding="utf-8").read(), 10,
                   "the project file was not saved with the new entry")
    qzw.quit()

    e2e.step("read the saved list")
    saved = e2e.object_records(e2e.read_project_text(project))
    entries = {sub: (saved.get((0, SCANNER, sub), {}).get("name"), saved.get((0, SCANNER, sub), {}).get("defaultvalue"))
               for sub in range(3)}
    expected = {0: ("Highest sub-index supported", "2"), 1: ("Scan 1", "0x01210001"), 2: ("Scan 2", "0x01200101")}
    if entries != expected:
        raise e2e.ScenarioFailure(f"0x1FA0 was saved as {entries}, expected {expected}")
    if saved[(0, SCANNER, 2)].get("accesstype") != "rw":
        raise e2e.ScenarioFailure("the new entry did not take the attributes of the first one")
    changed = [e2e.object_name(where) for where, fields in original.items()
               if where[1] != SCANNER and saved.get(where) != fields]
    if changed:
        raise e2e.ScenarioFailure(f"objects besides the scanner list changed: {changed[:5]}")


if __name__ == "__main__":
    e2e.main(scenario)
