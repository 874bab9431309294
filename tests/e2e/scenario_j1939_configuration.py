#!/usr/bin/python3
"""The J1939 configuration page of a new project: the line's identity, the services and
indications, and the diagnostic messages of the device.

On a new project's J1939 line the user types the start address and identity number into the
identity table, switches BAM on with a cycle time of 100 ms, asks for two transmit
indications, switches the diagnostic extension on with DM1 and a transmit buffer of 512
bytes, and saves the project under a new name: the J1939 settings of the saved file hold all
of it, and what the user left alone (DM2, the receive buffer the page fills in) is not written."""

import os

import qzwdriver as e2e


def scenario(session):
    saved = os.path.join(session.work_dir, "configuration.zvqt")
    qzw = session.start_qzw(session.example_copy())
    qzw.choose("File", "New Project")
    page = qzw.select_page("J1939 Configuration")

    e2e.step("identity and address of line 0")
    identity = e2e.find(page, "table", "Identity & Address (line-specific)")
    for row, text in ((0, "128"), (1, "4711")):
        e2e.edit_cell(e2e.cell(identity, row), text)
        e2e.wait_until(lambda: e2e.name(e2e.cell(identity, row)) == text, 5,
                       lambda: f"identity row {row} shows {e2e.name(e2e.cell(identity, row))!r}, not {text!r}")

    e2e.step("services and indications")
    e2e.activate(e2e.find(page, "page tab", "Services & Indications"))
    bam = e2e.find(page, "check box", "BAM Support")
    e2e.activate(bam)
    e2e.wait_until(lambda: e2e.has_state(bam, "checked"), 5, "BAM Support did not become checked")
    for label, value in (("BAM Cycle time (ms):", 100), ("No of Transmit indications:", 2)):
        spin = e2e.find(page, "spin button", label)
        e2e.set_value(spin, value)
        e2e.wait_until(lambda: e2e.text_of(spin) == str(value), 5, f"{label} does not show {value}")

    e2e.step("diagnostic messages of the device")
    e2e.activate(e2e.find(page, "page tab", "Diagnostic Messages (Device)"))
    support = e2e.find(page, "check box", lambda text: text.startswith("Diagnostic Messages supported"))
    e2e.activate(support)
    messages = e2e.find(page, "table", "Diagnostic Messages (Device)")
    e2e.wait_until(lambda: e2e.is_enabled(messages), 5, "switching diagnostics on did not enable the message table")
    dm1 = e2e.cell(messages, 0, 0)
    e2e.click(dm1, what="the Supported cell of DM1")
    e2e.send_key("space")
    e2e.wait_until(lambda: e2e.has_state(dm1, "checked"), 5, "DM1 did not become supported")
    buffer = e2e.find(page, "text", "Diagnostic Transmit Buffer Size (bytes):")
    e2e.set_text(buffer, "512")

    qzw.choose("File", "Save Project as")
    qzw.save_file_dialog(saved)
    e2e.wait_until(lambda: os.path.isfile(saved), 10, f"Save As wrote no {saved}")
    qzw.quit()

    e2e.step("read the saved J1939 settings")
    settings = e2e.project_settings(e2e.read_project_text(saved), "J1939Settings")
    expected = {"startaddress": "128", "identitynumber": "4711", "bamsupport": "1", "bamcycletime": "100",
                "txindication_cnt": "2", "diagsupport": "1", "diagsupport_dm1": "1", "dm_transmitsize": "512"}
    wrong = [f"{item}: {settings.get(item)!r}, expected {value!r}" for item, value in expected.items()
             if settings.get(item) != value]
    # Left alone: not supported, and the receive buffer read as the default it has when empty.
    wrong += [f"{item}: {settings.get(item)!r}, expected it left alone" for item, left in
              (("diagsupport_dm2", ("0", "", None)), ("dm_receivesize", ("", None, "200")))
              if settings.get(item) not in left]
    if wrong:
        raise e2e.ScenarioFailure("the saved J1939 settings are not what the page showed: " + "; ".join(wrong))


if __name__ == "__main__":
    e2e.main(scenario)
