#!/usr/bin/python3
"""Start option "-i" with an object list whose copy line fails, with and without "-g", with and
without "-hidden", and the same file in qzw_cli: every run leaves the project without the
file's rows and says why. A hidden window says it on standard error, a window on screen in a
box, a "-g" run on standard error with exit code 5, and a hidden run ends by itself with 5 too;
a hidden or "-g" run stops before the save, a window on screen's "-s" saves the project as it
was. The window's close
button while that box is open is kept until the box is answered and then quits as File › Quit;
"-dbmod" and "-s" after it never run."""

import os
import time

import qzwdriver as e2e

IMPORTED = 0x2345
FAILED_LINE = "c,0x3041,0x2999"


def write_list(session):
    path = os.path.join(session.work_dir, "objects.csv")
    with open(path, "w", encoding="utf-8") as csv:
        csv.write("index,sub,objectcode,datatype,edsname,access,value\n"
                  f"0x{IMPORTED:04x},0x00,VARIABLE,UNSIGNED8,Imported value,rw,7\n"
                  f"{FAILED_LINE}\n")
    return path


def project_copy(session, name):
    path = os.path.join(session.work_dir, name)
    with open(session.example_copy(), "rb") as source, open(path, "wb") as target:
        target.write(source.read())
    return path


def without_the_rows(project, what):
    records = e2e.object_records(e2e.read_project_text(project))
    if (0, IMPORTED, None) in records:
        raise e2e.ScenarioFailure(f"{what}: the project file holds object 0x{IMPORTED:04x} of the failed file")


def unattended(session, csv, hidden):
    project = project_copy(session, f"g{'-hidden' if hidden else ''}.zvqt")
    with open(project, "rb") as file:
        before = file.read()
    arguments = [project, "-i", csv, "-s", "-g"] + (["-hidden"] if hidden else [])
    result = session.run_qzw(*arguments, timeout=60)
    what = "qzw " + " ".join(arguments[1:])
    if result.returncode != 5:
        raise e2e.ScenarioFailure(f"{what} ended with {result.returncode}, not 5: {result.stderr[-500:]}")
    if FAILED_LINE not in result.stderr:
        raise e2e.ScenarioFailure(f"{what} does not name {FAILED_LINE} on standard error: {result.stderr[-500:]!r}")
    with open(project, "rb") as file:
        if file.read() != before:
            raise e2e.ScenarioFailure(f"{what} changed the project file")


def hidden_window(session, csv):
    """No "-g": nobody can quit the hidden window, so it ends at the failed option with its code;
    its message comes on standard error, and "-s" after it does not run."""
    project = project_copy(session, "hidden.zvqt")
    with open(project, "rb") as source:
        before = source.read()
    arguments = [project, "-i", csv, "-s", "-hidden"]
    result = session.run_qzw(*arguments, timeout=60)
    what = "qzw " + " ".join(arguments[1:])
    if result.returncode != 5:
        raise e2e.ScenarioFailure(f"{what} ended with {result.returncode}, not 5: {result.stderr[-500:]}")
    if FAILED_LINE not in result.stderr or "Error - " not in result.stderr:
        raise e2e.ScenarioFailure(f"{what} said nothing of {FAILED_LINE} on standard error: {result.stderr[-500:]!r}")
    with open(project, "rb") as source:
        if source.read() != before:
            raise e2e.ScenarioFailure(f"{what} wrote the project after the failed option")


def window_on_screen(session, csv):
    project = project_copy(session, "window.zvqt")
    qzw = session.start_qzw(project, "-i", csv, "-s")
    box = e2e.wait_until(
        lambda: next((w for w in qzw.other_windows()
                      if any(FAILED_LINE in e2e.text_of(label) for label in e2e.find_all(w, "label"))), None),
        60, f"no box named {FAILED_LINE}")
    qzw.answer(box, "OK")
    qzw.quit()
    if qzw.process.returncode != 0:
        raise e2e.ScenarioFailure(f"Quit after the box ended qzw with {qzw.process.returncode}, not 0")
    without_the_rows(project, "qzw -i -s")


def close_during_box(session, csv):
    project = project_copy(session, "closed.zvqt")
    with open(project, "rb") as file:
        before = file.read()
    modifier = os.path.join(session.work_dir, "mod.txt")
    with open(modifier, "w", encoding="utf-8") as mod:
        mod.write("# set by a script\nGeneralSettings:co_node_id:42\n")
    qzw = session.start_qzw(project, "-i", csv, "-dbmod", modifier, "-s")
    box = e2e.wait_until(
        lambda: next((w for w in qzw.other_windows()
                      if any(FAILED_LINE in e2e.text_of(label) for label in e2e.find_all(w, "label"))), None),
        60, f"no box named {FAILED_LINE}")
    qzw.close_by_window_manager()
    # The close waits for the answer: the box stays, and the program with it.
    e2e.wait_until(lambda: qzw.running() and e2e.is_showing(box), 2, "the box went with the close")
    time.sleep(0.5)
    if not qzw.running():
        raise e2e.ScenarioFailure("the close during the -i box ended qzw before the box was answered")
    qzw.answer(box, "OK")
    e2e.wait_until(lambda: not qzw.running(), 30,
                   lambda: f"qzw did not quit after the box (on screen: {qzw._describe_windows()})")
    if qzw.process.returncode != 0:
        raise e2e.ScenarioFailure(f"the kept close ended qzw with {qzw.process.returncode}, not 0")
    with open(project, "rb") as file:
        if file.read() != before:
            raise e2e.ScenarioFailure("-dbmod or -s ran after the close: the project file changed")


def console(session, csv):
    project = project_copy(session, "cli.zvqt")
    with open(project, "rb") as file:
        before = file.read()
    result = session.run_cli("-project", project, "-import", csv)
    if result.returncode != 5:
        raise e2e.ScenarioFailure(f"qzw_cli -import ended with {result.returncode}, not 5")
    with open(project, "rb") as file:
        if file.read() != before:
            raise e2e.ScenarioFailure("qzw_cli -import changed the project file")


def scenario(session):
    csv = write_list(session)
    for hidden in (True, False):
        unattended(session, csv, hidden)
    hidden_window(session, csv)
    window_on_screen(session, csv)
    close_during_box(session, csv)
    console(session, csv)


if __name__ == "__main__":
    e2e.main(scenario)
