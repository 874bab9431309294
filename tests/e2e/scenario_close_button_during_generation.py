#!/usr/bin/python3
"""The close button of the window's title bar while Generate Files runs, and while the run's
first question "Do you want to generate gen_srdo.c?" is open: the close does what File › Quit
does then. The run goes on to its end (the question is answered first), the program then ends
by itself, once, with exit code 0, and the generated files are all there.

The close is the window manager's request (WM_DELETE_WINDOW) sent to the real main window. A
post-generation command of a few seconds, set as the user's own in the settings, keeps the run
and its busy note on screen long enough to close the window in the middle of it."""

import os

import qzwdriver as e2e

GENERATED = ("gen_define.h", "gen_objdict.c", "iodevice.eds")
SRDO_QUESTION = "Do you want to generate gen_srdo.c?"


def write_settings(session):
    config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.environ["HOME"], ".config")
    path = os.path.join(config, session.SETTINGS_FILE)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as settings:
        # QSettings writes its group "General" as "%General"; "[General]" holds keys of no group.
        settings.write("[%General]\npostGenEnabled=true\npostgenerationcommand=/bin/sleep\n"
                       "postgenerationcommandarguments=3\nwaitPostGen=true\n")


def project_in(session, folder, ask_srdo=False):
    os.makedirs(folder)
    project = os.path.join(folder, "iodevice.zvqt")
    with open(session.example_copy(), encoding="utf-8") as source:
        text = source.read()
    if ask_srdo:
        text = text.replace("[GeneralSettings]\n", "[GeneralSettings]\nask_gen_srdo=1\n", 1)
    with open(project, "w", encoding="utf-8") as target:
        target.write(text)
    return project


def busy_note_shows(qzw, text):
    for window in qzw.other_windows():
        if any(text in e2e.text_of(label) for label in e2e.find_all(window, "label")):
            return window
    return None


def ends_once_with_files(qzw, folder, what):
    e2e.wait_until(lambda: not qzw.running(), 60,
                   lambda: f"qzw did not end after the close {what} (on screen: {qzw._describe_windows()})")
    e2e.step(f"qzw ended with exit code {qzw.process.returncode}")
    if qzw.process.returncode != 0:
        raise e2e.ScenarioFailure(f"the close {what} ended qzw with exit code {qzw.process.returncode}, not 0")
    missing = [name for name in GENERATED
               if not os.path.exists(os.path.join(folder, name)) or os.path.getsize(os.path.join(folder, name)) == 0]
    if missing:
        raise e2e.ScenarioFailure(f"after the close {what} the run did not write {', '.join(missing)}")
    with open(os.path.join(folder, "gen_objdict.c"), encoding="utf-8", errors="replace") as source:
        if not source.read().rstrip().endswith(("}", ";", "*/", "#endif")):
            raise e2e.ScenarioFailure(f"gen_objdict.c is cut short after the close {what}")
    log = qzw.log()
    if log.count("Generation finished.") > 1:
        raise e2e.ScenarioFailure(f"the close {what} ran the generation more than once")


def during_the_run(session):
    folder = os.path.join(session.work_dir, "run")
    qzw = session.start_qzw(project_in(session, folder))
    qzw.choose("File", "Generate Files")
    e2e.wait_until(lambda: busy_note_shows(qzw, "Post generation process running"), 30,
                   "the busy note of the post-generation command did not show")
    qzw.close_by_window_manager()
    # The run is not cut short: the program waits for it with its busy note up.
    if not qzw.running():
        raise e2e.ScenarioFailure("the close during the run ended qzw at once, before the run had ended")
    ends_once_with_files(qzw, folder, "during the generation")


def during_the_question(session):
    folder = os.path.join(session.work_dir, "question")
    qzw = session.start_qzw(project_in(session, folder, ask_srdo=True))
    qzw.choose("File", "Generate Files")
    question = e2e.wait_until(
        lambda: next((w for w in qzw.other_windows()
                      if any(SRDO_QUESTION in e2e.text_of(label) for label in e2e.find_all(w, "label"))), None),
        e2e.DEFAULT_TIMEOUT, f"the question {SRDO_QUESTION!r} did not show")
    qzw.close_by_window_manager()
    # The close waits for the answer: the question stays, and the program with it.
    e2e.wait_until(lambda: qzw.running() and e2e.is_showing(question), 2, "the question went with the close")
    qzw.answer(question, "No")
    ends_once_with_files(qzw, folder, "during the question")
    if os.path.exists(os.path.join(folder, "gen_srdo.c")):
        raise e2e.ScenarioFailure("gen_srdo.c was written although the question was answered No")


def scenario(session):
    write_settings(session)
    during_the_run(session)
    during_the_question(session)


if __name__ == "__main__":
    e2e.main(scenario)
