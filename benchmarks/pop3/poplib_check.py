#!/usr/bin/env python3
"""Reference POP3 check with Python's poplib: STLS, UIDL, RETR of every
message whose UIDL is not in the known list. Prints one JSON line."""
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
    pop = poplib.POP3(host, int(port), timeout=10)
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
    print(json.dumps({"seconds": seconds, "retrieved": retrieved, "uids": uids}))


if __name__ == "__main__":
    main()
