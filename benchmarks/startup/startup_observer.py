#!/usr/bin/python3
"""Start-up to the docked tray icon, watched from the X server's side.

startup_observer.py PROGRAM [RUNS [ACCOUNTS]]

Every run gets a private Xvfb, a tray host (trayer) and a fresh HOME / XDG
config with no accounts. An X client listening on the root window stamps
two moments as the server reports them: the splash window going away (the
program's first mapped top-level window being unmapped) and the tray icon
docking (the program's icon window shown inside the tray host after the
host reparents it). Both stamps come through the same connection, so the
observer's own delay cancels out. Prints each run and the median against
the 150 ms goal; exits 1 when the median misses it. With ACCOUNTS, the
config holds that many account records (loaded after the splash closes)
and the goal is 2 s.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xdisplay import start_xvfb, stop  # noqa: E402

from Xlib import X, display as xdisplay
from Xlib.error import XError

GOAL_MS = 150.0
GOAL_WITH_ACCOUNTS_MS = 2000.0
TIMEOUT_S = 30.0




def wait_for_tray_host(d, timeout=10.0):
    atom = d.intern_atom("_NET_SYSTEM_TRAY_S%d" % d.get_default_screen())
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if d.get_selection_owner(atom) != X.NONE:
            return True
        time.sleep(0.01)
    return False


def window_pid(d, win, pid_atom):
    try:
        prop = win.get_full_property(pid_atom, X.AnyPropertyType)
    except XError:
        return None
    if prop and len(prop.value):
        return int(prop.value[0])
    return None




def seed_accounts(config, count):
    folder = os.path.join(config, "Nimbrelle")
    os.makedirs(folder, mode=0o700)
    with open(os.path.join(folder, "Nimbrelle.conf"), "w") as f:
        f.write("[ServerList]\n")
        for n in range(1, count + 1):
            f.write("Server%d=Account %d|pop%d.example.org|user%d|password%d|0\n" % (n, n, n, n, n))
        f.write("Server%d=\n" % (count + 1))


def one_run(program, accounts=0):
    xvfb, name = start_xvfb()
    home = tempfile.mkdtemp(prefix="nb-startup-")
    if accounts:
        seed_accounts(home + "/.config", accounts)
    tray = prog = None
    try:
        d = xdisplay.Display(name)
        root = d.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask)
        pid_atom = d.intern_atom("_NET_WM_PID")
        env = dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb")
        tray = subprocess.Popen(
            ["trayer", "--edge", "bottom", "--align", "right", "--SetDockType", "false",
             "--widthtype", "pixel", "--width", "200", "--heighttype", "pixel", "--height", "32"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for_tray_host(d):
            raise RuntimeError("the tray host did not start")
        d.sync()
        while d.pending_events():
            d.next_event()
        penv = dict(env, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                    XDG_DATA_HOME=home + "/.local/share",
                    XDG_CACHE_HOME=home + "/.cache",
                    DBUS_SESSION_BUS_ADDRESS="unix:path=" + home + "/no-bus")
        t_start = time.monotonic()
        prog = subprocess.Popen([program], env=penv, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        splash = None          # the first program window mapped on the root
        splash_size = None
        t_splash_shown = t_splash_closed = t_docked = None
        embedded = set()       # program windows reparented away from the root
        end = t_start + TIMEOUT_S
        while t_docked is None and time.monotonic() < end:
            if not d.pending_events():
                time.sleep(0.0005)
                if prog.poll() is not None:
                    raise RuntimeError("the program ended (%d)" % prog.returncode)
                continue
            ev = d.next_event()
            now = time.monotonic()
            if ev.type == X.MapNotify:
                if splash is None and ev.event == root and \
                        window_pid(d, ev.window, pid_atom) == prog.pid:
                    splash = ev.window.id
                    t_splash_shown = now
                    try:
                        g = ev.window.get_geometry()
                        splash_size = (g.width, g.height)
                    except XError:
                        pass
                elif ev.window.id in embedded and t_splash_closed is not None:
                    t_docked = now
            elif ev.type == X.UnmapNotify:
                if ev.window.id == splash and t_splash_closed is None:
                    t_splash_closed = now
            elif ev.type == X.ReparentNotify:
                if ev.parent != root and window_pid(d, ev.window, pid_atom) == prog.pid:
                    embedded.add(ev.window.id)
                    try:
                        ev.window.change_attributes(event_mask=X.StructureNotifyMask)
                        d.sync()
                        if ev.window.get_attributes().map_state == X.IsViewable \
                                and t_splash_closed is not None:
                            t_docked = now
                    except XError:
                        pass
        if t_splash_closed is None or t_docked is None:
            raise RuntimeError("no %s within %d s" % (
                "splash close" if t_splash_closed is None else "docked icon", TIMEOUT_S))
        return {
            "launch_to_splash_ms": 1000 * (t_splash_shown - t_start),
            "splash_ms": 1000 * (t_splash_closed - t_splash_shown),
            "close_to_dock_ms": 1000 * (t_docked - t_splash_closed),
            "splash_size": splash_size,
        }
    finally:
        for p in (prog, tray):
            if p is not None:
                stop(p)
        stop(xvfb)
        shutil.rmtree(home, ignore_errors=True)


def main():
    program = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    accounts = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    goal = GOAL_WITH_ACCOUNTS_MS if accounts else GOAL_MS
    figures = []
    for i in range(runs):
        r = one_run(program, accounts)
        figures.append(r["close_to_dock_ms"])
        print("run %d: launch to splash %.0f ms, splash shown %.0f ms (%s), "
              "splash closed to icon docked %.1f ms" % (
                  i + 1, r["launch_to_splash_ms"], r["splash_ms"],
                  "x".join(map(str, r["splash_size"] or ())), r["close_to_dock_ms"]),
              flush=True)
    median = statistics.median(figures)
    print("splash closed to icon docked%s, median of %d: %.1f ms (min %.1f, max %.1f); "
          "goal <= %.0f ms: %s" % (" with %d account records" % accounts if accounts else "",
                                   runs, median, min(figures), max(figures), goal,
                                   "PASS" if median <= goal else "FAIL"))
    return 0 if median <= goal else 1


if __name__ == "__main__":
    sys.exit(main())
