#!/usr/bin/python3
"""The installer used through the accessibility bus as a screen reader uses it: its backdrop
a frame, the destination dialog's field named by its label and set through the text
interface, Continue pressed through its action, the copy followed through the progress
indicator's value and status (the gauge itself is a drawing), and the end read as an alert.

    screen_reader_install.py DIST-FOLDER HOME
"""
import os
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_tree import alert_saying, application, check, descendant, failures, listen, press

dist, home = sys.argv[1:3]
# What a screen reader hears of the progress: the value and the status, asked for when it is
# told they changed (the events themselves carry neither), while the copy goes on.
values, names = [], []


def fresh(accessible):
    accessible.clear_cache()
    return accessible


pyatspi.Registry.registerEventListener(
    lambda e: e.source.getRoleName() == "progress bar" and values.append(
        fresh(e.source).queryValue().currentValue), "object:property-change:accessible-value")
pyatspi.Registry.registerEventListener(
    lambda e: e.source.getRoleName() == "progress bar" and names.append(fresh(e.source).name),
    "object:property-change:accessible-name")

program = subprocess.Popen([os.path.join(dist, "install")], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           text=True)
try:
    app = application("install")
    check(descendant(app, "frame", "Pricemill Installation") is not None, "the backdrop is a frame named by its title")
    dialog = descendant(app, "dialog", "Installation Directory", timeout=20)
    check(dialog is not None, "the destination is asked in a dialog")
    field = descendant(dialog, "text", "Please enter full path to install Pricemill:")
    check(field is not None, "the destination field is named by its label")
    field.queryEditableText().setTextContents("c:\\prcmil")
    listen(0.3)
    press(descendant(dialog, "push button", "Continue Installation"))
    done = alert_saying(app, "Installation completed successfully!", timeout=30)
    listen(0.5)
    check(done is not None, "the end is an alert that says so")
    check(values and values[-1] == 100 and values == sorted(values), f"the progress rises to 100: {values}")
    check(len(values) >= 10, f"the progress is heard as it goes: {values}")
    copied = [n for n in names if n.startswith("Copying:")]
    check(any(n.endswith("c:\\prcmil\\prcmil.exe") for n in copied), f"the progress tells what is copied: {names}")
    # One change of status for the start, each of the three files, the group and the end;
    # read when heard, a name may already be the next one.
    check(len(names) <= 6, f"each status is told once: {names}")
    check(os.path.exists(os.path.join(home, "prcmil", "prcmil.exe")), "the converter is where it was set")
    if done:
        press(descendant(done, "push button", "OK"))
    program.wait(timeout=10)
finally:
    if program.poll() is None:
        program.terminate()
    out, err = program.communicate(timeout=10)
check(program.returncode == 0, f"the installer ended with status {program.returncode}")
check(err == "", f"the installer printed nothing: {err}")

if failures:
    sys.exit(1)
print(f"the installer used through the accessibility bus, its progress read in {len(values)} steps")
