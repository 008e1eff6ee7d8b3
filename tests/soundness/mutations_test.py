#!/usr/bin/env python3
"""The soundness fuzzer's mutations (tools/soundness_fuzz.py): each kind
changes one line of the real system into a different line that compiles
without a warning, the same seed gives the same mutations, and a mutation's
two verdicts are read the right way round.

usage: mutations_test.py CXX   (the C++ compiler the mutated modules are compiled with)
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import soundness_fuzz as fuzz  # noqa: E402

CXX = "c++"
RANGE = (150, 250)


def system():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        modules = fuzz.system_modules(f.read())
    with open(os.path.join(ROOT, "src", "Defind.h"), encoding="utf-8") as f:
        named = fuzz.limits(f.read())
    sources = fuzz.read_sources(os.path.join(ROOT, "src"), modules)
    sites, timers = fuzz.find_sites(sources, named)
    return sources, sites, timers


class Mutations(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sources, cls.sites, cls.timers = system()

    def one_of_each_kind(self):
        """A mutation of every kind, the test-line kinds all on the backlight's test."""
        backlight = [s for s in self.sites["test"] if s["stamp"] == "backlight_tick"]
        self.assertEqual(len(backlight), 1, "the backlight's limit test is one line")
        found = {}
        for kind in fuzz.KINDS:
            pool = dict(self.sites, test=backlight)
            mutation = fuzz.mutate(kind, random.Random(kind), pool, self.timers, RANGE)
            self.assertIsNotNone(mutation, kind)
            mutation["index"] = 0
            found[kind] = mutation
        return found

    def test_every_kind_changes_one_line_into_a_line_of_its_own(self):
        found = self.one_of_each_kind()
        for kind, mutation in found.items():
            self.assertNotEqual(mutation["new"], mutation["old"], kind)
            changed = fuzz.apply(self.sources, mutation)
            before = self.sources[mutation["file"]].split("\n")
            after = changed[mutation["file"]].split("\n")
            self.assertEqual(len(before), len(after), kind)
            self.assertEqual([i for i in range(len(before)) if before[i] != after[i]], [mutation["line"] - 1], kind)
        on_the_test = [m["new"] for m in found.values() if m["old"] == found["limit_up"]["old"]]
        self.assertEqual(len(on_the_test), len(set(on_the_test)), "two kinds wrote the same line")
        self.assertGreaterEqual(len(on_the_test), 6)

    def test_every_kind_compiles_without_a_warning(self):
        work = tempfile.mkdtemp()
        try:
            for kind, mutation in self.one_of_each_kind().items():
                folder = os.path.join(work, kind)
                shutil.copytree(os.path.join(ROOT, "src"), folder)
                for name, text in fuzz.apply(self.sources, mutation).items():
                    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="") as f:
                        f.write(text)
                result = subprocess.run([CXX, "-std=c++17", "-fsyntax-only", "-Wall", "-Wextra", "-Werror",
                                         os.path.join(folder, mutation["file"])],
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
                self.assertEqual(result.returncode, 0, "%s: %s\n%s" % (kind, mutation["new"], result.stdout))
        finally:
            shutil.rmtree(work)

    def test_windows_land_where_a_pass_of_the_range_can_test_them(self):
        for index in range(64):
            for mutation in fuzz.generate(7, index, 1, self.sites, self.timers, RANGE):
                for spacing in mutation["hints"]:
                    self.assertTrue(RANGE[0] <= spacing <= RANGE[1], mutation)
                if mutation["kind"] == "late_window":
                    # The first pass past the limit, at a spacing that does not divide it.
                    age, spacing = int(mutation["what"].rsplit(" ", 1)[1]), mutation["hints"][0]
                    limit = self.timers[mutation["what"].split()[0]]
                    self.assertEqual(age % spacing, 0, mutation)
                    self.assertTrue(age - spacing < limit < age, mutation)

    def test_the_same_seed_gives_the_same_mutations_and_another_seed_others(self):
        first = fuzz.generate(1, 0, 48, self.sites, self.timers, RANGE)
        self.assertEqual(first, fuzz.generate(1, 0, 48, self.sites, self.timers, RANGE))
        self.assertNotEqual(first, fuzz.generate(2, 0, 48, self.sites, self.timers, RANGE))
        self.assertEqual([m["kind"] for m in first[:8]], list(fuzz.KINDS))
        # An index is the same mutation on its own as within a run.
        for mutation in first:
            alone = fuzz.generate(1, mutation["index"], 1, self.sites, self.timers, RANGE)
            self.assertEqual(alone, [mutation])

    def test_a_mutation_refuses_a_line_that_has_changed_since(self):
        mutation = fuzz.generate(1, 0, 1, self.sites, self.timers, RANGE)[0]
        sources = dict(self.sources)
        sources[mutation["file"]] = sources[mutation["file"]].replace(mutation["old"], mutation["old"] + " ")
        with self.assertRaises(ValueError):
            fuzz.apply(sources, mutation)


class Sites(unittest.TestCase):
    def test_only_the_controllers_branches_are_sites_and_each_kind_of_line_is_found(self):
        sources = {
            "Timer.cpp": "void f()\n{\n    if (ready) {\n        t_tick = timerStart();\n    }\n"
                         "    if (timerRunOut(t_tick, LIMIT_MS)) {\n        t_tick = -1;\n    }\n}\n",
            "Panel.cpp": "void g()\n{\n    if (encoding == 1) {\n        draw();\n    }\n}\n",
        }
        sites, timers = fuzz.find_sites(sources, {"LIMIT_MS": 700})
        self.assertEqual(timers, {"t_tick": 700})
        self.assertEqual([(s["file"], s["line"]) for s in sites["test"]], [("Timer.cpp", 6)])
        self.assertEqual([(s["file"], s["line"]) for s in sites["start"]], [("Timer.cpp", 4)])
        self.assertEqual([(s["file"], s["line"]) for s in sites["stop"]], [("Timer.cpp", 7)])
        self.assertEqual([(s["file"], s["line"]) for s in sites["guard"]], [("Timer.cpp", 3)])


class Verdicts(unittest.TestCase):
    def test_a_mutation_is_unsound_only_where_the_range_says_holds_of_a_sampled_violation(self):
        cases = [
            # (--spacing, --periods, outcome, properties)
            ({"a": "holds", "b": "holds"}, {"a": "VIOLATED", "b": "holds"}, "unsound", ["a"]),
            ({"a": "VIOLATED", "b": "holds"}, {"a": "VIOLATED", "b": "VIOLATED"}, "unsound", ["b"]),
            ({"a": "not checked"}, {"a": "VIOLATED"}, "unproven", ["a"]),
            ({"a": "VIOLATED", "b": "VIOLATED"}, {"a": "VIOLATED", "b": "holds"}, "caught", ["a"]),
            ({"a": "VIOLATED"}, {"a": "holds"}, "unseen", []),
            ({"a": "holds", "b": "not checked"}, {"a": "holds", "b": "not checked"}, "unseen", []),
        ]
        for spacing, periods, outcome, names in cases:
            self.assertEqual(fuzz.classify(spacing, periods), (outcome, names), (spacing, periods))

    def test_the_sample_holds_the_hints_and_both_parities_within_the_range(self):
        for low, high, hints in [(150, 250, [231]), (200, 201, []), (1230, 1240, [1237]), (7, 7, [])]:
            mutation = {"index": 3, "hints": hints}
            sample = fuzz.sample_spacings(mutation, (low, high), 1, 4, [2000, 500])
            self.assertTrue(all(low <= p <= high for p in sample), sample)
            self.assertEqual(len(sample), len(set(sample)))
            self.assertLessEqual(len(sample), 4)
            self.assertEqual(sample[:len(hints)], hints)
            if high > low:
                self.assertEqual({p % 2 for p in sample}, {0, 1}, sample)
        self.assertEqual(fuzz.sample_spacings({"index": 0, "hints": []}, (150, 250), 5, 4, [2000]),
                         fuzz.sample_spacings({"index": 0, "hints": []}, (150, 250), 5, 4, [2000]))


if __name__ == "__main__":
    if len(sys.argv) > 1:
        CXX = sys.argv.pop(1)
    unittest.main()
