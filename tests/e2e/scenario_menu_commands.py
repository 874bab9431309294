#!/usr/bin/python3
"""Every enabled command of every menu, chosen on the example, does something a user can see
within a few seconds: a window or box opens, the page, title or status bar changes, a file is
written, or the program ends. Disabled commands are skipped. Dialogs that open are closed
again with a button that changes nothing; after a command that replaced the project or ended
the program, the next one runs on a fresh start with the example."""

import os

import qzwdriver as e2e

# How long a command may take before it counts as silent.
EFFECT_TIMEOUT = 5.0
# Buttons that close a dialog without changing anything, in the order they are tried.
CLOSING_BUTTONS = ("Cancel", "Close", "No", "Discard", "OK", "Ok")
# Chosen last: it ends the program.
QUIT = ("File", "Quit")
# They act on what is selected on the page shown, and a copy shows nothing by its nature; the
# page scenarios drive them on a selection.
SELECTION_COMMANDS = {("Edit", name) for name in ("Copy", "Cut", "Paste", "Delete", "Duplicate")}


def files_of(folder):
    """(path, size, modification time) of every file below folder but the programs' logs."""
    found = []
    for root, _, names in os.walk(folder):
        for file_name in names:
            if file_name.startswith("qzw-") and file_name.endswith(".log"):
                continue
            path = os.path.join(root, file_name)
            try:
                info = os.stat(path)
            except OSError:
                continue
            found.append((os.path.relpath(path, folder), info.st_size, info.st_mtime_ns))
    return tuple(sorted(found))


def snapshot(session, qzw):
    """What a user sees of the program and its project folder, as named comparable values."""
    if not qzw.running():
        return {"program": "ended"}
    return {
        "windows": tuple(sorted((e2e.role(w), e2e.name(w)) for w in qzw.toplevels())),
        "page on screen": tuple(qzw.shown_page_titles()),
        "status bar": tuple(qzw.status_texts()),
        "files": files_of(session.work_dir),
    }


def difference(before, after):
    """What changed, in words."""
    parts = []
    for key, new in after.items():
        old = before.get(key)
        if old != new:
            added = [item for item in new if item not in old] if isinstance(new, tuple) and old else new
            parts.append(f"{key}: {added[:3] if isinstance(added, list) else added}")
    return "; ".join(parts)


def close_other_windows(qzw):
    """Closes every window the command opened, with a button that changes nothing."""
    for _ in range(5):
        if not qzw.running():
            return
        others = qzw.other_windows()
        if not others:
            return
        window = others[-1]
        buttons = {e2e.name(b): b for b in e2e.find_all(window, "push button") if e2e.is_enabled(b)}
        choice = next((label for label in CLOSING_BUTTONS if label in buttons), None)
        if choice is not None:
            qzw.answer(window, choice)
            continue
        # A dialog without such a button still closes on Escape.
        e2e.step(f"press Escape in {e2e.describe(window)}")
        e2e.send_key("Escape")
        e2e.wait_until(lambda: not e2e.is_showing(window), 3,
                       f"{e2e.describe(window)} has none of the buttons {list(CLOSING_BUTTONS)} "
                       f"(only {sorted(buttons)}) and does not close on Escape")
    raise e2e.ScenarioFailure(f"windows stay open: {[e2e.describe(w) for w in qzw.other_windows()]}")


def menu_commands(qzw):
    """The enabled (path, is submenu) of every menu entry, and the paths of the disabled ones."""
    enabled, disabled = [], []
    for menu_name, menu in qzw.menus():
        for entry in qzw.menu_items(menu):
            path = (menu_name, e2e.name(entry))
            if e2e.is_enabled(entry):
                enabled.append((path, bool(qzw.menu_items(entry))))
            else:
                disabled.append(path)
    return enabled, disabled


def scenario(session):
    def fresh():
        program = session.start_qzw(session.example_copy())
        e2e.wait_until(lambda: program.title().endswith(" - iodevice"), 10,
                       lambda: f"the window title does not name the example: {program.title()!r}")
        return program

    qzw = fresh()
    commands, disabled = menu_commands(qzw)
    for path in disabled:
        print("skip", " › ".join(path), "(disabled)")
    commands.sort(key=lambda command: command[0] == QUIT)

    silent = []
    for path, is_submenu in commands:
        label = " › ".join(path)
        if not qzw.running() or not qzw.title().endswith(" - iodevice"):
            qzw.stop()
            qzw = fresh()
        if path in SELECTION_COMMANDS:
            print("skip", label, "(acts on a selection)")
            continue
        if is_submenu:
            # Opening a submenu shows its entries; they are commands of their own kind
            # (recent and example projects) that open other projects.
            entries = [e for e in qzw.menu_items(qzw.menu_item(*path)) if e2e.is_enabled(e)]
            if entries:
                print("ok  ", label, f"-> a submenu of {len(entries)} entries")
            else:
                silent.append(label + " (a submenu without entries)")
                print("FAIL", label, "is a submenu without entries")
            continue
        before = snapshot(session, qzw)

        def changed():
            now = snapshot(session, qzw)
            return now if now != before else None
        qzw.choose(*path)
        try:
            after = e2e.wait_until(changed, EFFECT_TIMEOUT, "")
        except e2e.ScenarioFailure:
            silent.append(label)
            print("FAIL", label, f"showed nothing within {EFFECT_TIMEOUT:g} s")
            continue
        print("ok  ", label, "->", difference(before, after))
        close_other_windows(qzw)

    qzw.stop()
    if silent:
        raise e2e.ScenarioFailure(f"{len(silent)} enabled menu commands showed nothing: {silent}")


if __name__ == "__main__":
    e2e.main(scenario)
