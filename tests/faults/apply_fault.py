#!/usr/bin/env python3
"""Plants a fault: copies the system's sources and applies a small patch to the copy.

usage: apply_fault.py PATCH SOURCE_DIR OUT_DIR

PATCH is a unified diff of files in SOURCE_DIR (named src/FILE, with or
without a/ and b/). Every file of SOURCE_DIR is copied into OUT_DIR, then
each hunk is applied to its copy. A hunk applies only where its old lines
(context and removed lines) stand in the file exactly, once; anywhere else,
or nowhere, the script stops with status 1 and says which hunk no longer
applies, so a change to the system that a fault's patch no longer fits
fails the build instead of testing old code. Files are rewritten only when
their text changes, so the variant rebuilds only when it must.
"""
import os
import re
import sys

HUNK = re.compile(r"^@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@")


def fail(message):
    sys.stderr.write("apply_fault.py: error: %s\n" % message)
    sys.exit(1)


def parse(patch_path):
    """The patch as [(file name, [(line, old lines, new lines)])]."""
    with open(patch_path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    files, at = [], 0
    while at < len(lines):
        line = lines[at]
        if line.startswith("+++ "):
            name = line[4:].split("\t")[0].strip()
            name = name[2:] if name.startswith("b/") else name
            files.append((name, []))
        elif line.startswith("@@"):
            match = HUNK.match(line)
            if not match or not files:
                fail("%s:%d: not a hunk of a file" % (patch_path, at + 1))
            old, new = [], []
            at += 1
            while at < len(lines) and lines[at][:1] in (" ", "-", "+", "\\"):
                body = lines[at]
                if body[0] in " -":
                    old.append(body[1:])
                if body[0] in " +":
                    new.append(body[1:])
                at += 1
            files[-1][1].append((int(match.group(1)), old, new, at))
            continue
        at += 1
    if not files:
        fail("%s: no file to patch" % patch_path)
    return files


def apply(text_lines, hunks, patch_path, name):
    for number, (line, old, new, end) in enumerate(hunks, 1):
        places = [i for i in range(len(text_lines) - len(old) + 1) if text_lines[i:i + len(old)] == old]
        if len(places) != 1:
            fail("%s: hunk %d (line %d) no longer applies to %s: its lines stand %s" %
                 (patch_path, number, line, name, "nowhere" if not places else "%d times" % len(places)))
        text_lines[places[0]:places[0] + len(old)] = new
    return text_lines


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8", newline="") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def main():
    if len(sys.argv) != 4:
        fail("usage: apply_fault.py PATCH SOURCE_DIR OUT_DIR")
    patch_path, source_dir, out_dir = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    texts = {}
    for entry in sorted(os.listdir(source_dir)):
        with open(os.path.join(source_dir, entry), encoding="utf-8", newline="") as f:
            texts["src/" + entry] = f.read()
    for name, hunks in parse(patch_path):
        if name not in texts:
            fail("%s: %s is not a file of the system" % (patch_path, name))
        texts[name] = "\n".join(apply(texts[name].split("\n"), hunks, patch_path, name))
    for name, text in texts.items():
        write_if_changed(os.path.join(out_dir, os.path.basename(name)), text)


main()
