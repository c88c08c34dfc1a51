#!/usr/bin/env python3
"""The layering check: every #include of the product names a header of its own
library or of one its CMake target builds on.

  scripts/check-layering.py LAYERING.json SOURCE-DIR BUILD-DIR

LAYERING.json is what cmake/Layering.cmake writes at configure time: each
product target's folder, sources and links. A file belongs to the target that
lists it (a header: the target that lists the source of the same name, else the
targets with sources in its folder). A target may include the headers of the
targets it links, and of what those pass on to their users (PUBLIC and
INTERFACE links; PRIVATE ones stay theirs). Prints each include that breaks
this, with the link it would need, and exits 1 when there is any.
"""
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_SUFFIXES = (".c", ".cpp", ".h")


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 64
    targets = json.load(open(sys.argv[1], encoding="utf-8"))
    root = os.path.realpath(sys.argv[2])
    build = os.path.realpath(sys.argv[3])

    # Which targets own each file: by its path, then (headers) by stem and by folder.
    by_path, by_stem, by_folder = {}, {}, {}
    for name, target in targets.items():
        for source in target["sources"]:
            if "$<" in source:
                continue
            path = os.path.realpath(os.path.join(root, target["folder"], source))
            if not path.startswith(root + os.sep) or path.startswith(build + os.sep):
                continue  # generated files of the build folder
            rel = os.path.relpath(path, root)
            by_path.setdefault(rel, set()).add(name)
            by_stem.setdefault(os.path.splitext(rel)[0], set()).add(name)
            by_folder.setdefault(os.path.dirname(rel), set()).add(name)

    def owners(rel):
        return (by_path.get(rel) or by_stem.get(os.path.splitext(rel)[0])
                or by_folder.get(os.path.dirname(rel)) or set())

    def usable(name):
        """The targets whose headers name may include: itself, what it links,
        and what those pass on."""
        seen = {name}
        todo = [l for l in targets[name]["links"] if l in targets]
        while todo:
            dep = todo.pop()
            if dep in seen:
                continue
            seen.add(dep)
            todo += [l for l in targets[dep]["interface"] if l in targets]
        return seen

    allowed = {name: usable(name) for name in targets}
    folders = sorted({os.path.dirname(p) for p in by_path})
    problems = []
    for folder in folders:
        for entry in sorted(os.listdir(os.path.join(root, folder))):
            rel = os.path.join(folder, entry)
            if not entry.endswith(SOURCE_SUFFIXES) or not os.path.isfile(os.path.join(root, rel)):
                continue
            mine = owners(rel)
            if not mine:
                continue
            text = open(os.path.join(root, rel), encoding="utf-8", errors="replace").read()
            for match in INCLUDE.finditer(text):
                header = match.group(1)
                beside = os.path.normpath(os.path.join(folder, header))
                target_rel = beside if os.path.isfile(os.path.join(root, beside)) else os.path.normpath(header)
                if not os.path.isfile(os.path.join(root, target_rel)):
                    continue  # generated, or a system header in quotes
                theirs = owners(target_rel)
                if not theirs:
                    problems.append(f"{rel}: includes {header}, which no library of the product holds")
                    continue
                if not any(theirs & allowed[m] for m in mine):
                    line = text.count("\n", 0, match.start()) + 1
                    problems.append(f"{rel}:{line}: includes {header} of {', '.join(sorted(theirs))}, "
                                    f"which {', '.join(sorted(mine))} does not link")
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layering: {len(problems)} include(s) across the layers; link the library "
              "in the includer's CMakeLists.txt if it really builds on it, or move the code",
              file=sys.stderr)
        return 1
    print(f"check-layering: {len(folders)} folders, every include within its library's links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
