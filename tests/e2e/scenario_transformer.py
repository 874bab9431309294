#!/usr/bin/python3
"""Misc › Project Transformer builds a new project from a master project and INI files: the
user names the configuration and the output file, starts, reads "Transformation completed."
and finds the chosen object, the selected sub-object and the device information in the saved
output; the paths are still there after a restart. The File Viewer then shows a generated
source of the example."""

import os

import qzwdriver as e2e

SETTINGS_NAME = "J1939Zymoplan_4.2.0.conf"


def ini_escaped(blob):
    """A byte blob as QSettings writes it inside "@ByteArray(...)"."""
    out = []
    escape_next_if_digit = False
    for byte in blob:
        char = chr(byte)
        if escape_next_if_digit and char in "0123456789abcdefABCDEF":
            out.append(f"\\x{byte:x}")
            continue
        escape_next_if_digit = False
        if byte == 0:
            out.append("\\0")
            escape_next_if_digit = True
        elif char in "\"\\":
            out.append("\\" + char)
        elif byte < 0x20 or byte >= 0x7F:
            out.append(f"\\x{byte:x}")
            escape_next_if_digit = True
        else:
            out.append(char)
    return "".join(out)


def metadata(key, value):
    """The stored metadata of an object or sub-object: a map of one key (QDataStream)."""
    def text(string):
        data = string.encode("utf-16-be")
        return len(data).to_bytes(4, "big") + data
    return "@ByteArray(" + ini_escaped((1).to_bytes(4, "big") + text(key) + text(value)) + ")"


def write(path, text):
    with open(path, "w", encoding="utf-8") as target:
        target.write(text)
    return path


def make_master(session):
    """The example with object 0x1018 in group "Identity" and its sub-index 2 named "product"."""
    example = session.example_copy()
    lines = open(example, encoding="utf-8").read().split("\n")
    wanted = {"0x1018\\metadata": metadata("Group_obj", "Identity"),
              "0x1018\\0x2\\metadata": metadata("Name_sub", "product")}
    found = set()
    for number, line in enumerate(lines):
        key = line.split("=", 1)[0]
        if key in wanted:
            lines[number] = key + "=" + wanted[key]
            found.add(key)
    if found != set(wanted):
        raise e2e.ScenarioFailure(f"the example lacks {sorted(set(wanted) - found)}")
    return write(os.path.join(session.work_dir, "master.zvqt"), "\n".join(lines))


def transformer_window(qzw):
    qzw.choose("Misc", "Project Transformer")
    return e2e.wait_until(
        lambda: next((w for w in qzw.other_windows() if e2e.name(w).startswith("ZVQ Project Transformer")), None),
        10, "the Project Transformer window did not open")


def scenario(session):
    # The command is offered where metadata is edited ("%General": QSettings' escape of the group
    # General, which plain "[General]" would not name).
    config_dir = os.path.join(os.environ["XDG_CONFIG_HOME"], "vorlin")
    os.makedirs(config_dir, exist_ok=True)
    write(os.path.join(config_dir, SETTINGS_NAME), "[%General]\nmetadata=true\n")

    make_master(session)
    work = session.work_dir
    write(os.path.join(work, "identity.ini"), "[SUB_AUSWAHL]\nSub1=product\n[Identity]\n0x1018=x\n")
    write(os.path.join(work, "device.ini"),
          "[FileInfo]\nProductName=Transformed device\n[DeviceInfo]\nVendorNumber=0x4711\n")
    config = write(os.path.join(work, "config.ini"),
                   "[Project]\nmasterproject=master.zvqt\n[Includes]\na=identity.ini\n[Info]\na=device.ini\n")
    output = os.path.join(work, "transformed.zvqt")

    example = session.example_copy()
    qzw = session.start_qzw(example)
    window = transformer_window(qzw)
    e2e.set_text(e2e.find(window, "text", "Config File"), config)
    e2e.set_text(e2e.find(window, "text", "Output file"), output)
    e2e.activate(e2e.find(window, "push button", "Start"), "Start")
    # The status line is a label named by the text it shows.
    e2e.wait_until(lambda: any(e2e.name(label) == "Transformation completed." for label in e2e.find_all(window, "label")),
                   20, lambda: f"the transformer shows {[e2e.name(label) for label in e2e.find_all(window, 'label')]}")
    e2e.wait_until(lambda: os.path.isfile(output), 5, f"no {output} was written")

    e2e.step("check the transformed project")
    records = e2e.object_records(e2e.read_project_text(output))
    identity = sorted(sub for (line, index, sub) in records if line == 0 and index == 0x1018 and sub is not None)
    if identity != [0, 1]:
        raise e2e.ScenarioFailure(f"0x1018 of the output has the sub-indices {identity}, not [0, 1]")
    if records[(0, 0x1018, 1)].get("name") != "Product code":
        raise e2e.ScenarioFailure(f"0x1018:1 of the output is {records[(0, 0x1018, 1)].get('name')!r}, "
                                  "not the master's product code")
    # The info file's vendor number is the default value of sub-index 1, whatever it holds.
    if records[(0, 0x1018, 1)].get("defaultvalue") != "0x4711":
        raise e2e.ScenarioFailure(f"0x1018:1 of the output holds {records[(0, 0x1018, 1)].get('defaultvalue')!r}, "
                                  "not the vendor number 0x4711")
    description = e2e.read_project_text(output).get("DescriptionSettings", {})
    if description.get("ProductName") != "Transformed device":
        raise e2e.ScenarioFailure(f"ProductName of the output is {description.get('ProductName')!r}")

    # Generated files of the example show in the File Viewer.
    result = session.run_cli("-project", example)
    if result.returncode != 0:
        raise e2e.ScenarioFailure(f"qzw_cli could not generate from the example (exit code {result.returncode})")
    qzw.choose("File Viewer", "gen_define.h")
    e2e.wait_until(lambda: any(e2e.name(w) == "File Viewer - " + os.path.join(work, "gen_define.h")
                                       for w in qzw.other_windows()), 10,
                   "the File Viewer did not show gen_define.h")
    qzw.quit()

    e2e.step("the paths are remembered after a restart")
    qzw = session.start_qzw(example)
    window = transformer_window(qzw)
    for field, path in (("Config File", config), ("Output file", output)):
        shown = e2e.text_of(e2e.find(window, "text", field))
        if shown != path:
            raise e2e.ScenarioFailure(f"after a restart {field} shows {shown!r}, not {path!r}")
    qzw.quit()


if __name__ == "__main__":
    e2e.main(scenario)
