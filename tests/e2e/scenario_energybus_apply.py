#!/usr/bin/python3
"""In the EnergyBus edition the engineer configures an EnergyBus Controller and a battery,
presses Apply, reviews the generated CiA 454 dictionary in the comparison and accepts it; the
saved project holds the dictionary, the EBC's master settings and the applied configuration."""

import os

import energybus_steps as eb
import qzwdriver as e2e

COMPARISON = "Objects comparison after applying EnergyBus Ombrel settings."


def scenario(session):
    saved = os.path.join(session.work_dir, "ebc.zvqt")
    qzw = session.start_qzw(program="qzw_ombrel")
    page = qzw.select_page(eb.PAGE)
    eb.add_device(qzw, page, "EnergyBus Controller")
    eb.add_device(qzw, page, "Battery")
    expected = ["1 EnergyBus Controller", "2 Battery"]
    e2e.wait_until(lambda: eb.device_entries(page) == expected, 10,
                   lambda: f"the device list shows {eb.device_entries(page)}, not {expected}")

    e2e.step("apply and accept the comparison")
    e2e.activate(e2e.find(page, "push button", "Apply"), "button Apply")
    comparison = qzw.wait_for_dialog(COMPARISON, timeout=30)
    tree = e2e.find(comparison, "tree", None)
    e2e.wait_until(lambda: any(e2e.name(item).startswith("0x6000") for item in e2e.find_all(tree, "table cell")), 10,
                   "the comparison lists no object 0x6000")
    qzw.answer(comparison, "Accept all Changes")

    qzw.choose("File", "Save Project as")
    qzw.save_file_dialog(saved)
    e2e.wait_until(lambda: os.path.isfile(saved), 10, f"Save As wrote no {saved}")
    qzw.quit()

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
    ]
    wrong = [f"{what}: {got!r} (wanted {wanted!r})" for what, got, wanted in checks if got != wanted]
    if wrong:
        raise e2e.ScenarioFailure("the saved project differs: " + "; ".join(wrong))
    if (0, 0x6046, None) in records:
        raise e2e.ScenarioFailure("the battery should have removed 0x6046 from the dictionary")


if __name__ == "__main__":
    e2e.main(scenario)
