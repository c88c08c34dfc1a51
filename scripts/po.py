"""Reads and writes the gettext catalogues of po/ (the subset translators'
tools write: comments, flags, msgid and msgstr with continued strings; no
plural forms or contexts, which these catalogues do not use).

A translation is current when its entry is there, not marked fuzzy and not
empty: a changed English text finds no entry, and msgmerge keeps the old one
as fuzzy, so either way it counts as missing.
"""
import re

ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}
HEADER = (
    "Project-Id-Version: frostmark\n"
    "PO-Revision-Date: 2027-01-04 12:00+0000\n"
    "Last-Translator: Frostmark-MU maintainers <maintainers@frostmark.invalid>\n"
    "Language-Team: Russian <maintainers@frostmark.invalid>\n"
    "Language: {language}\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=UTF-8\n"
    "Content-Transfer-Encoding: 8bit\n"
    "Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && "
    "n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n"
)


class PoError(Exception):
    pass


def _unquote(text: str, where: str) -> str:
    match = re.fullmatch(r'"((?:[^"\\]|\\.)*)"', text.strip())
    if not match:
        raise PoError(f"{where}: not a quoted string: {text.strip()}")

    def escape(m):
        if m.group(1) not in ESCAPES:
            raise PoError(f"{where}: unknown escape \\{m.group(1)}")
        return ESCAPES[m.group(1)]

    return re.sub(r"\\(.)", escape, match.group(1))


def read(path: str) -> dict:
    """The current translations of path: {msgid: msgstr}, header left out."""
    entries, entry, field, fuzzy = {}, {}, None, False

    def finish():
        nonlocal entry, field, fuzzy
        if "msgid" in entry:
            if "msgstr" not in entry:
                raise PoError(f"{path}: msgid without msgstr: {entry['msgid'][:60]}")
            if entry["msgid"] in entries:
                raise PoError(f"{path}: msgid twice: {entry['msgid'][:60]}")
            if entry["msgid"] and entry["msgstr"] and not fuzzy:
                entries[entry["msgid"]] = entry["msgstr"]
            elif entry["msgid"]:
                entries.setdefault(entry["msgid"], None)
        entry, field, fuzzy = {}, None, False

    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            where = f"{path}:{number}"
            line = line.rstrip("\n")
            if not line.strip():
                finish()
            elif line.startswith("#~"):
                continue  # obsolete entries count as none
            elif line.startswith("#,"):
                if field:
                    finish()
                fuzzy = "fuzzy" in [flag.strip() for flag in line[2:].split(",")]
            elif line.startswith("#"):
                if field:
                    finish()
            elif line.startswith(("msgid ", "msgstr ")):
                name, value = line.split(" ", 1)
                if name == "msgid" and field:
                    finish()
                entry[name] = _unquote(value, where)
                field = name
            elif line.startswith('"') and field:
                entry[field] += _unquote(line, where)
            else:
                raise PoError(f"{where}: not a catalogue line: {line}")
    finish()
    return {k: v for k, v in entries.items() if v is not None}


def entry_ids(path: str) -> set:
    """Every msgid of path, translated or not (the header's empty one left out)."""
    ids = set()
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for block in re.split(r"\n\s*\n", text):
        lines = [l for l in block.splitlines() if not l.startswith("#")]
        msgid, in_id = "", False
        for line in lines:
            if line.startswith("msgid "):
                msgid, in_id = _unquote(line[6:], path), True
            elif line.startswith("msgstr"):
                in_id = False
            elif in_id and line.startswith('"'):
                msgid += _unquote(line, path)
        if msgid:
            ids.add(msgid)
    return ids


def _quote(text: str, width: int = 76) -> str:
    """text as a PO string, wrapped at spaces the way gettext's tools wrap."""
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    if len(escaped) + 9 <= width:
        return f'"{escaped}"'
    chunks, line = [], ""
    for word in re.findall(r"[^ ]* *", escaped):
        if line and len(line) + len(word) > width - 2:
            chunks.append(line)
            line = ""
        line += word
    if line:
        chunks.append(line)
    return '""\n' + "\n".join(f'"{c}"' for c in chunks)


def write(path: str, language: str, title: str, entries) -> None:
    """Writes entries [(msgid, msgstr, comment)] as a catalogue of language;
    an empty msgstr is an entry still to translate."""
    with open(path, "w", encoding="utf-8") as f:
        f.write(f"# {title}\n")
        f.write('msgid ""\nmsgstr ""\n')
        for line in HEADER.format(language=language).splitlines():
            f.write(_quote(line + "\n", width=10**6) + "\n")
        for msgid, msgstr, comment in entries:
            f.write("\n")
            if comment:
                f.write(f"#. {comment}\n")
            f.write(f"msgid {_quote(msgid)}\nmsgstr {_quote(msgstr or '')}\n")
