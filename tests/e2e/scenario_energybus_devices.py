#!/usr/bin/python3
"""In the EnergyBus edition the engineer composes a device on "EnergyBus Device Settings": a
battery, an EnergyBus Controller (which goes first) and a second battery; a third battery is
refused. Save As warns that the configuration is not applied yet and writes the device list."""

import os

import energybus_steps as eb
import qzwdriver as e2e


def scenario(session):
    saved = os.path.join(session.work_dir, "ebike.zvqt")
    qzw = session.start_qzw(program="qzw_ombrel")
    page = qzw.select_page(eb.PAGE)

    eb.add_device(qzw, page, "Battery")
    eb.add_device(qzw, page, "EnergyBus Controller")
    eb.add_device(qzw, page, "Battery")
    expected = ["1 EnergyBus Controller", "2 Battery", "3 Battery"]
    e2e.wait_until(lambda: eb.device_entries(page) == expected, 10,
                   lambda: f"the device list shows {eb.device_entries(page)}, not {expected}")

    eb.add_device(qzw, page, "Battery")
    eb.answer_box(qzw, "Only up to 2 instances of Battery are supported. A 3rd one cannot be added.")
    if eb.device_entries(page) != expected:
        raise e2e.ScenarioFailure(f"the refused battery changed the list: {eb.device_entries(page)}")

    qzw.choose("File", "Save Project as")
    eb.answer_box(qzw, eb.UNAPPLIED)
    qzw.save_file_dialog(saved)
    eb.answer_box(qzw, eb.UNAPPLIED)
    e2e.wait_until(lambda: os.path.isfile(saved), 10, f"Save As wrote no {saved}")
    qzw.quit()

    e2e.step("read the device list from the saved project")
    settings = e2e.read_project_text(saved).get("EnergyBusSettings", {})
    wanted = {"device_cnt": "3", "device_1": "1 EnergyBus Controller", "device_2": "2 Battery",
              "device_3": "3 Battery", "modificationWithoutApply": "1"}
    wrong = {item: settings.get(item) for item, value in wanted.items() if settings.get(item) != value}
    if wrong:
        raise e2e.ScenarioFailure(f"EnergyBusSettings of the saved project differ: {wrong} (wanted {wanted})")
    if "device_4" in settings:
        raise e2e.ScenarioFailure("the refused battery was stored as device_4")


if __name__ == "__main__":
    e2e.main(scenario)
