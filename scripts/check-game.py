#!/usr/bin/env python3
"""Fails when code below the host reaches for a game instead of being handed one: a `Services::` registry
reference, a call of the host's `currentGame()`, in commands/, entities/, play/ or script/, or a mutable file-scope `g_`
variable in commands/, entities/ or play/. String literals and comments do not count (log texts keep their words)."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent / 'engine' / 'src'
FOLDERS = ['commands', 'entities', 'play', 'script']
NO_G_FOLDERS = ['commands', 'entities', 'play']
STRIP = re.compile(r'//[^\n]*|/\*.*?\*/|L?"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', re.S)
REACH = re.compile(r'\bServices::|\bcurrentGame\s*\(')
# A variable named g_... declared at the start of a line (file scope in this code base), not const.
FILE_SCOPE_G = re.compile(r'^(?!\s)(?:static\s+)?(?!const\b|constexpr\b)[\w:<>,\s\*&]*?\bg_\w+\s*(?:=|;|\{|\[)', re.M)


def code_of(text):
    return STRIP.sub(lambda m: '\n' * m.group(0).count('\n'), text)


def main():
    problems = []
    for folder in FOLDERS:
        for path in sorted((ROOT / folder).rglob('*')):
            if path.suffix not in ('.cpp', '.h'):
                continue
            code = code_of(path.read_text(encoding='utf-8'))
            for m in REACH.finditer(code):
                line = code.count('\n', 0, m.start()) + 1
                problems.append(f'{path.relative_to(ROOT.parent.parent)}:{line}: reaches for the game ({m.group(0).strip()})')
            for m in FILE_SCOPE_G.finditer(code) if folder in NO_G_FOLDERS else []:
                line = code.count('\n', 0, m.start()) + 1
                problems.append(f'{path.relative_to(ROOT.parent.parent)}:{line}: a file-scope g_ variable')
    for p in problems:
        print(p)
    if problems:
        return 1
    print('game: commands, entities, play and script are handed their game')
    return 0


if __name__ == '__main__':
    sys.exit(main())
