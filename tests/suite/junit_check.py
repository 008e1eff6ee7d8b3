#!/usr/bin/env python3
"""doorlock-replay --check --junit: the report a CI server reads.

usage: junit_check.py DOORLOCK_REPLAY WORK SOURCE_DIR

Checks that the report is well-formed XML 1.0 whatever bytes the scenarios'
names hold, that it has one test case per scenario with the failure's or the
error's message and line, that it is written whole (no temporary file left
beside it), and that a report that cannot be written, or would overwrite a
scenario, is refused before any scenario runs: status 2, nothing on standard
output, no file written.
"""
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

replay, work, source = sys.argv[1], sys.argv[2], sys.argv[3]
faults = []


def fault(text):
    faults.append(text)


def run(*args):
    done = subprocess.run([replay, *args], stdin=subprocess.DEVNULL, capture_output=True)
    return done.returncode, done.stdout, done.stderr


shutil.rmtree(work, ignore_errors=True)
folder = os.path.join(work, "scenarios")
os.makedirs(folder)
cli = os.path.join(source, "tests", "cli")
passing = open(os.path.join(source, "examples", "01-first-start.scn"), "rb").read()
failing = open(os.path.join(cli, "failing_expect.scn"), "rb").read()
faulty = open(os.path.join(cli, "bad_step.scn"), "rb").read()
# Names with markup characters, a control byte, bytes that are not UTF-8, a
# line end and Korean text; a comment with bytes of every value.
scenarios = {
    b"a_passes.scn": passing + b"# " + bytes(range(256)).replace(b"\n", b"") + b"\n",
    b"b_fails_<&>\"'.scn": failing,
    b"c_control_\x01_bad_\xff\xfe.scn": failing,
    b"d_line\nend_\xec\x9e\xa0\xea\xb8\x88.scn": faulty,
}
for name, text in scenarios.items():
    with open(os.path.join(os.fsencode(folder), name), "wb") as file:
        file.write(text)

# The report of a run with every outcome.
report = os.path.join(work, "report.xml")
status, out, err = run("--check", "--junit", report, folder)
if status != 2:
    fault(f"a suite with an error ended with status {status}, wanted 2; {err!r}")
if not out.endswith(b"1 passed, 2 failed, 1 error\n"):
    fault(f"the closing line is wrong: {out!r}")
try:
    root = ElementTree.parse(report).getroot()
except Exception as error:  # noqa: BLE001 - any parse failure is the fault
    fault(f"the report is not well-formed XML: {error}")
    root = None
if root is not None:
    cases = root.findall("./testsuite/testcase")
    if len(cases) != 4:
        fault(f"{len(cases)} test cases, wanted 4")
    if (root.get("tests"), root.get("failures"), root.get("errors")) != ("4", "2", "1"):
        fault(f"the counts are {root.attrib}")
    outcomes = [
        ("failure" if case.find("failure") is not None else "error" if case.find("error") is not None else "ok")
        for case in cases
    ]
    if outcomes != ["ok", "failure", "failure", "error"]:
        fault(f"outcomes in order: {outcomes}")
    if len(cases) == 4:
        failure = cases[1].find("failure")
        if cases[1].get("line") != "5" or failure.get("message") != "expect backlight: wanted ON (0), got OFF (1)":
            fault(f"the failure's line and message: {cases[1].attrib} {failure.attrib}")
        if not cases[1].get("name").endswith("b_fails_<&>\"'.scn"):
            fault(f"markup in a name does not read back: {cases[1].get('name')!r}")
        if "\\x01" not in cases[2].get("name") or "\\xff\\xfe" not in cases[2].get("name"):
            fault(f"a control byte and bytes that are not UTF-8 are not shown escaped: {cases[2].get('name')!r}")
        error = cases[3].find("error")
        if cases[3].get("line") != "3" or error.get("message") != "unknown step 'jump'":
            fault(f"the error's line and message: {cases[3].attrib} {error.attrib}")
        if "\n" not in cases[3].get("name") or "잠금" not in cases[3].get("name"):
            fault(f"a line end or UTF-8 text in a name is lost: {cases[3].get('name')!r}")
leftovers = [name for name in os.listdir(work) if name.startswith("report.xml.")]
if leftovers:
    fault(f"temporary files left beside the report: {leftovers}")

# A report that replaces an older one, in a run where everything passes.
status, out, err = run("--check", "--junit", report, os.path.join(folder, "a_passes.scn"))
if status != 0 or ElementTree.parse(report).getroot().get("tests") != "1":
    fault(f"a passing run did not replace the report (status {status}, {err!r})")

# Refused before any scenario runs: status 2, no line on standard output, no file.
not_a_folder = os.path.join(work, "plain-file")
open(not_a_folder, "w").close()
scenario = os.path.join(folder, "a_passes.scn")
refusals = [
    ("a report in a missing folder", os.path.join(work, "missing", "r.xml"), "No such file or directory"),
    ("a report under a file", os.path.join(not_a_folder, "r.xml"), "Not a directory"),
    ("a report that is a folder", folder, "Is a directory"),
    ("a report over a scenario", scenario, "would overwrite the scenario"),
]
if os.geteuid() != 0:
    locked = os.path.join(work, "locked")
    os.makedirs(locked)
    os.chmod(locked, 0o500)
    refusals.append(("a report in a folder that cannot be written", os.path.join(locked, "r.xml"), "Permission denied"))
before = open(scenario, "rb").read()
for what, path, says in refusals:
    status, out, err = run("--check", "--junit", path, folder)
    if status != 2 or out != b"" or says.encode() not in err:
        fault(f"{what}: status {status}, standard output {out!r}, standard error {err!r}")
    if what != "a report over a scenario" and what != "a report that is a folder" and os.path.exists(path):
        fault(f"{what}: {path} was written")
