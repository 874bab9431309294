#!/usr/bin/python3
"""File › Quit while the File Import dialog is still open: the program asks nothing (the
project is unchanged), closes the dialog with the window and ends with exit code 0, not with a
signal.

The user opens the example, chooses File › Import File, leaves the "File Import" dialog on
screen with a file named in it, and chooses File › Quit."""

import qzwdriver as e2e


def scenario(session):
    project = session.example_copy()
    qzw = session.start_qzw(project)

    qzw.choose("File", "Import File")
    dialog = qzw.wait_for_dialog("File Import")
    e2e.set_text(e2e.find(dialog, "text", "File path"), project)

    qzw.quit()
    e2e.step(f"qzw ended with exit code {qzw.process.returncode}")
    if qzw.process.returncode != 0:
        raise e2e.ScenarioFailure(f"Quit with the File Import dialog open ended qzw with exit code "
                                  f"{qzw.process.returncode}, not 0")


if __name__ == "__main__":
    e2e.main(scenario)
