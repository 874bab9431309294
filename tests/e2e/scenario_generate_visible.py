#!/usr/bin/python3
"""Generation started from the command line with the window on screen ("-g" without
"-hidden"), as a build script on a desktop does, in both editions and in a small window: the
program opens the project, generates, ends by itself with 0 and leaves the generated files
beside the project, which stays as it was."""

import os
import shutil

import qzwdriver as e2e

GENERATED = ("gen_define.h", "gen_objdict.c", "iodevice.eds")


def generate(session, program, folder):
    os.makedirs(folder)
    project = shutil.copy(session.example_copy(), folder)
    with open(project, "rb") as source:
        before = source.read()
    result = session.run_qzw(project, "-g", timeout=60, program=program)
    if result.returncode != 0:
        raise e2e.ScenarioFailure(f"{program} {project} -g ended with {result.returncode}, not 0 "
                                  f"(a negative code is a signal): {result.stderr[-500:]!r}")
    missing = [name for name in GENERATED
               if not os.path.exists(os.path.join(folder, name)) or os.path.getsize(os.path.join(folder, name)) == 0]
    if missing:
        raise e2e.ScenarioFailure(f"{program} -g did not write {', '.join(missing)} beside the project")
    with open(project, "rb") as source:
        if source.read() != before:
            raise e2e.ScenarioFailure(f"{program} -g without -s changed the project file")
    print("ok  ", program, "-g ->", result.returncode, "|", ", ".join(sorted(os.listdir(folder))))


def scenario(session):
    # The J1939 edition's window starts small, as one that the user shrank; the EnergyBus
    # edition's at its default size.
    session.set_window_size(320, 240)
    generate(session, "qzw", os.path.join(session.work_dir, "small"))
    generate(session, "qzw_ombrel", os.path.join(session.work_dir, "ombrel"))


if __name__ == "__main__":
    e2e.main(scenario)
