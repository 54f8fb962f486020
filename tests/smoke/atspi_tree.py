"""What the screen-reader checks share: the accessibility bus's tree, found and used as a
screen reader finds and uses it (pyatspi), and the failures seen."""
import time

import pyatspi
from gi.repository import GLib

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)
    return condition


def wait_for(find, timeout=10):
    """What `find` finds within `timeout` seconds, the bus's events heard meanwhile."""
    end = time.time() + timeout
    while time.time() < end:
        found = find()
        if found:
            return found
        listen(0.05)
    return None


def application(name):
    return wait_for(lambda: next((a for a in pyatspi.Registry.getDesktop(0) if a and a.name == name), None))


def descendant(root, role, name=None, timeout=10):
    return wait_for(lambda: pyatspi.findDescendant(
        root, lambda x: x.getRoleName() == role and (name is None or x.name == name)), timeout)


def alert_saying(app, start, timeout=10):
    """The alert whose text begins with `start`."""
    return wait_for(lambda: pyatspi.findDescendant(
        app, lambda x: x.getRoleName() == "alert" and x.description.startswith(start)), timeout)


def states(accessible):
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


def labelled_by(accessible):
    return [r.getTarget(0).name for r in accessible.getRelationSet()
            if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]


def press(accessible, action="Press"):
    actions = accessible.queryAction()
    index = next(i for i in range(actions.nActions) if actions.getName(i) == action)
    actions.doAction(index)


def key_binding(accessible, action="Press"):
    actions = accessible.queryAction()
    return next(actions.getKeyBinding(i) for i in range(actions.nActions) if actions.getName(i) == action)


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def listen(seconds):
    """Lets the bus's events arrive for a while."""
    end = time.time() + seconds
    context = GLib.MainContext.default()
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)

