#!/usr/bin/python3
"""On "CANopen Stack Settings" the user gives line 0 another default node-ID and names a static
indication function, saves the project, and finds both in the saved file and on the page when
the project is opened again."""

import qzwdriver as e2e

NODE_ID = "42"
FUNCTION = "appSdoServerRead"


def stack_page(qzw):
    page = qzw.select_page("CANopen Stack Settings")
    return page


def scenario(session):
    project = session.example_copy()
    qzw = session.start_qzw(project)
    page = stack_page(qzw)
    basic = e2e.find(page, "table", "line-dependent settings")
    e2e.edit_cell(basic, "CANopen Default Node-ID", 1, NODE_ID)

    e2e.step("show the tab 'Indication functions'")
    e2e.activate(e2e.find(page, "page tab", "Indication functions"))
    indications = e2e.find(page, "table", "Indication functions")
    e2e.edit_cell(indications, "SDO Server Read", 1, FUNCTION)

    qzw.choose("File", "Save Project")

    def saved():
        settings = e2e.read_project_text(project).get("GeneralSettings", {})
        return settings.get("co_node_id") == NODE_ID and settings.get("fct_sdo_server_read") == FUNCTION
    e2e.wait_until(saved, 10, lambda: "the saved project holds co_node_id={!r}, fct_sdo_server_read={!r}".format(
        *(e2e.read_project_text(project).get("GeneralSettings", {}).get(key)
          for key in ("co_node_id", "fct_sdo_server_read"))))
    qzw.quit()

    e2e.step("open the saved project again")
    again = session.start_qzw(project)
    page = stack_page(again)
    basic = e2e.find(page, "table", "line-dependent settings")
    e2e.wait_until(lambda: e2e.name(e2e.table_cell(basic, "CANopen Default Node-ID", 1)) == NODE_ID, 10,
                   "the reopened project does not show the saved node-ID")
    e2e.activate(e2e.find(page, "page tab", "Indication functions"))
    indications = e2e.find(page, "table", "Indication functions")
    e2e.wait_until(lambda: e2e.name(e2e.table_cell(indications, "SDO Server Read", 1)) == FUNCTION, 10,
                   "the reopened project does not show the saved function name")
    again.quit()


if __name__ == "__main__":
    e2e.main(scenario)
