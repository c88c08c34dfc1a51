#!/usr/bin/env python3
"""Makes the manual the Windows installers install, in English and Russian:
STAGE/manual.html and STAGE/manual-ru.html. Each is the user guide (English:
README.md's part for users, up to "# For developers"; Russian:
packaging/windows/guide-ru.md, its translation) followed by the reference of
the three programs, which frostmark-manpage.exe of the cross build writes from
the texts their --help prints (run under wine), in Russian from
packaging/ReferenceRu.cpp: a text with no Russian yet is named on stderr and
left in English.

    make-manual.py SOURCE BUILD STAGE

The Markdown is the small part of it README uses: headings, paragraphs, lists
(- and 1.), tables, fenced code, `code`, **strong** and [links](target).
"""
import html
import os
import re
import subprocess
import sys

PROGRAMS = ("frostmark", "frostmark-cli", "frostmark-demo")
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


def inline(text: str) -> str:
    parts = re.split(r"(`[^`]*`)", text)
    out = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) > 1:
            out.append("<code>" + html.escape(part[1:-1]) + "</code>")
            continue
        part = html.escape(part, quote=False)
        part = re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", part)
        part = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r'<a href="\2">\1</a>', part)
        out.append(part)
    return "".join(out)


def markdown(text: str) -> str:
    out, paragraph, items, kind = [], [], [], None

    def flush():
        nonlocal paragraph, items, kind
        if paragraph:
            out.append("<p>" + inline(" ".join(paragraph)) + "</p>")
        if items:
            out.append(f"<{kind}>" + "".join(f"<li>{inline(' '.join(i))}</li>" for i in items)
                       + f"</{kind}>")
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
            out.append("<pre><code>" + html.escape("\n".join(code)) + "</code></pre>")
        elif line.startswith("|"):
            flush()
            rows, after = [line], ""
            for table_line in lines:
                if not table_line.startswith("|"):
                    after = table_line
                    break
                rows.append(table_line)
            cells = [[c.strip() for c in row.strip().strip("|").split("|")] for row in rows
                     if not re.fullmatch(r"[|\-: ]+", row)]
            out.append("<table>" + "".join(
                "<tr>" + "".join(f"<{tag}>{inline(c)}</{tag}>" for c in row) + "</tr>"
                for tag, row in (("th" if i == 0 else "td", r) for i, r in enumerate(cells)))
                + "</table>")
            if after.strip():
                paragraph.append(after.strip())
        elif re.match(r"#{1,3} ", line):
            flush()
            level = len(line) - len(line.lstrip("#"))
            title = line[level + 1:]
            anchor = re.sub(r"[^a-z0-9а-яё]+", "-", title.lower()).strip("-")
            out.append(f'<h{level} id="{anchor}">{inline(title)}</h{level}>')
        elif not line.strip():
            flush()
        elif re.match(r"(- |\d+\. )", line):
            if paragraph:
                flush()
            kind = "ul" if line.startswith("- ") else "ol"
            items.append([line.split(" ", 1)[1]])
        elif items and line.startswith(" "):
            items[-1].append(line.strip())
        else:
            paragraph.append(line.strip())
    flush()
    return "\n".join(out)


def main() -> None:
    source, build, stage = sys.argv[1:4]
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    guides = {
        "en": readme.split("\n# For developers", 1)[0],
        "ru": open(os.path.join(source, "packaging/windows/guide-ru.md"), encoding="utf-8").read(),
    }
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
        page = (f'<!DOCTYPE html>\n<html lang="{language}">\n<head><meta charset="utf-8">'
                f"<title>{title}</title><style>{STYLE}</style></head>\n<body>\n"
                f'<nav><a href="{other_file}" hreflang="{"ru" if language == "en" else "en"}">'
                f"{other}</a></nav>\n{markdown(guides[language])}\n"
                f'<h1 id="reference">{heading}</h1>\n<p>{html.escape(note)}</p>\n{reference(language)}'
                "</body>\n</html>\n")
        with open(os.path.join(stage, name), "w", encoding="utf-8", newline="\r\n") as f:
            f.write(page)


if __name__ == "__main__":
    main()
