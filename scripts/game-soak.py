#!/usr/bin/env python3
"""Soak with generated games: each game is the demo with its Scripts/ replaced by three scripts generated
from a small grammar of the engine's commands (seeded: the same seed makes the same game), played by
`qlplay --autoplay --max-seconds N` with its resident memory watched and capped. The grammar covers
rollback, self-voicing, shaders (one that compiles, one that does not), call chains around the 64-deep
limit (a script that calls itself, saving on the way), and saves and loads in timers and during mask
transitions. Reports, with the seed: crashes (killed by a signal), overruns (still running well after its
time limit), peak memory over a bound, log growth (debug.txt with debug.old.txt) past the log's rotation,
and an update of more than --frame-ms of engine work (the engine logs each new longest update from 100 ms
of its frame thread's processor time on). A game that reaches its time limit (exit 3: generated games often wait for a button) or ends (0, or 1
with errors) is fine.

usage: scripts/game-soak.py [--seed S] [--games N | --minutes M] [--max-seconds N] [--rss-mb MB]
                            [--cap-mb MB] [--log-mb MB] [--frame-ms MS] [--qlplay PATH] [--keep DIR]
Replay one game: scripts/game-soak.py --seed S --games 1 --keep DIR (DIR/game-S is the game played).
Needs a display; without one it runs itself under xvfb-run.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMAGES = ["bg_night.png", "bg_park.png", "bg_room.png", "chara_mina.png", "chara_ren.png", "choice.png",
          "textbox.png", "title.png", "wait_icon.png", "missing.png"]
FONT = "DejaVuSans.ttf"
SCRIPTS = ["start.txt", "s1.txt", "s2.txt"]
SHADERS = {"grey.frag": "uniform sampler2D texture;\nvoid main() { vec4 c = texture2D(texture, gl_TexCoord[0].xy);"
                        " float g = (c.r + c.g + c.b) / 3.0; gl_FragColor = vec4(g, g, g, c.a) * gl_Color; }\n",
           "bad.frag": "void main() { gl_FragColor = vec4(1.0) }\n"}
# The longest update the engine logs, each time a new longest one from 100 ms on happens.
LONGEST_UPDATE = re.compile(rb"\[UpdateEngine\] the longest update so far took (\d+) ms of processor time")


class Grammar:
    """Lines of the engine's commands with arguments drawn from small pools: a few names, bookmarks and
    scripts so that lines refer to each other, numbers that include the edges, now and then a long word."""

    def __init__(self, rng):
        self.r = rng

    def name(self):
        return self.r.choice(["a", "b", "c", "box", "mina"])

    def bookmark(self):
        return self.r.choice(["b0", "b1", "b2", "b3"])

    def script(self):
        return self.r.choice(SCRIPTS)

    def image(self):
        return self.r.choice(IMAGES)

    def num(self):
        return str(self.r.choice([0, 1, 7, 50, 200, 640, -1, -500, 100000, 2147483647, 2147483648]))

    def small(self):
        return str(self.r.choice([0, 1, 10, 100, 300, 1000]))

    def word(self):
        if self.r.random() < 0.03:
            return self.r.choice("xyz") * self.r.choice([300, 900, 1100, 3000])
        return self.r.choice(["hello", "{{v}}", "{{_x}}", "'two words'", "%s", "ERRORish", "caf\u00e9"])

    def var(self):
        return self.r.choice(["v", "w", "*g", "_x"])

    def line(self):
        r = self.r
        table = [
            (6, lambda: f"bookmark {self.bookmark()}" + r.choice(["", " _x", " _x _y _z"])),
            (5, lambda: f"jump {self.bookmark()}"),
            (2, lambda: f"jump {self.script()} {self.bookmark()}"),
            (4, lambda: f"script {self.script()}" + r.choice(["", f" {self.bookmark()}", f" {self.bookmark()} 1 2"])),
            (2, lambda: "script_fin"),
            (5, lambda: f"var {self.var()} {r.choice(['=', '+=', '-=', '*=', '/='])} {r.choice([self.num(), self.word(), 'random 5'])}"),
            (4, lambda: f"if {self.var()} {r.choice(['==', '!=', '>', '<'])} {self.num()} here {self.bookmark()}"),
            (5, lambda: f"cg {self.name()} {self.image()} {self.num()} {self.num()} {r.randint(0, 9)}"),
            (3, lambda: f"bg {self.image()}"),
            (2, lambda: f"image {self.name()} {self.image()}"),
            (1, lambda: "clear"),
            (3, lambda: f"textbox {self.name()} 50 440 6 700 140 {FONT} 22"),
            (3, lambda: f"useTextbox {r.choice([self.name(), self.word()])}"),
            (6, lambda: f"\"{self.word()} {self.word()}"),
            (2, lambda: f"text {self.name()} 60 390 7 {FONT} 20 {self.word()}"),
            (2, lambda: f"textSpeed {self.name()} {self.small()}"),
            (3, lambda: f"wait {r.choice([self.small(), '', 'buttonSelect', 'movieFin'])}".rstrip()),
            (3, lambda: f"timer t{r.randint(0, 2)} {self.small()} {r.choice(['', 'repeat '])}"
                        f"{r.choice(['jump ' + self.bookmark(), 'script ' + self.script(), 'var v += 1'])}"),
            (1, lambda: f"timerEnd t{r.randint(0, 2)}"),
            (2, lambda: f"button {self.name()} choice.png choice.png {self.num()} {self.num()} 8 jump {self.bookmark()}"),
            (1, lambda: f"btnText {self.name()} {FONT} 20 \"{self.word()}"),
            (3, lambda: f"move {self.name()} {self.num()} {self.num()} {self.small()}"),
            (2, lambda: f"alpha {self.name()} {self.num()} {self.small()}"),
            (2, lambda: f"fadein {self.name()} {self.small()}"),
            (1, lambda: f"rotate {self.name()} {self.num()} {self.small()}"),
            (1, lambda: f"zoom {self.name()} {self.num()}% {self.small()}"),
            (2, lambda: r.choice(["quickSave", "quickLoad"])),
            (1, lambda: f"soundEffect s{r.randint(0, 1)} {r.choice(['chime.wav', 'missing.wav'])}"),
            (1, lambda: f"bgm {r.choice(['theme.ogg', 'missing.ogg'])} repeat"),
            (1, lambda: f"keyTrigger {r.choice(['1', 'a', 'space'])} jump {self.bookmark()}"),
            (1, lambda: f"{self.word()} {self.word()}"),
            (2, lambda: "rollback" + r.choice(["", " 1", " 3", " 1000", " 1000000", " -5"])),
            (1, lambda: f"selfVoicing {r.choice(['on', 'off'])}"),
            (2, lambda: f"shaderEffect {self.name()} {r.choice(list(SHADERS) + ['none', 'missing.frag'])}"
                        f" {self.small()}"),
            (2, lambda: f"var depth = 0\nscript deep.txt"),
            (2, lambda: f"timer t{r.randint(0, 2)} {self.small()} {r.choice(['', 'repeat '])}"
                        f"{r.choice(['quickSave', 'quickLoad', 'script deep.txt'])}"),
            (2, lambda: f"{r.choice(['alphaFadeout', 'alphaFadein'])} {self.image()} {self.small()}"),
        ]
        total = sum(w for w, _ in table)
        pick = r.uniform(0, total)
        for weight, make in table:
            pick -= weight
            if pick <= 0:
                return make()
        return table[-1][1]()

    def deep_text(self):
        """A script that calls itself until its counter reaches a limit near the 64-deep limit of called
        scripts, sometimes saving or loading on the way."""
        r = self.r
        limit = r.choice([10, 62, 63, 64, 65, 100])
        step = r.choice(["", "quickSave\n", "quickLoad\n", "rollback\n"])
        return (f"var depth += 1\n{step}if depth < {limit} here deeper\nscript_fin\n"
                f"bookmark deeper\nscript deep.txt\n")

    def script_text(self):
        # Dialogue opens a text block: the next command closes it with "~", as an author writes it.
        lines = []
        in_block = False
        for _ in range(self.r.randint(20, 200)):
            line = self.line()
            dialogue = line.startswith('"')
            if in_block and not dialogue:
                line = "~" + line
            in_block = dialogue or (in_block and line.startswith('~"'))
            lines.append(line)
        return "\n".join(lines) + "\n"


def write_game(base, dest, seed):
    if os.path.exists(dest):
        shutil.rmtree(dest)
    shutil.copytree(base, dest, symlinks=True, ignore=shutil.ignore_patterns("Scripts", "SaveData"))
    os.makedirs(os.path.join(dest, "Scripts"))
    os.makedirs(os.path.join(dest, "SaveData"))
    # The demo's message-box script stays: the configuration names it.
    shutil.copy(os.path.join(base, "Scripts", "msgbox.txt"), os.path.join(dest, "Scripts", "msgbox.txt"))
    grammar = Grammar(random.Random(seed))
    for name in SCRIPTS:
        with open(os.path.join(dest, "Scripts", name), "w", encoding="utf-8") as f:
            f.write(grammar.script_text())
    with open(os.path.join(dest, "Scripts", "deep.txt"), "w", encoding="utf-8") as f:
        f.write(grammar.deep_text())
    os.makedirs(os.path.join(dest, "Shaders"), exist_ok=True)
    for name, text in SHADERS.items():
        with open(os.path.join(dest, "Shaders", name), "w", encoding="utf-8") as f:
            f.write(text)


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def log_bytes(game):
    total = 0
    for name in ("debug.txt", "debug.old.txt"):
        try:
            total += os.path.getsize(os.path.join(game, name))
        except OSError:
            pass
    return total


def longest_update_ms(game):
    longest = 0
    for name in ("debug.txt", "debug.old.txt"):
        try:
            with open(os.path.join(game, name), "rb") as f:
                for match in LONGEST_UPDATE.finditer(f.read()):
                    longest = max(longest, int(match.group(1)))
        except OSError:
            pass
    return longest


def play(args, game):
    """Plays one game; returns (exit status or signal as a negative number, whether the time limit passed,
    seconds, peak RSS in kB, log bytes, killed: None, 'memory' or 'overrun')."""
    env = dict(os.environ, ALSOFT_DRIVERS=os.environ.get("ALSOFT_DRIVERS", "null"), QUILLANE_MSGBOX="stderr")
    start = time.monotonic()
    out = open(os.path.join(game, "qlplay.out"), "w")
    proc = subprocess.Popen([args.qlplay, "--game", game, "--autoplay", "--max-seconds", str(args.max_seconds)],
                            cwd=game, env=env, stdout=out, stderr=subprocess.DEVNULL,
                            preexec_fn=lambda: os.nice(5))
    out.close()
    peak = 0
    killed = None
    deadline = start + args.max_seconds + args.grace
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid == proc.pid:
            peak = max(peak, usage.ru_maxrss)
            break
        peak = max(peak, rss_kb(proc.pid))
        if killed is None and peak > args.cap_mb * 1024:
            killed = "memory"
        elif killed is None and time.monotonic() > deadline:
            killed = "overrun"
        if killed:
            proc.send_signal(signal.SIGKILL)
        time.sleep(0.05)
    proc.returncode = os.waitstatus_to_exitcode(status)
    # Exit 3 says the time limit passed; a qlplay from before that exit code says it in words (exit 0, or 1
    # when errors were reported).
    with open(os.path.join(game, "qlplay.out"), errors="replace") as f:
        limit = proc.returncode == 3 or "the time limit passed" in f.read()
    return proc.returncode, limit, time.monotonic() - start, peak, log_bytes(game), killed, longest_update_ms(game)


def judge(args, code, peak, logged, killed, longest):
    problems = []
    if killed == "memory":
        problems.append(f"memory over the cap ({args.cap_mb} MB): killed")
    elif killed == "overrun":
        problems.append(f"still running {args.grace} s after its time limit: killed")
    elif code < 0 or code >= 128:
        problems.append(f"crash (exit {code})")
    elif code not in (0, 1, 3):
        problems.append(f"unexpected exit {code}")
    if peak > args.rss_mb * 1024:
        problems.append(f"peak RSS {peak // 1024} MB over {args.rss_mb} MB")
    if logged > args.log_mb * 1024 * 1024:
        problems.append(f"log {logged // (1024 * 1024)} MB over {args.log_mb} MB")
    if longest > args.frame_ms:
        problems.append(f"an update took {longest} ms, over {args.frame_ms} ms")
    return problems


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--games", type=int, default=0)
    p.add_argument("--minutes", type=float, default=0)
    p.add_argument("--max-seconds", type=int, default=20)
    p.add_argument("--grace", type=int, default=15)
    p.add_argument("--rss-mb", type=int, default=300)
    p.add_argument("--cap-mb", type=int, default=1500)
    # debug.txt rotates at 16 MB into debug.old.txt: both together stay within 32 MB.
    p.add_argument("--log-mb", type=int, default=32)
    p.add_argument("--frame-ms", type=int, default=250)
    p.add_argument("--qlplay", default=os.path.join(ROOT, "build", "bin", "qlplay"))
    p.add_argument("--keep", default="")
    args = p.parse_args()
    if not args.games and not args.minutes:
        args.games = 10
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24 -noreset", sys.executable]
                  + sys.argv)
    work = tempfile.mkdtemp(prefix="game-soak-")
    base = os.path.join(work, "base")
    subprocess.run([os.path.join(ROOT, "examples", "demo", "prepare.sh"), base], check=True,
                   stdout=subprocess.DEVNULL)
    keep = args.keep or os.path.join(work, "failed")
    os.makedirs(keep, exist_ok=True)
    began = time.monotonic()
    games = failures = limits = 0
    worst_rss = worst_log = worst_update = 0
    seed = args.seed
    while (args.games and games < args.games) or (args.minutes and time.monotonic() - began < args.minutes * 60):
        game = os.path.join(work, "game")
        write_game(base, game, seed)
        code, limit, seconds, peak, logged, killed, longest = play(args, game)
        games += 1
        limits += limit
        worst_rss, worst_log = max(worst_rss, peak), max(worst_log, logged)
        worst_update = max(worst_update, longest)
        problems = judge(args, code, peak, logged, killed, longest)
        if problems or args.keep:
            dest = os.path.join(keep, f"game-{seed}")
            shutil.rmtree(dest, ignore_errors=True)
            shutil.copytree(game, dest, symlinks=True, ignore=shutil.ignore_patterns("Images", "BGM", "SFX",
                                                                                  "Movies", "Fonts"))
        if problems:
            failures += 1
            print(f"seed {seed}: " + "; ".join(problems) + f" (game kept in {dest})", flush=True)
        seed += 1
    minutes = (time.monotonic() - began) / 60
    print(f"game-soak: {games} games (seeds {args.seed}-{seed - 1}) in {minutes:.1f} min; {failures} with "
          f"problems; {limits} reached their time limit; highest peak RSS {worst_rss // 1024} MB, largest "
          f"log {worst_log / (1024 * 1024):.1f} MB, longest update {worst_update} ms (0: none from 100 ms on)",
          flush=True)
    shutil.rmtree(os.path.join(work, "game"), ignore_errors=True)
    shutil.rmtree(base, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
