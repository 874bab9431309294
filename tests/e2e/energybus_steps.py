"""Steps on the "EnergyBus Device Settings" page of the EnergyBus edition (qzw_ombrel)."""

import qzwdriver as e2e

PAGE = "EnergyBus Device Settings"
# The classes in the order the device selection dialog offers them.
CLASSES = ["Battery", "Display", "Voltage Converter", "Motor Controller Unit", "EnergyBus Controller",
           "Load Monitoring Device", "Security Device/Extension", "Manufacturer specific device (passive)",
           "Manufacturer specific device (active)"]
BOX_TITLE = "EnergyBus Ombrel"


def device_entries(page):
    """The texts of the device list ("1 EnergyBus Controller", ...), top to bottom."""
    tree = e2e.find(page, "tree", "Virtual devices")
    # The rows of a tree reach the accessibility bus as table cells.
    return [e2e.name(item) for item in e2e.find_all(tree, "table cell")]


def add_device(qzw, page, device_class):
    """Add, choose the class in "Select EnergyBus device" with the keyboard and press OK."""
    e2e.step(f"add a {device_class}")
    e2e.activate(e2e.find(page, "push button", "Add"), "button Add")
    dialog = qzw.wait_for_dialog("Select EnergyBus device")
    # The accessibility bus names a combo box by the text it shows.
    combo = e2e.find(dialog, "combo box", None)
    e2e.focus(combo, "the class combo box")
    for _ in range(CLASSES.index(device_class)):
        e2e.send_key("Down")
    e2e.wait_until(lambda: e2e.name(combo) == device_class, 10,
                   lambda: f"the class combo box shows {e2e.name(combo)!r}, not {device_class!r}")
    qzw.answer(dialog, "OK")


def answer_box(qzw, text, button="OK"):
    """Waits for the message box of the page or window that says text and presses button."""
    box = qzw.wait_for_dialog(BOX_TITLE, roles=("alert", "dialog"))
    shown = [e2e.name(label) for label in e2e.find_all(box, "label")]
    if not any(text in label for label in shown):
        raise e2e.ScenarioFailure(f"the box says {shown}, not {text!r}")
    qzw.answer(box, button)


UNAPPLIED = "The EnergyBus configuration has not yet been applied into the object dictionary."
