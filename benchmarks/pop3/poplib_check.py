#!/usr/bin/env python3
"""Reference POP3 check with Python's poplib: STLS, USER/PASS, UIDL, then RETR
of every message whose UIDL is not in the known list (none with --uidl-only
and a list naming all). Prints one JSON line with the wall time of the
session and the process's peak resident memory."""
import json
import poplib
import resource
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
    peak_kb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(json.dumps({"seconds": seconds, "retrieved": retrieved, "peak_kb": peak_kb, "uids": uids}))


if __name__ == "__main__":
    main()
