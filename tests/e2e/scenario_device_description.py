#!/usr/bin/python3
"""On the page "CANopen Device Description" the user changes the vendor name, ticks LSS and
writes a comment, saves the project, and finds the values in the saved file and on the page
when the project is opened again."""

import qzwdriver as e2e

VENDOR = "Vorlin Drives GmbH"
COMMENT = "Edited on the device description page"


def description_settings(project):
    return e2e.read_project_text(project).get("DescriptionSettings", {})


def scenario(session):
    project = session.example_copy()
    qzw = session.start_qzw(project)
    page = qzw.select_page("CANopen Device Description")

    vendor = e2e.find(page, "text", "Vendor Name")
    e2e.wait_until(lambda: e2e.text_of(vendor) == "Example Automation", 10,
                   lambda: f"the page shows the vendor {e2e.text_of(vendor)!r}, not the example's")
    lss = e2e.find(page, "check box", "LSS")
    if e2e.has_state(lss, "checked"):
        raise e2e.ScenarioFailure("LSS is ticked although the example does not support it")

    e2e.step("type the vendor name, tick LSS, write a comment")
    e2e.set_text(vendor, VENDOR)
    e2e.wait_until(lambda: e2e.text_of(vendor) == VENDOR, 10, "the vendor name field did not take the text")
    e2e.activate(lss, "check box LSS")
    e2e.wait_until(lambda: e2e.has_state(lss, "checked"), 10, "LSS did not become ticked")
    comment = e2e.find(page, "text", "Comment")
    e2e.set_text(comment, COMMENT)
    e2e.wait_until(lambda: e2e.text_of(comment) == COMMENT, 10, "the comment field did not take the text")

    qzw.choose("File", "Save Project")

    def saved():
        settings = description_settings(project)
        return (settings.get("VendorName") == VENDOR and settings.get("LSS_Supported") == "1"
                and settings.get("Comment") == COMMENT)
    e2e.wait_until(saved, 10, lambda: f"the saved project holds {description_settings(project)}")
    settings = description_settings(project)
    for item, value in (("ProductName", "IO-Module 16DI/16DO/2AI/2AO"), ("Granularity", "8"),
                        ("BaudRate_250", "1"), ("OrderCode", "EX-IO-1622")):
        if settings.get(item) != value:
            raise e2e.ScenarioFailure(f"saving changed {item} from {value!r} to {settings.get(item)!r}")
    qzw.quit()

    e2e.step("open the saved project again")
    again = session.start_qzw(project)
    page = again.select_page("CANopen Device Description")
    vendor = e2e.find(page, "text", "Vendor Name")
    e2e.wait_until(lambda: e2e.text_of(vendor) == VENDOR, 10,
                   lambda: f"the reopened page shows the vendor {e2e.text_of(vendor)!r}")
    if not e2e.has_state(e2e.find(page, "check box", "LSS"), "checked"):
        raise e2e.ScenarioFailure("LSS is not ticked in the reopened project")
    again.quit()


if __name__ == "__main__":
    e2e.main(scenario)
