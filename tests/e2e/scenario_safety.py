#!/usr/bin/python3
"""On the object dictionary page the user adds a transmit SRDO through the "SRDO" service
creator (SCT 25 ms, SRVT 20 ms) and saves; then gives it the COB-IDs 0x109 and 0x10A in the sub-index form,
opens the safety configuration signature 0x13FF on its "Mask" tab, recalculates the signature,
applies it after the question, saves, and finds the signature 0xe658 in the saved project."""


import qzwdriver as e2e

SIGNATURE = "0xe658"


def filtered(page, tree, text, item):
    """Filters the tree down to one object and gives its item."""
    e2e.filter_tree(page, tree, text)
    return e2e.find(tree, "table cell", item, timeout=10)


def named(name):
    """Whether an attribute table shows the object or sub-object of that name."""
    def test(table):
        first = e2e.cell(table, 0)
        return first is not None and e2e.name(first) == name
    return test


def open_item(page, tree, item, table_name, loaded):
    """Clicks a tree item until the form at the right shows it: a click that came while the
    tree was still taking in the new objects is repeated."""
    def opened():
        e2e.click(e2e.find(tree, "table cell", item))
        try:
            return e2e.wait_until(lambda: next((t for t in e2e.find_all(page, "table", table_name) if loaded(t)), None),
                                  3, "")
        except e2e.ScenarioFailure:
            return None
    return e2e.wait_until(opened, 15, f"the form of {item!r} did not open")


def scenario(session):
    project = session.example_copy()
    before = e2e.object_records(e2e.read_project_text(project))
    if any(where[1] in (0x1301, 0x1381, 0x13FE, 0x13FF) for where in before):
        raise e2e.ScenarioFailure("the example already holds SRDO objects")
    qzw = session.start_qzw(project)
    page = qzw.select_page("CANopen Object Dictionary")
    tree = e2e.find(page, "tree", "Object Dictionary")

    e2e.step("add transmit SRDO 1 in the SRDO service creator")
    e2e.click(e2e.find(tree, "table cell", "Communication Segment"))
    e2e.choose_in_combo(page, "-", "SRDO")
    e2e.choose_in_combo(page, "Receive SRDO", "Transmit SRDO")
    e2e.set_value(e2e.find(page, "spin button", "SCT"), 25)
    e2e.set_value(e2e.find(page, "spin button", "SRVT"), 20)
    e2e.activate(e2e.find(page, "push button", "Add CANopen service"))
    qzw.choose("File", "Save Project")
    e2e.wait_until(lambda: (0, 0x1301, 6) in e2e.object_records(e2e.read_project_text(project)), 10,
                   "the new SRDO was not saved")

    e2e.step("give the SRDO its COB-IDs in the sub-index form")
    srdo = filtered(page, tree, "0x1301", "0x1301 - SRDO communication parameter 1")
    e2e.expand(srdo)
    for sub, cob_id in (("5 - COB-ID 1", "0x109"), ("6 - COB-ID 2", "0x10A")):
        attributes = open_item(page, tree, sub, "Attributes", named(sub[4:]))
        e2e.edit_cell(e2e.cell(attributes, 5), cob_id, f"the Value cell of {sub!r}")

    e2e.step("recalculate and apply the signature in the mask of 0x13FF")
    filtered(page, tree, "0x13ff", "0x13ff - Safety configuration checksum")
    open_item(page, tree, "0x13ff - Safety configuration checksum", "Attributes",
              named("Safety configuration checksum"))
    e2e.activate(e2e.find(page, "page tab", "Mask"))
    table = e2e.find(page, "table", "Safety Configuration Signature")
    e2e.activate(e2e.find(page, "push button", "Recalc CRC checksums"))
    e2e.wait_until(lambda: e2e.table_texts(table) == [["1", SIGNATURE]], 10,
                   lambda: f"the mask shows {e2e.table_texts(table)} instead of SRDO 1 with {SIGNATURE}")
    e2e.activate(e2e.find(page, "push button", "Apply CRC checksums"))
    question = qzw.wait_for_dialog()
    qzw.answer(question, "OK")

    qzw.choose("File", "Save Project")

    def saved():
        records = e2e.object_records(e2e.read_project_text(project))
        return records if records.get((0, 0x13FF, 1), {}).get("defaultvalue") == SIGNATURE else None
    records = e2e.wait_until(saved, 10, "the signature was not saved into 0x13FF sub-index 1")
    qzw.quit()

    e2e.step("check the saved SRDO")
    expected = {1: "1", 2: "25", 3: "20", 4: "254", 5: "0x109", 6: "0x10A"}
    wrong = [f"sub-index {sub}: {records.get((0, 0x1301, sub), {}).get('defaultvalue')!r} instead of {value!r}"
             for sub, value in expected.items() if records.get((0, 0x1301, sub), {}).get("defaultvalue") != value]
    if wrong:
        raise e2e.ScenarioFailure("0x1301 was saved differently: " + "; ".join(wrong))
    changed = [e2e.object_name(where) for where, fields in before.items() if records.get(where) != fields]
    if changed:
        raise e2e.ScenarioFailure(f"objects of the example changed: {changed[:5]}")


if __name__ == "__main__":
    e2e.main(scenario)
