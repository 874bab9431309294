#!/usr/bin/python3
"""On the object dictionary page the user duplicates a manufacturer object through Edit ›
Duplicate, copies it and pastes it under a new index and name through the tree's context menu
and its destination dialog, adds a sub-object with "Duplicate Sub" and saves: the project file
holds the new objects and the grown entry count."""

import os

import qzwdriver as e2e

# The example's ARRAY "Analog outputs" (0x2001) with sub-indices 0 to 2; 0x2002 follows it.
SOURCE = "0x2001 - Analog outputs"
OBJECT_MENU = ["Copy Index", "Cut Index", "Paste Index .. ", "Duplicate Index", "Remove Index"]
SUB_MENU = ["Add Sub at next free position", "Add Sub at defined position", "Duplicate Sub", "Remove Sub",
            "Increment sub index", "Decrement sub index", "Move sub index to ..."]


def context_command(item, caption, offered):
    """Right-clicks a tree item, checks the context menu's entries and chooses caption."""
    menu = e2e.open_context_menu(item)
    captions = e2e.menu_captions(menu)
    if captions != offered:
        raise e2e.ScenarioFailure(f"the context menu of {e2e.describe(item)} offers {captions}, not {offered}")
    e2e.choose_from_menu(menu, caption)


def tree_item(tree, wanted):
    return e2e.find(tree, "table cell", lambda text: text.startswith(wanted))


def scenario(session):
    project = session.example_copy()
    qzw = session.start_qzw(project)
    page = qzw.select_page("CANopen Object Dictionary")
    tree = e2e.find(page, "tree", "Object Dictionary")
    search = e2e.find(page, "text", "Filter")
    e2e.set_text(search, "Analog outputs")
    e2e.move_to_item(tree, SOURCE, search)

    qzw.choose("Edit", "Duplicate")
    tree_item(tree, "0x2003 - Analog outputs")

    qzw.choose("Edit", "Copy")
    context_command(tree_item(tree, SOURCE), "Paste Index .. ", OBJECT_MENU)
    dialog = qzw.wait_for_dialog("Select Paste destination ...")
    index_field = e2e.find(dialog, "text", "Destination Index")
    e2e.wait_until(lambda: e2e.text_of(index_field) == "0x2004", 5,
                   lambda: f"the destination proposed is {e2e.text_of(index_field)!r}, not the next free index 0x2004")
    e2e.set_text(index_field, "0x3000")
    e2e.set_text(e2e.find(dialog, "text", "Object to paste"), "Spare outputs")
    qzw.answer(dialog, "OK")
    tree_item(tree, "0x3000 - Spare outputs")

    context_command(tree_item(tree, "2 - Analog output 2"), "Duplicate Sub", SUB_MENU)
    tree_item(tree, "3 - Analog output 2")

    e2e.step("the object's context menu again: its entries are on the bus every time it opens")
    menu = e2e.open_context_menu(tree_item(tree, SOURCE))
    captions = e2e.menu_captions(menu)
    if captions != OBJECT_MENU:
        raise e2e.ScenarioFailure(f"the second context menu of {SOURCE!r} offers {captions}, not {OBJECT_MENU}")
    e2e.send_key("Escape")
    e2e.wait_until(lambda: not e2e.is_showing(menu), 5, "the context menu stays open after Escape")

    qzw.choose("File", "Save Project")

    def saved():
        records = e2e.object_records(e2e.read_project_text(project))
        return records if (0, 0x3000, None) in records else None
    records = e2e.wait_until(saved, 10, f"Save Project wrote no object 0x3000 into {os.path.basename(project)}")
    qzw.quit()

    e2e.step("check the saved objects")
    expected = {
        (0, 0x2003, None): {"name": "Analog outputs", "objecttype": "8"},
        (0, 0x3000, None): {"name": "Spare outputs", "objecttype": "8"},
        (0, 0x3000, 2): {"name": "Analog output 2"},
        (0, 0x2001, 3): {"name": "Analog output 2"},
        (0, 0x2001, 0): {"defaultvalue": "3"},
    }
    for where, fields in expected.items():
        found = records.get(where)
        if found is None:
            raise e2e.ScenarioFailure(f"the saved project lacks {e2e.object_name(where)}")
        for field, value in fields.items():
            if found.get(field) != value:
                raise e2e.ScenarioFailure(f"{e2e.object_name(where)} {field} is {found.get(field)!r}, not {value!r}")
    # The duplicate was made before the sub-object was added, and went past the used 0x2002.
    if (0, 0x2003, 3) in records:
        raise e2e.ScenarioFailure("the duplicate of 0x2001 got the sub-object added to 0x2001 later")
    if records.get((0, 0x2002, None), {}).get("name") != "Output control":
        raise e2e.ScenarioFailure("object 0x2002 \"Output control\" was overwritten")


if __name__ == "__main__":
    e2e.main(scenario)
