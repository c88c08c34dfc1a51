#!/usr/bin/env python3
"""Makes the manuals from the one source of the user guide, docs/user-guide.md.
Its parts that only one platform has stand between "<!-- linux -->" or
"<!-- windows -->" and "<!-- end -->" (each marker on a line of its own); each
manual takes the rest and its own platform's parts.

    make-manual.py SOURCE BUILD STAGE
        The Windows manual, STAGE/manual.html and STAGE/manual-ru.html: the
        guide (in Russian paragraph by paragraph from po/ru/user-guide.po),
        then the reference of the three programs, which frostmark-manpage.exe
        of the cross build BUILD writes from the texts their --help prints
        (run under wine; its Russian from po/ru/reference.po).
    make-manual.py --linux SOURCE OUTDIR
        The Linux manual, OUTDIR/manual.html and OUTDIR/manual.md (the guide's
        Markdown with Linux's parts): the man pages' long form.
    make-manual.py --guide windows|linux en|ru SOURCE
        The guide alone as HTML on stdout, for the tests.
    make-manual.py --check-translation SOURCE
        Names each text of the Windows guide without a current Russian and
        each entry of po/ru/user-guide.po no text uses; fails if there is one.
    make-manual.py --pot SOURCE
        The catalogue's template on stdout: every text to translate.

A text with no Russian is named on stderr and left in English. The Markdown is
the small part of it the guide uses: headings, paragraphs, lists (- and 1.),
tables, fenced code, `code`, **strong** and [links](target). A link to another
guide (a .md file) becomes its text, as the manuals carry only this guide.
"""
import html
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import po  # noqa: E402

PROGRAMS = ("frostmark", "frostmark-cli", "frostmark-demo")
PLATFORMS = ("linux", "windows")
GUIDE = os.path.join("docs", "user-guide.md")
CATALOGUE = os.path.join("po", "ru", "user-guide.po")
STYLE = """body{font-family:Segoe UI,Arial,sans-serif;max-width:52em;margin:2em auto;padding:0 1em;
line-height:1.45;color:#1b1b1b}h1,h2{color:#14468c}h2{border-bottom:1px solid #d6eafa}
pre{background:#f4f8fc;padding:.6em;overflow-x:auto}code{font-family:Consolas,monospace}
dt{margin-top:.5em}nav{float:right}.version{color:#666}
table{border-collapse:collapse}td,th{border:1px solid #d6eafa;padding:.3em .5em;text-align:left}"""
TEXTS = {
    "en": ("Frostmark-MU manual", "Reference", "Русский", "manual-ru.html",
           "The command-line reference, as --help prints it."),
    "ru": ("Руководство Frostmark-MU", "Справочник", "English", "manual.html",
           "Справочник по командной строке; --help выводит его на английском."),
}


class ManualError(Exception):
    pass


def platform_text(text: str, platform: str, where: str = GUIDE) -> str:
    """text with the other platform's parts and every marker left out."""
    out, inside = [], None
    for number, line in enumerate(text.splitlines(), 1):
        marker = re.fullmatch(r"<!-- *([a-z-]+) *-->", line.strip())
        name = marker.group(1) if marker else None
        if name in PLATFORMS:
            if inside:
                raise ManualError(f"{where}:{number}: <!-- {name} --> inside <!-- {inside} -->")
            inside = name
        elif name == "end":
            if not inside:
                raise ManualError(f"{where}:{number}: <!-- end --> without a platform")
            inside = None
        elif line.lstrip().startswith("<!--"):
            if not line.rstrip().endswith("-->"):
                raise ManualError(f"{where}:{number}: a comment must stand on one line")
            continue  # other comments (a generated block's bounds) are no text
        elif inside in (None, platform):
            out.append(line)
    if inside:
        raise ManualError(f"{where}: <!-- {inside} --> is never ended")
    return "\n".join(out) + "\n"


