#!/usr/bin/python3
"""On the object dictionary page the user opens the communication segment, adds a transmit PDO
with an event timer through the PDO service creator and a new array object, saves, and finds
both in the saved project file."""

import time

import qzwdriver as e2e


def scenario(session):
    project = session.example_copy()
    before = e2e.object_records(e2e.read_project_text(project))
    for index in (0x1802, 0x1A02, 0x3000):
        if (0, index, None) in before:
            raise e2e.ScenarioFailure(f"the example already holds object 0x{index:04X}")
    qzw = session.start_qzw(project)
    page = qzw.select_page("CANopen Object Dictionary")

    e2e.step("open the communication segment from the object tree")
    tree = e2e.find(page, "tree", "Object Dictionary")
    e2e.click(e2e.find(tree, "table cell", "Communication Segment"))
    e2e.find(page, "push button", "Add CANopen service")

    e2e.step("set up a transmit PDO number 3 with an event timer in the PDO service creator")
    e2e.choose_in_combo(page, "-", "PDO")
    e2e.choose_in_combo(page, "Receive PDO", "Transmit PDO")
    e2e.set_text(e2e.find(page, "text", "PDO number"), "3")
    e2e.activate(e2e.find(page, "check box", "Event Timer"))
    timer = e2e.find(page, "spin button", "Event Timer")
    e2e.wait_until(lambda: e2e.is_enabled(timer), 5, "checking Event Timer did not enable its time")
    e2e.set_value(timer, 100)
    e2e.activate(e2e.find(page, "push button", "Add CANopen service"))

    e2e.step("add the array 0x3000")
    field = e2e.find(page, "text", "New object index")

    def typed():
        # The page proposes the next free index again as the new PDO's objects arrive.
        e2e.set_text(field, "0x3000")
        time.sleep(0.5)
        return e2e.text_of(field) == "0x3000"
    e2e.wait_until(typed, 10, "the new object index does not keep 0x3000")
    e2e.choose_in_combo(page, "Variable", "Array")
    e2e.activate(e2e.find(page, "push button", "Add new object"))

    qzw.choose("File", "Save Project")

    def saved():
        records = e2e.object_records(e2e.read_project_text(project))
        return records if (0, 0x3000, 1) in records and (0, 0x1A02, 0) in records else None
    records = e2e.wait_until(saved, 10, "the new PDO and array were not saved")
    qzw.quit()

    e2e.step("check the saved objects")
    expected = {
        (0, 0x1802, 0): "5",
        (0, 0x1802, 1): "$NODEID+0x380",
        (0, 0x1802, 2): "254",
        (0, 0x1802, 5): "100",
        (0, 0x1A02, 0): "0",
        (0, 0x3000, 0): "1",
    }
    e2e.check_saved_values(records, expected)
    if (0, 0x1802, 3) in records or (0, 0x1A02, 1) in records:
        raise e2e.ScenarioFailure("the PDO kept template entries the form left out")
    if records[(0, 0x3000, None)].get("objecttype") != "8":
        raise e2e.ScenarioFailure(f"0x3000 is no array: {records[(0, 0x3000, None)]}")
    if records[(0, 0x3000, 1)].get("name") != "Subindex 1":
        raise e2e.ScenarioFailure(f"0x3000 sub-index 1 is named {records[(0, 0x3000, 1)].get('name')!r}")
    e2e.check_saved_values(records, {}, before)


if __name__ == "__main__":
    e2e.main(scenario)
