#!/usr/bin/python3
"""On "CANopen Stack Settings" the user gives line 0 another default node-ID and names a static
indication function, saves the project, and finds both in the saved file and on the page when
the project is opened again."""

import qzwdriver as e2e

NODE_ID = "42"
FUNCTION = "appSdoServerRead"


def show_tab(page, title):
    e2e.step(f"show the tab {title!r}")
    e2e.activate(e2e.find(page, "page tab", title))


def scenario(session):
    project = session.example_copy()
    qzw = session.start_qzw(project)
    page = qzw.select_page("CANopen Stack Settings")
    show_tab(page, "Indication functions")
    e2e.edit_cell(e2e.find(page, "table", "Indication functions"), "SDO Server Read", 1, FUNCTION)
    show_tab(page, "basic CANopen Settings")
    e2e.edit_cell(e2e.find(page, "table", "line-dependent settings"), "CANopen Default Node-ID", 1, NODE_ID)

    qzw.choose("File", "Save Project")

    def stored():
        settings = e2e.read_project_text(project).get("GeneralSettings", {})
        return settings.get("co_node_id"), settings.get("fct_sdo_server_read")
    e2e.wait_until(lambda: stored() == (NODE_ID, FUNCTION), 10,
                   lambda: f"the saved project holds co_node_id, fct_sdo_server_read = {stored()}")
    qzw.quit()

    e2e.step("open the saved project again")
    again = session.start_qzw(project)
    page = again.select_page("CANopen Stack Settings")
    basic = e2e.find(page, "table", "line-dependent settings")
    e2e.wait_until(lambda: e2e.name(e2e.table_cell(basic, "CANopen Default Node-ID", 1)) == NODE_ID, 10,
                   "the reopened project does not show the saved node-ID")
    show_tab(page, "Indication functions")
    indications = e2e.find(page, "table", "Indication functions")
    e2e.wait_until(lambda: e2e.name(e2e.table_cell(indications, "SDO Server Read", 1)) == FUNCTION, 10,
                   "the reopened project does not show the saved function name")
    again.quit()


if __name__ == "__main__":
    e2e.main(scenario)
