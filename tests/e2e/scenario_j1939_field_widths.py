#!/usr/bin/python3
"""The SDG fields of the J1939 configuration take what their items' ranges take and refuse the
rest by name, never cutting what is given or keeping a part of it.

On a new project the user switches SDG support on and types 14 digits into SDG Loop Counter:
a box names the field, its width and its range, and the field keeps the value it had (empty).
The user types "1000 " (the field once held 3 characters and stored 100) and ends the edit;
then 25 digits are set into the field through the accessibility bus, as a screen reader or
an input tool sets text: a box names them, and the field keeps "1000 ". 99999999999 typed into
SDG Timer Interval, beyond its range, is refused by name when the edit ends, and the timer
keeps its empty value. Saved under a new name, the file holds the loop counter as typed and no
timer. Reopened, the page shows the same."""

import os

import qzwdriver as e2e

LOOP_COUNTER = "SDG Loop Counter:"
TIMER = "SDG Timer Interval (µs):"


def type_into(field, text):
    """Empties the field and types text with the keyboard, as a user does."""
    e2e.set_text(field, "")
    e2e.wait_until(lambda: e2e.text_of(field) == "", 5, f"{e2e.describe(field)} was not emptied")
    e2e.focus(field)
    e2e.type_text(text)


def label_starting(box, start):
    return e2e.find(box, "label", lambda text: text.startswith(start))


def scenario(session):
    saved = os.path.join(session.work_dir, "widths.zvqt")
    qzw = session.start_qzw(session.example_copy())
    qzw.choose("File", "New Project")
    page = qzw.select_page("J1939 Configuration")
    e2e.activate(e2e.find(page, "page tab", "Services & Indications"))
    sdg = e2e.find(page, "check box", "SDG Support")
    e2e.activate(sdg)
    e2e.wait_until(lambda: e2e.has_state(sdg, "checked"), 5, "SDG Support did not become checked")
    counter = e2e.find(page, "text", LOOP_COUNTER)
    timer = e2e.find(page, "text", TIMER)
    e2e.wait_until(lambda: e2e.is_enabled(counter), 5, "SDG Loop Counter was not enabled by SDG Support")

    e2e.step("14 digits into SDG Loop Counter")
    type_into(counter, "12345678901234")
    box = qzw.wait_for_dialog()
    label_starting(box, 'SDG Loop Counter: "12345678901234" is refused; the field takes at most 13 characters '
                        "and the value must be a number from 0 to 4294967295.")
    qzw.answer(box, "OK")
    e2e.wait_until(lambda: e2e.text_of(counter) == "", 5,
                   lambda: f"SDG Loop Counter shows {e2e.text_of(counter)!r}, not the empty value it had")

    e2e.step("1000 into SDG Loop Counter, the edit ended with Return")
    type_into(counter, "1000 ")
    e2e.send_key("Return")
    e2e.wait_until(lambda: e2e.text_of(counter) == "1000 ", 5,
                   lambda: f"SDG Loop Counter shows {e2e.text_of(counter)!r}, not '1000 '")

    e2e.step("25 digits set into SDG Loop Counter through the accessibility bus")
    e2e.set_text(counter, "1234567890123456789012345")
    box = qzw.wait_for_dialog()
    label_starting(box, 'SDG Loop Counter: "1234567890123456789012345" is refused; '
                        "the value must be a number from 0 to 4294967295.")
    qzw.answer(box, "OK")
    e2e.wait_until(lambda: e2e.text_of(counter) == "1000 ", 5,
                   lambda: f"SDG Loop Counter shows {e2e.text_of(counter)!r}, not the '1000 ' it had")

    e2e.step("beyond its range into SDG Timer Interval, the edit ended with Return")
    type_into(timer, "99999999999")
    e2e.wait_until(lambda: e2e.text_of(timer) == "99999999999", 5,
                   lambda: f"SDG Timer Interval shows {e2e.text_of(timer)!r}")
    e2e.send_key("Return")
    box = qzw.wait_for_dialog()
    label_starting(box, 'SDG Timer Interval (µs): "99999999999" is refused; the value must be a number from 0 to')
    qzw.answer(box, "OK")
    e2e.wait_until(lambda: e2e.text_of(timer) == "", 5,
                   lambda: f"SDG Timer Interval shows {e2e.text_of(timer)!r}, not the empty value it had")
    e2e.wait_until(lambda: e2e.text_of(counter) == "1000 ", 5,
                   lambda: f"SDG Loop Counter shows {e2e.text_of(counter)!r}, not '1000 '")

    # Nothing refused is left in the fields, so the pages store them without a word.
    qzw.choose("File", "Save Project as")
    qzw.save_file_dialog(saved)
    e2e.wait_until(lambda: os.path.isfile(saved), 10, f"Save As wrote no {saved}")
    qzw.quit()

    e2e.step("read the saved SDG settings")
    settings = e2e.project_settings(e2e.read_project_text(saved), "J1939Settings")
    expected = {"sdm_loop_counter": "1000 ", "sdm_timer_interval": ""}
    wrong = [f"{item}: {settings.get(item)!r}, expected {value!r}" for item, value in expected.items()
             if settings.get(item, "") != value]
    if wrong:
        raise e2e.ScenarioFailure("the saved SDG settings are not what was taken: " + "; ".join(wrong))

    e2e.step("reopen the saved project")
    qzw = session.start_qzw(saved)
    page = qzw.select_page("J1939 Configuration")
    e2e.activate(e2e.find(page, "page tab", "Services & Indications"))
    counter = e2e.find(page, "text", LOOP_COUNTER)
    e2e.wait_until(lambda: e2e.text_of(counter) == "1000 ", 5,
                   lambda: f"the reopened SDG Loop Counter shows {e2e.text_of(counter)!r}")
    e2e.wait_until(lambda: e2e.text_of(e2e.find(page, "text", TIMER)) == "", 5,
                   "the reopened SDG Timer Interval is not empty")
    qzw.quit()


if __name__ == "__main__":
    e2e.main(scenario)
