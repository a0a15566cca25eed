#!/usr/bin/env python3
"""Checks every #include of the plug-ins' and tools' sources against the layers' directions.

Usage: check_include_directions.py ROOT

Each folder may include its own files and those of the folders its rule names, nothing else;
portable folders include no platform header either. A rule for a file pattern takes precedence
over its folder's rule. Prints one line per wrong-way include, naming the file, the line and the
include, and exits with 1 if there is any; a source folder without a rule is an error too, so
that a new layer gets its directions when it is made.
"""
import fnmatch
import os
import re
import sys

# Where the rules apply: every source below these folders.
CHECKED_FOLDERS = ["common", "host", "engine", "toolkit", "editor", "plugins", "lv2", "tools"]

# folder: (folders it may include from besides its own, may use platform headers)
FOLDER_RULES = {
    "common": ([], False),
    "host": (["common"], False),
    "engine": (["host", "common"], False),
    "toolkit/core": (["toolkit/core/backend", "common"], False),
    "toolkit/core/backend": (["toolkit/core", "common"], False),
    "toolkit/core/backend_soft": (["toolkit/core", "toolkit/core/backend", "common"], True),
    "toolkit/core/backend_x11": (
        ["toolkit/core", "toolkit/core/backend", "toolkit/core/backend_soft", "common"],
        True,
    ),
    "toolkit/core/backend_win32": (["toolkit/core", "toolkit/core/backend", "common"], True),
    "toolkit/controls": (["toolkit/core", "toolkit/core/backend", "common"], False),
    "editor": (
        ["engine", "host", "toolkit/controls", "toolkit/core", "toolkit/core/backend", "common"],
        False,
    ),
    "plugins": (["editor", "engine", "host", "toolkit/core", "common"], False),
    # The LV2 wrapper: the engine for the DSP, the editor and its toolkit for the UI.
    "lv2": (["editor", "engine", "host", "toolkit/core", "toolkit/core/backend", "common"], True),
    "tools/vsthost": (["host", "common"], True),
    "tools/artwork": ([], True),
}

# File patterns whose rule replaces their folder's.
FILE_RULES = {
    # The loader glue of each platform.
    "host/entry_posix.cpp": (["common"], True),
    "host/entry_win32.cpp": (["common"], True),
    # The signal path and the parameter texts know nothing of the plug-in interface.
    "engine/signal_path.*": ([], False),
    "engine/stages.h": ([], False),
    "engine/denormal_guard.h": ([], False),
    "engine/parameters.h": ([], False),
    "engine/value_texts.*": ([], False),
    "engine/parameter_rules.*": ([], False),
    # The LV2 DSP and the Turtle generator see the engine only.
    "lv2/dsp.cpp": (["engine"], False),
    "lv2/identity.h": (["engine"], False),
    "lv2/turtle*": (["engine"], False),
}

# Headers of a window system, a font library or an operating system's own interfaces.
PLATFORM_HEADER = re.compile(
    r"^(windows\.h|windowsx\.h|ole2\.h|oleidl\.h|objidl\.h|shlobj\.h|shellapi\.h|psapi\.h"
    r"|X11/.*|ft2build\.h|freetype/.*|fontconfig/.*|dlfcn\.h|unistd\.h|pthread\.h|sys/.*)$"
)

# The LV2 headers: only the LV2 wrapper speaks LV2.
LV2_HEADER = re.compile(r"^lv2(/.*|\.h)$")
LV2_FOLDER = "lv2"

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")


def rule_for(path):
    """The rule of a file (relative to the root), and the folder it counts as."""
    folder = os.path.dirname(path)
    for pattern, rule in FILE_RULES.items():
        if fnmatch.fnmatchcase(path, pattern):
            return folder, rule
    return folder, FOLDER_RULES.get(folder)


def included_path(root, including, name):
    """The project file an include names, relative to the root, or None for a system header."""
    for base in (os.path.dirname(including), ""):
        candidate = os.path.normpath(os.path.join(base, name))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def check_file(root, path):
    folder, rule = rule_for(path)
    if rule is None:
        return [f"{path}: no include rule for the folder {folder}/ (add one to {__file__})"]
    allowed, platform = rule
    problems = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, name = match.groups()
            closing = ">" if bracket == "<" else '"'
            shown = f"#include {bracket}{name}{closing}"
            target = included_path(root, path, name)
            if target is None:
                if bracket == "<" and LV2_HEADER.match(name) and folder != LV2_FOLDER:
                    problems.append(
                        f"{path}:{number}: {shown}: only {LV2_FOLDER}/ includes LV2 headers"
                    )
                    continue
                if bracket == '"' and name.startswith(".."):
                    target = os.path.normpath(os.path.join(folder, name)).replace(os.sep, "/")
                elif bracket == "<" and not platform and PLATFORM_HEADER.match(name):
                    problems.append(
                        f"{path}:{number}: {shown}: {folder}/ is portable and includes no "
                        "platform header; that belongs to a back end"
                    )
                    continue
                else:
                    continue
            target_folder = os.path.dirname(target)
            if target_folder == folder or target_folder in allowed:
                continue
            may = ", ".join(f"{f}/" for f in allowed) or "nothing else"
            problems.append(
                f"{path}:{number}: {shown} reaches {target_folder}/ from {folder}/, which may "
                f"include only its own files and {may}"
            )
    return problems


def sources(root):
    for top in CHECKED_FOLDERS:
        for directory, subdirectories, files in os.walk(os.path.join(root, top)):
            subdirectories.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    full = os.path.join(directory, name)
                    yield os.path.relpath(full, root).replace(os.sep, "/")


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    root = argv[1]
    problems = []
    for path in sources(root):
        problems.extend(check_file(root, path))
    for problem in problems:
        print(f"include direction: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
