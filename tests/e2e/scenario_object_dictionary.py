#!/usr/bin/python3
"""The object dictionary page (object tree, index form and sub-index form) on the example.

Object tree: the filter narrows the tree to one object and clearing it brings the segments
back; a click on an object opens its form at the right; the tree follows what the forms
change item by item (a renamed object, a new sub-object in its place after the others).

Index form and sub-index form: the user renames the ARRAY 0x2001 in its attribute table,
writes a description, adds a sub-index with "Add SubIndex" (named after the last one, sub-index
0 counting it), opens the new sub-object and gives it a value and a variable name, saves the
project and finds all of it in the saved file, every other object unchanged."""

import time

import qzwdriver as e2e

NEW_NAME = "Analog outputs 'A;B'"
DESCRIPTION = "Set points of the analog outputs"
NEW_VALUE = "0x1234"
NEW_VARIABLE = "ao_third"


def scenario(session):
    project = session.example_copy()
    original = e2e.object_records(e2e.read_project_text(project))
    qzw = session.start_qzw(project)
    page = qzw.select_page("CANopen Object Dictionary")
    tree = e2e.find(page, "tree", "Object Dictionary")

    e2e.step("filter the tree down to 0x2001 and open it")
    e2e.set_text(e2e.find(page, "text", "Filter"), "0x2001")
    e2e.wait_until(lambda: [e2e.name(c) for c in e2e.find_all(tree, "table cell")][:2]
                   == ["Manufacturer Segment", "0x2001 - Analog outputs"], 10,
                   lambda: f"the filter did not leave 0x2001 alone: {[e2e.name(c) for c in e2e.find_all(tree, 'table cell')]}")
    e2e.click(e2e.find(tree, "table cell", "0x2001 - Analog outputs"))

    attributes = e2e.find(page, "table", "Attributes")
    e2e.edit_cell(e2e.find(attributes, "table cell", "Analog outputs"), NEW_NAME, "the object's Name cell")
    e2e.find(tree, "table cell", "0x2001 - " + NEW_NAME)

    e2e.activate(e2e.find(page, "page tab", "Description"))
    e2e.set_text(e2e.find(page, "text", "Description"), DESCRIPTION)
    e2e.activate(e2e.find(page, "page tab", "Attributes"))

    e2e.step("add sub-index 3 to the ARRAY")
    e2e.activate(e2e.find(page, "push button", "Add SubIndex"))
    e2e.wait_until(lambda: [e2e.name(c) for c in e2e.find_all(tree, "table cell")][-2:]
                   == ["2 - Analog output 2", "3 - Analog output 3"], 10,
                   lambda: f"the new sub-object is not listed after the others: {[e2e.name(c) for c in e2e.find_all(tree, 'table cell')]}")

    e2e.step("give the new sub-object a value and a variable name")
    e2e.click(e2e.find(tree, "table cell", "3 - Analog output 3"))
    attributes = e2e.find(page, "table", "Attributes")
    e2e.wait_until(lambda: e2e.name(e2e.cell(attributes, 0)) == "Analog output 3", 10,
                   "the sub-index form of sub-index 3 did not open")
    # The add's change notifications reach the page after a short coalescing delay and load the
    # form once more; an edit typed before that load would be replaced by it.
    time.sleep(1.0)
    value = e2e.cell(attributes, 5)
    e2e.edit_cell(value, NEW_VALUE, "the Value cell")
    e2e.wait_until(lambda: e2e.name(e2e.cell(attributes, 5)) == NEW_VALUE, 10, "the Value cell does not show the new value")
    implementation = e2e.find(page, "table", "Implementation")
    e2e.edit_cell(e2e.cell(implementation, 1), NEW_VARIABLE, "the Variable Name cell")
    e2e.wait_until(lambda: e2e.name(e2e.cell(implementation, 1)) == NEW_VARIABLE, 10,
                   "the Variable Name cell does not show the new name")

    e2e.step("clear the filter")
    e2e.set_text(e2e.find(page, "text", "Filter"), "")
    e2e.wait_until(lambda: [e2e.name(c) for c in e2e.find_all(tree, "table cell")][:1] == ["Communication Segment"], 10,
                   "clearing the filter did not bring the segments back")

    qzw.choose("File", "Save Project")
    e2e.wait_until(lambda: NEW_VARIABLE in open(project, encoding="utf-8").read(), 10,
                   "the project file was not saved with the edited sub-object")
    qzw.quit()

    e2e.step("read the saved project")
    saved = e2e.object_records(e2e.read_project_text(project))
    expected = {
        (0, 0x2001, None): {"name": NEW_NAME, "description": DESCRIPTION},
        (0, 0x2001, 0): {"defaultvalue": "3"},
        (0, 0x2001, 3): {"name": "Analog output 3", "datatype": "6", "defaultvalue": NEW_VALUE, "varname": NEW_VARIABLE},
    }
    wrong = [f"{e2e.object_name(where)} {field}: {saved.get(where, {}).get(field)!r}, expected {value!r}"
             for where, fields in expected.items() for field, value in fields.items()
             if saved.get(where, {}).get(field) != value]
    if wrong:
        raise e2e.ScenarioFailure("the saved project does not hold the edits: " + "; ".join(wrong))
    touched = set(expected)
    changed = [e2e.object_name(where) for where, fields in original.items()
               if where not in touched and saved.get(where) != fields]
    if changed:
        raise e2e.ScenarioFailure(f"objects the user did not edit changed: {changed[:5]}")


if __name__ == "__main__":
    e2e.main(scenario)
