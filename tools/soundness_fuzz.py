#!/usr/bin/env python3
"""The soundness fuzzer of doorlock-check's timed search.

Plants one-line timing mutations in a copy of src/, one at a time, builds
doorlock-check against each copy, and compares two searches of it: the timed
search over a range of spacings (--spacing MIN-MAX) and the explicit search
over a sample of spacings inside that range (--periods, each spacing alone,
and the first two together: more ages and counts).
Every run of the explicit search is a run the range allows, so a property
that --periods finds violated must not be reported "holds" by --spacing: such
a mutation is UNSOUND and fails the run. A mutation that does not compile, or
that the checker refuses (status 2, a time-out), is neutral and reported apart.

The mutations are small textual changes to one line, deterministic from a
seed and an index (and the range, which places the windows on passes):

  limit_up, limit_down  a limit test 1 ms later or earlier
  equals                a limit test true only at the limit itself (==)
  late_window           a limit test false again for 1 ms just past its limit,
                        where a pass of some spacing of the range lands
  branch_window         a branch also taken in a 1 ms window of a timer's age
                        strictly inside its limit
  gated                 a limit test gated by another timer's test
  stale                 a restart that keeps the old stamp, or a stop left out
  parity                a limit test that also asks the parity of the count

Run from the repository's top folder:

  python3 tools/soundness_fuzz.py --seed 1 --count 200 --range 150-250
  python3 tools/soundness_fuzz.py --list --seed 1 --count 20

It builds in build-soundness/ (configured once, no link-time optimisation,
the compiler cache when there is one; a mutation recompiles one module and
relinks), at low priority and with two jobs. Exit status: 0 no mutation was
unsound, 1 at least one was, 2 a usage error or a build of the unchanged
system that failed.
"""

import argparse
import json
import os
import random
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

KINDS = ("limit_up", "limit_down", "equals", "late_window", "branch_window", "gated", "stale", "parity")

TEST = re.compile(r"timerRunOut\((\w+), (\w+)\)")
START = re.compile(r"^(\s*)(\w+_tick) = timerStart\(\);(\s*)$")
STOP = re.compile(r"^(\s*)(\w+_tick) = -1;(\s*)$")
GUARD = re.compile(r"^(\s*(?:\}\s*else\s+)?if \()(.*)(\) \{\s*)$")
LIMIT = re.compile(r"\bconst int (\w+) = (\d+);")


# ---------------------------------------------------------------- pure logic


def system_modules(cmake_text):
    """The modules of DOORLOCK_SYSTEM_SOURCES (the ones a copy of src/ replaces), as file names."""
    match = re.search(r"set\(DOORLOCK_SYSTEM_SOURCES\s+([^)]*)\)", cmake_text)
    if match is None:
        raise ValueError("DOORLOCK_SYSTEM_SOURCES not found")
    return [os.path.basename(name) for name in match.group(1).split()]


def limits(header_text):
    """The named integer constants of Defind.h: {name: value}."""
    return {name: int(value) for name, value in LIMIT.findall(header_text)}


def limit_value(expression, named):
    """The value of a limit test's second argument: a name of Defind.h or a number."""
    if expression.isdigit():
        return int(expression)
    return named.get(expression)


def balanced(text):
    depth = 0
    for char in text:
        depth += {"(": 1, ")": -1}.get(char, 0)
        if depth < 0:
            return False
    return depth == 0


