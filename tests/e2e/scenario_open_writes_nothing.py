#!/usr/bin/python3
"""The user opens a project holding a switch the range table refuses (ISO-TP 257) and a second
target marked active only by its stored index, looks at the settings pages and saves: the file
is byte for byte the one opened, and the page marks the stored active target. Then the user
enlarges the receive buffer and saves again: that item alone has changed."""

import os

import qzwdriver as e2e

PAGE = "Common Settings"
STORED = {
    "isotp_supported": "257",
    "all_targets": "0",
    "targetsettings_cnt": "2",
    "targetsettings_active": "1",
    "targetsettings_1_name": "Board",
    "targetsettings_1_timer": "250",
}


def with_settings(project, values):
    """Writes values into the section GeneralSettings of the text form, in place of its own."""
    with open(project, encoding="utf-8") as source:
        lines = source.read().split("\n")
    out, section = [], None
    for line in lines:
        if line.startswith("["):
            section = line
            out.append(line)
            if section == "[GeneralSettings]":
                out.extend(f"{key}={value}" for key, value in values.items())
            continue
        if section == "[GeneralSettings]" and line.split("=", 1)[0] in values:
            continue
        out.append(line)
    with open(project, "w", encoding="utf-8") as target:
        target.write("\n".join(out))


def content(project):
    with open(project, "rb") as source:
        return source.read()


def save(qzw, project):
    """File > Save Project; waits until the file has been written again."""
    before = os.stat(project).st_mtime_ns
    qzw.choose("File", "Save Project")
    e2e.wait_until(lambda: os.stat(project).st_mtime_ns != before, 15, "Save Project did not write the file")


def scenario(session):
    project = session.example_copy()
    with_settings(project, STORED)
    # The console writes the file in its own form; the window must give back the same bytes.
    # Its check refuses the switch by name and ends 7, and the save keeps the value as stored.
    result = session.run_cli("-project", project, "-s")
    said = f"{result.stdout}{result.stderr}"
    if result.returncode != 7 or "isotp_supported" not in said:
        raise e2e.ScenarioFailure(f"qzw_cli -s ended {result.returncode}, not 7 naming isotp_supported: {said}")
    opened = content(project)
    for key, value in STORED.items():
        if e2e.read_project_text(project)["GeneralSettings"].get(key) != value:
            raise e2e.ScenarioFailure(f"the console did not keep {key}={value}")

    session.set_window_size(1270, 1000)
    qzw = session.start_qzw(project)
    page = qzw.select_page(PAGE)
    e2e.step("select the tab 'Hardware/Target'")
    e2e.activate(e2e.find(page, "page tab", "Hardware/Target"))
    # The stored index marks the second target.
    e2e.find(page, "page tab", "Board- active")
    e2e.step("select the tab 'ISO-TP & UDS'")
    e2e.activate(e2e.find(page, "page tab", "ISO-TP & UDS"))
    iso_tp = e2e.find(page, "check box", "ISO-TP Support")
    if e2e.is_checked(iso_tp):
        raise e2e.ScenarioFailure("ISO-TP shows as on for the refused 257")
    qzw.select_page("CANopen Stack Settings")
    qzw.select_page("CANopen Device Description")
    page = qzw.select_page(PAGE)
    save(qzw, project)
    if content(project) != opened:
        raise e2e.ScenarioFailure("opening, looking at the pages and saving changed the file")

    e2e.step("select the tab 'Queue & Buffers'")
    e2e.activate(e2e.find(page, "page tab", "Queue & Buffers"))
    e2e.step("type '64' into 'CAN receive buffer size'")
    e2e.type_into_cell(e2e.row_value_cell(page, "CAN receive buffer size"), "64")
    qzw.select_page("CANopen Stack Settings")
    before = e2e.read_project_text(project)
    save(qzw, project)
    after = e2e.read_project_text(project)
    changed = sorted(f"{section}:{key}" for section in set(before) | set(after)
                     for key in set(before.get(section, {})) | set(after.get(section, {}))
                     if before.get(section, {}).get(key) != after.get(section, {}).get(key))
    if changed != ["GeneralSettings:receivebuffersize"]:
        raise e2e.ScenarioFailure(f"the edit changed {changed}, not the receive buffer size alone")
    if after["GeneralSettings"]["receivebuffersize"] != "64":
        raise e2e.ScenarioFailure(f"the receive buffer size saved is {after['GeneralSettings']['receivebuffersize']!r}")
    qzw.quit()


if __name__ == "__main__":
    e2e.main(scenario)
