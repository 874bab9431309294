#!/usr/bin/python3
"""On "CANopen Stack Settings" the user names a static indication function, gives line 0
another default node-ID and switches LSS on with the check box in its row, saves the project,
and finds all three in the saved file and on the page when the project is opened again."""

import qzwdriver as e2e

PAGE = "CANopen Stack Settings"
NODE_ID = "42"
FUNCTION = "appSdoServerRead"
LSS = "LSS (Layer Setting Services) supported"


def select_tab(page, title):
    e2e.step(f"select the tab {title!r}")
    e2e.activate(e2e.find(page, "page tab", title))


def edit(page, label, text):
    e2e.step(f"type {text!r} into {label!r}")
    cell = e2e.row_value_cell(page, label)
    e2e.edit_cell(cell, text)
    e2e.wait_until(lambda: e2e.name(e2e.row_value_cell(page, label)) == text, 10,
                   lambda: f"{label!r} shows {e2e.name(e2e.row_value_cell(page, label))!r}, not {text!r}")


def shows(page, label, text):
    e2e.wait_until(lambda: e2e.name(e2e.row_value_cell(page, label)) == text, 10,
                   lambda: f"the reopened project shows {e2e.name(e2e.row_value_cell(page, label))!r} "
                           f"in {label!r}, not {text!r}")


def stored(project):
    settings = e2e.read_project_text(project).get("GeneralSettings", {})
    return settings.get("co_node_id"), settings.get("fct_sdo_server_read"), settings.get("lss_supported")


def scenario(session):
    project = session.example_copy()
    session.set_window_size(1200, 1000)
    qzw = session.start_qzw(project)
    page = qzw.select_page(PAGE)
    select_tab(page, "Indication functions")
    edit(page, "SDO Server Read", FUNCTION)
    select_tab(page, "basic CANopen Settings")
    edit(page, "CANopen Default Node-ID", NODE_ID)
    select_tab(page, "optional CANopen Services")
    lss = e2e.cell_widget(page, LSS, "check box")
    if e2e.is_checked(lss):
        raise e2e.ScenarioFailure("the example already supports LSS")
    e2e.activate(lss)
    e2e.wait_until(lambda: e2e.is_checked(lss), 5, f"{LSS!r} did not get checked")

    qzw.choose("File", "Save Project")
    e2e.wait_until(lambda: stored(project) == (NODE_ID, FUNCTION, "1"), 10,
                   lambda: f"the saved project holds co_node_id, fct_sdo_server_read, lss_supported = {stored(project)}")
    qzw.quit()

    e2e.step("open the saved project again")
    again = session.start_qzw(project)
    page = again.select_page(PAGE)
    shows(page, "CANopen Default Node-ID", NODE_ID)
    select_tab(page, "Indication functions")
    shows(page, "SDO Server Read", FUNCTION)
    select_tab(page, "optional CANopen Services")
    if not e2e.is_checked(e2e.cell_widget(page, LSS, "check box")):
        raise e2e.ScenarioFailure(f"{LSS!r} is not checked after reopening")
    again.quit()


if __name__ == "__main__":
    e2e.main(scenario)
