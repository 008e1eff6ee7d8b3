#!/usr/bin/env bash
# Checks the relative links and images of README.md and docs/*.md: every
# target must be a file or folder of the repository, and every #anchor
# (alone, or after a .md file) a heading of that page, by GitHub's rule for
# heading anchors. Links to other sites (http:, https:, mailto:) are not
# followed. Exit status 0 when every link resolves, 1 otherwise.
#
#   tools/check-links.sh [REPOSITORY]      (default: this script's repository)
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
exec python3 - README.md docs/*.md <<'PYTHON'
import os
import re
import sys
import unicodedata

FENCE = re.compile(r'^\s*(```|~~~)')
HEADING = re.compile(r'^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$')
# [text](target) and ![alt](target); the target ends at a space (a title
# follows) or at the closing parenthesis.
LINK = re.compile(r'!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]*)>?(?:\s+"[^"]*")?\s*\)')
CODE_SPAN = re.compile(r'(`+)(.+?)\1')


def prose_lines(path):
    """(line number, text) of every line outside fenced code blocks."""
    fence = None
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            match = FENCE.match(line)
            if match:
                if fence is None:
                    fence = match.group(1)
                elif match.group(1) == fence:
                    fence = None
                continue
            if fence is None:
                yield number, line.rstrip('\n')


def slug(heading):
    """GitHub's anchor of a heading's text."""
    text = CODE_SPAN.sub(lambda m: m.group(2), heading)
    text = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', text)  # links keep their text
    text = re.sub(r'<[^>]+>', '', text)                      # inline HTML
    text = text.strip().lower()
    kept = []
    for char in text:
        category = unicodedata.category(char)
        if char in '-_' or category[0] in 'LN' or category in ('Mn', 'Mc'):
            kept.append(char)
        elif char == ' ':
            kept.append('-')
    return ''.join(kept)


anchor_cache = {}


def anchors(path):
    if path not in anchor_cache:
        found = set()
        seen = {}
        for _, line in prose_lines(path):
            match = HEADING.match(line)
            if not match:
                continue
            base = slug(match.group(2))
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else '%s-%d' % (base, count))
        anchor_cache[path] = found
    return anchor_cache[path]


failures = 0
checked = 0
for page in sys.argv[1:]:
    folder = os.path.dirname(page)
    for number, line in prose_lines(page):
        for match in LINK.finditer(CODE_SPAN.sub('', line)):
            target = match.group(1)
            if not target or re.match(r'^[a-z][a-z0-9+.-]*:', target, re.I):
                continue
            checked += 1
            path, _, anchor = target.partition('#')
            where = '%s:%d: %s' % (page, number, target)
            resolved = os.path.normpath(os.path.join(folder, path)) if path else page
            if path and not os.path.exists(resolved):
                print('%s: no such file: %s' % (where, resolved))
                failures += 1
                continue
            if anchor:
                if not resolved.endswith('.md') or os.path.isdir(resolved):
                    print('%s: an anchor on a page that is not Markdown' % where)
                    failures += 1
                elif anchor not in anchors(resolved):
                    print('%s: no heading with the anchor #%s in %s' % (where, anchor, resolved))
                    failures += 1

if checked == 0:
    print('no links found: the pages or this check are broken')
    sys.exit(1)
print('%d links checked, %d broken' % (checked, failures))
sys.exit(1 if failures else 0)
PYTHON
