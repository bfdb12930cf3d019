#!/usr/bin/python3
"""Checks one of the editors' SLG definitions with the tool of its editors, and that it
highlights the sample document as intended: each expected token of the sample carries the class
it is expected to.

    check_syntax.py ksyntaxhighlighting|vim|gtksourceview DATA_DIR SAMPLE

DATA_DIR is the source tree's data/ folder. Exits 77 (a skipped test) when the tool is missing.
"""

import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

# (line from 1, token, its occurrence in the line from 1, class)
EXPECTED = [
    (1, "%MIDIFILE", 1, "section"),
    (2, ";Converted by Kadenzo", 1, "comment"),
    (4, "@MThd", 1, "section"),
    (5, "@FORMAT", 1, "section"),
    (5, "1", 1, "number"),
    (5, ";Number of Tracks 2", 1, "comment"),
    (9, "@MTrk", 1, "section"),
    (9, ";Melody", 1, "comment"),
    (10, "001|1|000", 1, "time"),
    (10, "@SEQ_NAME", 1, "keyword"),
    (10, '"Melody"', 1, "text"),
    (11, "@TEMPO", 1, "keyword"),
    (11, "120", 1, "number"),
    (12, "3/4", 1, "number"),
    (13, "@KEY", 1, "keyword"),
    (14, "@F0", 1, "keyword"),
    (14, "41", 1, "hex"),
    (14, "7F", 1, "hex"),
    (14, "04", 1, "hex"),
    (15, "$", 1, "keyword"),
    (15, "0A", 1, "hex"),
    (16, "15", 1, "hex"),
    (16, "@EE", 1, "keyword"),
    (16, ";Roland Corporation", 1, "comment"),
    (17, " 1:", 1, "channel"),
    (17, "PROG", 1, "keyword"),
    (17, ";Acoustic Grand Piano", 1, "comment"),
    (18, "CONT", 1, "keyword"),
    (18, "100", 1, "number"),
    (19, "10:", 1, "channel"),
    (19, "F#4", 1, "note"),
    (19, "1|000", 2, "number"),
    (20, "Bb2", 1, "note"),
    (20, "-", 1, "number"),
    (21, "@CH", 1, "keyword"),
    (22, "C3", 1, "note"),
    (22, "0|240", 1, "number"),
    (23, " 2:", 1, "channel"),
    (23, "~", 1, "keyword"),
    (23, "-2048", 1, "number"),
    (24, "001|3|240", 1, "time"),
    (24, "@META 1", 1, "keyword"),
    (24, "4C", 1, "hex"),
    (24, "@EE", 1, "keyword"),
    (24, ";Line", 1, "comment"),
    (25, "002|1|000", 1, "time"),
    (25, "@END", 1, "section"),
]

CLASSES = ["time", "channel", "note", "keyword", "section", "hex", "text", "comment", "number"]


def colour(index):
    """A colour of its own for each class: #000001, #000002..."""
    return "#%06x" % (index + 1)


def compare(lines, classes):
    """classes: for each line, the class of each character (None: none). Returns the failures."""
    failures = []
    for number, token, occurrence, expected in EXPECTED:
        line = lines[number - 1]
        at = -1
        for _ in range(occurrence):
            at = line.find(token, at + 1)
        if at < 0:
            failures.append("line %d has no %r" % (number, token))
            continue
        got = set(classes[number - 1][at:at + len(token)])
        if got != {expected}:
            failures.append("line %d, %r: %s, expected %s" % (
                number, token, "/".join(sorted(str(c) for c in got)), expected))
    return failures


# ---------------------------------------------------------------- KSyntaxHighlighting

