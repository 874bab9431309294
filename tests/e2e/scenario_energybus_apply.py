#!/usr/bin/python3
"""In the EnergyBus edition the engineer configures an EnergyBus Controller and a battery and
saves them, presses Apply and rejects the comparison: the file and the window stay as they were
and Quit asks nothing. Opened again, Apply and accepting the comparison bring the generated
CiA 454 dictionary and the EBC's master settings; the saved project holds both. On a copy whose
line 0 has no protocol, Apply is refused by a box naming the line and writes nothing."""

import os

import energybus_steps as eb
import qzwdriver as e2e

COMPARISON = "Objects comparison after applying EnergyBus Ombrel settings."


def apply_and_answer(qzw, page, button):
    """Apply, wait for the comparison to list the generated 0x6000, and answer it with button."""
    e2e.step(f"apply and answer the comparison with {button!r}")
    e2e.activate(e2e.find(page, "push button", "Apply"), "button Apply")
    comparison = qzw.wait_for_dialog(COMPARISON, timeout=30)
    tree = e2e.find(comparison, "tree", None)
    e2e.wait_until(lambda: any(e2e.name(item).startswith("0x6000") for item in e2e.find_all(tree, "table cell")), 10,
                   "the comparison lists no object 0x6000")
    qzw.answer(comparison, button)


def scenario(session):
    saved = os.path.join(session.work_dir, "ebc.zvqt")
    qzw = session.start_qzw(program="qzw_ombrel")
    page = qzw.select_page(eb.PAGE)
    eb.add_device(qzw, page, "EnergyBus Controller")
    eb.add_device(qzw, page, "Battery")
    expected = ["1 EnergyBus Controller", "2 Battery"]
    e2e.wait_until(lambda: eb.device_entries(page) == expected, 10,
                   lambda: f"the device list shows {eb.device_entries(page)}, not {expected}")
    qzw.choose("File", "Save Project as")
    eb.answer_box(qzw, eb.UNAPPLIED)
    qzw.save_file_dialog(saved)
    eb.answer_box(qzw, eb.UNAPPLIED)
    e2e.wait_until(lambda: os.path.isfile(saved), 10, f"Save As wrote no {saved}")
    with open(saved, "rb") as before:
        unapplied = before.read()

    apply_and_answer(qzw, page, "Reject all Changes (Undo Apply)")
    with open(saved, "rb") as after:
        if after.read() != unapplied:
            raise e2e.ScenarioFailure("the rejected Apply changed the saved file")
    # Quit asks nothing: the rejected Apply left the project unmodified.
    qzw.quit()

    qzw = session.start_qzw(saved, program="qzw_ombrel")
    page = qzw.select_page(eb.PAGE)
    e2e.wait_until(lambda: eb.device_entries(page) == expected, 10,
                   lambda: f"the reopened device list shows {eb.device_entries(page)}, not {expected}")
    apply_and_answer(qzw, page, "Accept all Changes")
    qzw.choose("File", "Save Project")
    e2e.wait_until(lambda: open(saved, "rb").read() != unapplied, 10, "Save left the file as it was")
    qzw.quit()

    e2e.step("Apply on a copy whose line 0 has no protocol")
    untyped = os.path.join(session.work_dir, "untyped.zvqt")
    with open(saved, encoding="utf-8") as source, open(untyped, "w", encoding="utf-8") as copy:
        copy.writelines(text for text in source if not text.startswith("line0type="))
    with open(untyped, "rb") as before:
        untyped_before = before.read()
    qzw = session.start_qzw(untyped, program="qzw_ombrel")
    page = qzw.select_page(eb.PAGE)
    e2e.activate(e2e.find(page, "push button", "Apply"), "button Apply")
    eb.answer_box(qzw, "Line 0 has no protocol set")
    qzw.quit()
    with open(untyped, "rb") as after:
        if after.read() != untyped_before:
            raise e2e.ScenarioFailure("the refused Apply changed the file")

    e2e.step("read the dictionary and settings from the saved project")
    project = e2e.read_project_text(saved)
    records = e2e.object_records(project)

    def field(index, sub, name):
        return records.get((0, index, sub), {}).get(name)

    checks = [
        ("device type of 0x1000", field(0x1000, 0, "defaultvalue"), "0x010101c6"),
        ("name of the EBC's entry 0x6000 sub 1", field(0x6000, 1, "name"), "EnergyBus Controller"),
        ("device word of the battery 0x6000 sub 2", field(0x6000, 2, "defaultvalue"), "0x01000106"),
        ("variable of the battery's state 0x6002 sub 2", field(0x6002, 2, "varname"), "ebData[1].state"),
        ("SYNC producer 0x1005", field(0x1005, 0, "defaultvalue"), "0x40000080"),
        ("battery type 0x6100 sub 2", field(0x6100, 2, "varname"), "ebBatData[0].type"),
        ("modificationWithoutApply", project.get("EnergyBusSettings", {}).get("modificationWithoutApply"), "0"),
        ("int_offset_bat", project.get("EnergyBusSettings", {}).get("int_offset_bat"), "2"),
        ("nmtmaster", project.get("GeneralSettings", {}).get("nmtmaster"), "1"),
        ("event_sync", project.get("GeneralSettings", {}).get("event_sync"), "1"),
        ("sdo_client_queue_size", project.get("GeneralSettings", {}).get("sdo_client_queue_size"), "20"),
        ("Granularity", project.get("DescriptionSettings", {}).get("Granularity"), "8"),
        ("LSS_Supported", project.get("DescriptionSettings", {}).get("LSS_Supported"), "1"),
    ]
    wrong = [f"{what}: {got!r} (wanted {wanted!r})" for what, got, wanted in checks if got != wanted]
    if wrong:
        raise e2e.ScenarioFailure("the saved project differs: " + "; ".join(wrong))
    if (0, 0x6046, None) in records:
        raise e2e.ScenarioFailure("the battery should have removed 0x6046 from the dictionary")


if __name__ == "__main__":
    e2e.main(scenario)
