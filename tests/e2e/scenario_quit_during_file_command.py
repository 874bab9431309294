#!/usr/bin/python3
"""Quit while a file command waits for the user: with an unsaved edit, File › New Project's or
File › Open Project's question, Open's file chooser or Save As's chooser is open when the close
button of the title bar or File › Quit arrives. The question or chooser stays; once it is
answered (Cancel) the program asks about the unsaved changes and ends with exit code 0, having
saved what the answer to that question says and nothing else.

In the EnergyBus edition, Quit while the review of an Apply is open is refused with a box that
says why: the review stays, the saved project is untouched, and once the review is rejected
Quit ends the program."""

import os
import time

import energybus_steps as eb
import qzwdriver as e2e

UNSAVED = "unsaved modifications"
COMPARISON = "Objects comparison after applying EnergyBus Ombrel settings."
STATES = ("New's question", "Open's question", "Open's chooser", "Save As chooser")
ARRIVALS = ("close button", "File › Quit")


def box_saying(qzw, text, timeout=e2e.DEFAULT_TIMEOUT):
    """The message box of the program whose labels hold text."""
    return e2e.wait_until(
        lambda: next((w for w in qzw.other_windows()
                      if any(text in e2e.text_of(label) for label in e2e.find_all(w, "label"))), None),
        timeout, f"no box saying {text!r} came")


def chooser(qzw):
    return qzw.wait_for_dialog(None, roles=("file chooser", "dialog"))


def edit(qzw):
    """One unsaved edit: Common Settings › Hardware/Target › Include all targets."""
    page = qzw.select_page("Common Settings")
    e2e.activate(e2e.find(page, "page tab", "Hardware/Target"))
    box = e2e.find(page, "check box", "Include all targets in gen_define.h")
    e2e.activate(box)
    e2e.wait_until(lambda: e2e.is_checked(box), 5, "Include all targets did not get checked")


def arrive(qzw, arrival):
    if arrival == "close button":
        qzw.close_by_window_manager()
    else:
        qzw.choose("File", "Quit")


def open_state(qzw, state):
    """Enters the state and gives its question or chooser."""
    if state == "Save As chooser":
        qzw.choose("File", "Save Project as")
        return chooser(qzw)
    qzw.choose("File", "New Project" if state == "New's question" else "Open Project")
    question = box_saying(qzw, UNSAVED)
    if state != "Open's chooser":
        return question
    qzw.answer(question, "Discard")
    return chooser(qzw)


def stays(qzw, shown, what, seconds=1.5):
    """The question or chooser is still there a moment after the Quit, and the program too."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not qzw.running():
            raise e2e.ScenarioFailure(f"{what}: the Quit ended qzw before the dialog was answered")
        if not e2e.is_showing(shown):
            raise e2e.ScenarioFailure(f"{what}: the Quit closed the dialog")
        time.sleep(e2e.POLL)


def quit_during(session, state, arrival, answer):
    what = f"{arrival} during {state}"
    e2e.step(what)
    project = session.example_copy()
    with open(project, "rb") as file:
        original = file.read()
    qzw = session.start_qzw(project)
    edit(qzw)
    shown = open_state(qzw, state)
    arrive(qzw, arrival)
    stays(qzw, shown, what)
    qzw.answer(shown, "Cancel")
    # The Quit kept comes now: the edit is still unsaved, so it asks.
    qzw.answer(box_saying(qzw, UNSAVED), answer)
    e2e.wait_until(lambda: not qzw.running(), 30,
                   lambda: f"{what}: qzw did not end after the answers (on screen: {qzw._describe_windows()})")
    if qzw.process.returncode != 0:
        raise e2e.ScenarioFailure(f"{what}: qzw ended with exit code {qzw.process.returncode}, not 0")
    with open(project, "rb") as file:
        saved = file.read()
    all_targets = e2e.read_project_text(project).get("GeneralSettings", {}).get("all_targets")
    if answer == "Discard" and saved != original:
        raise e2e.ScenarioFailure(f"{what}: the project file changed although Quit's question was answered Discard")
    if answer == "Save" and all_targets != "1":
        raise e2e.ScenarioFailure(f"{what}: Save in Quit's question saved all_targets={all_targets!r}, not '1'")


def quit_during_review(session, arrival):
    what = f"{arrival} during the EnergyBus Apply review"
    e2e.step(what)
    saved = os.path.join(session.work_dir, f"ebc {arrival.replace('›', '')}.zvqt")
    qzw = session.start_qzw(program="qzw_ombrel")
    page = qzw.select_page(eb.PAGE)
    eb.add_device(qzw, page, "EnergyBus Controller")
    eb.add_device(qzw, page, "Battery")
    # Save As warns before and after its chooser that the configuration is not applied yet.
    qzw.choose("File", "Save Project as")
    eb.answer_box(qzw, eb.UNAPPLIED)
    qzw.save_file_dialog(saved)
    eb.answer_box(qzw, eb.UNAPPLIED)
    e2e.wait_until(lambda: os.path.isfile(saved), 10, f"Save As wrote no {saved}")
    with open(saved, "rb") as file:
        before = file.read()

    e2e.activate(e2e.find(page, "push button", "Apply"), "button Apply")
    review = qzw.wait_for_dialog(COMPARISON, timeout=30)
    arrive(qzw, arrival)
    refusal = box_saying(qzw, "Quit cannot run now.")
    qzw.answer(refusal, "OK")
    if not qzw.running() or not e2e.is_showing(review):
        raise e2e.ScenarioFailure(f"{what}: the refused Quit ended the program or the review")
    qzw.answer(review, "Reject all Changes (Undo Apply)")
    with open(saved, "rb") as file:
        if file.read() != before:
            raise e2e.ScenarioFailure(f"{what}: the saved project was written during the review")
    qzw.choose("File", "Quit")
    try:
        qzw.answer(box_saying(qzw, UNSAVED, timeout=3), "Discard")
    except e2e.ScenarioFailure:
        pass  # nothing unsaved after the rejected Apply
    e2e.wait_until(lambda: not qzw.running(), 30, f"{what}: qzw did not end after Quit")
    if qzw.process.returncode != 0:
        raise e2e.ScenarioFailure(f"{what}: qzw ended with exit code {qzw.process.returncode}, not 0")
    with open(saved, "rb") as file:
        if file.read() != before:
            raise e2e.ScenarioFailure(f"{what}: the saved project changed")


def scenario(session):
    for state in STATES:
        for arrival in ARRIVALS:
            quit_during(session, state, arrival, "Save" if arrival == "close button" else "Discard")
    if os.access(os.path.join(session.bin_dir, "qzw_ombrel"), os.X_OK):
        for arrival in ARRIVALS:
            quit_during_review(session, arrival)


if __name__ == "__main__":
    e2e.main(scenario)
