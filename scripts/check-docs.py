#!/usr/bin/env python3
"""Fails when a docs page names a source file or a qualified C++ name (Class::member, namespace::function)
that the tree does not have: a page that names what moved or was renamed sends its reader looking for code
that is not there.

Pages: README.md and docs/*.md. Source files: any name ending in a source or script extension, resolved from
the repository root, from engine/src/ or by its file name anywhere in the tree. Qualified names: the last
part must be a word of a source file that declares the first part (namespace, class, struct or enum) or
spells the whole name; names of other libraries (sf::, std::, ...) are not checked.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE_DIRS = ["engine", "launcher", "tools", "tests", "bench", "fuzz", "examples", "scripts"]
SOURCE_SUFFIXES = {".cpp", ".h", ".hpp", ".c", ".py", ".sh"}
FOREIGN = {"sf", "std", "pugi", "testing", "benchmark", "ImGui", "zip", "av", "AV", "glm", "fc"}

FILE_RE = re.compile(r"(?<![\w*<>./-])([\w./-]*\w\.(?:cpp|hpp|h|c|py|sh))\b")
NAME_RE = re.compile(r"\b([A-Za-z_]\w*(?:::~?[A-Za-z_]\w*)+)")


CODE_NOISE = re.compile(r'R"(\w*)\(.*?\)\1"|//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def code_only(text):
    # Comments and string literals name functions that no longer exist (log lines keep their old tags), so
    # only code counts.
    return CODE_NOISE.sub(" ", text)


def source_files():
    for folder in SOURCE_DIRS:
        base = ROOT / folder
        if base.is_dir():
            for path in base.rglob("*"):
                if path.suffix in SOURCE_SUFFIXES and path.is_file() and "build" not in path.parts:
                    yield path


class Tree:
    def __init__(self):
        self.paths = {p.relative_to(ROOT).as_posix() for p in source_files()}
        self.basenames = {pathlib.PurePosixPath(p).name for p in self.paths}
        # Files the tools and the engine write (a game's generated "add-to-menu.sh") are named in strings.
        raw = "\n".join((ROOT / p).read_text(errors="replace") for p in self.paths)
        self.written = set(re.findall(r'[\w.-]+\.(?:cpp|hpp|h|c|py|sh)(?=")', raw))
        self.texts = {p: code_only((ROOT / p).read_text(errors="replace")) for p in self.paths
                      if pathlib.PurePosixPath(p).suffix in {".cpp", ".h", ".hpp", ".c"}}

    def has_file(self, name):
        if name in self.paths or ("engine/src/" + name) in self.paths:
            return True
        if "/" not in name:
            return name in self.basenames or name in self.written
        # A partial path ("commands/ScriptCheck.cpp", "zip/LzmaEntry.cpp") matches the end of a real one.
        return any(p.endswith("/" + name) for p in self.paths)

    def has_name(self, qualified):
        parts = qualified.split("::")
        owner, member = parts[0], parts[-1].lstrip("~")
        declares = re.compile(r"\b(?:namespace\s+(?:\w+::)*|class\s+|struct\s+|enum\s+(?:class\s+)?)" +
                              re.escape(owner) + r"\b")
        member_word = re.compile(r"\b" + re.escape(member) + r"\b")
        for text in self.texts.values():
            if qualified in text:
                return True
            if owner in text and declares.search(text) and member_word.search(text):
                return True
        return False


def fenced_blocks_removed(text):
    # Script examples in fenced blocks are game scripts, not C++: their words are not names of the tree.
    # Blank lines stand in for them so line numbers stay true.
    return re.sub(r"^```(?!cpp|c\+\+).*?^```", lambda m: "\n" * m.group(0).count("\n"), text,
                  flags=re.S | re.M)


def main():
    tree = Tree()
    pages = [ROOT / "README.md"] + sorted((ROOT / "docs").glob("*.md"))
    problems = []
    for page in pages:
        text = fenced_blocks_removed(page.read_text())
        rel = page.relative_to(ROOT).as_posix()
        for number, line in enumerate(text.splitlines(), 1):
            for name in FILE_RE.findall(line):
                if not tree.has_file(name):
                    problems.append(f"{rel}:{number}: names the file {name}, which does not exist")
            for name in NAME_RE.findall(line):
                if name.split("::")[0] in FOREIGN:
                    continue
                if not tree.has_name(name):
                    problems.append(f"{rel}:{number}: names {name}, which the sources do not have")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"docs: every source file and qualified name on {len(pages)} pages exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