def blocks(text: str):
    """The Markdown as blocks: ("h", level, title), ("p", text), ("ul"|"ol",
    [item]), ("table", [[cell]]), ("pre", code). A paragraph's or an item's
    lines are joined by spaces: that is the text a translation is for."""
    out, paragraph, items, kind = [], [], [], None

    def flush():
        nonlocal paragraph, items, kind
        if paragraph:
            out.append(("p", " ".join(paragraph)))
        if items:
            out.append((kind, [" ".join(i) for i in items]))
        paragraph, items, kind = [], [], None

    lines = iter(text.splitlines())
    for line in lines:
        if line.startswith("```"):
            flush()
            code = []
            for code_line in lines:
                if code_line.startswith("```"):
                    break
                code.append(code_line)
            out.append(("pre", "\n".join(code)))
        elif line.startswith("|"):
            flush()
            rows, after = [line], ""
            for table_line in lines:
                if not table_line.startswith("|"):
                    after = table_line
                    break
                rows.append(table_line)
            out.append(("table", [[c.strip() for c in row.strip().strip("|").split("|")]
                                  for row in rows if not re.fullmatch(r"[|\-: ]+", row)]))
            if after.strip():
                paragraph.append(after.strip())
        elif re.match(r"#{1,3} ", line):
            flush()
            level = len(line) - len(line.lstrip("#"))
            out.append(("h", level, line[level + 1:].strip()))
        elif not line.strip():
            flush()
        elif re.match(r"(- |\d+\. )", line):
            if paragraph:
                flush()
            if kind and kind != ("ul" if line.startswith("- ") else "ol"):
                flush()
            kind = "ul" if line.startswith("- ") else "ol"
            items.append([line.split(" ", 1)[1].strip()])
        elif items and line.startswith(" "):
            items[-1].append(line.strip())
        else:
            paragraph.append(line.strip())
    flush()
    return out


def texts_of(parsed):
    """The texts to translate, in order: headings, paragraphs, items, cells."""
    for block in parsed:
        if block[0] == "h":
            yield block[2]
        elif block[0] == "p":
            yield block[1]
        elif block[0] in ("ul", "ol"):
            yield from block[1]
        elif block[0] == "table":
            yield from (cell for row in block[1] for cell in row if cell)


def anchor(title: str) -> str:
    """A heading's anchor as GitHub writes it, so that the guides' links hold
    on GitHub and in the manuals alike."""
    return re.sub(r"[^\w\- ]", "", title.lower().replace("`", "")).replace(" ", "-")


def inline(text: str) -> str:
    parts = re.split(r"(`[^`]*`)", text)
    out = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) > 1:
            out.append("<code>" + html.escape(part[1:-1]) + "</code>")
            continue
        part = html.escape(part, quote=False)
        part = re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", part)
        part = re.sub(r"\[([^\]]+)\]\(([^)#]+\.md)(#[^)]*)?\)", r"\1", part)
        part = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r'<a href="\2">\1</a>', part)
        out.append(part)
    return "".join(out)


def render(parsed, translate) -> str:
    """HTML of the blocks, each text through translate; a heading keeps the
    anchor of its English title, which the links name."""
    out = []
    for block in parsed:
        kind = block[0]
        if kind == "h":
            level, title = block[1], block[2]
            out.append(f'<h{level} id="{anchor(title)}">{inline(translate(title))}</h{level}>')
        elif kind == "p":
            out.append("<p>" + inline(translate(block[1])) + "</p>")
        elif kind in ("ul", "ol"):
            out.append(f"<{kind}>" + "".join(f"<li>{inline(translate(i))}</li>" for i in block[1])
                       + f"</{kind}>")
        elif kind == "table":
            out.append("<table>" + "".join(
                "<tr>" + "".join(f"<{tag}>{inline(translate(c) if c else c)}</{tag}>" for c in row)
                + "</tr>" for tag, row in (("th" if i == 0 else "td", r)
                                           for i, r in enumerate(block[1]))) + "</table>")
        elif kind == "pre":
            out.append("<pre><code>" + html.escape(block[1]) + "</code></pre>")
    return "\n".join(out)


class Russian:
    """The Russian of the guide's texts, naming those without one."""

    def __init__(self, source: str):
        self.texts = po.read(os.path.join(source, CATALOGUE))
        self.missing = []

    def __call__(self, english: str) -> str:
        if english in self.texts:
            return self.texts[english]
        self.missing.append(english)
        return english


