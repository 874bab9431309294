#!/usr/bin/python3
"""On the object dictionary page the user opens the communication segment, adds an emergency
consumer for three nodes and a TIME producer through their service creators, saves, and finds
0x1028 and 0x1012 with the values chosen in the saved project file."""

import qzwdriver as e2e


def scenario(session):
    project = session.example_copy()
    before = e2e.object_records(e2e.read_project_text(project))
    for index in (0x1012, 0x1028):
        if (0, index, None) in before:
            raise e2e.ScenarioFailure(f"the example already holds object 0x{index:04X}")
    qzw = session.start_qzw(project)
    page = qzw.select_page("CANopen Object Dictionary")

    e2e.step("open the communication segment from the object tree")
    tree = e2e.find(page, "tree", "Object Dictionary")
    e2e.click(e2e.find(tree, "table cell", "Communication Segment"))
    add = e2e.find(page, "push button", "Add CANopen service")

    e2e.choose_in_combo(page, "-", "Emergency")
    e2e.activate(e2e.find(page, "radio button", "Emergency Consumer"))
    consumers = e2e.find(page, "spin button", "Number of EMCY Consumers")
    e2e.wait_until(lambda: e2e.is_enabled(consumers), 5, "choosing the consumer left its count disabled")
    e2e.set_value(consumers, 3)
    e2e.activate(add)

    e2e.choose_in_combo(page, "Emergency", "Time Stamp")
    e2e.activate(e2e.find(page, "check box", "Device is TIME producer"))
    e2e.activate(add)

    qzw.choose("File", "Save Project")

    def saved():
        records = e2e.object_records(e2e.read_project_text(project))
        return records if (0, 0x1028, 3) in records and (0, 0x1012, 0) in records else None
    records = e2e.wait_until(saved, 10, "the emergency consumers and the TIME COB-ID were not saved")
    qzw.quit()

    e2e.step("check the saved objects")
    expected = {
        (0, 0x1028, 0): "3",
        (0, 0x1028, 1): "0x0081",
        (0, 0x1028, 2): "0x0082",
        (0, 0x1028, 3): "0x0083",
        (0, 0x1012, 0): "0x40000100",
    }
    e2e.check_saved_values(records, expected, before)


if __name__ == "__main__":
    e2e.main(scenario)
