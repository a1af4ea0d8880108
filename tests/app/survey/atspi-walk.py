#!/usr/bin/python3
# Reads a running program's windows as a screen reader does (AT-SPI). One
# request a line on stdin, one JSON answer a line on stdout:
#   {"pid": P, "title": T, "role": "frame"|"dialog", "names": [...],
#    "values": {name: value}, "decorative": [...]}
# A popup menu is no child of its application on the bus: a screen reader
# meets it through the focus moving onto one of its items. For
#   {"pid": P, "menu": true, "names": [...]}
# the reader answers {"ready": true} once it listens, the program moves the
# focus into its menu, and the reader walks the menu the focus went to.
# The answer lists the problems found in that window: a window without its
# title or with the wrong role, a focusable control without a name or with a
# role no screen reader announces as a control, a picture without a name, two
# stacked panes that both report themselves as showing, a control that
# reports itself showing inside a hidden one or outside its window, more than
# one object marked focused (an object and the ones inside it count once),
# names that were expected but not found, named controls that do not give
# their expected value through the text interface (a read-only field read
# only by its caption), and decorative pictures that carry a name.
import json
import os
import sys

import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Roles that say nothing about what a control does.
VAGUE = {"filler", "panel", "unknown", "redundant object", "invalid", "window", "frame", "label"}
MAX_NODES = 4000
# The cells of an item view: they scroll out of sight, and Qt keeps their
# showing state to the view's.
ITEM_CELLS = {"table cell", "table column header", "table row header", "list item", "tree item"}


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


def dump(window):
    # NB_ATSPI_DUMP=file: every window's tree as read, to see what a reader sees.
    out = os.environ.get("NB_ATSPI_DUMP")
    if not out:
        return
    with open(out, "a") as f:
        stack = [(window, 0)]
        while stack:
            node, depth = stack.pop()
            st = states(node)
            flags = [s for s, t in (("showing", Atspi.StateType.SHOWING), ("focused", Atspi.StateType.FOCUSED),
                                    ("focusable", Atspi.StateType.FOCUSABLE), ("visible", Atspi.StateType.VISIBLE),
                                    ("readonly", Atspi.StateType.READ_ONLY)) if st.contains(t)]
            txt = ""
            try:
                ti = node.get_text_iface()
                if ti is not None:
                    txt = " text=%r" % ti.get_text(0, -1)
            except Exception:
                pass
            f.write("%s%s %r desc=%r %s%s %s\n" % ("  " * depth, node.get_role_name(), node.get_name(),
                                              node.get_description(), ",".join(flags), txt, extents(node)))
            for k in reversed(children(node)):
                stack.append((k, depth + 1))
        f.write("----\n")


def text_of(node):
    try:
        ti = node.get_text_iface()
        return ti.get_text(0, -1) if ti is not None else None
    except Exception:
        return None


def inside(box, outer):
    return box[2] <= 0 or box[3] <= 0 or overlap(box, outer) > 0


def walk(window, expected, values=None, decorative=()):
    # What the program says now, not what was read of it for an earlier
    # window: the reader keeps what it read, and mends it only from change
    # events it listens for and that have arrived.
    try:
        window.clear_cache()
    except Exception:
        pass
    dump(window)
    values = values or {}
    problems = []
    found = set()
    focused = []
    read = {}
    count = 0
    frame = extents(window)
    stack = [(window, window.get_name() or "", True)]
    while stack:
        node, path, parent_shown = stack.pop()
        count += 1
        if count > MAX_NODES:
            problems.append("more than %d nodes" % MAX_NODES)
            break
        role = node.get_role_name()
        name = (node.get_name() or "").strip()
        shown = showing(node)
        if shown and name:
            found.add(name)
            if name in values and name not in read:
                read[name] = text_of(node)
        if node is not window and shown:
            st = states(node)
            if not parent_shown:
                problems.append("%s reports itself showing inside a hidden control at %s" % (label(node), path))
            elif role not in ITEM_CELLS and not inside(extents(node), frame):
                problems.append("%s reports itself showing outside its window at %s" % (label(node), path))
            if st.contains(Atspi.StateType.FOCUSED):
                focused.append((path, name))
            if role in ("image", "icon") and name in decorative:
                problems.append("the decorative picture is named %r at %s" % (name, path))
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
            stack.append((k, path + " / " + label(k), shown))
    for n in expected:
        if n not in found:
            problems.append("no showing control named %r" % n)
    for n, v in values.items():
        if n not in read:
            if n not in expected:
                problems.append("no showing control named %r" % n)
        elif read[n] != v:
            problems.append("%r gives the value %r, not %r" % (n, read[n], v))
    # An object inside a focused one (a page tab in its tab list, a text
    # field's viewport) is the same focus.
    leaves = [(f, n) for f, n in focused if not any(o != f and o.startswith(f + " / ") for o, _ in focused)]
    if len(leaves) > 1:
        problems.append("%d objects marked focused at once: %s" % (len(leaves), "; ".join(f for f, _ in leaves)))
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
    problems, count = walk(window, req.get("names", []), req.get("values"), req.get("decorative", []))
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
