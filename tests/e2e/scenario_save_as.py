#!/usr/bin/python3
"""File › Save As writes a new text-form project that holds every object of the example and
opens again."""

import os
import shutil
import tempfile

import qzwdriver as e2e


def generated_dictionary(session, project):
    """The gen_objdict.c qzw_cli generates from a copy of project, without its header comment
    (which names the project and the time)."""
    folder = tempfile.mkdtemp(dir=session.work_dir)
    copy = shutil.copy(project, folder)
    result = session.run_cli("-project", copy)
    if result.returncode != 0:
        raise e2e.ScenarioFailure(f"qzw_cli could not generate from {project} (exit code {result.returncode}): "
                                  + "\n".join((result.stdout + result.stderr).splitlines()[-10:]))
    with open(os.path.join(folder, "gen_objdict.c"), encoding="utf-8") as source:
        return source.read().split("*/", 1)[-1]


def scenario(session):
    example = session.example_copy()
    saved = os.path.join(session.work_dir, "saved copy.zvqt")
    qzw = session.start_qzw(example)

    qzw.choose("File", "Save Project as")
    qzw.save_file_dialog(saved)
    e2e.wait_until(lambda: os.path.isfile(saved), 10, f"Save As wrote no {saved}")
    e2e.wait_until(lambda: qzw.title().endswith(" - saved copy"), 10,
                   lambda: f"the window title does not name the saved project: {qzw.title()!r}")
    qzw.quit()

    e2e.step("compare the objects of the saved project with the example's")
    original = e2e.object_records(e2e.read_project_text(example))
    copy = e2e.object_records(e2e.read_project_text(saved))
    if not original:
        raise e2e.ScenarioFailure(f"no objects read from {example}")
    missing = [e2e.object_name(where) for where in original if where not in copy]
    if missing:
        raise e2e.ScenarioFailure(f"{len(missing)} objects missing from the saved project, first: {missing[:5]}")
    changed = [f"{e2e.object_name(where)} {field}: {value!r} became {copy[where].get(field)!r}"
               for where, fields in original.items() for field, value in fields.items()
               if copy[where].get(field) != value]
    if changed:
        raise e2e.ScenarioFailure(f"{len(changed)} object fields changed by saving, first: {changed[:5]}")
    added = [e2e.object_name(where) for where in copy if where not in original]
    if added:
        raise e2e.ScenarioFailure(f"saving added {len(added)} objects, first: {added[:5]}")

    e2e.step("generate the object dictionary from both with qzw_cli")
    if generated_dictionary(session, saved) != generated_dictionary(session, example):
        raise e2e.ScenarioFailure("the saved project generates another gen_objdict.c than the example")

    e2e.step("open the saved project again")
    again = session.start_qzw(saved)
    e2e.wait_until(lambda: again.title().endswith(" - saved copy"), 10,
                   lambda: f"the reopened project is not named in the title: {again.title()!r}")
    boxes = [e2e.describe(w) for w in again.other_windows()]
    if boxes:
        raise e2e.ScenarioFailure(f"opening the saved project showed {boxes}")
    again.quit()


if __name__ == "__main__":
    e2e.main(scenario)
