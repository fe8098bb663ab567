#!/usr/bin/env python3
"""Lists the classes with the most member functions, largest first.

    cmake/count-methods.py [-n COUNT] [FOLDER...]     (the product's folders when left out; 10 classes)

A member function is one declared in the class's own body in a header: constructors, destructors, operators and
overrides count, each declaration once (overloads count each); those of nested classes count for the nested class.
Templates, comments, strings and function bodies are taken out first; a declaration is a statement at the class's
own level whose name is followed by its parameters, so a field of a function type (std::function<void()> F;) does
not count.
"""
import argparse
import re
from pathlib import Path

CLASS = re.compile(r"\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)(?:\s+final)?\s*(?::[^;{]*)?\{")
FUNCTION = re.compile(r"(?:^|[\s*&:~])(~?\w+|operator\s*(?:\(\)|[^\s(]+))\s*\(")


def Clean(text):
    """The text without comments, strings, characters and preprocessor lines, lengths kept."""
    blank = lambda match: re.sub(r"[^\n]", " ", match.group(0))
    text = re.sub(r'R"(\w*)\((?:.|\n)*?\)\1"', blank, text)
    text = re.sub(r'//[^\n]*|/\*(?:.|\n)*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])+\'', blank, text)
    return re.sub(r"^\s*#[^\n]*", blank, text, flags=re.M)


def WithoutAngles(statement):
    """A statement with its template arguments taken out: what is inside <...> names no member."""
    while True:
        shorter = re.sub(r"<[^<>;{}]*>", " ", statement)
        if shorter == statement:
            return statement
        statement = shorter


def Body(text, start):
    """The end of the braces that open at start."""
    depth = 0
    for index in range(start, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return index
    return len(text)


def Statements(body):
    """The statements at the body's own level; a nested block (a function's body, a nested class) ends one."""
    statement, depth = [], 0
    for char in body:
        if char == "{":
            if depth == 0:
                yield "".join(statement)
                statement = []
            depth += 1
        elif char == "}":
            depth -= 1
        elif depth == 0:
            if char == ";":
                yield "".join(statement)
                statement = []
            else:
                statement.append(char)
    yield "".join(statement)


def Methods(body):
    count = 0
    for statement in Statements(body):
        statement = WithoutAngles(re.sub(r"\b(public|protected|private)\s*:", " ", statement)).strip()
        if not statement or re.match(r"(using|typedef|friend|enum|class|struct|union|static_assert)\b", statement):
            continue
        # A declaration's name comes before any initialiser: "int F = G();" is a field.
        head = statement.split("=")[0] if "operator" not in statement else statement
        if re.search(r"\(\s*\*", head):  # a function pointer
            continue
        if FUNCTION.search(head):
            count += 1
    return count


def Classes(path):
    text = Clean(path.read_text(errors="ignore"))
    for match in CLASS.finditer(text):
        end = Body(text, match.end() - 1)
        inner = text[match.end():end]
        # Nested classes count on their own.
        nested = [(m.start(), Body(inner, m.end() - 1)) for m in CLASS.finditer(inner)]
        own, at = [], 0
        for start, stop in nested:
            if start >= at:
                own.append(inner[at:start] + ";")
                at = stop + 1
        own.append(inner[at:])
        yield match.group(2), Methods("".join(own))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-n", type=int, default=10)
    parser.add_argument("folders", nargs="*", default=["packages", "platform", "host"])
    arguments = parser.parse_args()
    root = Path(__file__).resolve().parent.parent
    found = []
    for folder in arguments.folders:
        for header in sorted((root / folder).rglob("*.h")):
            if "tessel-qt" in header.parts:
                continue
            for name, count in Classes(header):
                found.append((count, name, header.relative_to(root)))
    for count, name, header in sorted(found, key=lambda row: (-row[0], row[1]))[: arguments.n]:
        print(f"{count:5}  {name:40} {header}")


main()
