#!/usr/bin/python3
"""The close button of the title bar while the program opens the project named on its command
line, or while "-i" imports a large EDS, with "-dbmod m.txt -s" or "-s -g" after it, in both
editions: the step in progress ends, no later option runs (the modifier file is not applied,
nothing is saved, nothing is generated), and the close then acts as File › Quit: it asks about
what the import changed (answered Discard), and the program ends with exit code 0 leaving the
project file byte for byte as it was.

The close is the window manager's request (WM_DELETE_WINDOW) sent over the display's socket
while the program is busy and answers nobody; it comes once the program has read its project
(the opening), or a moment after (the import of 6,000 objects)."""

import os
import time

import qzwdriver as e2e

UNSAVED = "unsaved modifications"
OPTIONS = (("-dbmod", "<folder>/m.txt", "-s"), ("-s", "-g"))


def many_objects_eds(path, count, first):
    lines = ["[FileInfo]", "FileName=many.eds", "[DeviceInfo]", "VendorName=V", "[ManufacturerObjects]",
             f"SupportedObjects={count}"]
    lines += [f"{i + 1}=0x{first + i:x}" for i in range(count)]
    for i in range(count):
        lines += [f"[{first + i:x}]", f"ParameterName=Value {i}", "ObjectType=0x7", "DataType=0x0007",
                  "AccessType=rw", "DefaultValue=0", "PDOMapping=0"]
    with open(path, "w", encoding="ascii") as target:
        target.write("\n".join(lines) + "\n")


def project_with_objects(session, name, count):
    """The example with count objects more, made by qzw_cli in a folder of its own."""
    folder = os.path.join(session.work_dir, name)
    os.makedirs(folder)
    project = os.path.join(folder, "p.zvqt")
    with open(session.example_copy(), encoding="utf-8") as source, open(project, "w", encoding="utf-8") as target:
        target.write(source.read())
    eds = os.path.join(folder, "objects.eds")
    many_objects_eds(eds, count, 0x4000)
    done = session.run_cli("-project", project, "-import", eds, "-save")
    if done.returncode != 0:
        raise e2e.ScenarioFailure(f"qzw_cli could not make the {name} project: {done.stderr[-500:]}")
    return project


def bytes_read(pid):
    try:
        with open(f"/proc/{pid}/io") as io:
            for line in io:
                if line.startswith("rchar:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return -1


def read_bytes(file_path):
    with open(file_path, "rb") as source:
        return source.read()


def box_saying(qzw, text):
    return next((w for w in e2e.children(qzw.app)
                 if e2e.is_showing(w) and e2e.role(w) in ("alert", "dialog")
                 and any(text in e2e.text_of(label) for label in e2e.find_all(w, "label"))), None)


def close_during(session, program, step, options, fixture, eds):
    what = f"{program}, close during the {step}, {' '.join(options).replace('<folder>/', '')}"
    e2e.step(what)
    # No "--" in the path: the program would not take it for a project.
    folder = os.path.join(session.work_dir, f"{program}_{step}_{options[0].lstrip('-')}")
    os.makedirs(folder)
    project = os.path.join(folder, "p.zvqt")
    with open(fixture, "rb") as source, open(project, "wb") as target:
        target.write(source.read())
    with open(os.path.join(folder, "m.txt"), "w", encoding="ascii") as modifier:
        modifier.write("GeneralSettings:co_node_id:42\n")
    before = sorted(os.listdir(folder))
    content = read_bytes(project)
    arguments = [project] + (["-i", eds] if step == "import" else []) + [o.replace("<folder>", folder) for o in options]
    qzw = session.start_qzw(*arguments, program=program, wait=False)
    e2e.wait_until(lambda: bytes_read(qzw.pid) >= len(content) or not qzw.running(), 30,
                   lambda: f"{what}: the project was not read")
    if step == "import":
        time.sleep(0.4)
    if not qzw.running():
        raise e2e.ScenarioFailure(f"{what}: qzw ended before the close (exit code {qzw.process.returncode})")
    e2e.send_window_manager_close(lambda title: title.startswith("vorlin - "))
    # A question comes only about what the import changed, and only when nobody else ends
    # the run ("-g" asks nothing). (On a slow machine the close may come before the import
    # began: then nothing changed and nothing is asked.)
    asks = step == "import" and "-g" not in options
    if asks:
        def question_or_end():
            if not qzw.running():
                return "ended"
            try:
                if qzw.app is None:
                    qzw.app = qzw._find_app()
                return qzw.app is not None and box_saying(qzw, UNSAVED)
            except e2e.ScenarioFailure:
                if qzw.running():
                    raise
                return "ended"
        # The window's frame may not show on the accessibility bus while Quit's box holds it.
        box = e2e.wait_until(question_or_end, 60, f"{what}: Quit's question did not come, nor did qzw end")
        if box == "ended":
            e2e.step("the close came before the import: nothing was asked")
        else:
            qzw.answer(box, "Discard")
    e2e.wait_until(lambda: not qzw.running(), 60,
                   lambda: f"{what}: qzw did not end after the close" + (
                       f" (on screen: {qzw._describe_windows()})" if qzw.app else ""))
    if qzw.process.returncode != 0:
        raise e2e.ScenarioFailure(f"{what}: qzw ended with exit code {qzw.process.returncode}, not 0")
    if read_bytes(project) != content:
        raise e2e.ScenarioFailure(f"{what}: the project file changed")
    after = sorted(os.listdir(folder))
    if after != before:
        raise e2e.ScenarioFailure(f"{what}: files were written: {sorted(set(after) - set(before))}")
    if "-g" in options and UNSAVED in qzw.log():
        raise e2e.ScenarioFailure(f"{what}: Quit asked about unsaved changes")


def scenario(session):
    large = project_with_objects(session, "large", 4000)
    medium = project_with_objects(session, "medium", 800)
    eds = os.path.join(session.work_dir, "import.eds")
    many_objects_eds(eds, 6000, 0x4400)
    for program in ("qzw", "qzw_ombrel"):
        for step, fixture in (("opening", large), ("import", medium)):
            for options in OPTIONS:
                close_during(session, program, step, options, fixture, eds)


if __name__ == "__main__":
    e2e.main(scenario)
