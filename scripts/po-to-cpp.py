#!/usr/bin/env python3
"""Compiles a gettext catalogue into the C++ table of the help reference's
translation (fm::RussianReferenceText, packaging/ReferenceRu.h), so that
frostmark-manpage, run under wine for the Windows manual, needs no file
beside it. A fuzzy or empty entry is left out: the program then names its
English text as one without a translation.

    po-to-cpp.py CATALOGUE.po OUTPUT.cpp
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import po  # noqa: E402


def literal(text: str) -> str:
    out = []
    for char in text:
        if char in '"\\':
            out.append("\\" + char)
        elif char == "\n":
            out.append("\\n")
        elif ord(char) < 0x20:
            out.append(f"\\{ord(char):03o}")
        else:
            out.append(char)
    return '"' + "".join(out) + '"'


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 64
    catalogue, output = sys.argv[1:]
    try:
        texts = po.read(catalogue)
    except (OSError, po.PoError) as error:
        print(f"po-to-cpp: {error}", file=sys.stderr)
        return 1
    rows = "".join(f"      {{{literal(k)},\n       {literal(v)}}},\n" for k, v in sorted(texts.items()))
    source = f"""// Made by scripts/po-to-cpp.py from {os.path.basename(catalogue)} at build time.
#include <map>
#include <string>

#include "packaging/ReferenceRu.h"

namespace fm {{
namespace {{

const std::map<std::string, const char*>& Texts() {{
  static const std::map<std::string, const char*> texts{{
{rows}  }};
  return texts;
}}

}}  // namespace

const char* RussianReferenceText(const std::string& english) {{
  const auto found = Texts().find(english);
  return found == Texts().end() ? nullptr : found->second;
}}

}}  // namespace fm
"""
    # Written only when changed, so that an unchanged catalogue rebuilds nothing.
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == source:
                return 0
    except OSError:
        pass
    with open(output, "w", encoding="utf-8") as f:
        f.write(source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
