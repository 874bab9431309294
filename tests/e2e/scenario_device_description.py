#!/usr/bin/python3
"""On the page "CANopen Device Description" the user changes the vendor name, ticks LSS and
writes a comment; with the metadata shown (Options › Settings) the user gives object 0x2200 a
metadata entry on its "Meta data" tab. The saved project holds both, and both show again when
the project is opened again."""

import struct

import qzwdriver as e2e

VENDOR = "Vorlin Drives GmbH"
COMMENT = "Edited on the device description page"
OBJECT = "0x2200 - Module label"
KEY, VALUE = "objectdefine", "module_tag"


def description_settings(project):
    return e2e.read_project_text(project).get("DescriptionSettings", {})


def _ini_unescape(text):
    """A value as the settings file stores it, escapes undone (a byte per character)."""
    if len(text) >= 2 and text[0] == text[-1] == '"':
        text = text[1:-1]
    simple = {"a": "\a", "b": "\b", "f": "\f", "n": "\n", "r": "\r", "t": "\t", "v": "\v"}
    out, i = [], 0
    while i < len(text):
        char = text[i]
        if char != "\\" or i + 1 == len(text):
            out.append(char)
            i += 1
            continue
        following = text[i + 1]
        if following in "xX" or following in "01234567":
            hexadecimal = following in "xX"
            digits = "0123456789abcdefABCDEF" if hexadecimal else "01234567"
            j = i + 2 if hexadecimal else i + 1
            k = j
            while k < len(text) and text[k] in digits:
                k += 1
            out.append(chr(int(text[j:k], 16 if hexadecimal else 8)))
            i = k
        else:
            out.append(simple.get(following, following))
            i += 2
    return "".join(out)


def object_metadata(project, index):
    """The metadata map of an object of line 0 in a saved text-form project."""
    raw = e2e.read_project_text(project).get("Objects0", {}).get(f"0x{index:04x}\\metadata", "")
    raw = _ini_unescape(raw)
    if not raw.startswith("@ByteArray(") or not raw.endswith(")"):
        return {}
    blob = raw[len("@ByteArray("):-1].encode("latin-1")
    if len(blob) < 4:
        return {}
    count, offset, metadata = struct.unpack_from(">I", blob)[0], 4, {}

    def text():
        nonlocal offset
        size = struct.unpack_from(">I", blob, offset)[0]
        offset += 4
        if size == 0xFFFFFFFF:
            return ""
        value = blob[offset:offset + size].decode("utf-16-be")
        offset += size
        return value
    for _ in range(count):
        key = text()
        metadata[key] = text()
    return metadata


def open_object(qzw, name):
    """Shows an object of the object dictionary in the editor at the right of the tree."""
    page = qzw.select_page("CANopen Object Dictionary")
    tree = e2e.find(page, "tree", "Object Dictionary")
    e2e.set_text(e2e.find(page, "text", "Filter"), name.split(" - ", 1)[1])
    cell = e2e.find(tree, "table cell", name)
    e2e.step(f"click {name!r} in the tree")
    x, y, width, height = cell.queryComponent().getExtents(e2e.pyatspi.DESKTOP_COORDS)
    e2e.Atspi.generate_mouse_event(x + min(width // 2, 40), y + height // 2, "b1c")
    tab = e2e.find(page, "page tab", "Meta data")
    e2e.activate(tab, "tab Meta data")
    return page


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

    e2e.step("show the metadata of objects")
    qzw.choose("Options", "Settings")
    settings = qzw.wait_for_dialog(lambda title: title.startswith("Settings"))
    e2e.activate(e2e.find(settings, "check box", "Show meta data"), "check box Show meta data")
    qzw.answer(settings, "OK")

    page = open_object(qzw, OBJECT)
    e2e.activate(e2e.find(page, "push button", "Add new entry"), "button Add new entry")
    dialog = qzw.wait_for_dialog(lambda title: title.startswith("Dialog"))
    ok = e2e.find(dialog, "push button", "Ok")
    if e2e.is_enabled(ok):
        raise e2e.ScenarioFailure("Ok is offered before a key is typed")
    e2e.set_text(e2e.find(dialog, "text", "Key"), KEY)
    e2e.set_text(e2e.find(dialog, "text", "Value"), VALUE)
    e2e.wait_until(lambda: e2e.is_enabled(ok), 10, "Ok was not offered for a new key")
    qzw.answer(dialog, "Ok")
    table = e2e.find(page, "table", "Meta data")
    e2e.find(table, "table cell", VALUE)

    qzw.choose("File", "Save Project")

    def saved():
        settings = description_settings(project)
        return (settings.get("VendorName") == VENDOR and settings.get("LSS_Supported") == "1"
                and settings.get("Comment") == COMMENT)
    e2e.wait_until(saved, 10, lambda: f"the saved project holds {description_settings(project)}")
    e2e.wait_until(lambda: object_metadata(project, 0x2200) == {KEY: VALUE}, 10,
                   lambda: f"the saved object 0x2200 holds the metadata {object_metadata(project, 0x2200)}")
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
    page = open_object(again, OBJECT)
    e2e.find(e2e.find(page, "table", "Meta data"), "table cell", VALUE)
    again.quit()


if __name__ == "__main__":
    e2e.main(scenario)
