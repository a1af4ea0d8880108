#!/usr/bin/python3
# Reads a running program's windows as a screen reader does (AT-SPI). One
# request a line on stdin, one JSON answer a line on stdout:
#   {"pid": P, "title": T, "role": "frame"|"dialog", "names": [...]}
# A popup menu is no child of its application on the bus: a screen reader
# meets it through the focus moving onto one of its items. For
#   {"pid": P, "menu": true, "names": [...]}
# the reader answers {"ready": true} once it listens, the program moves the
# focus into its menu, and the reader walks the menu the focus went to.
# The answer lists the problems found in that window: a window without its
# title or with the wrong role, a focusable control without a name or with a
# role no screen reader announces as a control, a picture without a name, two
# stacked panes that both report themselves as showing, and names that were
# expected but not found.
import json
import sys

import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Roles that say nothing about what a control does.
VAGUE = {"filler", "panel", "unknown", "redundant object", "invalid", "window", "frame", "label"}
MAX_NODES = 4000


def states(node):
    return node.get_state_set()


def showing(node):
    return states(node).contains(Atspi.StateType.SHOWING)


def extents(node):
    try:
        e = node.get_extents(Atspi.CoordType.SCREEN)
        return (e.x, e.y, e.width, e.height)
    except Exception:
        return (0, 0, 0, 0)


def overlap(a, b):
    w = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
    h = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
    return max(0, w) * max(0, h)


def children(node):
    out = []
    try:
        n = node.get_child_count()
    except Exception:
        return out
    for i in range(min(n, 500)):
        try:
            c = node.get_child_at_index(i)
        except Exception:
            c = None
        if c is not None:
            out.append(c)
    return out


def find_app(pid):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        try:
            if app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def find_window(app, title, role):
    for w in children(app):
        if w.get_role_name() == role and (not title or w.get_name() == title) and showing(w):
            return w
    # A popup menu may sit below an invisible window of its own.
    for w in children(app):
        for c in children(w):
            if c.get_role_name() == role and (not title or c.get_name() == title) and showing(c):
                return c
    return None


def label(node):
    return "%s %r" % (node.get_role_name(), node.get_name())


def focusable_inside(node, budget):
    stack = [node]
    while stack and budget[0] > 0:
        budget[0] -= 1
        n = stack.pop()
        if n is not node and showing(n) and states(n).contains(Atspi.StateType.FOCUSABLE):
            return True
        stack.extend(children(n))
    return False


def walk(window, expected):
    problems = []
    found = set()
    count = 0
    stack = [(window, window.get_name() or "")]
    while stack:
        node, path = stack.pop()
        count += 1
        if count > MAX_NODES:
            problems.append("more than %d nodes" % MAX_NODES)
            break
        role = node.get_role_name()
        name = (node.get_name() or "").strip()
        shown = showing(node)
        if shown and name:
            found.add(name)
        if node is not window and shown:
            st = states(node)
            if st.contains(Atspi.StateType.FOCUSABLE):
                if not name and role not in ("table cell", "list item", "menu item"):
                    problems.append("focusable %s without a name at %s" % (role, path))
                if role in VAGUE:
                    problems.append("focusable control with the vague role %s at %s" % (label(node), path))
            if role in ("image", "icon") and not name:
                problems.append("picture without a name at %s" % path)
            if role == "menu item" and not name and not st.contains(Atspi.StateType.INVALID):
                problems.append("menu item without a name at %s" % path)
        kids = children(node)
        # Stacked panes: two showing siblings over the same place that both
        # hold controls (covered settings pages reported as showing).
        panes = []
        for k in kids:
            if showing(k) and k.get_role_name() in ("filler", "panel", "page tab", "scroll pane"):
                box = extents(k)
                if box[2] > 0 and box[3] > 0 and focusable_inside(k, [400]):
                    panes.append((k, box))
        for i in range(len(panes)):
            for j in range(i + 1, len(panes)):
                a, b = panes[i][1], panes[j][1]
                if overlap(a, b) * 2 > min(a[2] * a[3], b[2] * b[3]):
                    problems.append("two stacked panes both showing at %s: %s and %s"
                                    % (path, label(panes[i][0]), label(panes[j][0])))
        for k in kids:
            stack.append((k, path + " / " + label(k)))
    for n in expected:
        if n not in found:
            problems.append("no showing control named %r" % n)
    return problems, count


def menu_of_focus(pid):
    got = []

    def on_event(event):
        try:
            if event.detail1 == 1 and event.source.get_process_id() == pid:
                got.append(event.source)
        except Exception:
            pass

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:focused")
    listener.register("object:state-changed:selected")
    sys.stdout.write(json.dumps({"ready": True}) + "\n")
    sys.stdout.flush()
    context = GLib.MainContext.default()
    deadline = time.time() + 20
    while not got and time.time() < deadline:
        context.iteration(False)
        time.sleep(0.01)
    listener.deregister("object:state-changed:focused")
    listener.deregister("object:state-changed:selected")
    node = got[0] if got else None
    while node is not None and node.get_role_name() not in ("menu", "popup menu"):
        node = node.get_parent()
    return node


def answer(req):
    if req.get("menu"):
        menu = menu_of_focus(req["pid"])
        if menu is None:
            return {"ok": False, "problems": ["no menu took the focus"]}
        problems, count = walk(menu, req.get("names", []))
        return {"ok": not problems, "problems": problems, "nodes": count}
    app = find_app(req["pid"])
    if app is None:
        return {"ok": False, "problems": ["the program is not on the accessibility bus"]}
    window = find_window(app, req.get("title", ""), req["role"])
    if window is None:
        seen = ["%s %r%s" % (w.get_role_name(), w.get_name(), "" if showing(w) else " (hidden)")
                for w in children(app)]
        return {"ok": False, "problems": ["no showing %s named %r; the program has: %s"
                                          % (req["role"], req.get("title", ""), "; ".join(seen))]}
    problems, count = walk(window, req.get("names", []))
    return {"ok": not problems, "problems": problems, "nodes": count}


def main():
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            result = answer(json.loads(line))
        except Exception as e:  # the reader's own failure is a failure too
            result = {"ok": False, "problems": ["reader failed: %r" % (e,)]}
        sys.stdout.write(json.dumps(result) + "\n")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
