#!/usr/bin/env python3
"""Lists the functions longer than MAX lines (default 60) in the C++ files under the folders given,
longest first, as FILE:LINE LINES NAME, and exits 1 when there is any. A function's lines run from
the first line of its signature to its closing brace; lambdas count with the function they are in.

    scripts/long-functions.py runner/ [--max 60]
"""
import argparse
import pathlib
import re
import sys

CONTROL = re.compile(r"^\s*(if|for|while|switch|catch|do|else)\b")
# A header that opens a function body: a parameter list, then qualifiers, a trailing return type
# or a member initialiser list.
FUNCTION = re.compile(r"\)\s*(const|noexcept|override|final|mutable|&|&&|\s)*(->[^{;]*)?(:[^;]*)?$", re.S)


def code_only(text):
    """The text with comments, strings and character literals blanked, newlines kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def functions(path):
    """(first line, line count, name) of each function defined in the file."""
    code = code_only(path.read_text(errors="replace"))
    stack = []  # per open brace: None, or the function's (first line, name) when it opens one
    header_start = 0  # where the text before the next brace began
    found = []
    for i, c in enumerate(code):
        if c in ";}":
            if c == "}" and stack:
                opened = stack.pop()
                if opened:
                    line = code.count("\n", 0, i) + 1
                    found.append((opened[0], line - opened[0] + 1, opened[1]))
            header_start = i + 1
        elif c == "{":
            header = code[header_start:i]
            in_function = any(stack)
            is_function = not in_function and FUNCTION.search(header) and not CONTROL.match(header.strip())
            if is_function:
                offset = len(header) - len(header.lstrip())
                first = code.count("\n", 0, header_start + offset) + 1
                name = re.search(r"([~\w:]+(?:operator\W+)?)\s*\(", header)
                stack.append((first, name.group(1) if name else "?"))
            else:
                stack.append(None)
            header_start = i + 1
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folders", nargs="+", type=pathlib.Path)
    parser.add_argument("--max", type=int, default=60)
    args = parser.parse_args()
    long = []
    for folder in args.folders:
        for path in sorted(folder.rglob("*")):
            if path.suffix in (".cpp", ".h"):
                long += [(n, f"{path}:{line}", name) for line, n, name in functions(path) if n > args.max]
    for n, where, name in sorted(long, reverse=True):
        print(f"{where} {n} {name}")
    return 1 if long else 0


if __name__ == "__main__":
    sys.exit(main())
