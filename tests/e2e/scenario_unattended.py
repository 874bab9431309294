#!/usr/bin/python3
"""Generation started from the command line with nobody at the screen: a project that does not
open, or an import file that is missing, ends the program within seconds with its exit code and
the reason on standard error; nothing is generated and the project file stays as it was."""

import os

import qzwdriver as e2e


def scenario(session):
    base = session.example_copy()
    with open(base, "rb") as project:
        before = project.read()
    missing_project = os.path.join(session.work_dir, "missing.zvqt")
    missing_eds = os.path.join(session.work_dir, "missing.eds")
    runs = (
        ((missing_project, "-g", "-hidden"), 3, "missing.zvqt"),
        ((base, "-i", missing_eds, "-g", "-hidden"), 5, "missing.eds"),
    )
    for arguments, code, reason in runs:
        result = session.run_qzw(*arguments, timeout=30)
        if result.returncode != code:
            raise e2e.ScenarioFailure(f"qzw {' '.join(arguments)} ended with {result.returncode}, not {code}: "
                                      f"{result.stderr[-500:]}")
        if reason not in result.stderr:
            raise e2e.ScenarioFailure(f"qzw {' '.join(arguments)} does not name {reason} on standard error: "
                                      f"{result.stderr[-500:]!r}")
        print("ok  ", " ".join(arguments), "->", code, "|", result.stderr.strip().splitlines()[-1])
    if os.path.exists(os.path.join(session.work_dir, "gen_define.h")):
        raise e2e.ScenarioFailure("a refused run generated gen_define.h")
    with open(base, "rb") as project:
        if project.read() != before:
            raise e2e.ScenarioFailure("a refused run changed the project file")


if __name__ == "__main__":
    e2e.main(scenario)