def find_sites(sources, named):
    """The lines a mutation may change, by kind of line.

    sources: {file name: text}. Returns {"test": [...], "start": [...],
    "stop": [...], "guard": [...]}, each site a dict with file, line (from
    1) and what the kind needs; and the timers, {stamp: limit value}."""
    sites = {"test": [], "start": [], "stop": [], "guard": []}
    timers = {}
    for name in sorted(sources):
        for number, text in enumerate(sources[name].split("\n"), 1):
            tests = TEST.findall(text)
            if len(tests) == 1 and limit_value(tests[0][1], named) is not None:
                stamp, limit = tests[0]
                timers[stamp] = limit_value(limit, named)
                sites["test"].append({"file": name, "line": number, "text": text, "stamp": stamp,
                                      "limit": limit, "value": limit_value(limit, named)})
            start = START.match(text)
            if start:
                sites["start"].append({"file": name, "line": number, "text": text, "stamp": start.group(2)})
            stop = STOP.match(text)
            if stop:
                sites["stop"].append({"file": name, "line": number, "text": text, "stamp": stop.group(2)})
            guard = GUARD.match(text)
            if guard and balanced(guard.group(2)) and not tests:
                sites["guard"].append({"file": name, "line": number, "text": text})
    # Branches of the controllers only: the modules that start or test a timer.
    controllers = {site["file"] for site in sites["test"] + sites["start"]}
    sites["guard"] = [site for site in sites["guard"] if site["file"] in controllers]
    return sites, timers


