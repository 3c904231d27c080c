#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz corpora that need no engine run: configuration and command files,
text layout inputs, script lines of every command family, packages built with Python's zipfile (stored,
deflate, LZMA), and tiny images and a tiny font made byte by byte. Seeds made by running the engine or
qlpak (save slots, global data, the encrypted package) are committed as they were made; see
docs/architecture.md. Usage: fuzz/make_seeds.py (writes into fuzz/corpus/)."""
import io
import os
import shutil
import struct
import subprocess
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
DEMO = os.path.join(HERE, "..", "examples", "demo")


def put(reader, name, data):
    folder = os.path.join(CORPUS, reader)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def config_seeds():
    put("config", "demo.xml", read(os.path.join(DEMO, "Config", "Config.xml")))
    put("config", "small.xml", '<?xml version="1.0"?>\n<Tessary><Settings InitialScript="start.txt" '
        'CommandFile="commands.xml" Width="320" Height="240" ApplicationSize="FullScreen" />'
        '<GameSettings textSpeed="-5" sysBgmVolume="999999999999" sysAutoWait="x" /></Tessary>\n')
    put("config", "nested.xml", "<Tessary>" + "<a>" * 80 + "</a>" * 80 + "<Settings/></Tessary>")


def commandfile_seeds():
    put("commandfile", "demo.xml", read(os.path.join(DEMO, "Config", "commands.xml")))
    put("commandfile", "renames.xml", '<?xml version="1.0"?>\n<ScriptStrings><DisplayStrings>'
        '<string name="Msg_endGame" custom="%s%n quit?" /></DisplayStrings><Commands>'
        '<command cmd="var" name="set value" /><command cmd="bookmark" name="label" />'
        '<command cmd="jump" name="" /><command cmd="if" name="when" /></Commands><Keywords><Types>'
        '<type name="all" custom="" /><type name="cg" custom="pic" /></Types><CmdOptions>'
        '<option name="noCamera" custom="fixed" /></CmdOptions></Keywords></ScriptStrings>\n')


FAMILIES = {
    "image": "bg bg_room.png\ncg mina chara_mina.png 80 70 2 noCamera\ncg ren chara_ren.png 420 70 2 left.right\n"
             "layer ren 5\nimage mina chara_ren.png\ninverse mina\nremove ren\ncreateDummyCG d 0 0 3 50 50\n"
             "mouseCursor knob.png\nclearRGB 10 20 30\nclear cg\nclear all\n",
    "animation": "cg a knob.png 10 10 2\nmove a 100 100 300\nfadein a 200\nfadeout a 200\nrotate a 90 300\n"
                 "zoom a 2 2 300\nalphaFadein a 100\nalphaFadeout a 100\nalpha a 50\nrgb a 255 0 0 100\n"
                 "loop a 3 move a 0 0 100\nloopEnd a\nanimation a 1 2 3\ncameraReset\nmove camera 10 10 100\n"
                 "shaderEffect a none\nwait 100\n",
    "audio": "bgm theme.ogg repeat\nsoundEffect chime chime.wav\nvoice v chime.wav\nbgvoice b chime.wav\n"
             "volume bgm 50\nmovie m dusk.ogv 0 0 8 100 100 userCanEnd\nwait movieFin\nremove m\n",
    "button": "button b choice.png choice_hover.png 10 10 4 jump end\nsysButton s choice.png choice_hover.png 10 60 4 "
              "quickSave\nbtnText b DejaVuSans.ttf 20 \"Go\nbtnBasicRes b choice.png\nonBtnTouch b var t = 1\n"
              "onBtnNotTouch b var t = 0\nbtnAliveRegion b 0 0 100 100\ntrackbar t 10 100 4 200 textSpeed knob.png\n"
              "bookmark end\n",
    "flow": "bookmark top\nkeyTrigger 1 jump top\ntimer t 100 var x += 1\ntimerEnd t\nscript lib.txt scene bg_park.png\n"
            "jump start.txt title\njump nowhere\nwait 50\nwait buttonSelect\n",
    "system": "dialog 'Really?' jump top\nopen www.example.org\nquickSave\nquickLoad\nsavedataPage 2\nendGame\n",
    "text": "textbox t 10 10 6 300 100 DejaVuSans.ttf 20\nuseTextbox t\ntextAutoWait on\ntextProgress t\n"
            "textFont t DejaVuSans.ttf\ntextSize t 30\ntextLineSize t 40\ntextColour t #FF8040\ntextSpeed t 10\n"
            "textBold t true\ntextShadow t 2 #000000\ntextWordWrap t true\ntextDir t vertical\n"
            "textboxSkin t textbox.png 0 0\ntextWaitIcon t wait_icon.png\ntextAlignment t middle\n"
            "\"Hello {{name}}, a line that is long enough to wrap in the box.\n~text label 10 200 7 DejaVuSans.ttf 16 Hi\n"
            "backlogConfig 9 DejaVuSans.ttf 16\nbacklogReset\n",
    "variables": "var x = 1\nvar *g += 2\nvar s = 'a b'\nvar y = x * 3 + 2\nvar z = y / 0\nif x == 1 here next\n"
                 "bookmark next\nif s == 'a b' start.txt title : start.txt settings\nvar q = {{x}}\n",
}


def script_seeds():
    for name in sorted(os.listdir(os.path.join(DEMO, "Scripts"))):
        put("script", "demo-" + name, read(os.path.join(DEMO, "Scripts", name)))
    for family, text in FAMILIES.items():
        put("script", family + ".txt", text)
    put("script", "textblock.txt", '"First\nsecond line\n~"Third\n~bookmark b\n~// comment\nvar x = \'unclosed\n')


def layout_seeds():
    def head(flags, width, height, line_size_pick, line_size, max_chars, size, push):
        return bytes([flags, width, height, line_size_pick, line_size, max_chars, size, push])
    put("layout", "latin", head(0, 4, 4, 1, 0, 1, 16, 0) + b"A line of text that wraps in the box.\nSecond line.")
    put("layout", "words", head(1, 3, 6, 0, 3, 1, 14, 2) + b"word " * 40)
    put("layout", "vertical", head(2, 4, 4, 0, 4, 1, 20, 0) + "縦書きの文章です。\n二行目。".encode("utf-8"))
    put("layout", "centred", head(9, 5, 5, 1, 0, 9, 30, 3) + "Mixed ascii と 日本語 {{x}}".encode("utf-8"))
    put("layout", "invalid", head(3, 6, 7, 0, 6, 1, 10, 0) + b"ok \xff\xfe bad \xe3\x81 cut \xc0\xaf over \xed\xa0\x80")


def zip_bytes(method, files):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", compression=method) as z:
        for name, text in files:
            z.writestr(name, text)
    return out.getvalue()


def package_seeds():
    files = [("Fuzz/start.txt", "bookmark a\nvar x = 1\n" * 8), ("Fuzz/empty.txt", "")]
    put("package", "stored.qlpak", zip_bytes(zipfile.ZIP_STORED, files))
    put("package", "deflate.qlpak", zip_bytes(zipfile.ZIP_DEFLATED, files))
    put("package", "lzma.qlpak", zip_bytes(zipfile.ZIP_LZMA, files))


def png(width, height, colour_type, bit_depth, rows, palette=None):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    data = chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0))
    if palette:
        data += chunk(b"PLTE", palette)
    return b"\x89PNG\r\n\x1a\n" + data + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def image_seeds():
    put("image", "rgba.png", png(4, 4, 6, 8, [bytes([255, 0, 0, 255, 0, 255, 0, 128] * 2)] * 4))
    put("image", "grey.png", png(3, 2, 0, 8, [b"\x00\x80\xff"] * 2))
    put("image", "palette.png", png(4, 1, 3, 2, [b"\x1b"], palette=b"\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff"))
    row = b"\x00\x00\xff" * 2 + b"\x00\x00"  # 2 pixels of 24 bits, padded to 4 bytes
    bmp = b"BM" + struct.pack("<IHHI", 14 + 40 + len(row) * 2, 0, 0, 54) + struct.pack(
        "<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(row) * 2, 2835, 2835, 0, 0) + row * 2
    put("image", "small.bmp", bmp)
    for ext in ("jpg", "gif", "tga"):
        tmp = os.path.join(CORPUS, "tmp." + ext)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=8x8", "-frames:v", "1", tmp],
                       check=True)
        put("image", "small." + ext, read(tmp))
        os.remove(tmp)


def ttf():
    """A TrueType font of 27 glyphs (an empty .notdef and one square for A-Z and a-z)."""
    square = struct.pack(">hhhhhHH", 1, 100, 0, 500, 700, 3, 0) + bytes([1, 1, 1, 1]) + struct.pack(
        ">hhhhhhhh", 100, 0, 400, 0, 0, 700, 0, -700)
    square += b"\0" * (-len(square) % 4)
    glyphs = 27
    glyf = square * 26
    loca = struct.pack(">H", 0) + b"".join(struct.pack(">H", len(square) * i // 2) for i in range(0, 27))
    head = struct.pack(">IIIIHHQQhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0x000B, 1000, 0, 0, 0, 0, 600, 800,
                       0, 8, 2, 0, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x10000, 800, -200, 0, 600, 0, 0, 600, 1, 0, 0, 0, 0, 0, 0, 0, glyphs)
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x10000, glyphs, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    hmtx = struct.pack(">Hh", 600, 0) + struct.pack(">Hh", 600, 100) * 26
    starts, ends = [0x41, 0x61, 0xFFFF], [0x5A, 0x7A, 0xFFFF]
    deltas = [(1 - 0x41) & 0xFFFF, (1 - 0x61) & 0xFFFF, 1]
    seg = len(starts)
    fmt4 = struct.pack(">HHHH", seg * 2, 4, 1, 2) + struct.pack(">" + "H" * seg, *ends) + b"\0\0" + struct.pack(
        ">" + "H" * seg, *starts) + struct.pack(">" + "H" * seg, *deltas) + b"\0\0" * seg
    fmt4 = struct.pack(">HHH", 4, 6 + len(fmt4), 0) + fmt4
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + fmt4
    family = "Fz".encode("utf-16-be")
    name = struct.pack(">HHHHHHHHH", 0, 1, 18, 3, 1, 0x409, 1, len(family), 0) + family
    post = struct.pack(">IIhhIIIII", 0x30000, 0, -100, 50, 0, 0, 0, 0, 0)
    tables = sorted({b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx, b"loca": loca,
                     b"maxp": maxp, b"name": name, b"post": post}.items())
    count = len(tables)
    out = struct.pack(">IHHHH", 0x10000, count, 128, 3, count * 16 - 128)
    offset = 12 + 16 * count
    body = b""
    for tag, data in tables:
        padded = data + b"\0" * (-len(data) % 4)
        checksum = sum(struct.unpack(">%dI" % (len(padded) // 4), padded)) & 0xFFFFFFFF
        out += tag + struct.pack(">III", checksum, offset + len(body), len(data))
        body += padded
    return out + body


def font_seeds():
    put("font", "square.ttf", ttf())


def encode(extension, options, channels):
    """A 0.3 s tone encoded by the ffmpeg program."""
    tmp = os.path.join(CORPUS, ".tone." + extension)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.3",
                    "-ac", str(channels)] + options + [tmp], check=True)
    data = read(tmp)
    os.remove(tmp)
    return data


def damaged(data):
    """Every 97th byte of the middle half flipped: frames and pages the decoders must skip or refuse."""
    out = bytearray(data)
    for i in range(len(out) // 4, 3 * len(out) // 4, 97):
        out[i] ^= 0xA5
    return bytes(out)


def decoder_seeds():
    mp3 = ["-c:a", "libmp3lame", "-b:a", "32k"]
    put("mp3", "mono.mp3", encode("mp3", mp3, 1))
    stereo = encode("mp3", mp3 + ["-ar", "22050"], 2)
    put("mp3", "stereo.mp3", stereo)
    put("mp3", "no-tag.mp3", encode("mp3", mp3 + ["-id3v2_version", "0", "-write_xing", "0"], 1))
    put("mp3", "cut.mp3", stereo[: len(stereo) // 2])
    put("mp3", "damaged.mp3", damaged(stereo))
    opus = ["-c:a", "libopus", "-b:a", "16k"]
    put("opus", "mono.opus", encode("opus", opus, 1))
    stereo = encode("opus", opus, 2)
    put("opus", "stereo.opus", stereo)
    put("opus", "in-ogg.ogg", encode("ogg", opus, 1))
    put("opus", "cut.opus", stereo[: len(stereo) // 2])
    put("opus", "damaged.opus", damaged(stereo))


if __name__ == "__main__":
    config_seeds()
    commandfile_seeds()
    script_seeds()
    layout_seeds()
    package_seeds()
    image_seeds()
    font_seeds()
    decoder_seeds()
