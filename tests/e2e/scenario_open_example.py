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


def scenario(session):
    qzw = session.start_qzw(session.example_copy())
    e2e.wait_until(lambda: qzw.title().endswith(" - iodevice"), 10,
                   lambda: f"the window title does not name the example: {qzw.title()!r}")
    e2e.wait_until(lambda: qzw.page_titles() == PAGES, 10,
                   lambda: f"the tool box lists the pages {qzw.page_titles()}, expected {PAGES}")
    # Last to first, so that every selection changes the page on screen.
    for title in reversed(PAGES):
        qzw.select_page(title)
    qzw.quit()


if __name__ == "__main__":
    e2e.main(scenario)
