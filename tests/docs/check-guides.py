#!/usr/bin/env python3
"""Checks of the guides and the manuals made from them.

    check-guides.py platform linux|windows FILE...
        A manual (HTML, Markdown, .gz of either) names nothing only the other
        platform has, and each of its "#anchor" links finds its target.
    check-guides.py guide linux|windows SOURCE
        The same of the guide as make-manual.py renders it for that platform
        (Windows: in English and in Russian), without the programs' reference.
    check-guides.py links SOURCE
        Every link of README.md and docs/*.md ([text](file#anchor)) and every
        guide or section they name finds its file and heading.
    check-guides.py stale SOURCE
        A changed English paragraph, a fuzzy entry and an entry no paragraph
        uses are each named by make-manual.py --check-translation, and a
        fuzzy entry of the reference's catalogue is left out of the program.
"""
import gzip
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

# What only one platform has: its package tools, folders, device rules, file
# managers, installers and menus.
ONLY = {
    "linux": [r"\bapt\b", r"\bapt-get\b", r"udev", r"lsusb", r"~/\.", r"/usr/", r"/etc/", r"\bsudo\b",
              r"Dolphin", r"Nemo", r"plugdev", r"XDG_", r"\.deb\b", r"\bman frostmark"],
    "windows": [r"%APPDATA%", r"%LOCALAPPDATA%", r"%ProgramData%", r"C:\\", r"msiexec", r"\.exe\b",
                r"\.msi\b", r"Start menu", r"File Explorer", r"command prompt"],
}
OTHER = {"linux": "windows", "windows": "linux"}


def read_text(path: str) -> str:
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="utf-8") as f:
        return f.read()


def check_platform(platform: str, files) -> int:
    failures = 0
    for path in files:
        text = read_text(path)
        shown = html.unescape(re.sub(r"<[^>]+>", " ", text)) if "<html" in text else text
        for pattern in ONLY[OTHER[platform]]:
            for match in re.finditer(pattern, shown, re.IGNORECASE):
                line = shown[shown.rfind("\n", 0, match.start()) + 1:shown.find("\n", match.end())]
                print(f"{path}: the {platform} manual names {OTHER[platform]}'s "
                      f"{match.group(0)!r}: {line.strip()[:160]}")
                failures += 1
        if "<html" in text:
            ids = set(re.findall(r'\sid="([^"]+)"', text))
            for target in re.findall(r'href="#([^"]*)"', text):
                if target not in ids:
                    print(f"{path}: a link to #{target}, which is not there")
                    failures += 1
    return failures


def check_guide(platform: str, source: str) -> int:
    failures = 0
    scratch = tempfile.mkdtemp()
    try:
        files = []
        for language in ("en", "ru") if platform == "windows" else ("en",):
            path = os.path.join(scratch, f"{platform}-{language}.html")
            with open(path, "w", encoding="utf-8") as f:
                subprocess.run([sys.executable, os.path.join(source, "scripts", "make-manual.py"),
                                "--guide", platform, language, source], stdout=f, check=True)
            files.append(path)
        failures = check_platform(platform, files)
    finally:
        shutil.rmtree(scratch)
    return failures


def anchor(title: str) -> str:
    """GitHub's anchor of a heading (make-manual.py writes the same)."""
    return re.sub(r"[^\w\- ]", "", title.lower().replace("`", "")).replace(" ", "-")


def headings(path: str):
    titles, anchors, fenced = [], set(), False
    for line in read_text(path).splitlines():
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and re.match(r"#{1,6} ", line):
            title = line.lstrip("#").strip()
            titles.append(title)
            base, n = anchor(title), 0
            while (base if n == 0 else f"{base}-{n}") in anchors:
                n += 1
            anchors.add(base if n == 0 else f"{base}-{n}")
    return titles, anchors


def check_links(source: str) -> int:
    guides = [os.path.join(source, "README.md")] + sorted(
        os.path.join(source, "docs", name) for name in os.listdir(os.path.join(source, "docs"))
        if name.endswith(".md"))
    known = {os.path.realpath(g): headings(g) for g in guides}
    every_title = {t for titles, _ in known.values() for t in titles}
    failures = 0
    for guide in guides:
        text = read_text(guide)
        text_no_fence = re.sub(r"```.*?```", "", text, flags=re.S)
        text_no_code = re.sub(r"`[^`\n]*`", "", text_no_fence)
        name = os.path.relpath(guide, source)
        for label, target in re.findall(r"\[([^\]]*)\]\(([^)\s]+)\)", text_no_code):
            if re.match(r"[a-z]+:", target):
                continue  # no outside links are checked here
            path, _, fragment = target.partition("#")
            file = os.path.realpath(os.path.join(os.path.dirname(guide), path)) if path else \
                os.path.realpath(guide)
            if not os.path.exists(file):
                print(f"{name}: [{label}]({target}): no file {path}")
                failures += 1
            elif fragment:
                anchors = known[file][1] if file in known else headings(file)[1]
                if fragment not in anchors:
                    print(f"{name}: [{label}]({target}): {os.path.relpath(file, source)} "
                          f"has no section #{fragment}")
                    failures += 1
        # A guide or Markdown file named in the text, linked or not.
        for path in set(re.findall(r"(?<![\w/.(-])((?:docs/)?[\w.-]+\.md)\b(?!\.gz)", text_no_fence)):
            candidates = [os.path.join(source, path), os.path.join(os.path.dirname(guide), path)]
            if path != "README.md" and not any(os.path.exists(c) for c in candidates) \
                    and not os.path.exists(os.path.join(source, path.split("/")[-1])) \
                    and not any(os.path.exists(os.path.join(source, d, path))
                                for d in ("cms", "docs")):
                print(f"{name}: names {path}, which is not there")
                failures += 1
        # A section named in words: 'see "Title"', '"Title" above/below/in the ...'.
        for title in re.findall(r'[Ss]ee\s+"([^"]{4,80})"', text_no_code) + \
                re.findall(r'"([^"]{4,80})"\s+(?:above|below|in\s+the\s+\[)', text_no_code):
            title = " ".join(title.split())
            if title not in every_title:
                print(f"{name}: names the section \"{title}\", which no guide has")
                failures += 1
    return failures


