#!/usr/bin/python3
"""CPU of the real program and of the X server while the character idles.

program_cpu.py PROGRAM [SECONDS]

Starts the program on a private Xvfb with a tray host (trayer), a fresh
HOME / XDG config with no accounts and "AlwaysShow" set, so the character
greets and then stays on the desktop, idle. An idle character waits 7 to
15 s between idle animations; each phase lasts SECONDS (default 60, at
least 45 so it spans several of them). The character is then hidden as a
user hides it (its own pop-up menu, "Hide") and the second phase runs.
/proc/PID/stat of the program and of Xvfb is sampled at the start and end
of each phase. Prints CPU % of one core for each, visible and hidden;
exits 1 when the program misses its goals (visible idle < 2 %, hidden
< 0.05 %).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xdisplay import start_xvfb, stop  # noqa: E402

from Xlib import X, display as xdisplay
from Xlib.error import XError
from Xlib.ext import damage

TICKS = os.sysconf("SC_CLK_TCK")
VISIBLE_GOAL = 2.0
HIDDEN_GOAL = 0.05


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15; the split starts at field 3.
    return (int(fields[11]) + int(fields[12])) / TICKS


def share(pids, seconds, d=None, window=None):
    """CPU % of one core of each pid over the phase, and, given the
    character's window, how many separate bursts of drawing it had (frames
    of one animation come under a second apart)."""
    bursts = 0
    if window is not None:
        d.damage_query_version()
        window.damage_create(damage.DamageReportRawRectangles)
        d.sync()
        while d.pending_events():
            d.next_event()
    start = {p: cpu_seconds(p) for p in pids}
    t0 = time.monotonic()
    last = None
    while time.monotonic() - t0 < seconds:
        if window is None or not d.pending_events():
            time.sleep(0.05)
            continue
        d.next_event()
        now = time.monotonic()
        if last is None or now - last > 1.0:
            bursts += 1
        last = now
    wall = time.monotonic() - t0
    return {p: 100.0 * (cpu_seconds(p) - start[p]) / wall for p in pids}, bursts




def character_window(d, pid):
    """The program's viewable top-level window of the character's size."""
    pid_atom = d.intern_atom("_NET_WM_PID")
    for w in d.screen().root.query_tree().children:
        try:
            if w.get_attributes().map_state != X.IsViewable:
                continue
            prop = w.get_full_property(pid_atom, X.AnyPropertyType)
            if not prop or int(prop.value[0]) != pid:
                continue
            g = w.get_geometry()
            if 64 <= g.width <= 400 and 64 <= g.height <= 400 and g.y < 700:
                return (g.x, g.y, g.width, g.height, w)
        except XError:
            continue
    return None


def wait_for(what, test, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        v = test()
        if v:
            return v
        time.sleep(0.1)
    raise RuntimeError("timed out waiting for " + what)




def main():
    program = sys.argv[1]
    seconds = max(45, int(sys.argv[2])) if len(sys.argv) > 2 else 60
    xvfb, name = start_xvfb()
    home = tempfile.mkdtemp(prefix="nb-agent-cpu-")
    tray = prog = None
    try:
        conf = os.path.join(home, ".config", "Nimbrelle")
        os.makedirs(conf)
        with open(os.path.join(conf, "Nimbrelle.conf"), "w") as f:
            f.write("[Setup]\nAlwaysShow=1\nCheckOnStartup=0\nAutoTell=0\nAutoHide=0\n"
                    "RandomWisdom=0\nAutoCheck=0\nXpos=300\nYpos=200\n")
        env = dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb")
        tray = subprocess.Popen(
            ["trayer", "--edge", "bottom", "--align", "right", "--SetDockType", "false",
             "--widthtype", "pixel", "--width", "200", "--heighttype", "pixel", "--height", "32"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        d = xdisplay.Display(name)
        penv = dict(env, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                    XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache",
                    DBUS_SESSION_BUS_ADDRESS="unix:path=" + home + "/no-bus")
        prog = subprocess.Popen([program], env=penv, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        # The first such window is the splash; the character follows it.
        wait_for("the program's first window", lambda: character_window(d, prog.pid), 30)
        # The splash and the greeting (show, greet, the spoken welcome) end
        # well within this.
        time.sleep(12)
        if prog.poll() is not None:
            raise RuntimeError("the program ended")
        found = character_window(d, prog.pid)
        if not found:
            raise RuntimeError("the character is not on the desktop")
        visible, bursts = share([prog.pid, xvfb.pid], seconds, d, found[4])
        geo = character_window(d, prog.pid)
        if not geo:
            raise RuntimeError("the character left the desktop during the visible phase")

        x, y, w, h, _ = geo
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "3"],
                       env=env, check=True)
        time.sleep(0.5)
        # "Hide" is the menu's last item.
        subprocess.run(["xdotool", "key", "Up", "Return"], env=env, check=True)
        wait_for("the character to hide", lambda: not character_window(d, prog.pid), 10)
        time.sleep(2)
        hidden, _ = share([prog.pid, xvfb.pid], seconds)

        print("character idle over %d s per phase (an idle animation every 7-15 s; "
              "%d bursts of drawing seen while visible)" % (seconds, bursts))
        print("CPU, %% of one core (resolution %.3f %%):" % (100.0 / TICKS / seconds))
        print("                 program      X server (Xvfb)")
        print("idle, visible:  %7.3f %%   %7.3f %%" % (visible[prog.pid], visible[xvfb.pid]))
        print("hidden:         %7.3f %%   %7.3f %%" % (hidden[prog.pid], hidden[xvfb.pid]))
        ok = visible[prog.pid] < VISIBLE_GOAL and hidden[prog.pid] < HIDDEN_GOAL
        print("program goals: visible < %.0f %%, hidden < %.2f %%: %s" % (
            VISIBLE_GOAL, HIDDEN_GOAL, "PASS" if ok else "FAIL"))
        return 0 if ok else 1
    finally:
        for p in (prog, tray):
            stop(p)
        stop(xvfb)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
