#!/usr/bin/python3
"""The bundled example opens; every page of its line 0 can be selected in the tool box and
shows under its title."""

import qzwdriver as e2e

# The pages of a CANopen line, in the order the tool box lists them.
PAGES = [
    "Common Settings",
    "CANopen Stack Settings",
    "CANopen Device Description",
    "CANopen Object Dictionary",
    "Generator Output",
]


def page_after(tool_box, title):
    """The page that belongs to the tool box entry title: the widget that follows its button."""
    entries = e2e.children(tool_box)
    for position, entry in enumerate(entries):
        if e2e.role(entry) == "push button" and e2e.name(entry) == title and position + 1 < len(entries):
            return entries[position + 1]
    return None


def scenario(session):
    qzw = session.start_qzw(session.example_copy())
    e2e.wait_until(lambda: qzw.title().endswith(" - iodevice"), 10,
                   f"the window title does not name the example: {qzw.title()!r}")

    first = e2e.find(qzw.window, "push button", PAGES[0])
    tool_box = first.parent
    shown = [e2e.name(entry) for entry in e2e.children(tool_box)
             if e2e.role(entry) == "push button" and e2e.is_showing(entry)]
    if shown != PAGES:
        raise e2e.ScenarioFailure(f"the tool box lists the pages {shown}, expected {PAGES}")

    # Last to first, so that every selection changes the page on screen.
    for title in reversed(PAGES):
        e2e.step(f"select the page {title!r}")
        e2e.activate(e2e.find(tool_box, "push button", title), f"tool box entry {title!r}")
        page = page_after(tool_box, title)
        if page is None:
            raise e2e.ScenarioFailure(f"no page follows the tool box entry {title!r}")
        e2e.wait_until(lambda: e2e.is_showing(page), 5, f"the page {title!r} did not show when selected")
        others = [other for other in PAGES if other != title and e2e.is_showing(page_after(tool_box, other))]
        if others:
            raise e2e.ScenarioFailure(f"with {title!r} selected the pages {others} show as well")
    qzw.quit()


if __name__ == "__main__":
    e2e.main(scenario)
