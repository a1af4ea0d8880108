#!/usr/bin/env python3
"""Reference POP3 check with Python's poplib: STLS, USER/PASS, UIDL, then RETR
of every message whose UIDL is not in the known list (none with --uidl-only
and a list naming all). Prints one JSON line with the wall time of the
session and the process's peak resident memory."""
import json
import poplib
import ssl
import sys
import time


def main():
    host, port, user, password, cafile = sys.argv[1:6]
    known = set()
    if len(sys.argv) > 6:
        with open(sys.argv[6], encoding="ascii") as f:
            known = {line.strip() for line in f if line.strip()}
    start = time.perf_counter()
    pop = poplib.POP3(host, int(port), timeout=60)
    pop.stls(ssl.create_default_context(cafile=cafile))
    pop.user(user)
    pop.pass_(password)
    _, listing, _ = pop.uidl()
    retrieved = 0
    uids = []
    for entry in listing:
        number, uid = entry.decode("ascii").split(" ", 1)
        uids.append(uid)
        if uid not in known:
            pop.retr(int(number))
            retrieved += 1
    pop.quit()
    seconds = time.perf_counter() - start
    print(json.dumps({"seconds": seconds, "retrieved": retrieved, "peak_kb": peak_kb(), "uids": uids}))


def peak_kb():
    # This process's own high-water mark (getrusage's maximum would carry
    # over the parent's from before exec).
    with open("/proc/self/status", encoding="ascii") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


if __name__ == "__main__":
    main()
