"""Drives the built qzw program the way a user does, through the accessibility bus (AT-SPI).

A scenario file calls main(scenario); main runs the scenario with a private HOME and XDG
folders (tests/isolate.sh), its own D-Bus session, an X server on a free display and the
accessibility bus, and ends every process it started, also when the scenario fails. See
README.md beside this file.

Debian's /usr/bin/python3 has pyatspi (python3-pyatspi); pyatspi is imported only once the
accessibility bus is up.
"""

import argparse
import configparser
import os
import random
import socket
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.normpath(os.path.join(HERE, "..", ".."))
STAGE = "QZW_E2E_STAGE"
TOP = "QZW_E2E_TOP"

# How long a widget, window or effect is waited for before the scenario fails.
DEFAULT_TIMEOUT = 10.0
POLL = 0.1
# Longest wait for one reply of the program; a busy program is asked again by the polling.
CALL_TIMEOUT_MS = 5000
# An action's reply comes only once the dialog it opened has closed; it is not waited for.
ACTION_TIMEOUT_MS = 800

pyatspi = None  # imported by Session.start_bus
Atspi = None


class ScenarioFailure(Exception):
    """What the scenario expected and did not see; the message is the test's verdict."""


class InfrastructureFailure(ScenarioFailure):
    """The X server or the accessibility bus of the scenario failed, not the program: reported
    as such, after the start-up has been tried again."""


def step(text):
    print("--", text, flush=True)


def wait_until(predicate, timeout, what):
    """Polls predicate until it returns something true; fails naming `what` after timeout.
    what is a text, or a function giving the text when the wait has failed (so it can say
    what was on screen instead)."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = predicate()
        except Exception as error:  # a window going away while it is read
            if not _is_gone_error(error):
                raise
            result = None
        if result:
            return result
        if time.monotonic() >= deadline:
            raise ScenarioFailure(f"{what() if callable(what) else what} (waited {timeout:g} s)")
        time.sleep(POLL)


def _is_gone_error(error):
    """A widget that went away while it was read (a window closing) raises GLib's error."""
    from gi.repository import GLib
    return isinstance(error, GLib.GError)


# ---- Accessible objects ----------------------------------------------------------------------


def role(acc):
    return acc.getRoleName()


def name(acc):
    return acc.name or ""


def describe(acc):
    try:
        return f"{role(acc)} {name(acc)!r}"
    except Exception:
        return "<gone>"


def has_state(acc, state_name):
    return acc.getState().contains(getattr(pyatspi, "STATE_" + state_name.upper()))


def is_showing(acc):
    try:
        return has_state(acc, "showing")
    except Exception:
        return False


def is_enabled(acc):
    return has_state(acc, "enabled") and has_state(acc, "sensitive")


def children(acc):
    try:
        count = acc.childCount
    except Exception:
        return []
    result = []
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            result.append(child)
    return result


# Item views expose one child per cell; their cells are not widgets a scenario looks for
# unless it asks for them, so the search does not walk into them.
ITEM_VIEWS = {"table", "tree table", "tree", "list", "list box"}
ITEM_ROLES = {"table cell", "list item", "tree item", "table column header", "table row header"}


def _matches(acc, role_name, wanted):
    if role_name is not None and role(acc) != role_name:
        return False
    if wanted is None:
        return True
    text = name(acc)
    if callable(wanted):
        return wanted(text)
    return text == wanted


def descendants(root, role_name=None, wanted=None, showing_only=False, into_items=None):
    """Every descendant of root whose role and name match, in tree order.

    wanted is an exact name, a predicate on the name, or None for any name."""
    if into_items is None:
        into_items = role_name in ITEM_ROLES
    found = []
    stack = list(reversed(children(root)))
    while stack:
        acc = stack.pop()
        try:
            if showing_only and not is_showing(acc):
                continue
            if _matches(acc, role_name, wanted):
                found.append(acc)
            if into_items or role(acc) not in ITEM_VIEWS:
                stack.extend(reversed(children(acc)))
        except Exception as error:
            if not _is_gone_error(error):
                raise
    return found


def find(root, role_name, wanted, timeout=DEFAULT_TIMEOUT, showing_only=True):
    """The first widget below root with this role and name, waited for by polling."""
    label = "<matching name>" if callable(wanted) else wanted
    return wait_until(lambda: next(iter(descendants(root, role_name, wanted, showing_only)), None),
                      timeout, f"no {role_name} named {label!r} in {describe(root)}")


def find_all(root, role_name, wanted=None, showing_only=True):
    return descendants(root, role_name, wanted, showing_only)


def text_of(acc):
    """The text a label or field shows (its name when it has no text interface)."""
    try:
        text = acc.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return name(acc)


def _call_without_reply(call):
    """Makes a call whose reply may come only after a modal dialog closes: an action that
    opens a dialog runs the dialog inside the call. The call is sent; a missing reply within
    a short time is normal, the effect is then waited for by polling."""
    Atspi.set_timeout(ACTION_TIMEOUT_MS, -1)
    try:
        return call()
    except Exception as error:
        if "reply" not in str(error).lower():
            raise
        return None
    finally:
        Atspi.set_timeout(CALL_TIMEOUT_MS, -1)


def activate(acc, what=None):
    """Presses a button, chooses a menu item, toggles a check box: the widget's first action."""
    what = what or describe(acc)
    if not is_enabled(acc):
        raise ScenarioFailure(f"{what} is disabled")
    action = acc.queryAction()
    if action.nActions < 1:
        raise ScenarioFailure(f"{what} offers no action")
    # Qt presses a button through its accessible action with animateClick, 100 ms later; a
    # mouse click or key sent before then would reach the program ahead of the press.
    delayed = role(acc) in ("push button", "radio button", "check box", "toggle button")
    _call_without_reply(lambda: action.doAction(0))
    if delayed:
        time.sleep(0.2)


def set_text(acc, text):
    """Replaces the text of an editable field, as typing it would."""
    editable = acc.queryEditableText()
    _call_without_reply(lambda: editable.setTextContents(text))


def set_value(acc, value):
    """Sets the number of a spin box, as typing it would."""
    _call_without_reply(lambda: setattr(acc.queryValue(), "currentValue", float(value)))


