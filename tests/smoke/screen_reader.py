#!/usr/bin/python3
"""The converter used as a screen reader uses it, through the desktop's accessibility bus
(AT-SPI, read with pyatspi as Orca reads it): what each window is and is called, the menu's
items and their keys, the conversion dialog opened from the menu's action, its fields named
by their labels, their text and selection read and set through the text interface and
reaching the dialog (a key typed over a selection set so), Convert pressed through its
action, the message box read as an alert; the dated-file question answered by each of its
buttons; and each focus change, text change and window activation told once.

    screen_reader.py PRCMIL HOME AOL-SAMPLE
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_tree import (alert_saying, application, check, descendant, failures, key_binding, labelled_by, listen,
                        press, states, text_of, wait_for)

prcmil, home, sample_path = sys.argv[1:4]
# Focus events, counted per object as a screen reader hears them.
focus_events = []
pyatspi.Registry.registerEventListener(
    lambda e: e.detail1 and focus_events.append((e.source.getRoleName(), e.source.name)),
    "object:state-changed:focused")
# Names told, per object.
name_events = []


def heard_name(event):
    try:
        name_events.append((event.source.getRoleName(), event.source.name))
    except GLib.Error:  # an object gone by the time it is asked, as a message box's parts
        pass


pyatspi.Registry.registerEventListener(heard_name, "object:property-change:accessible-name")
# Windows made active and inactive, by the title the event carries.
window_events = []
pyatspi.Registry.registerEventListener(
    lambda e: window_events.append((e.type.minor or e.type.major, str(e.any_data))), "window:activate",
    "window:deactivate")
# What a screen reader hears of a field's text: changes, caret moves and selections.
text_events = []
pyatspi.Registry.registerEventListener(
    lambda e: e.source.getRoleName() == "text" and text_events.append(
        (e.type.minor or e.type.major, e.detail1, e.any_data if isinstance(e.any_data, str) else "")),
    "object:text-changed", "object:text-caret-moved", "object:text-selection-changed")


# The service's sample, dated 01/15/96 in its "Portfolio:" line, and the same without it.
sample = open(sample_path, newline="").read()
aol = os.path.join(home, "waol", "prices.txt")
os.makedirs(os.path.dirname(aol))
with open(aol, "w", newline="") as f:
    f.write("".join(line for line in sample.splitlines(True) if not line.startswith("Portfolio:")))
dated = os.path.join(home, "waol", "dated.txt")
with open(dated, "w", newline="") as f:
    f.write(sample)

program = subprocess.Popen([prcmil], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
try:
    app = application("prcmil")
    check(app is not None, "the converter is on the accessibility bus")
    frame = descendant(app, "frame", "Pricemill 1.6")
    check(frame is not None, "the main window is a frame named by its title")

    # The menu: names without the accelerator, which is the item's key; a radio item's state.
    item = descendant(app, "menu item", "America Online -> CSV . . .")
    check(item is not None and key_binding(item) == "F5", "the menu item is named, and F5 is its key")
    csv_form = descendant(app, "menu item", "CSV price file")
    check(csv_form is not None and "checked" in states(csv_form), "the chosen form's item is checked")

    # The conversion dialog, opened by the item's action; the window that goes active and the
    # one that goes inactive are each told once.
    listen(0.5)
    window_events.clear()
    press(item)
    dialog = descendant(app, "dialog", "America Online to CSV")
    check(dialog is not None, "the menu's action opens the dialog, told as a dialog")
    listen(0.5)
    check(sorted(window_events) == [("activate", "America Online to CSV"), ("deactivate", "Pricemill 1.6")],
          f"the dialog's activation is told once: {window_events}")
    fields = pyatspi.findAllDescendants(dialog, lambda x: x.getRoleName() == "text")
    names = [f.name for f in fields]
    check(names == ["Date:", "Path and filename of file to convert:"], f"the fields are named by their labels: {names}")
    check(all(labelled_by(f) == [f.name] for f in fields), "each field is labelled by its label")
    keys = [key_binding(f, "SetFocus") for f in fields]
    check(keys == ["Alt+D", "Alt+P"], f"each field is reached by its label's mnemonic: {keys}")
    # One line each: Qt's bridge tells a multi-line field so, and no state for one line.
    check(all("editable" in states(f) and "multi line" not in states(f) for f in fields),
          f"the fields are editable lines: {states(fields[0])}")
    date, path = fields
    listen(0.5)
    check(focus_events.count(("text", "Date:")) == 1, f"the date field's focus is told once: {focus_events}")
    check(name_events.count(("label", "Date:")) <= 1, f"a label's name is told once: {name_events}")
    convert = descendant(dialog, "push button", "Convert")
    check("is default" in states(convert), f"Convert is the default button: {states(convert)}")

    # The selection read is the layer's: the path's is all of it, though the focus is on the
    # date (Qt's own line edit drops a selection when the focus leaves).
    held = path.queryText()
    check(held.getNSelections() == 1 and held.getSelection(0) == (0, held.characterCount),
          f"the path reads as selected whole: {held.getNSelections()}")

    # The date set through the text interface, two of its characters selected through it and
    # typed over: the key goes where the selection was set, and the change, the caret's move
    # and the selection are each told once, as what they are.
    date.queryEditableText().setTextContents("12/16/1996")
    date.queryText().setSelection(0, 0, 2)
    listen(0.3)
    check(date.queryText().getSelection(0) == (0, 2) and date.queryText().caretOffset == 2,
          "the selection set is the field's")
    text_events.clear()
    subprocess.run(["xdotool", "type", "1"], check=True)
    check(wait_for(lambda: text_of(date) == "1/16/1996", 3), f"the key typed over the selection: {text_of(date)}")
    listen(0.3)
    check(text_events == [("delete", 1, "2"), ("text-caret-moved", 1, ""), ("text-selection-changed", 0, "")],
          f"the change is told once: {text_events}")

    # The path set through the text interface, Convert pressed by its action.
    path.queryEditableText().setTextContents(aol)
    check(wait_for(lambda: text_of(path) == aol, 3), "the path field reads the path set")
    listen(0.3)
    press(convert)
    alert = descendant(app, "alert", "Pricemill")
    saved = os.path.join(home, "waol", "prices.csv")
    check(alert is not None and alert.description == "Saved converted file as " + saved,
          f"the outcome is an alert whose text says where the file went: {alert.description if alert else None}")
    check(wait_for(lambda: os.path.exists(saved), 3) and '"1/16/96"' in open(saved).read(),
          "the file converted is the path set, at the date set")
    window_events.clear()
    press(descendant(alert, "push button", "OK"))
    wait_for(lambda: not pyatspi.findDescendant(app, lambda x: x.getRoleName() == "alert"), 5)
    listen(0.5)
    # The message box goes and the main window comes back (the dialog that ends may be active
    # again for a moment, as the window system has it): each change told once, and the main
    # window, inactive all along, not made inactive again.
    dialog_events = [e for e in window_events if e[1] == "America Online to CSV"]
    check(len(window_events) == len(set(window_events)) and ("deactivate", "Pricemill") in window_events
          and ("activate", "Pricemill 1.6") in window_events and ("deactivate", "Pricemill 1.6") not in window_events
          and len(dialog_events) in (0, 2), f"the windows' activations are told once each: {window_events}")
    settings = open(os.path.join(os.environ["WIN16_WINDOWS_DIR"], "prcmil.ini")).read()
    check("aol=C:\\waol\\prices.txt" in settings, f"the settings remember the path set: {settings}")

    # The help: its window a frame named by the topic, its text read through the text interface.
    press(descendant(app, "menu item", "Contents"))
    help_frame = descendant(app, "frame", "Pricemill Help")
    check(help_frame is not None, "the help is a frame named by its topic")
    help_text = descendant(help_frame, "label", "Pricemill Help") if help_frame else None
    check(help_text is not None and text_of(help_text).startswith("Pricemill 1.6\nPricemill turns the price files"),
          f"the help's text reads: {text_of(help_text)[:80] if help_text else None}")

    # The Open dialog, Qt's own: its file name field set and Open pressed fill the path.
    press(descendant(app, "menu item", "America Online -> CSV . . ."))
    dialog = descendant(app, "dialog", "America Online to CSV")
    press(descendant(dialog, "push button", "Browse..."))
    chooser = descendant(app, "dialog", "Convert - America Online")
    check(chooser is not None, "Browse opens the Open dialog, told as a dialog")
    if chooser:
        descendant(chooser, "text", "File name:").queryEditableText().setTextContents(dated)
        listen(0.3)
        press(descendant(chooser, "push button", "Open"))
        path = pyatspi.findAllDescendants(dialog, lambda x: x.getRoleName() == "text")[1]
        check(wait_for(lambda: text_of(path) == "c:\\waol\\dated.txt", 5),
              f"the file chosen is the path: {text_of(path)}")

    # A file dated otherwise: the question's buttons, named, answer it. Cancel goes back to
    # the dialog and writes nothing, No takes the date typed, Yes the file's own.
    stated = os.path.join(home, "waol", "dated.csv")
    for answer, written in (("Cancel", None), ("No", '"1/16/96"'), ("Yes", '"1/15/96"')):
        dialog = descendant(app, "dialog", "America Online to CSV", timeout=1)
        if not dialog:
            press(descendant(app, "menu item", "America Online -> CSV . . ."))
            dialog = descendant(app, "dialog", "America Online to CSV")
        fields = pyatspi.findAllDescendants(dialog, lambda x: x.getRoleName() == "text")
        fields[0].queryEditableText().setTextContents("1/16/1996")
        fields[1].queryEditableText().setTextContents(dated)
        listen(0.3)
        press(descendant(dialog, "push button", "Convert"))
        question = descendant(app, "alert", "Pricemill")
        buttons = [b.name for b in pyatspi.findAllDescendants(question, lambda x: x.getRoleName() == "push button")]
        check(sorted(buttons) == ["Cancel", "No", "Yes"], f"the question's buttons: {buttons}")
        check("dated 1/15/96" in question.description, f"the question names the file's date: {question.description}")
        window_events.clear()
        press(descendant(question, "push button", answer))
        if written is None:
            listen(0.5)
            check(sorted(window_events) == [("activate", "America Online to CSV"), ("deactivate", "Pricemill")],
                  f"the question's going and the dialog's coming back are told once: {window_events}")
            check(wait_for(lambda: not pyatspi.findDescendant(app, lambda x: x.getRoleName() == "alert"), 5)
                  and descendant(app, "dialog", "America Online to CSV", timeout=1) is not None
                  and not os.path.exists(stated), "Cancel goes back to the dialog and writes nothing")
            continue
        done = alert_saying(app, "Saved converted file as ")
        check(wait_for(lambda: os.path.exists(stated) and written in open(stated).read(), 3),
              f"{answer} converts at {written}")
        if done:
            press(descendant(done, "push button", "OK"))
        wait_for(lambda: not pyatspi.findDescendant(app, lambda x: x.getRoleName() == "alert"), 5)
finally:
    program.terminate()
    out, err = program.communicate(timeout=10)
check(err == "", f"the converter printed nothing: {err}")

if failures:
    sys.exit(1)
print("the converter read and used through the accessibility bus: menu, dialog, fields, alerts")