def window_start(rng, low, high, limit):
    """A spacing of low..high and an age k × spacing strictly between 0 and limit (None when none fits)."""
    choices = [p for p in range(low, high + 1) if p < limit]
    if not choices:
        return None
    spacing = rng.choice(choices)
    return spacing, spacing * rng.randint(1, (limit - 1) // spacing)


def late_start(rng, low, high, limit):
    """A spacing of low..high that does not divide limit, and its first multiple past limit."""
    choices = [p for p in range(low, high + 1) if limit % p != 0]
    if not choices:
        return None
    spacing = rng.choice(choices)
    return spacing, (limit // spacing + 1) * spacing


def replace_test(site, new_call):
    """The site's line with its limit test replaced by new_call."""
    old_call = "timerRunOut(%s, %s)" % (site["stamp"], site["limit"])
    return site["text"].replace(old_call, new_call, 1)


def mutate(kind, rng, sites, timers, spacing_range):
    """One mutation of the given kind, its choices drawn from rng; None when no site fits.

    Returns a dict: kind, file, line, old and new text of the line, what it
    does, and hints (spacings of the range at which its change shows)."""
    low, high = spacing_range
    candidates = {"limit_up": "test", "limit_down": "test", "equals": "test", "late_window": "test",
                  "gated": "test", "parity": "test", "branch_window": "guard"}
    if kind == "stale":
        pool = sites["start"] + sites["stop"]
    else:
        pool = sites[candidates[kind]]
    if not pool:
        return None
    site = rng.choice(pool)
    hints = []
    if kind in candidates and candidates[kind] == "test":
        stamp, limit, value = site["stamp"], site["limit"], site["value"]
        call = "timerRunOut(%s, %s)" % (stamp, limit)
    if kind == "limit_up":
        new, what = replace_test(site, "timerRunOut(%s, %s + 1)" % (stamp, limit)), "%s 1 ms later" % stamp
    elif kind == "limit_down":
        new, what = replace_test(site, "timerRunOut(%s, %s - 1)" % (stamp, limit)), "%s 1 ms earlier" % stamp
    elif kind == "equals":
        new = replace_test(site, "(%s && !timerRunOut(%s, %s + 1))" % (call, stamp, limit))
        what = "%s true only at its limit" % stamp
    elif kind == "late_window":
        found = late_start(rng, low, high, value)
        if found is None:
            return None
        spacing, age = found
        hints.append(spacing)
        new = replace_test(site, "(%s && !(timerRunOut(%s, %d) && !timerRunOut(%s, %d)))" %
                           (call, stamp, age, stamp, age + 1))
        what = "%s false again at age %d" % (stamp, age)
    elif kind == "gated":
        others = sorted(s for s in timers if s != stamp)
        if not others:
            return None
        other = rng.choice(others)
        found = window_start(rng, low, high, timers[other])
        if found is None:
            return None
        spacing, age = found
        hints.append(spacing)
        negate = rng.choice(("!", ""))
        new = replace_test(site, "(%s && %stimerRunOut(%s, %d))" % (call, negate, other, age))
        what = "%s gated by %s%s at %d" % (stamp, "not " if negate else "", other, age)
    elif kind == "parity":
        parity = rng.choice(("== 0", "!= 0"))
        new = replace_test(site, "(%s && (timerStart() & 1) %s)" % (call, parity))
        what = "%s only at %s counts" % (stamp, "even" if parity == "== 0" else "odd")
        hints.append(low if low % 2 == 1 or low == high else low + 1)
    elif kind == "branch_window":
        stamp = rng.choice(sorted(timers))
        found = window_start(rng, low, high, timers[stamp])
        if found is None:
            return None
        spacing, age = found
        hints.append(spacing)
        guard = GUARD.match(site["text"])
        new = "%s(%s) || (timerRunOut(%s, %d) && !timerRunOut(%s, %d))%s" % (
            guard.group(1), guard.group(2), stamp, age, stamp, age + 1, guard.group(3))
        what = "branch also taken while %s is %d ms old" % (stamp, age)
    elif kind == "stale":
        start = START.match(site["text"])
        if start:
            indent, stamp, tail = start.groups()
            # In the forms the checker's scan of src/ takes, so that the search itself is put to the test.
            new = "%sif (%s == -1) { %s = timerStart(); }%s" % (indent, stamp, stamp, tail)
            what = "%s keeps its old stamp when restarted" % stamp
        else:
            indent, stamp, tail = STOP.match(site["text"]).groups()
            new = "%s/* its stop left out */%s" % (indent, tail)
            what = "%s not stopped" % stamp
    if new == site["text"]:
        return None
    return {"kind": kind, "file": site["file"], "line": site["line"], "old": site["text"], "new": new,
            "what": what, "hints": hints}


def generate(seed, first, count, sites, timers, spacing_range):
    """Mutations first .. first+count-1 of seed: index i is of kind KINDS[i mod 8], its
    site and values drawn from a generator seeded by (seed, i), so an index is
    the same mutation whatever else is run. An index whose kind fits no site is
    left out; two indexes may give the same mutation (the driver skips repeats)."""
    mutations = []
    for index in range(first, first + count):
        kind = KINDS[index % len(KINDS)]
        rng = random.Random("%d/%d" % (seed, index))
        mutation = None
        for _ in range(8):
            mutation = mutate(kind, rng, sites, timers, spacing_range)
            if mutation is not None:
                break
        if mutation is None:
            continue
        mutation["index"] = index
        mutations.append(mutation)
    return mutations


def apply(sources, mutation):
    """The sources with the mutation's line replaced: {file name: text}."""
    lines = sources[mutation["file"]].split("\n")
    if lines[mutation["line"] - 1] != mutation["old"]:
        raise ValueError("%s:%d is not the line the mutation was made from" % (mutation["file"], mutation["line"]))
    lines[mutation["line"] - 1] = mutation["new"]
    changed = dict(sources)
    changed[mutation["file"]] = "\n".join(lines)
    return changed


def sample_spacings(mutation, spacing_range, seed, size, limit_values):
    """Spacings of the range for --periods: the mutation's hints, a divisor of
    a limit (a pass that lands on the limit itself), an odd and an even one
    (the count's parity), then drawn ones; at most size of them."""
    low, high = spacing_range
    rng = random.Random("%d/%d/sample" % (seed, mutation["index"]))
    chosen = [p for p in mutation["hints"] if low <= p <= high]
    divisors = sorted({p for value in limit_values for p in range(low, high + 1) if value % p == 0})
    if divisors:
        chosen.append(rng.choice(divisors))
    chosen.append(rng.randrange(low | 1, high + 1, 2) if (low | 1) <= high else low)
    chosen.append(rng.randrange(low + (low & 1), high + 1, 2) if low + (low & 1) <= high else low)
    while len(set(chosen)) < min(size, high - low + 1):
        chosen.append(rng.randint(low, high))
    unique = []
    for spacing in chosen:
        if spacing not in unique:
            unique.append(spacing)
    return unique[:size]


def verdicts(report):
    """{property name: verdict} from doorlock-check's --json report."""
    return {entry["name"]: entry["verdict"] for entry in report["properties"]}


def classify(spacing, periods):
    """What one mutation's two searches say, from their verdicts ({name: verdict}).

    Returns (outcome, names): "unsound" with the properties the explicit search
    found violated and the timed one called "holds"; else "unproven" (it said
    "not checked" of one); else "caught" (it found every one violated), or
    "unseen" (the sample violated none)."""
    violated = sorted(name for name, verdict in periods.items() if verdict == "VIOLATED")
    unsound = [name for name in violated if spacing.get(name) == "holds"]
    if unsound:
        return "unsound", unsound
    unproven = [name for name in violated if spacing.get(name) != "VIOLATED"]
    if unproven:
        return "unproven", unproven
    if violated:
        return "caught", violated
    return "unseen", []


# ---------------------------------------------------------------- the driver


def read_sources(folder, names):
    result = {}
    for name in names:
        with open(os.path.join(folder, name), encoding="utf-8", newline="") as f:
            result[name] = f.read()
    return result


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8", newline="") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def parse_range(text):
    match = re.fullmatch(r"(\d+)-(\d+)", text)
    if not match or not 1 <= int(match.group(1)) <= int(match.group(2)) <= 3600000:
        raise argparse.ArgumentTypeError("--range must be MIN-MAX, whole ms, 1 <= MIN <= MAX <= 3600000")
    return int(match.group(1)), int(match.group(2))


def run(command, log, timeout=None):
    """Runs a command, its output into log; its status, or None when it ran past timeout."""
    with open(log, "w", encoding="utf-8") as out:
        try:
            return subprocess.run(command, stdout=out, stderr=subprocess.STDOUT, timeout=timeout,
                                  check=False).returncode
        except subprocess.TimeoutExpired:
            return None


def check(checker, args, out_dir, timeout):
    """doorlock-check --json ARGS: (status or None, verdicts or None)."""
    os.makedirs(out_dir, exist_ok=True)
    log = os.path.join(out_dir, "report.json")
    status = run([checker, "--json", "--out", out_dir] + args, log, timeout)
    if status not in (0, 1):
        return status, None
    with open(log, encoding="utf-8") as f:
        try:
            return status, verdicts(json.load(f))
        except (ValueError, KeyError):
            return status, None


class Driver:
    def __init__(self, options):
        self.options = options
        self.build = os.path.abspath(options.build)
        self.copy = os.path.join(self.build, "mutant")
        self.jobs = str(options.jobs)

    def configure(self):
        os.makedirs(self.copy, exist_ok=True)
        for name in os.listdir(os.path.join(ROOT, "src")):
            with open(os.path.join(ROOT, "src", name), encoding="utf-8", newline="") as f:
                write_if_changed(os.path.join(self.copy, name), f.read())
        command = ["cmake", "-S", ROOT, "-B", self.build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                   "-DDOORLOCK_LTO=OFF", "-DBUILD_TESTING=OFF", "-DDOORLOCK_MUTANT_DIR=" + self.copy]
        if shutil.which("ccache"):
            command.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        if run(command, os.path.join(self.build, "configure.log")) != 0:
            sys.exit("soundness_fuzz.py: error: configuring %s failed: see %s/configure.log" % (self.build, self.build))

    def make(self, log, targets):
        return run(["cmake", "--build", self.build, "-j", self.jobs, "--target"] + targets, log) == 0

    def program(self, name):
        return os.path.join(self.build, name)

    def replays(self, replay, scenario):
        return run([self.program(replay), scenario], scenario + "." + replay + ".log", 120)

    def examine(self, mutation, pristine, limit_values):
        """Builds and checks one mutation; returns its record."""
        options = self.options
        record = dict(mutation)
        work = os.path.join(self.build, "runs", "%04d" % mutation["index"])
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        for name, text in apply(pristine, mutation).items():
            write_if_changed(os.path.join(self.copy, name), text)
        log = os.path.join(work, "build.log")
        if not self.make(log, ["doorlock-check-mutant", "doorlock-replay-mutant"]):
            # The checker's build scans the copy for its use of time: a mutation that reads the clock
            # another way is refused there, naming its line, as the checker refuses it at run time.
            with open(log, encoding="utf-8", errors="replace") as f:
                refused = "FAILED: check/mutant_timer_sites.cpp" in f.read()
            record["outcome"] = "refused" if refused else "does not compile"
            return record
        low, high = options.range
        common = ["--digits", "1", "--keys", "none"]
        status, spacing = check(self.program("doorlock-check-mutant"),
                                common + ["--spacing", "%d-%d" % (low, high)], os.path.join(work, "spacing"),
                                options.timeout)
        record["spacing_status"] = status
        sample = sample_spacings(mutation, options.range, options.seed, options.sample, limit_values)
        record["sample"] = sample
        if spacing is None:
            record["outcome"] = "refused" if status is not None else "timed out"
            return record
        periods, found_in = {}, {}
        runs = [[p] for p in sample]
        runs += [sample[at:at + 2] for at in range(0, len(sample) - 1, 2)][:options.pairs]
        for listed in runs:
            spacings = ",".join(str(p) for p in listed)
            out_dir = os.path.join(work, "periods-" + spacings.replace(",", "-"))
            status, result = check(self.program("doorlock-check-mutant"), common + ["--periods", spacings], out_dir,
                                   options.timeout)
            if result is None:
                record["outcome"] = "refused" if status is not None else "timed out"
                record["periods_status"] = status
                return record
            for name, verdict in result.items():
                if verdict == "VIOLATED" and periods.get(name) != "VIOLATED":
                    found_in[name] = out_dir
                if periods.get(name) != "VIOLATED":
                    periods[name] = verdict
        record["spacing"], record["periods"] = spacing, periods
        record["outcome"], record["properties"] = classify(spacing, periods)
        if record["outcome"] == "unsound":
            # The explicit search's counterexample: it fails in the mutant and passes in the real system.
            record["replays"] = {}
            for name in record["properties"]:
                scenario = os.path.join(found_in[name], name + ".scn")
                record["replays"][name] = {"scenario": scenario,
                                           "mutant": self.replays("doorlock-replay-mutant", scenario),
                                           "real": self.replays("doorlock-replay", scenario)}
        return record


def describe(mutation):
    return "[%4d] %-13s %s:%d  %s" % (mutation["index"], mutation["kind"], mutation["file"], mutation["line"],
                                      mutation["what"])


def main():
    parser = argparse.ArgumentParser(description="Soundness fuzzer of doorlock-check's timed search.")
    parser.add_argument("--seed", type=int, default=1, help="the mutations' seed (default 1)")
    parser.add_argument("--first", type=int, default=0, help="the first mutation's index (default 0)")
    parser.add_argument("--count", type=int, default=16, help="how many indexes from --first (default 16)")
    parser.add_argument("--only", type=int, action="append", help="just this index (repeatable)")
    parser.add_argument("--range", type=parse_range, default=(150, 250), help="--spacing's range (default 150-250)")
    parser.add_argument("--sample", type=int, default=4, help="spacings of the range for --periods (default 4)")
    parser.add_argument("--pairs", type=int, default=1,
                        help="also run --periods on this many pairs of the sample's spacings (default 1: the "
                             "first two; a pair reaches more ages and counts, and takes up to minutes)")
    parser.add_argument("--timeout", type=int, default=300, help="seconds a check may take (default 300)")
    parser.add_argument("--build", default=os.path.join(ROOT, "build-soundness"),
                        help="the build folder (default build-soundness)")
    parser.add_argument("--jobs", type=int, default=2, help="build jobs (default 2)")
    parser.add_argument("--report", help="write the records as JSON to this file")
    parser.add_argument("--list", action="store_true", help="print the mutations and their lines; build nothing")
    options = parser.parse_args()
    if options.sample < 1 or options.count < 0 or options.first < 0 or options.pairs < 0:
        parser.error("--sample must be at least 1, --count, --first and --pairs not negative")

    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        modules = system_modules(f.read())
    with open(os.path.join(ROOT, "src", "Defind.h"), encoding="utf-8") as f:
        named = limits(f.read())
    pristine = read_sources(os.path.join(ROOT, "src"), modules)
    sites, timers = find_sites(pristine, named)
    if options.only:
        mutations = [m for i in sorted(set(options.only))
                     for m in generate(options.seed, i, 1, sites, timers, options.range)]
    else:
        mutations = generate(options.seed, options.first, options.count, sites, timers, options.range)
    if options.list:
        for mutation in mutations:
            print(describe(mutation))
            print("       - %s\n       + %s" % (mutation["old"].strip(), mutation["new"].strip()))
        return 0

    os.nice(10)
    began = time.monotonic()
    driver = Driver(options)
    driver.configure()
    print("== building the checker of the unchanged system in %s" % driver.build, flush=True)
    if not driver.make(os.path.join(driver.build, "build.log"),
                       ["doorlock-check-mutant", "doorlock-replay-mutant", "doorlock-replay"]):
        sys.stderr.write("soundness_fuzz.py: error: the unchanged system does not build: see %s/build.log\n"
                         % driver.build)
        return 2
    print("== %d mutations of seed %d, --spacing %d-%d against --periods over %d spacings of it, alone and %d pairs"
          % (len(mutations), options.seed, options.range[0], options.range[1], options.sample, options.pairs),
          flush=True)
    records, seen = [], {}
    try:
        for mutation in mutations:
            key = (mutation["file"], mutation["line"], mutation["new"])
            if key in seen:
                print("%s  -> the same as [%d]" % (describe(mutation), seen[key]), flush=True)
                continue
            seen[key] = mutation["index"]
            started = time.monotonic()
            values = [timers[s] for s in timers if s in mutation["new"]]
            record = driver.examine(mutation, pristine, values)
            record["seconds"] = round(time.monotonic() - started, 1)
            records.append(record)
            line = "%s  -> %s" % (describe(mutation), record["outcome"])
            if record.get("properties"):
                line += " (%s)" % ", ".join(record["properties"])
            if "sample" in record:
                line += "  periods %s" % ",".join(str(p) for p in record["sample"])
            print(line, flush=True)
            if record["outcome"] == "unsound":
                print("       + %s" % mutation["new"].strip())
                for name, replay in record["replays"].items():
                    print("       %s: --spacing says holds; --periods' counterexample %s exits %s in the mutant, %s "
                          "in the real system%s" % (name, os.path.relpath(replay["scenario"]), replay["mutant"],
                                                    replay["real"], "" if (replay["mutant"], replay["real"]) == (1, 0)
                                                    else " (not confirmed)"))
    finally:
        # The copy back to the unchanged system, so the build folder's programs are the real ones' peers.
        for name, text in pristine.items():
            write_if_changed(os.path.join(driver.copy, name), text)
    seconds = time.monotonic() - began
    counts = {}
    for record in records:
        counts[record["outcome"]] = counts.get(record["outcome"], 0) + 1
    built = len(records) - counts.get("does not compile", 0)
    checked = built - counts.get("refused", 0) - counts.get("timed out", 0)
    # An unsound mutation is confirmed when every counterexample fails in the mutant and passes in the real system.
    confirmed = sum(1 for record in records if record["outcome"] == "unsound" and
                    all(r["mutant"] == 1 and r["real"] == 0 for r in record["replays"].values()))
    print("== mutations %d, built %d, checked %d; unsound %d (%d confirmed by replay), not checked where violated %d, "
          "caught %d, unseen by the sample %d; neutral: did not compile %d, refused %d, timed out %d; %.0f s"
          % (len(records), built, checked, counts.get("unsound", 0), confirmed, counts.get("unproven", 0),
             counts.get("caught", 0), counts.get("unseen", 0), counts.get("does not compile", 0),
             counts.get("refused", 0), counts.get("timed out", 0), seconds))
    if options.report:
        with open(options.report, "w", encoding="utf-8") as f:
            json.dump({"seed": options.seed, "range": list(options.range), "seconds": round(seconds, 1),
                       "counts": counts, "mutations": records}, f, indent=1)
    if counts.get("unsound", 0):
        print("UNSOUND: --spacing said holds of a property --periods found violated, in %d mutations"
              % counts["unsound"])
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