# X key symbols of the keys scenarios send.
KEYSYMS = {"Escape": 0xFF1B, "Return": 0xFF0D, "Tab": 0xFF09, "Delete": 0xFFFF, "BackSpace": 0xFF08,
           "Home": 0xFF50, "ISO_Left_Tab": 0xFE20, "space": 0x20, "F2": 0xFFBF, "End": 0xFF57, "Up": 0xFF52, "Down": 0xFF54, "Left": 0xFF51, "Right": 0xFF53}


def right_click(acc, what=None):
    """Clicks the right mouse button on the middle of acc, as opening its context menu does."""
    what = what or describe(acc)
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if box.width <= 0 or box.height <= 0:
        raise ScenarioFailure(f"{what} is not on screen")
    step(f"right-click {what}")
    _call_without_reply(lambda: Atspi.generate_mouse_event(box.x + box.width // 2, box.y + box.height // 2, "b3c"))


def send_key(key_name):
    """Sends one key ("Escape", "Return") to the window that has the keyboard focus."""
    Atspi.generate_keyboard_event(KEYSYMS[key_name], None, Atspi.KeySynthType.SYM)


def focus(acc, what=None):
    """Gives a widget the keyboard focus, as clicking into it would, and waits until it has it."""
    what = what or describe(acc)
    # Some widgets (combo boxes) refuse the request and still take the focus a moment later.
    if acc.queryComponent().grabFocus():
        return
    wait_until(lambda: has_state(acc, "focused"), DEFAULT_TIMEOUT, f"{what} did not take the keyboard focus")


def click(acc, button=1, x=None, double=False, what=None):
    """Clicks into a widget, item or table cell with a mouse button (3: the right one), as a user
    does where the program reacts to clicks rather than to actions: at x pixels from its left
    edge (default: its middle), halfway down; a checkable cell's check box is at its left edge."""
    what = what or describe(acc)
    wait_until(lambda: is_showing(acc), DEFAULT_TIMEOUT, f"{what} is not on screen")
    extents = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if extents.width <= 0 or extents.height <= 0:
        raise ScenarioFailure(f"{what} has no area on screen")
    point_x = extents.x + (extents.width // 2 if x is None else x)
    point_y = extents.y + extents.height // 2
    step(f"{'double-' if double else ''}click {'right ' if button == 3 else ''}on {what}")
    _call_without_reply(lambda: Atspi.generate_mouse_event(point_x, point_y, f"b{button}{'d' if double else 'c'}"))


def _dispatch_events():
    """Delivers the bus events received so far to the registered listeners."""
    from gi.repository import GLib
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def open_context_menu(acc):
    """Right-clicks a widget or item and returns the context menu that opens. A popup menu is
    no window of the program on the bus, so it is caught by its showing event."""
    step(f"open the context menu of {describe(acc)}")
    menus = []

    def shown(event):
        if event.detail1 and role(event.source) == "popup menu":
            menus.append(event.source)
    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    try:
        click(acc, 3)

        def look():
            _dispatch_events()
            return menus[-1] if menus else None
        return wait_until(look, DEFAULT_TIMEOUT, f"no context menu opened on {describe(acc)}")
    finally:
        pyatspi.Registry.deregisterEventListener(shown, "object:state-changed:showing")


def menu_captions(menu):
    """The captions of a menu's entries, separators left out."""
    return [name(c) for c in children(menu) if role(c) == "menu item"]


def choose_from_menu(menu, caption):
    """Chooses caption in an open popup menu with the keyboard, as a user does: Down to it
    (passing separators and disabled entries), then Return."""
    step(f"choose {caption!r} from the menu")
    entries = [c for c in children(menu) if role(c) == "menu item"]
    enabled = [name(c) for c in entries if is_enabled(c)]
    if caption not in enabled:
        raise ScenarioFailure(f"{caption!r} is not an enabled entry of the menu {[name(c) for c in entries]}")
    for _ in range(enabled.index(caption) + 1):
        send_key("Down")
    send_key("Return")
    wait_until(lambda: not is_showing(menu), DEFAULT_TIMEOUT, f"the menu stays open after choosing {caption!r}")


def choose_in_combo(root, current, wanted):
    """Opens the combo box below root that shows current and clicks its entry wanted in the
    popup list. Typing the entry's name instead depends on the list's keyboard-search interval,
    which a loaded machine overruns; returns the combo box once it shows wanted."""
    combo = find(root, "combo box", current)
    step(f"choose {wanted!r} in the combo box showing {current!r}")
    click(combo)
    click(find(combo, "list item", wanted))
    wait_until(lambda: name(combo) == wanted, DEFAULT_TIMEOUT, f"the combo box did not take {wanted!r}")
    return combo


def filter_tree(page, tree, text):
    """Types text into the page's Filter field and waits until every object the tree shows
    contains it: a click placed before the filter has hidden the items above would land on
    another item. Objects a late change notification adds are not filtered, so the filter is
    typed again when one shows up."""
    field = find(page, "text", "Filter")

    def filtered():
        objects = [name(c) for c in find_all(tree, "table cell") if name(c).startswith("0x")]
        return bool(objects) and all(text.lower() in o.lower() for o in objects)
    for _ in range(3):
        set_text(field, "")
        set_text(field, text)
        wait_until(filtered, DEFAULT_TIMEOUT, f"the tree does not show only objects containing {text!r}")
        time.sleep(0.5)
        if filtered():
            return
    raise ScenarioFailure(f"the tree keeps showing objects without {text!r}")


def current_item(tree):
    """The name of the tree's (or table's) current item: the showing item in the focused state."""
    for item in descendants(tree, None, None, showing_only=True, into_items=True):
        if role(item) in ITEM_ROLES and has_state(item, "focused"):
            return name(item)
    return None


def move_to_item(tree, wanted, entry, presses=60):
    """Makes the shown item whose name starts with wanted the tree's current item with the
    keyboard, as a user does: Tab from entry (a field before the tree, since an item view takes
    no focus through the bus), Home, then Down until it is reached. Collapsed and hidden items
    are passed by, as the keyboard passes them."""
    step(f"move to the item {wanted!r} of {describe(tree)}")
    focus(entry)
    send_key("Tab")
    send_key("Home")
    wait_until(lambda: current_item(tree) is not None, DEFAULT_TIMEOUT, f"{describe(tree)} shows no current item")
    for _ in range(presses):
        current = current_item(tree)
        if current is not None and current.startswith(wanted):
            return
        send_key("Down")
        wait_until(lambda: current_item(tree) != current, DEFAULT_TIMEOUT,
                   f"Down in {describe(tree)} does not move on from {current!r}")
    raise ScenarioFailure(f"no item {wanted!r} in {describe(tree)} (last: {current_item(tree)!r})")


def type_text(text):
    """Types text into the window that has the keyboard focus, as the keyboard would."""
    Atspi.generate_keyboard_event(0, text, Atspi.KeySynthType.STRING)


def is_checked(acc):
    return has_state(acc, "checked")


def row_value_cell(root, label, column=-1, timeout=DEFAULT_TIMEOUT):
    """The value cell of the settings row labelled label, below root: the row's cell in
    column (default: the last). The label is a cell of its own or the row's header."""
    def look():
        for table in descendants(root, "table", None, showing_only=True):
            interface = table.queryTable()
            headers = [c for c in children(table) if role(c) in ("row header", "table row header")]
            for row, header in enumerate(headers):
                # A header may pad its text with blanks to widen its column.
                if name(header).strip() == label:
                    return interface.getAccessibleAt(row, column % interface.nColumns)
            for row in range(interface.nRows):
                for col in range(interface.nColumns):
                    cell = interface.getAccessibleAt(row, col)
                    if cell is not None and name(cell) == label:
                        return interface.getAccessibleAt(row, column % interface.nColumns)
        return None
    return wait_until(look, timeout, f"no settings row {label!r} in {describe(root)}")


def expand(item, what=None):
    """Opens a tree item's branch with a double click, as a user does, until the item reads
    expanded (a double click that came while the program was busy is repeated)."""
    what = what or describe(item)
    if has_state(item, "expanded"):
        return
    for _ in range(3):
        click(item, double=True, what=what)
        try:
            wait_until(lambda: has_state(item, "expanded"), 3, "")
            return
        except ScenarioFailure:
            continue
    raise ScenarioFailure(f"{what} did not open its branch on a double click")


def context_menu(acc, item, what=None, timeout=DEFAULT_TIMEOUT):
    """Opens the context menu of a widget or cell with a right click and chooses its entry item.

    A popup menu is no child of the program's windows on the bus; it is found through the
    event that announces it on screen."""
    what = what or describe(acc)
    shown = []

    def listener(event):
        try:
            if event.detail1 == 1 and role(event.source) in ("popup menu", "menu"):
                shown.append(event.source)
        except Exception:
            pass
    pyatspi.Registry.registerEventListener(listener, "object:state-changed:showing")
    try:
        click(acc, button=3, what=what)

        def entry():
            _dispatch_events()
            for menu in reversed(shown):
                found = next((c for c in children(menu) if name(c) == item and is_showing(c)), None)
                if found is not None:
                    return found
            return None
        found = wait_until(entry, timeout, lambda: f"no context menu with the entry {item!r} opened on {what} "
                                                  f"(entries: {[name(c) for m in shown for c in children(m)]})")
    finally:
        pyatspi.Registry.deregisterEventListener(listener, "object:state-changed:showing")
    step(f"choose {item!r} in the context menu of {what}")
    if not is_enabled(found):
        raise ScenarioFailure(f"context menu entry {item!r} is disabled")
    # Chosen with the keyboard, as the menu closes then (its entry's action would leave it
    # open): Down walks the enabled entries, separators left out, and Return chooses.
    menu = found.parent
    entries = [c for c in children(menu) if role(c) == "menu item" and is_enabled(c)]
    for _ in range(entries.index(found) + 1):
        send_key("Down")
    send_key("Return")
    wait_until(lambda: not is_showing(menu), timeout, f"the context menu of {what} did not close")


def cell(table, row, column=0):
    """The cell of a table at row and column (a tree's row counts its visible items)."""
    return table.queryTable().getAccessibleAt(row, column)


def row_count(table):
    """The number of rows of a table."""
    return table.queryTable().nRows


def table_texts(table):
    """The texts of a table's cells, row by row."""
    grid = table.queryTable()

    def text(row, column):
        found = grid.getAccessibleAt(row, column)
        return name(found) if found is not None else ""
    return [[text(row, column) for column in range(grid.nColumns)] for row in range(grid.nRows)]


def cell_widgets(table):
    """The widgets a table shows in its cells (combo boxes, spin boxes, check boxes): on the bus
    they follow the table's cells, so they are read from its last children backwards."""
    found = []
    try:
        count = table.childCount
    except Exception:
        return found
    for index in range(count - 1, -1, -1):
        child = table.getChildAtIndex(index)
        if child is None or role(child) in ITEM_ROLES:
            break
        found.append(child)
    return list(reversed(found))


def label_of(acc):
    """What a control says it is: its name, or for a combo box (whose name on Linux is its
    current entry) its description or the label it is labelled by."""
    if role(acc) != "combo box":
        return name(acc)
    if acc.description:
        return acc.description
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets():
            return name(relation.getTarget(0))
    return ""


def cell_widget(root, label, role_name=None, timeout=DEFAULT_TIMEOUT):
    """The widget in a table cell below root that label_of names label (a combo box by its row's
    label, not by its current entry)."""
    def look():
        for table in descendants(root, "table", None, showing_only=True):
            for widget in cell_widgets(table):
                if (role_name is None or role(widget) == role_name) and label_of(widget) == label \
                        and is_showing(widget):
                    return widget
        return None
    return wait_until(look, timeout, f"no widget {label!r} in a table cell of {describe(root)}")


def value_of(acc):
    """The value a control shows: a spin box's number ("300"), a combo box's entry, a check
    box's state ("checked"/"unchecked"), a field's text."""
    kind = role(acc)
    if kind == "combo box":
        return name(acc)
    if kind in ("check box", "toggle button", "radio button"):
        return "checked" if is_checked(acc) else "unchecked"
    if kind == "spin button":
        number = acc.queryValue().currentValue
        return str(int(number)) if number == int(number) else str(number)
    return text_of(acc)


# Controls a user acts on: each must tell a screen reader what it is.
CONTROL_ROLES = {"push button", "check box", "radio button", "combo box", "spin button", "text",
                 "toggle button", "slider", "password text", "page tab"}


def unlabelled_controls(root):
    """What a screen reader could not tell below root: focusable controls and widgets in
    table cells without a name (a combo box: without a current entry or a label), tables and
    trees without a name, and settings rows whose value cell reads its row's label instead of
    its value. Each entry says what and where."""
    problems = []

    def where(acc):
        path, node = [], acc
        for _ in range(4):
            try:
                node = node.parent
            except Exception:
                break
            if node is None or node == root:
                break
            if name(node):
                path.append(f"{role(node)} {name(node)!r}")
        return " in " + " / ".join(path) if path else ""

    def check_control(acc, kind, states, in_cell):
        if kind not in CONTROL_ROLES:
            return
        if not in_cell and not states.contains(pyatspi.STATE_FOCUSABLE):
            return
        if not label_of(acc):
            problems.append(f"{kind} without a name{where(acc)}")
        elif kind == "combo box" and not name(acc):
            problems.append(f"combo box {label_of(acc)!r} without a value{where(acc)}")

    def check_rows(table):
        try:
            grid = table.queryTable()
        except NotImplementedError:
            return
        if grid.nColumns < 2 or grid.nRows > 40:
            return
        for row in range(grid.nRows):
            first = grid.getAccessibleAt(row, 0)
            last = grid.getAccessibleAt(row, grid.nColumns - 1)
            if first is None or last is None or not is_showing(last):
                continue
            if name(first) and name(first) == name(last):
                problems.append(f"the value of row {name(first)!r} reads its label{where(last)}")

    stack = list(reversed(children(root)))
    while stack:
        acc = stack.pop()
        try:
            states = acc.getState()
            if not states.contains(pyatspi.STATE_SHOWING):
                continue
            kind = role(acc)
            if kind in ITEM_VIEWS:
                if not name(acc):
                    problems.append(f"{kind} without a name{where(acc)}")
                if kind == "table":
                    check_rows(acc)
                    for widget in cell_widgets(acc):
                        widget_states = widget.getState()
                        if widget_states.contains(pyatspi.STATE_SHOWING):
                            check_control(widget, role(widget), widget_states, True)
                            stack.extend(reversed(children(widget)))
                continue
            check_control(acc, kind, states, False)
            stack.extend(reversed(children(acc)))
        except Exception as error:
            if not _is_gone_error(error):
                raise
    return problems


def type_into_cell(cell, text):
    """Edits a table cell whose editor opens on a double click: double-click, type over the
    selected text, Return. For settings tables whose cells name their row, so that the shown
    text cannot be read back from the cell's name."""
    click(cell, double=True)
    time.sleep(0.3)  # the editor opens on the double-click's release; nothing to poll for
    type_text(text)
    send_key("Return")


def edit_cell(acc, text, what=None, shows=True):
    """Replaces the text of an editable table cell as a user does: a click makes it the
    current cell, F2 opens its editor with the old text selected, the new text is typed over
    it and Return commits it. Unless shows is False (a page that rewrites the text at once),
    waits until the cell shows the text, and types it once more when a busy program lost the
    keys."""
    what = what or f"cell {name(acc)!r}"
    for attempt in range(2):
        click(acc, what=what)
        wait_until(lambda: has_state(acc, "focused") or has_state(acc, "selected"), DEFAULT_TIMEOUT,
                   f"{what} did not become the current cell when clicked")
        send_key("F2")
        type_text(text)
        send_key("Return")
        if not shows:
            return
        try:
            wait_until(lambda: name(acc) == text, 3 if attempt == 0 else DEFAULT_TIMEOUT, "")
            return
        except ScenarioFailure:
            if attempt == 1:
                raise ScenarioFailure(f"{what} shows {name(acc)!r} after typing {text!r}")


# ---- Processes -------------------------------------------------------------------------------


def _children_of():
    """Parent pid -> child pids of every process now running."""
    tree = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            tree.setdefault(int(fields[1]), []).append(int(entry))
        except (OSError, IndexError, ValueError):
            continue
    return tree


def _descendant_pids(pid):
    tree = _children_of()
    result, stack = [], [pid]
    while stack:
        for child in tree.get(stack.pop(), []):
            result.append(child)
            stack.append(child)
    return result


def _alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def end_process(process, grace=3.0):
    """Ends a process started here and everything it started, by their ids; TERM, then KILL."""
    if process.poll() is not None:
        return
    pids = [process.pid] + _descendant_pids(process.pid)
    for pid in reversed(pids):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline and any(_alive(pid) for pid in pids):
        process.poll()
        time.sleep(0.05)
    for pid in pids:
        if _alive(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        pass


# ---- The program -----------------------------------------------------------------------------


class Qzw:
    """One running qzw: its process, its accessible application and its main window."""

    def __init__(self, session, process, log_path):
        self.session = session
        self.process = process
        self.log_path = log_path
        self.app = None
        self.window = None
        self._tool_box = None
        self._status_bar = None

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def log(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    def _find_app(self):
        if not self.running():
            problem = self.session.display_problem()
            if problem:
                raise InfrastructureFailure(f"qzw ended with exit code {self.process.returncode} before its "
                                            f"window showed, and the X server {problem}")
            raise ScenarioFailure(f"qzw ended with exit code {self.process.returncode} before its window showed")
        desktop = pyatspi.Registry.getDesktop(0)
        for acc in children(desktop):
            try:
                if acc.get_process_id() == self.pid:
                    return acc
            except Exception:
                continue
        return None

    def wait_for_window(self, timeout=30.0):
        """Waits for the main window (a showing frame) and returns it."""
        self.app = wait_until(self._find_app, timeout, f"qzw (pid {self.pid}) did not appear on the accessibility bus")
        self.window = wait_until(lambda: next((w for w in children(self.app) if role(w) == "frame" and is_showing(w)), None),
                                 timeout, "no main window (frame) of qzw")
        return self.window

    def toplevels(self):
        """The program's windows on screen: main window, dialogs, message boxes."""
        return [w for w in children(self.app) if is_showing(w)]

    def title(self):
        return name(self.window)

    def other_windows(self):
        """The program's windows on screen besides the main window: dialogs, boxes, viewers."""
        return [w for w in self.toplevels() if w != self.window]

    def status_texts(self):
        """The texts the status bar shows (the project's path among them)."""
        if self._status_bar is None:
            self._status_bar = find(self.window, "status bar", None)
        return [text_of(label) for label in find_all(self._status_bar, "label")]

    # Pages

    def tool_box(self):
        """The tool box that lists the editor pages of the line on screen."""
        if self._tool_box is None:
            def look():
                for pane in find_all(self.window, "layered pane"):
                    if any(role(c) == "push button" for c in children(pane)):
                        return pane
                return None
            self._tool_box = wait_until(look, DEFAULT_TIMEOUT, "no tool box of pages in the main window")
        return self._tool_box

    def page_titles(self):
        """The titles of the pages the tool box offers, top to bottom."""
        return [name(c) for c in children(self.tool_box()) if role(c) == "push button" and is_showing(c)]

    def page(self, title):
        """The page under the tool box entry title (the widget after its button), or None."""
        entries = children(self.tool_box())
        for position, entry in enumerate(entries[:-1]):
            if role(entry) == "push button" and name(entry) == title:
                return entries[position + 1]
        return None

    def shown_page_titles(self):
        """The titles of the pages on screen (one, unless something is wrong)."""
        entries = children(self.tool_box())
        return [name(entry) for entry, following in zip(entries, entries[1:])
                if role(entry) == "push button" and is_showing(following)]

    def select_page(self, title, timeout=DEFAULT_TIMEOUT):
        """Selects a page in the tool box, waits until it shows and returns it."""
        step(f"select the page {title!r}")
        activate(find(self.tool_box(), "push button", title, timeout), f"tool box entry {title!r}")
        page = self.page(title)
        if page is None:
            raise ScenarioFailure(f"no page follows the tool box entry {title!r}")
        wait_until(lambda: self.shown_page_titles() == [title], timeout,
                   lambda: f"the page {title!r} did not show when selected (on screen: {self.shown_page_titles()})")
        return page

    # Menus

    def menu_bar(self):
        return find(self.window, "menu bar", None)

    def menus(self):
        """(menu name, menu item of the menu bar) of every menu of the menu bar."""
        return [(name(item), item) for item in children(self.menu_bar()) if role(item) == "menu item"]

    def menu_items(self, menu_item):
        """The items of one menu (its popup's children), separators left out."""
        popups = [c for c in children(menu_item) if role(c) in ("popup menu", "menu")]
        if not popups:
            return []
        return [c for c in children(popups[0]) if role(c) in ("menu item", "check menu item", "radio menu item", "menu")]

    def menu_item(self, *path):
        """The menu item at path ("File", "Save Project as"), waited for."""
        item = find(self.menu_bar(), "menu item", path[0], showing_only=False)
        for part in path[1:]:
            item = wait_until(lambda: next((c for c in self.menu_items(item) if name(c) == part), None),
                              DEFAULT_TIMEOUT, f"no menu item {part!r} in menu {' › '.join(path[:-1])!r}")
        return item

    def choose(self, *path):
        """Chooses a menu command, as clicking it would; fails when it is missing or disabled."""
        step("choose " + " › ".join(path))
        activate(self.menu_item(*path), "menu item " + " › ".join(path))

    # Dialogs

    def wait_for_dialog(self, wanted=None, timeout=DEFAULT_TIMEOUT, roles=("dialog", "alert", "file chooser")):
        """A dialog or message box of the program, by its title (None: any)."""
        label = wanted if wanted is not None else "any"

        def look():
            for w in self.toplevels():
                if role(w) in roles and _matches(w, None, wanted):
                    return w
            return None
        return wait_until(look, timeout, f"no dialog titled {label!r} opened")

    def wait_gone(self, acc, timeout=DEFAULT_TIMEOUT):
        what = describe(acc)
        wait_until(lambda: not is_showing(acc), timeout, f"{what} did not close")

    def answer(self, dialog, button, timeout=DEFAULT_TIMEOUT):
        """Presses one button of a dialog or message box and waits until it has closed."""
        step(f"answer {describe(dialog)} with {button!r}")
        activate(find(dialog, "push button", button, timeout), f"button {button!r} of {describe(dialog)}")
        self.wait_gone(dialog, timeout)

    def save_file_dialog(self, path, title=None, button="Save", timeout=DEFAULT_TIMEOUT):
        """Answers Qt's own file dialog: types path into its file-name field and presses button."""
        dialog = self.wait_for_dialog(title, timeout)
        step(f"type {path} into {describe(dialog)}")
        field = find(dialog, "text", "File name:", timeout)
        set_text(field, path)
        wait_until(lambda: text_of(field) == path, timeout, f"file name field of {describe(dialog)} does not show {path}")
        self.answer(dialog, button, timeout)

    # Ending

    def quit(self, timeout=DEFAULT_TIMEOUT):
        """File › Quit; waits for the process to end."""
        self.choose("File", "Quit")
        wait_until(lambda: not self.running(), timeout,
                   lambda: f"qzw did not end after File › Quit (on screen: {self._describe_windows()})")

    def close_by_window_manager(self):
        """Sends the main window the window manager's close request (WM_DELETE_WINDOW), as the
        close button of its title bar does. Returns at once: what the program does with it is
        the scenario's to wait for."""
        step("close the main window by its title bar's button (WM_DELETE_WINDOW)")
        send_window_manager_close(self.title())

    def _describe_windows(self):
        """The program's other windows with the texts they show, for a failure message."""
        try:
            return [f"{describe(w)}: {[text_of(label) for label in find_all(w, 'label')][:4]}"
                    for w in self.other_windows()]
        except Exception:
            return "?"

    def stop(self):
        end_process(self.process)


def _x_handshake(address):
    """True when an X server at this Unix socket address accepts a client without
    authentication (the connection setup reply says Success). The connection is closed the
    way a client quits, and only once the server has let it go: a client arriving while the
    server still drops an earlier one can be cut off."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.settimeout(10)
        try:
            connection.connect(address)
            # Little-endian client, protocol 11.0, no authorisation.
            connection.sendall(b"l\0" + (11).to_bytes(2, "little") + bytes(8))
            reply = connection.recv(1)
            connection.shutdown(socket.SHUT_WR)
            while connection.recv(65536):
                pass
        except OSError:
            return False
    return reply == b"\1"


class _XClient:
    """The few requests of the X11 core protocol a scenario needs beside AT-SPI, spoken over the
    display's socket as _x_handshake does (no library needed): atoms, the top-level windows
    with their names, and sending an event to a window."""

    def __init__(self, display):
        number = display.lstrip(":").split(".")[0]
        self.connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.connection.settimeout(10)
        self.connection.connect(f"/tmp/.X11-unix/X{number}")
        # Little-endian client, protocol 11.0, no authorisation.
        self.connection.sendall(b"l\0" + (11).to_bytes(2, "little") + bytes(8))
        header = self._read(8)
        if header[0] != 1:
            raise InfrastructureFailure(f"the X server {display} refused a client")
        setup = self._read(int.from_bytes(header[6:8], "little") * 4)
        vendor_length = int.from_bytes(setup[16:18], "little")
        formats = setup[21]
        screen = 32 + (vendor_length + 3) // 4 * 4 + 8 * formats
        self.root = int.from_bytes(setup[screen:screen + 4], "little")

    def close(self):
        self.connection.close()

    def _read(self, count):
        data = b""
        while len(data) < count:
            chunk = self.connection.recv(count - len(data))
            if not chunk:
                raise InfrastructureFailure("the X server closed the scenario's connection")
            data += chunk
        return data

    def _request(self, opcode, detail, body):
        """Sends a request and returns its reply (header and rest); fails on an X error."""
        length = (4 + len(body)) // 4
        self.connection.sendall(bytes([opcode, detail]) + length.to_bytes(2, "little") + body)
        reply = self._read(32)
        if reply[0] == 0:
            raise InfrastructureFailure(f"X request {opcode} failed with error {reply[1]}")
        return reply + self._read(int.from_bytes(reply[4:8], "little") * 4)

    def atom(self, atom_name):
        data = atom_name.encode()
        body = len(data).to_bytes(2, "little") + bytes(2) + data + bytes(-len(data) % 4)
        return int.from_bytes(self._request(16, 1, body)[8:12], "little")

    def top_levels(self):
        reply = self._request(15, 0, self.root.to_bytes(4, "little"))
        count = int.from_bytes(reply[16:18], "little")
        return [int.from_bytes(reply[32 + 4 * i:36 + 4 * i], "little") for i in range(count)]

    def text_property(self, window, atom):
        body = b"".join(value.to_bytes(4, "little") for value in (window, atom, 0, 0, 1024))
        reply = self._request(20, 0, body)
        size = int.from_bytes(reply[16:20], "little") * (reply[1] // 8)
        return reply[32:32 + size].decode("utf-8", "replace")

    def send_client_message(self, window, message_type, data):
        event = bytes([33, 32]) + bytes(2) + window.to_bytes(4, "little") + message_type.to_bytes(4, "little")
        event += b"".join(value.to_bytes(4, "little") for value in data)
        # SendEvent without propagation and with an empty mask: to the client that made the window.
        self.connection.sendall(bytes([25, 0]) + (11).to_bytes(2, "little") + window.to_bytes(4, "little")
                                + bytes(4) + event)
        # GetInputFocus: its reply comes after the server has handled the event, or an error
        # for it comes first.
        self._request(43, 0, b"")


def send_window_manager_close(title):
    """WM_DELETE_WINDOW to the top-level window of the scenario's display titled title (or
    whose title title(text) accepts), as a window manager sends it for the close button; fails
    when no such window is there. Needs no answer of the program on the accessibility bus."""
    matches = title if callable(title) else (lambda text: text == title)
    client = _XClient(os.environ["DISPLAY"])
    try:
        net_name = client.atom("_NET_WM_NAME")
        windows = [w for w in client.top_levels() if matches(client.text_property(w, net_name))]
        if len(windows) != 1:
            raise ScenarioFailure(f"{len(windows)} X windows are titled {title!r}, not one")
        protocols = client.atom("WM_PROTOCOLS")
        delete = client.atom("WM_DELETE_WINDOW")
        client.send_client_message(windows[0], protocols, (delete, 0, 0, 0, 0))
    finally:
        client.close()


def _display_problem(number, server):
    """Why display :number is not usable as the X server `server` of this scenario, or None: the
    server runs, its lock file names it, and it answers a client on both the abstract and the
    file socket (libxcb tries one, then the other)."""
    if server.poll() is not None:
        return f"ended with exit code {server.returncode}"
    try:
        with open(f"/tmp/.X{number}-lock") as lock:
            owner = int(lock.read().strip() or 0)
    except (OSError, ValueError):
        return "has no readable lock file"
    if owner != server.pid:
        return f"belongs to process {owner}, not to our server {server.pid}"
    path = f"/tmp/.X11-unix/X{number}"
    if not _x_handshake("\0" + path) or not _x_handshake(path):
        return "does not accept a client"
    return None


class Session:
    """X server, accessibility bus and the programs of one scenario; close() ends them all."""

    def __init__(self, bin_dir, source_dir):
        self.bin_dir = bin_dir
        self.source_dir = source_dir
        self.processes = []
        self.programs = []
        # Inside the private HOME, which isolate.sh removes afterwards.
        self.work_dir = tempfile.mkdtemp(prefix="e2e-", dir=os.environ.get("HOME"))
        self.display = None
        self._server = None

    # Paths

    def binary(self, program):
        path = os.path.join(self.bin_dir, program)
        if not os.access(path, os.X_OK):
            raise ScenarioFailure(f"{path} is not built")
        return path

    def example_copy(self, example="iodevice.zvqt"):
        """A copy of a bundled example in the work folder, so generated and saved files
        land there and never in the source tree."""
        source = os.path.join(self.source_dir, "examples", example)
        target = os.path.join(self.work_dir, example)
        shutil.copyfile(source, target)
        return target

    # Start-up

    def _start(self, command, **kwargs):
        process = subprocess.Popen(command, **kwargs)
        self.processes.append(process)
        return process

    # Display numbers of the scenarios: above those that other X servers take when they pick the
    # lowest free one (-displayfd) and those of the Qt tests (140-239), so a server starting or
    # going down elsewhere never meets ours.
    DISPLAYS = range(300, 1000)

    def start_display(self, attempts=4):
        """Xvfb on a free display number of our own. Not -displayfd: a server started so writes
        no lock file, so nothing stops a second server, or one going down, from taking or
        unlinking the same number. Here the number is ours once the lock file names our server,
        and it is used once the server has answered an X client; anything less is tried again on
        another number and, in the end, reported as a failure of the test's X server."""
        reasons = []
        for _ in range(attempts):
            number = random.choice([n for n in self.DISPLAYS if not os.path.exists(f"/tmp/.X{n}-lock")
                                    and not os.path.exists(f"/tmp/.X11-unix/X{n}")])
            server = self._start(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 30
            while True:
                problem = _display_problem(number, server)
                if not problem or server.poll() is not None or time.monotonic() > deadline:
                    break
                time.sleep(0.1)
            if not problem:
                self.display = f":{number}"
                self._server = (number, server)
                os.environ["DISPLAY"] = self.display
                return
            reasons.append(f":{number} {problem}")
            end_process(server)
            self.processes.remove(server)
        raise InfrastructureFailure("the X server did not start: " + "; ".join(reasons))

    def display_problem(self):
        """Why the scenario's X server no longer takes clients, or None while it does."""
        if not self._server:
            return "was never started"
        return _display_problem(*self._server)

    def start_bus(self, attempts=3):
        """The accessibility bus of this session; then pyatspi can be imported."""
        global pyatspi, Atspi
        from gi.repository import Gio, GLib
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def has_owner():
            reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                                  Gio.DBusCallFlags.NONE, 2000, None)
            return reply.unpack()[0]
        for attempt in range(attempts):
            launcher = self._start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_until(lambda: has_owner() or launcher.poll() is not None, 15, "no answer")
            except ScenarioFailure:
                pass
            if has_owner():
                break
            end_process(launcher)
            self.processes.remove(launcher)
        else:
            raise InfrastructureFailure(f"the accessibility bus did not start ({attempts} attempts)")
        import pyatspi as module
        from gi.repository import Atspi as atspi_module
        pyatspi, Atspi = module, atspi_module
        # No grace time after a program's start: an action that opens a dialog must not
        # block the scenario then either.
        Atspi.set_timeout(CALL_TIMEOUT_MS, -1)

    # The application settings qzw reads at start (QSettings of organisation "vorlin",
    # application name and version without blanks).
    SETTINGS_FILE = os.path.join("vorlin", "J1939Zymoplan_4.2.0.conf")

    def set_window_size(self, width, height):
        """Makes the next qzw start with a main window of this size at the screen's top left
        corner, as one that the user enlarged in an earlier session (the size qzw stores
        when it quits). Call it before the first start_qzw."""
        config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.environ["HOME"], ".config")
        path = os.path.join(config, self.SETTINGS_FILE)
        if os.path.exists(path):
            raise ScenarioFailure(f"{path} exists already: set the window size before qzw first starts")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as settings:
            settings.write(f"[Geometry]\nsize=@Size({width} {height})\npos=@Point(0 0)\n")

    def start_qzw(self, *arguments, timeout=30.0, program="qzw", wait=True):
        """Starts qzw (or another edition's program, such as qzw_ombrel) with arguments and
        waits for its main window. A program refused by the X server before it ran (seen under
        load while the server let another client go, though the server answers at once
        afterwards) is started again; it never got to do anything the scenario checks.
        wait=False returns at once, for a scenario that acts while the program is busy
        before it answers on the accessibility bus (qzw.wait_for_window() afterwards)."""
        step(f"start {program} " + " ".join(arguments))
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1")
        env.pop("QT_QPA_PLATFORMTHEME", None)
        for _ in range(3):
            log_path = os.path.join(self.work_dir, f"qzw-{len(self.programs)}.log")
            log = open(log_path, "wb")
            process = self._start([self.binary(program), *arguments], env=env, cwd=self.work_dir,
                                  stdout=log, stderr=subprocess.STDOUT)
            log.close()
            running = Qzw(self, process, log_path)
            self.programs.append(running)
            if not wait:
                return running
            try:
                running.wait_for_window(timeout)
                return running
            except ScenarioFailure:
                if running.running() or "could not connect to display" not in running.log():
                    raise
                step(f"{program} could not connect to the X server {self.display}: started again")
        raise InfrastructureFailure(f"{program} could not connect to the X server {self.display} in 3 starts"
                                    f" ({self.display_problem() or 'which answers a test client'})")

    def run_qzw(self, *arguments, timeout=30, program="qzw"):
        """Runs qzw (or another edition's program) to its end on the session's display with
        nobody to click; the completed process (exit code, standard error), or a failure when
        it waits longer than timeout."""
        step(f"run {program} " + " ".join(arguments))
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1")
        env.pop("QT_QPA_PLATFORMTHEME", None)
        process = self._start([self.binary(program), *arguments], env=env, cwd=self.work_dir,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            out, err = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise ScenarioFailure(f"{program} {' '.join(arguments)} still runs after {timeout} s: it waits for someone")
        return subprocess.CompletedProcess(process.args, process.returncode, out, err)

    def run_cli(self, *arguments, timeout=60):
        return subprocess.run([self.binary("qzw_cli"), *arguments], cwd=self.work_dir, capture_output=True,
                              text=True, timeout=timeout)

    def close(self):
        for process in reversed(self.processes):
            end_process(process)
        shutil.rmtree(self.work_dir, ignore_errors=True)


# ---- Project files ---------------------------------------------------------------------------


def read_project_text(path):
    """A text-form project (.zvqt) as {section: {key: value}}, keys as written."""
    parser = configparser.RawConfigParser(strict=False, interpolation=None, delimiters=("=",))
    parser.optionxform = str
    with open(path, encoding="utf-8") as source:
        parser.read_file(source)
    return {section: dict(parser.items(section)) for section in parser.sections()}


_ESCAPES = {"\\": "\\", '"': '"', "n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f",
            "v": "\v", "0": "\0"}


def project_value(raw):
    """A value of the project file as the program reads it: a value written in quotes (it
    holds a comma, semicolon, quote or blank at an end) without them and its escapes."""
    if len(raw) < 2 or not (raw.startswith('"') and raw.endswith('"')):
        return raw
    text, result, i = raw[1:-1], [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            following = text[i + 1]
            if following == "x":
                digits = ""
                while i + 2 + len(digits) < len(text) and len(digits) < 4 and text[i + 2 + len(digits)] in "0123456789abcdefABCDEF":
                    digits += text[i + 2 + len(digits)]
                result.append(chr(int(digits, 16)) if digits else "x")
                i += 2 + len(digits)
                continue
            result.append(_ESCAPES.get(following, following))
            i += 2
            continue
        result.append(text[i])
        i += 1
    return "".join(result)


def project_settings(project, section):
    """The items of one settings section of a read project ("GeneralSettings"), values as the
    program reads them."""
    return {key: project_value(value) for key, value in project.get(section, {}).items()}


def object_records(project):
    """{(line, index, subindex or None): {field: value}} of every object and sub-object, values
    as the program reads them."""
    records = {}
    for section, items in project.items():
        for prefix, parts in (("Objects", 1), ("SubObjects", 2)):
            if not section.startswith(prefix) or not section[len(prefix):].isdigit():
                continue
            line = int(section[len(prefix):])
            for key, value in items.items():
                pieces = key.split("\\")
                if len(pieces) != parts + 1:
                    continue
                where = (line, int(pieces[0], 16), int(pieces[1], 16) if parts == 2 else None)
                records.setdefault(where, {})[pieces[-1]] = project_value(value)
    return records


def object_name(where):
    line, index, sub = where
    return f"line {line} object 0x{index:04X}" + (f" sub 0x{sub:02X}" if sub is not None else "")


def check_saved_values(records, expected, before=None):
    """Fails naming every sub-object of expected ({(line, index, sub): value text}) whose saved
    value differs and, given the records before, every one of those the program changed."""
    wrong = [f"{object_name(where)}: {records.get(where, {}).get('defaultvalue')!r} instead of {value!r}"
             for where, value in expected.items() if records.get(where, {}).get("defaultvalue") != value]
    if wrong:
        raise ScenarioFailure("saved values differ: " + "; ".join(wrong))
    changed = [object_name(where) for where, fields in (before or {}).items() if records.get(where) != fields]
    if changed:
        raise ScenarioFailure(f"objects of the example changed: {changed[:5]}")


# ---- Running a scenario ----------------------------------------------------------------------


def _check_tools():
    missing = [tool for tool in ("Xvfb", "dbus-run-session") if shutil.which(tool) is None]
    if not os.access("/usr/libexec/at-spi-bus-launcher", os.X_OK):
        missing.append("at-spi-bus-launcher (at-spi2-core)")
    try:
        import importlib.util
        if importlib.util.find_spec("pyatspi") is None:
            missing.append(f"pyatspi for {sys.executable} (python3-pyatspi)")
    except ImportError:
        missing.append("pyatspi (python3-pyatspi)")
    if missing:
        sys.exit("missing: " + ", ".join(missing) + " (scripts/setup installs them)")


def _arguments():
    parser = argparse.ArgumentParser(description="One end-to-end scenario of qzw.")
    parser.add_argument("--bin-dir", default=os.path.join(SOURCE_DIR, "build", "bin"),
                        help="folder of the built qzw and qzw_cli (default: build/bin)")
    parser.add_argument("--source-dir", default=SOURCE_DIR)
    return parser.parse_args()


def _raise_on_signal(number, _frame):
    raise ScenarioFailure(f"stopped by signal {number}")


def _end_with(pid):
    """Stops this scenario (and so everything it started) once the process the test was
    started as has gone: a test ended by its process id leaves nothing behind."""
    def watch():
        while _alive(pid):
            time.sleep(0.5)
        os.kill(os.getpid(), signal.SIGTERM)
    threading.Thread(target=watch, daemon=True).start()


def main(scenario):
    """Runs scenario(session) and exits 0 when it passed, 1 with the reason when it failed."""
    arguments = _arguments()
    script = os.path.abspath(sys.argv[0])
    if os.environ.get(STAGE) != "inside":
        # First a private HOME/XDG (isolate.sh) and a D-Bus session of our own; the same
        # script then runs inside them.
        _check_tools()
        os.environ[STAGE] = "inside"
        os.environ[TOP] = str(os.getpid())
        isolate = os.path.join(arguments.source_dir, "tests", "isolate.sh")
        os.execv(isolate, [isolate, "dbus-run-session", "--", sys.executable, script, *sys.argv[1:]])

    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, _raise_on_signal)
    _end_with(int(os.environ[TOP]))
    name_of_scenario = os.path.splitext(os.path.basename(script))[0]
    session = Session(os.path.abspath(arguments.bin_dir), os.path.abspath(arguments.source_dir))
    started = time.monotonic()
    failure = None
    try:
        session.start_display()
        session.start_bus()
        scenario(session)
    except InfrastructureFailure as error:
        failure = "test infrastructure, not qzw: " + str(error)
    except ScenarioFailure as error:
        failure = str(error)
    except Exception:
        failure = "error in the scenario:\n" + traceback.format_exc()
    finally:
        # A second stop request must not cut the clean-up short.
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(number, signal.SIG_IGN)
        if failure:
            for program in session.programs:
                output = program.log().strip()
                if output:
                    print(f"--- output of qzw (pid {program.pid}), last lines:")
                    print("\n".join(output.splitlines()[-30:]))
        session.close()
    seconds = time.monotonic() - started
    if failure:
        print(f"FAIL {name_of_scenario}: {failure} ({seconds:.1f} s)", flush=True)
        sys.exit(1)
    print(f"PASS {name_of_scenario} ({seconds:.1f} s)", flush=True)