def read_guide(source: str, platform: str):
    with open(os.path.join(source, GUIDE), encoding="utf-8") as f:
        return blocks(platform_text(f.read(), platform))


def guide_html(source: str, platform: str, language: str, warn=True) -> str:
    parsed = read_guide(source, platform)
    if language == "en":
        return render(parsed, lambda text: text)
    russian = Russian(source)
    body = render(parsed, russian)
    if warn:
        for text in russian.missing:
            print(f"make-manual: no Russian text for: {text}", file=sys.stderr)
    return body


def page(language: str, title: str, body: str, nav: str = "") -> str:
    return (f'<!DOCTYPE html>\n<html lang="{language}">\n<head><meta charset="utf-8">'
            f"<title>{title}</title><style>{STYLE}</style></head>\n<body>\n{nav}{body}\n"
            "</body>\n</html>\n")


def windows_manual(source: str, build: str, stage: str) -> None:
    generator = os.path.join(build, "packaging", "frostmark-manpage.exe")

    def reference(language: str) -> str:
        sections = []
        for program in PROGRAMS:
            run = subprocess.run([os.path.join(source, "scripts", "wine-run"), generator, "--html",
                                  program] + (["ru"] if language == "ru" else []),
                                 check=True, stdout=subprocess.PIPE)
            sections.append(run.stdout.decode("utf-8").replace("\r\n", "\n"))
        return "".join(sections)

    for language, name in (("en", "manual.html"), ("ru", "manual-ru.html")):
        title, heading, other, other_file, note = TEXTS[language]
        nav = (f'<nav><a href="{other_file}" hreflang="{"ru" if language == "en" else "en"}">'
               f"{other}</a></nav>\n")
        body = (f"{guide_html(source, 'windows', language)}\n"
                f'<h1 id="reference">{heading}</h1>\n<p>{html.escape(note)}</p>\n'
                f"{reference(language).rstrip()}")
        with open(os.path.join(stage, name), "w", encoding="utf-8", newline="\r\n") as f:
            f.write(page(language, title, body, nav))


def linux_manual(source: str, outdir: str) -> None:
    with open(os.path.join(source, GUIDE), encoding="utf-8") as f:
        markdown = platform_text(f.read(), "linux")
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, "manual.md"), "w", encoding="utf-8") as f:
        f.write(re.sub(r"\n{3,}", "\n\n", markdown))
    with open(os.path.join(outdir, "manual.html"), "w", encoding="utf-8") as f:
        f.write(page("en", TEXTS["en"][0], guide_html(source, "linux", "en")))


def check_translation(source: str) -> int:
    used = list(texts_of(read_guide(source, "windows")))
    catalogue = os.path.join(source, CATALOGUE)
    current = po.read(catalogue)
    failures = 0
    for text in dict.fromkeys(used):
        if text not in current:
            print(f"make-manual: no current Russian in {CATALOGUE} for: {text}")
            failures += 1
    for msgid in sorted(po.entry_ids(catalogue) - set(used)):
        print(f"make-manual: {CATALOGUE} translates a text the guide no longer has: {msgid}")
        failures += 1
    return 1 if failures else 0


def pot(source: str) -> None:
    sys.stdout.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n')
    for text in dict.fromkeys(texts_of(read_guide(source, "windows"))):
        sys.stdout.write(f"\nmsgid {po._quote(text)}\nmsgstr \"\"\n")


def main() -> int:
    args = sys.argv[1:]
    try:
        if args[:1] == ["--linux"] and len(args) == 3:
            linux_manual(args[1], args[2])
        elif args[:1] == ["--guide"] and len(args) == 4 and args[1] in PLATFORMS \
                and args[2] in ("en", "ru"):
            sys.stdout.write(page(args[2], TEXTS[args[2]][0], guide_html(args[3], args[1], args[2])))
        elif args[:1] == ["--check-translation"] and len(args) == 2:
            return check_translation(args[1])
        elif args[:1] == ["--pot"] and len(args) == 2:
            pot(args[1])
        elif len(args) == 3 and not args[0].startswith("-"):
            windows_manual(*args)
        else:
            print(__doc__.split("\n\n")[1], file=sys.stderr)
            return 64
    except (ManualError, po.PoError) as error:
        print(f"make-manual: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