def ksyntaxhighlighting(data, sample, lines, work):
    tool = shutil.which("kate-syntax-highlighter")
    if not tool:
        return None
    # The definition and a theme that gives each of its formats a colour of its own, where the
    # library looks for them.
    home = os.path.join(work, "share", "org.kde.syntax-highlighting")
    os.makedirs(os.path.join(home, "syntax"))
    os.makedirs(os.path.join(home, "themes"))
    shutil.copy(os.path.join(data, "syntax", "slg.xml"), os.path.join(home, "syntax"))
    formats = {c: {"text-color": colour(i)} for i, c in enumerate(CLASSES)}
    names = {"time": "Time", "channel": "Channel", "note": "Note", "keyword": "Keyword",
             "section": "Section", "hex": "Hex", "text": "Text", "comment": "Comment",
             "number": "Number"}
    custom = {names[c]: formats[c] for c in CLASSES}
    theme = ('{"metadata": {"name": "Probe", "revision": 1},'
             ' "text-styles": {"Normal": {"text-color": "#ffffff"}},'
             ' "custom-styles": {"SLG": %s}}' % str(custom).replace("'", '"'))
    with open(os.path.join(home, "themes", "probe.theme"), "w") as f:
        f.write(theme)
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "share"), QT_QPA_PLATFORM="offscreen")
    # Found by the file's name, as the editors find it; loaded without a word of complaint.
    run = subprocess.run([tool, "-t", "Probe", "-f", "html", sample], env=env,
                         capture_output=True, text=True)
    failures = []
    if run.returncode != 0:
        return ["kate-syntax-highlighter failed: " + run.stderr]
    warnings = [l for l in run.stderr.splitlines() if l.strip()]
    if warnings:
        failures.append("warnings while loading the definition:\n" + "\n".join(warnings))
    if 'Definition (SLG)' not in run.stdout:
        failures.append("the sample was not highlighted as SLG")
    body = run.stdout.split("<pre>", 1)[1].split("</pre>", 1)[0].lstrip("\n")
    by_colour = {colour(i): c for i, c in enumerate(CLASSES)}
    classes, current = [], []
    for part in re.split(r"(<span style=\"[^\"]*\">.*?</span>)", body):
        match = re.match(r"<span style=\"([^\"]*)\">(.*?)</span>$", part, re.S)
        cls, text = None, part
        if match:
            found = re.search(r"color:(#[0-9a-f]{6})", match.group(1))
            cls = by_colour.get(found.group(1)) if found else None
            text = match.group(2)
        for ch in html.unescape(re.sub(r"<[^>]*>", "", text)):
            if ch == "\n":
                classes.append(current)
                current = []
            else:
                current.append(cls)
    classes.append(current)
    return failures + compare(lines, classes)


# ---------------------------------------------------------------- Vim

VIM_PROBE = r"""
let s:out = [&filetype]
for s:lnum in range(1, line('$'))
  let s:row = []
  for s:col in range(1, strlen(getline(s:lnum)))
    call add(s:row, synIDattr(synID(s:lnum, s:col, 1), 'name'))
  endfor
  call add(s:out, join(s:row, ' '))
endfor
call writefile(s:out, $PROBE_OUT)
qall!
"""

VIM_TABS = r"""
set expandtab softtabstop=4 shiftwidth=4
edit $PROBE_FILE
execute "normal! Gox\<Tab>y"
call writefile([&filetype, getline('$')], $PROBE_OUT)
qall!
"""