def check_stale(source: str) -> int:
    """The translation checks catch what they are for, on a scratch copy."""
    failures = 0
    scratch = tempfile.mkdtemp()
    try:
        for part in ("docs", "po", "scripts"):
            shutil.copytree(os.path.join(source, part), os.path.join(scratch, part))
        guide = os.path.join(scratch, "docs", "user-guide.md")
        catalogue = os.path.join(scratch, "po", "ru", "user-guide.po")
        make_manual = [sys.executable, os.path.join(scratch, "scripts", "make-manual.py")]
        run = subprocess.run(make_manual + ["--check-translation", scratch],
                             stdout=subprocess.PIPE, text=True)
        if run.returncode != 0:
            print(f"the guide's translation is not current to start with:\n{run.stdout}")
            return 1
        text = read_text(guide)
        cases = [
            ("a changed paragraph", "guide",
             "Each start does one job and the program ends by itself.",
             "Each start does one job and the program then ends by itself.",
             ["no current Russian in po/ru/user-guide.po for: Each start does one job and the "
              "program then ends by itself.",
              "translates a text the guide no longer has: Each start does one job and the "
              "program ends by itself."]),
            ("a fuzzy entry", "po", 'msgid "Uninstall"', '#, fuzzy\nmsgid "Uninstall"',
             ["no current Russian in po/ru/user-guide.po for: Uninstall"]),
            ("an empty translation", "po", 'msgstr "Язык"', 'msgstr ""',
             ["no current Russian in po/ru/user-guide.po for: Language"]),
        ]
        po_text = read_text(catalogue)
        for name, where, old, new, expected in cases:
            if old not in (text if where == "guide" else po_text):
                print(f"{name}: the fixture's text {old!r} is gone; choose another")
                failures += 1
                continue
            with open(guide, "w", encoding="utf-8") as f:
                f.write(text.replace(old, new, 1) if where == "guide" else text)
            with open(catalogue, "w", encoding="utf-8") as f:
                f.write(po_text.replace(old, new, 1) if where == "po" else po_text)
            run = subprocess.run(make_manual + ["--check-translation", scratch],
                                 stdout=subprocess.PIPE, text=True)
            if run.returncode == 0:
                print(f"{name}: --check-translation passes")
                failures += 1
            for line in expected:
                if line not in run.stdout:
                    print(f"{name}: --check-translation does not say {line!r}:\n{run.stdout}")
                    failures += 1
        # The reference's catalogue: a fuzzy entry is no translation.
        reference = os.path.join(scratch, "po", "ru", "reference.po")
        ref_text = read_text(reference)
        with open(reference, "w", encoding="utf-8") as f:
            f.write(ref_text.replace('msgid "Options"', '#, fuzzy\nmsgid "Options"', 1))
        output = os.path.join(scratch, "ReferenceRu.cpp")
        subprocess.run([sys.executable, os.path.join(scratch, "scripts", "po-to-cpp.py"), reference,
                        output], check=True)
        compiled = read_text(output)
        if '{"Options",' in compiled or '{"Commands",' not in compiled:
            print("po-to-cpp.py: a fuzzy entry is compiled in, or a current one is not")
            failures += 1
    finally:
        shutil.rmtree(scratch)
    return failures


def main() -> int:
    args = sys.argv[1:]
    if len(args) >= 3 and args[0] == "platform" and args[1] in ONLY:
        failures = check_platform(args[1], args[2:])
    elif len(args) == 3 and args[0] == "guide" and args[1] in ONLY:
        failures = check_guide(args[1], args[2])
    elif len(args) == 2 and args[0] == "links":
        failures = check_links(args[1])
    elif len(args) == 2 and args[0] == "stale":
        failures = check_stale(args[1])
    else:
        print(__doc__, file=sys.stderr)
        return 64
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
