#!/usr/bin/python3
"""On the page "Common Settings" the user enlarges the receive buffer, includes all targets,
adds a define, switches ISO-TP, the UDS server and the UDS client on with their counts, lets
the server run on the line, and on the tab "UDS Server Services" offers SecurityAccess in the default
session with security levels; the saved project holds every value and shows them again."""

import qzwdriver as e2e

PAGE = "Common Settings"
DEFINE = "#define APP_SERIAL 42"
# SecurityAccess, a service the example does not offer yet.
SERVICE = "0x27/39"
SID = 39


def select_tab(page, title):
    """Selects a tab of the page; what the scenario looks for next is waited for until it shows."""
    e2e.step(f"select the tab {title!r}")
    e2e.activate(e2e.find(page, "page tab", title))


def toggle_cell(cell, what):
    """Clicks the check box at the left edge of a checkable cell and waits for its new state."""
    before = e2e.is_checked(cell)
    e2e.step(f"{'uncheck' if before else 'check'} {what}")
    e2e.click(cell, x=10)
    e2e.wait_until(lambda: e2e.is_checked(cell) != before, 5, f"{what} did not change its state")


def edit(page, label, text):
    e2e.step(f"type {text!r} into {label!r}")
    e2e.type_into_cell(e2e.row_value_cell(page, label), text)


def service_cell(page, column):
    """The cell of the service SERVICE in column (0 active, 3 DS, 8 Security Levels)."""
    return e2e.row_value_cell(page, SERVICE, column)


def unquoted(section):
    """The values of a section; the text form quotes values that hold a comma."""
    return {key: value[1:-1] if len(value) > 1 and value[0] == value[-1] == '"' else value
            for key, value in section.items()}


def saved_values(project):
    text = e2e.read_project_text(project)
    general = unquoted(text.get("GeneralSettings", {}))
    services = unquoted(text.get("UDSSettings0", {}))
    return {
        "receivebuffersize": general.get("receivebuffersize"),
        "all_targets": general.get("all_targets"),
        "user_defines": general.get("user_defines"),
        "isotp_supported": general.get("isotp_supported"),
        "isotp_client_con": general.get("isotp_client_con"),
        "udsserver_supported": general.get("udsserver_supported"),
        "uds_server_active": general.get("uds_server_active"),
        "uds_session_timeout": general.get("uds_session_timeout"),
        "udsclient_supported": general.get("udsclient_supported"),
        "uds_client_cnt": general.get("uds_client_cnt"),
        f"sid {SID} active": services.get(f"sid\\{SID}\\active"),
        f"sid {SID} sessions": services.get(f"sid\\{SID}\\sessions"),
        f"sid {SID} userlevels": services.get(f"sid\\{SID}\\userlevels"),
    }


EXPECTED = {
    "receivebuffersize": "64",
    "all_targets": "1",
    "user_defines": DEFINE,
    "isotp_supported": "1",
    "isotp_client_con": "2",
    "udsserver_supported": "1",
    "uds_server_active": "1",
    "uds_session_timeout": "6000",
    "udsclient_supported": "1",
    "uds_client_cnt": "16",
    f"sid {SID} active": "1",
    f"sid {SID} sessions": "0x1",
    f"sid {SID} userlevels": "2,4",
}


