#!/usr/bin/python3
# hung_bridge.py - a bridge whose word processor hangs: it starts a process of its own in the
# place of the word processor, says it is ready (naming its profile folder instead of a pipe),
# answers one request and then reads nothing more.
import os
import subprocess
import sys
import time

profile = sys.argv[sys.argv.index("--profile") + 1]
with open(os.path.join(profile, "user.xcu"), "w") as f:
    f.write("the profile in use")
office = subprocess.Popen(["sleep", "600"])
with open(os.path.join(profile, "office.pid"), "w") as f:
    f.write(str(office.pid))
print("E\tready\t" + profile, flush=True)
line = sys.stdin.readline()
print("R\t%s\t1\t7.4" % line.split("\t")[0], flush=True)
time.sleep(600)
