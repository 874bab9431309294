#!/usr/bin/python3
"""On the page "Common Settings" the user walks through the controls with Tab and Shift+Tab
only, through the multi-line define boxes too: the keys move the focus on and never type into
a box, and Quit then ends the program without asking to save anything."""

import qzwdriver as e2e

PAGE = "Common Settings"
BOX = "Additional application-specific defines"


def scenario(session):
    project = session.example_copy()
    session.set_window_size(1270, 1000)
    qzw = session.start_qzw(project)
    page = qzw.select_page(PAGE)
    e2e.step("select the tab 'Hardware/Target'")
    e2e.activate(e2e.find(page, "page tab", "Hardware/Target"))
    box = e2e.find(page, "text", BOX)
    before = e2e.text_of(box)
    e2e.click(box, what=f"the box {BOX!r}")
    e2e.wait_until(lambda: e2e.has_state(box, "focused"), 5, f"the box {BOX!r} has no keyboard focus")
    e2e.step("press Tab")
    e2e.send_key("Tab")
    e2e.wait_until(lambda: not e2e.has_state(box, "focused"), 5,
                   lambda: f"Tab stays in the box {BOX!r}: it holds {e2e.text_of(box)!r}")
    e2e.step("press Shift+Tab")
    e2e.send_key("ISO_Left_Tab")
    e2e.wait_until(lambda: e2e.has_state(box, "focused"), 5, f"Shift+Tab does not come back to the box {BOX!r}")
    e2e.step("press Shift+Tab")
    e2e.send_key("ISO_Left_Tab")
    e2e.wait_until(lambda: not e2e.has_state(box, "focused"), 5,
                   lambda: f"Shift+Tab stays in the box {BOX!r}: it holds {e2e.text_of(box)!r}")
    e2e.step("press Tab 25 times")
    for _ in range(25):
        e2e.send_key("Tab")
    # Back in the box after the walk (the keys came first), Tab leaves it once more.
    e2e.click(box, what=f"the box {BOX!r}")
    e2e.wait_until(lambda: e2e.has_state(box, "focused"), 5, f"the box {BOX!r} has no keyboard focus")
    e2e.send_key("Tab")
    e2e.wait_until(lambda: not e2e.has_state(box, "focused"), 5,
                   lambda: f"Tab stays in the box {BOX!r}: it holds {e2e.text_of(box)!r}")
    if e2e.text_of(box) != before:
        raise e2e.ScenarioFailure(f"the keys typed into the box {BOX!r}: it holds {e2e.text_of(box)!r}, "
                                  f"not {before!r}")
    # Quit ends at once: a question about unsaved changes would keep it open.
    qzw.quit()


if __name__ == "__main__":
    e2e.main(scenario)