def scenario(session):
    project = session.example_copy()
    # The three groups of the ISO-TP and UDS tab side by side need a large window.
    session.set_window_size(1270, 1000)
    qzw = session.start_qzw(project)
    page = qzw.select_page(PAGE)

    select_tab(page, "Queue & Buffers")
    edit(page, "CAN receive buffer size", "64")
    # The edit leaves the keyboard in the first table; Tab goes on to the next control.
    first, second = (e2e.find(page, "table", name) for name in ("Line-dependent settings", "Line-independent settings"))
    e2e.step("press Tab in the table 'Line-dependent settings'")
    e2e.wait_until(lambda: e2e.current_item(first) is not None, 5, "the first table has no current cell")
    if e2e.current_item(second) is not None:
        raise e2e.ScenarioFailure("the second table has a current cell before it had the keyboard")
    before = e2e.current_item(first)
    e2e.send_key("Tab")
    e2e.wait_until(lambda: e2e.current_item(second) is not None, 5,
                   lambda: f"Tab stays in the first table (its current cell: {e2e.current_item(first)!r})")
    if e2e.current_item(first) != before:
        raise e2e.ScenarioFailure(f"Tab moved the first table's current cell to {e2e.current_item(first)!r}")

    select_tab(page, "Hardware/Target")
    all_targets = e2e.find(page, "check box", "Include all targets in gen_define.h")
    if e2e.is_checked(all_targets):
        raise e2e.ScenarioFailure("the example already includes all targets")
    e2e.activate(all_targets)
    e2e.wait_until(lambda: e2e.is_checked(all_targets), 5, "Include all targets did not get checked")
    e2e.set_text(e2e.find(page, "text", "Additional application-specific defines"), DEFINE)

    select_tab(page, "ISO-TP & UDS")
    for group in ("ISO-TP Support", "UDS Server Support", "UDS Client Support"):
        box = e2e.find(page, "check box", group)
        e2e.step(f"check {group!r}")
        e2e.activate(box)
        e2e.wait_until(lambda: e2e.is_checked(box), 5, f"{group!r} did not get checked")
    edit(page, "No of ISO-TP Client Connections", "2")
    toggle_cell(e2e.row_value_cell(page, "Server active"), "'Server active'")
    edit(page, "Session Timeout (ms)", "6000")
    edit(page, "No of UDS Clients", "0x10")

    # The tab opens only while the server is on (the bus does not tell a disabled tab).
    select_tab(page, "UDS Server Services")
    e2e.find(page, "table", "UDS Server Services")
    toggle_cell(service_cell(page, 0), f"'active' of {SERVICE}")
    default_session = service_cell(page, 3)
    e2e.step(f"check DS of {SERVICE}")
    e2e.click(default_session)
    e2e.wait_until(lambda: e2e.is_checked(default_session), 5, f"DS of {SERVICE} did not get checked")
    e2e.type_into_cell(service_cell(page, 8), "2,4")
    e2e.wait_until(lambda: e2e.name(service_cell(page, 8)) == "2,4", 5,
                   lambda: f"Security Levels of {SERVICE} show {e2e.name(service_cell(page, 8))!r}, not '2,4'")

    qzw.choose("File", "Save Project")
    e2e.wait_until(lambda: saved_values(project) == EXPECTED, 10,
                   lambda: f"the saved project holds {saved_values(project)}, expected {EXPECTED}")
    qzw.quit()

    e2e.step("open the saved project again")
    again = session.start_qzw(project)
    page = again.select_page(PAGE)
    select_tab(page, "Queue & Buffers")
    e2e.find(page, "table", "Line-dependent settings")
    shown = e2e.name(e2e.row_value_cell(page, "CAN receive buffer size"))
    if shown != "64":
        raise e2e.ScenarioFailure(f"'CAN receive buffer size' shows {shown!r} after reopening, not '64'")
    select_tab(page, "ISO-TP & UDS")
    for group in ("ISO-TP Support", "UDS Server Support", "UDS Client Support"):
        box = e2e.find(page, "check box", group)
        e2e.wait_until(lambda: e2e.is_checked(box), 5, f"{group!r} is not checked after reopening")
    if not e2e.is_checked(e2e.row_value_cell(page, "Server active")):
        raise e2e.ScenarioFailure("'Server active' is not checked after reopening")
    for label, value in (("No of ISO-TP Client Connections", "2"), ("No of UDS Clients", "16")):
        shown = e2e.name(e2e.row_value_cell(page, label))
        if shown != value:
            raise e2e.ScenarioFailure(f"{label!r} shows {shown!r} after reopening, not {value!r}")
    select_tab(page, "UDS Server Services")
    if not (e2e.is_checked(service_cell(page, 0)) and e2e.is_checked(service_cell(page, 3))):
        raise e2e.ScenarioFailure(f"{SERVICE} is not active in the default session after reopening")
    again.quit()


if __name__ == "__main__":
    e2e.main(scenario)
