#!/usr/bin/python3
"""On the object dictionary page the user opens the communication segment, adds two heartbeat
consumers at 300 ms with the "Heartbeat" creator and a SYNC producer with a 20 ms cycle with
the "SYNC" creator, then sets the producer heartbeat time on the "Mask" tab of 0x1017 to 500 ms
and saves: the project file holds the new objects with these values, and nothing else changed."""

import qzwdriver as e2e


def add_service(page):
    e2e.activate(e2e.find(page, "push button", "Add CANopen service"))


def scenario(session):
    project = session.example_copy()
    before = e2e.object_records(e2e.read_project_text(project))
    for index in (0x1005, 0x1006, 0x1016):
        if (0, index, None) in before:
            raise e2e.ScenarioFailure(f"the example already holds object 0x{index:04X}")
    if before.get((0, 0x1017, 0), {}).get("defaultvalue") != "1000":
        raise e2e.ScenarioFailure("the example's producer heartbeat time is no longer 1000")
    qzw = session.start_qzw(project)
    page = qzw.select_page("CANopen Object Dictionary")

    e2e.step("open the communication segment from the object tree")
    tree = e2e.find(page, "tree", "Object Dictionary")
    e2e.click(e2e.find(tree, "table cell", "Communication Segment"))
    e2e.find(page, "push button", "Add CANopen service")

    e2e.step("add two heartbeat consumers at 300 ms")
    e2e.choose_in_combo(page, "-", "Heartbeat")
    e2e.activate(e2e.find(page, "radio button", "Heartbeat Consumer"))
    e2e.set_value(e2e.find(page, "spin button", "Number of Heartbeat Consumers"), 2)
    e2e.set_value(e2e.find(page, "spin button", "Heartbeat Consumer Time (default)"), 300)
    add_service(page)

    e2e.step("add a SYNC producer with a 20 ms cycle")
    e2e.choose_in_combo(page, "Heartbeat", "SYNC")
    e2e.activate(e2e.find(page, "radio button", "Sync Producer"))
    e2e.set_value(e2e.find(page, "spin button", "Communication Cycle Period"), 20000)
    add_service(page)

    e2e.step("read the consumers on the mask of 0x1016")
    e2e.filter_tree(page, tree, "0x1016")
    e2e.click(e2e.find(tree, "table cell", lambda text: text.startswith("0x1016 - ")))
    e2e.activate(e2e.find(page, "page tab", "Mask"))
    consumers = e2e.find(page, "table", "Heartbeat consumers")

    def shown_consumers():
        widgets = e2e.cell_widgets(consumers)
        return [(e2e.label_of(w), e2e.value_of(w)) for w in widgets]
    wanted = [("Node-Id", "1"), ("Consumer Time", "300"), ("Node-Id", "2"), ("Consumer Time", "300")]
    e2e.wait_until(lambda: shown_consumers() == wanted, 10,
                   lambda: f"the consumer mask shows {shown_consumers()}, not {wanted}")

    e2e.step("set the producer heartbeat time on the mask of 0x1017")
    e2e.filter_tree(page, tree, "0x1017")
    e2e.click(e2e.find(tree, "table cell", "0x1017 - Producer heartbeat time"))
    e2e.activate(e2e.find(page, "page tab", "Mask"))
    value = e2e.find(page, "spin button", "Value")
    e2e.wait_until(lambda: value.queryValue().currentValue == 1000, 5, "the mask does not show 1000 ms")
    e2e.set_value(value, 500)

    qzw.choose("File", "Save Project")
    expected = {
        (0, 0x1005, 0): "0x40000080",
        (0, 0x1006, 0): "20000",
        (0, 0x1016, 0): "2",
        (0, 0x1016, 1): "0x1012c",
        (0, 0x1016, 2): "0x2012c",
        (0, 0x1017, 0): "500",
    }

    def wrong():
        records = e2e.object_records(e2e.read_project_text(project))
        return [f"{e2e.object_name(where)}: {records.get(where, {}).get('defaultvalue')!r} instead of {value!r}"
                for where, value in expected.items() if records.get(where, {}).get("defaultvalue") != value]
    e2e.wait_until(lambda: not wrong(), 10, lambda: "saved values differ: " + "; ".join(wrong()))
    qzw.quit()

    e2e.step("check that nothing else changed")
    records = e2e.object_records(e2e.read_project_text(project))
    if (0, 0x1007, None) in records or (0, 0x1019, None) in records:
        raise e2e.ScenarioFailure("the SYNC producer made objects the form left out")
    changed = [e2e.object_name(where) for where, fields in before.items()
               if where[1] != 0x1017 and records.get(where) != fields]
    if changed:
        raise e2e.ScenarioFailure(f"objects of the example changed: {changed[:5]}")


if __name__ == "__main__":
    e2e.main(scenario)