def vim(data, sample, lines, work):
    tool = shutil.which("vim")
    if not tool:
        return None
    out = os.path.join(work, "out")
    base = [tool, "-u", "NONE", "-i", "NONE", "-N", "-es", "--cmd",
            "set rtp^=" + os.path.join(data, "vim"), "--cmd", "filetype plugin on",
            "--cmd", "syntax on"]

    def run(script, *files, **env):
        path = os.path.join(work, "probe.vim")
        with open(path, "w") as f:
            f.write(script)
        subprocess.run(base + ["-S", path] + list(files), env=dict(os.environ, PROBE_OUT=out,
                                                                     **env),
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        with open(out) as f:
            return f.read().split("\n")

    failures = []
    result = run(VIM_PROBE, sample)
    if result[0] != "slg":
        failures.append("*.slg has the file type %r" % result[0])
    prefix = {"slg" + n.capitalize(): n for n in CLASSES}
    prefix["slgData"] = None
    classes = [[prefix.get(n) for n in row.split(" ")] if row else []
               for row in result[1:len(lines) + 1]]
    failures += compare(lines, classes)
    # A .txt that is an SLG document is one; the Tab key types a tab where spaces are the rule.
    text = os.path.join(work, "song.txt")
    shutil.copy(sample, text)
    filetype, last = run(VIM_TABS, PROBE_FILE=text)[:2]
    if filetype != "slg":
        failures.append("an SLG document named .txt has the file type %r" % filetype)
    if last != "x\ty":
        failures.append("the Tab key typed %r, not a tab" % last)
    return failures


# ---------------------------------------------------------------- GtkSourceView 5

GTK_PROBE = r"""
import json, sys
import gi
gi.require_version("GtkSource", "5")
from gi.repository import GtkSource

specs, schemes, sample = sys.argv[1:4]
colours = json.loads(sys.argv[4])
languages = GtkSource.LanguageManager.new()
languages.set_search_path([specs] + languages.get_search_path())
language = languages.guess_language(sample, None)
found = language.get_id() if language else None
styles = GtkSource.StyleSchemeManager.new()
styles.set_search_path([schemes])
buffer = GtkSource.Buffer.new_with_language(languages.get_language("slg"))
buffer.set_style_scheme(styles.get_scheme("probe"))
with open(sample, encoding="utf-8") as f:
    buffer.set_text(f.read(), -1)
start, end = buffer.get_bounds()
buffer.ensure_highlight(start, end)
rows = []
for line in range(buffer.get_line_count()):
    ok, it = buffer.get_iter_at_line(line)
    row = []
    while not it.ends_line():
        cls = None
        for tag in it.get_tags():
            if tag.props.foreground_set:
                rgba = tag.props.foreground_rgba
                key = "#%02x%02x%02x" % tuple(round(v * 255) for v in (rgba.red, rgba.green, rgba.blue))
                cls = colours.get(key, cls)
        row.append(cls)
        it.forward_char()
    rows.append(row)
print(json.dumps({"language": found, "rows": rows}))
"""


def gtksourceview(data, sample, lines, work):
    python = "/usr/bin/python3"
    probe = subprocess.run([python, "-c", "import gi; gi.require_version('GtkSource', '5')"],
                           capture_output=True)
    lint = shutil.which("xmllint")
    rng = "/usr/share/gtksourceview-5/language-specs/language2.rng"
    if probe.returncode != 0 or not lint or not os.path.exists(rng):
        return None
    failures = []
    lang = os.path.join(data, "gtksourceview", "slg.lang")
    # The schema GtkSourceView's language files are written to.
    check = subprocess.run([lint, "--noout", "--relaxng", rng, lang], capture_output=True,
                           text=True)
    if check.returncode != 0:
        failures.append("slg.lang does not follow language2.rng:\n" + check.stderr)
    schemes = os.path.join(work, "schemes")
    os.makedirs(schemes)
    with open(os.path.join(schemes, "probe.xml"), "w") as f:
        f.write('<?xml version="1.0"?>\n<style-scheme id="probe" name="Probe" version="1.0">\n')
        for i, c in enumerate(CLASSES):
            f.write('  <style name="slg:%s" foreground="%s"/>\n' % (c, colour(i)))
        f.write("</style-scheme>\n")
    import json
    run = subprocess.run([python, "-c", GTK_PROBE, os.path.dirname(lang), schemes, sample,
                          json.dumps({colour(i): c for i, c in enumerate(CLASSES)})],
                         capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        return failures + ["GtkSourceView failed: " + run.stderr]
    warnings = [l for l in run.stderr.splitlines() if l.strip()]
    if warnings:
        failures.append("warnings while loading the language:\n" + "\n".join(warnings))
    result = json.loads(run.stdout)
    if result["language"] != "slg":
        failures.append("*.slg is taken for %r" % result["language"])
    return failures + compare(lines, result["rows"])


def main():
    tool, data, sample = sys.argv[1:4]
    with open(sample, encoding="utf-8") as f:
        lines = f.read().split("\n")
    with tempfile.TemporaryDirectory() as work:
        failures = {"ksyntaxhighlighting": ksyntaxhighlighting, "vim": vim,
                    "gtksourceview": gtksourceview}[tool](data, sample, lines, work)
    if failures is None:
        print("skipped: the tool of %s is not installed" % tool)
        return SKIP
    for failure in failures:
        print(failure)
    if not failures:
        print("%s: the definition loads and highlights the sample as intended (%d tokens)"
              % (tool, len(EXPECTED)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