if open(scenario, "rb").read() != before:
    fault("the scenario was overwritten by the report")

# A folder without scenarios is an error, not a pass; before any scenario runs.
empty = os.path.join(work, "empty")
os.makedirs(os.path.join(empty, "sub.scn"))
open(os.path.join(empty, "notes.txt"), "w").close()
status, out, err = run("--check", "--junit", os.path.join(work, "r2.xml"), folder, empty)
if status != 2 or out != b"" or b"no scenario" not in err or os.path.exists(os.path.join(work, "r2.xml")):
    fault(f"a folder without scenarios: status {status}, {out!r}, {err!r}")

# The same lines with several jobs as with one.
lines = [run("--check", "-j", jobs, folder, folder)[1] for jobs in ("1", "2", "4")]
if lines[1] != lines[0] or lines[2] != lines[0]:
    fault(f"-j changes the output:\n{lines[0]!r}\n{lines[1]!r}\n{lines[2]!r}")

# A scenario's process that dies takes only that scenario with it: an error,
# and the others still run (Linux: the processes are found in /proc).
long_folder = os.path.join(work, "long")
os.makedirs(long_folder)
with open(os.path.join(long_folder, "a_long.scn"), "w") as file:
    file.write("pass 1000000000\n")
shutil.copy(scenario, os.path.join(long_folder, "b_passes.scn"))
if os.path.exists(f"/proc/{os.getpid()}/task/{os.getpid()}/children"):
    import signal
    import time

    suite = subprocess.Popen([replay, "--check", "-j", "2", long_folder], stdout=subprocess.PIPE,
                             stdin=subprocess.DEVNULL)
    workers = []
    for _ in range(100):
        time.sleep(0.05)
        workers = open(f"/proc/{suite.pid}/task/{suite.pid}/children").read().split()
        if workers:
            break
    if workers:
        os.kill(int(workers[0]), signal.SIGKILL)  # the first worker runs the first scenario, the long one
    out, _ = suite.communicate(timeout=60)
    wanted = (f"ERROR {long_folder}/a_long.scn: the run was ended by signal 9\n"
              f"ok {long_folder}/b_passes.scn\n1 passed, 0 failed, 1 error\n").encode()
    if suite.returncode != 2 or out != wanted:
        fault(f"a scenario's process that died: status {suite.returncode}, {out!r}")

# A run ended by SIGTERM, SIGINT or SIGHUP (as a CI server's time-out, a
# Ctrl-C, a closed terminal end it) ends with that signal, leaving no worker
# running and no file behind: neither the report nor its temporary file.
if os.path.exists(f"/proc/{os.getpid()}/task/{os.getpid()}/children"):
    import signal
    import time

    busy_folder = os.path.join(work, "busy")
    os.makedirs(busy_folder)
    for n in range(10):
        with open(os.path.join(busy_folder, f"busy_{n}.scn"), "w") as file:
            file.write("pass 1000000000\n")
    for ending in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        stopped_report = os.path.join(work, "stopped.xml")
        suite = subprocess.Popen([replay, "--check", "-j", "2", "--junit", stopped_report, busy_folder],
                                 stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                                 start_new_session=True)  # its own group: only the runner gets the signal
        workers = []
        for _ in range(100):
            time.sleep(0.05)
            workers = open(f"/proc/{suite.pid}/task/{suite.pid}/children").read().split()
            if len(workers) == 2:
                break
        suite.send_signal(ending)
        try:
            suite.wait(timeout=20)
        except subprocess.TimeoutExpired:
            suite.kill()
            fault(f"signal {ending.name}: the runner did not end")
        if suite.returncode != -ending:
            fault(f"signal {ending.name}: the runner ended with {suite.returncode}, wanted -{int(ending)}")
        if len(workers) != 2:
            fault(f"signal {ending.name}: the workers were not seen running: {workers}")
        time.sleep(0.2)
        alive = [pid for pid in workers if os.path.exists(f"/proc/{pid}")
                 and open(f"/proc/{pid}/stat").read().split(")")[-1].split()[0] != "Z"]
        if alive:
            fault(f"signal {ending.name}: workers still running: {alive}")
            for pid in alive:
                os.kill(int(pid), signal.SIGKILL)
        left = [name for name in os.listdir(work) if name.startswith("stopped.xml")]
        if left:
            fault(f"signal {ending.name}: files left behind: {left}")

# A scenario that is not a regular file (a FIFO nobody writes) is an error
# of that scenario, never a hang.
fifo_folder = os.path.join(work, "fifo")
os.makedirs(fifo_folder)
os.mkfifo(os.path.join(fifo_folder, "a_fifo.scn"))
shutil.copy(scenario, os.path.join(fifo_folder, "b_passes.scn"))
for jobs in ("1", "2"):
    try:
        done = subprocess.run([replay, "--check", "-j", jobs, fifo_folder], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=30)
        wanted = (f"ERROR {fifo_folder}/a_fifo.scn: cannot open: not a regular file\n"
                  f"ok {fifo_folder}/b_passes.scn\n1 passed, 0 failed, 1 error\n").encode()
        if done.returncode != 2 or done.stdout != wanted:
            fault(f"a FIFO among the scenarios, -j {jobs}: status {done.returncode}, {done.stdout!r}")
    except subprocess.TimeoutExpired:
        fault(f"a FIFO among the scenarios, -j {jobs}: the run hung")

for text in faults:
    print("FAULT:", text)
sys.exit(1 if faults else 0)
