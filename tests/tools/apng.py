#!/usr/bin/python3
"""The animated PNGs tessarine-replay writes, read by Pillow's decoder (not ours): every frame
equals the single PNG the tool writes at the same tick, the delays and the loop are as asked,
and one period of the start-up spin loops without a seam.

Usage: apng.py TESSARINE-REPLAY [DOCS-SPIN-PNG]"""
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageSequence

replay = sys.argv[1]
work = tempfile.mkdtemp()


def run(script):
    subprocess.run([replay], input=script.encode(), cwd=work, check=True)


def frames(path):
    with Image.open(path) as image:
        assert image.format == "PNG" and getattr(image, "is_animated", False), f"{path}: not animated"
        info = dict(image.info)
        return [f.convert("RGB").copy() for f in ImageSequence.Iterator(image)], image.n_frames, info


failures = []
# (the apng command's arguments, the area as a box for Pillow, the frames' count)
cases = [
    ("spin.png 20 80 120 40 400 400", (120, 40, 520, 440), 20),
    ("whole.png 3 10", (0, 0, 640, 480), 3),
    ("corner.png 2 65535 639 479 1 1", (639, 479, 640, 480), 2),
]
for args, box, count in cases:
    name = args.split()[0]
    # The animation, and in a second run the same ticks as single PNGs, one more than a turn.
    run(f"screen 640 480\napng {args}\n")
    singles = "".join(f"tick\npng single-{i}.png\n" for i in range(count + 20))
    run("screen 640 480\n" + singles)
    got, n, info = frames(os.path.join(work, name))
    if n != count or len(got) != count:
        failures.append(f"{name}: {n} frames, not {count}")
        continue
    if info.get("loop") != 0:
        failures.append(f"{name}: loops {info.get('loop')} times, not for ever")
    delay = int(args.split()[2])
    with Image.open(os.path.join(work, name)) as image:
        for i in range(count):
            image.seek(i)
            if image.info.get("duration") != delay:
                failures.append(f"{name}: frame {i} lasts {image.info.get('duration')} ms, not {delay}")
    for i, frame in enumerate(got):
        with Image.open(os.path.join(work, f"single-{i}.png")) as single:
            expected = single.convert("RGB").crop(box)
        if frame.size != expected.size or frame.tobytes() != expected.tobytes():
            failures.append(f"{name}: frame {i} differs from the PNG of tick {i + 1}")
    if name == "spin.png":
        # The spin repeats every 20 ticks: the frame after the last is the first again.
        with Image.open(os.path.join(work, "single-20.png")) as after:
            if after.convert("RGB").crop(box).tobytes() != got[0].tobytes():
                failures.append("spin.png: tick 21 is not tick 1: the loop has a seam")
        if got[0].tobytes() == got[1].tobytes():
            failures.append("spin.png: the first two frames are the same: nothing moves")

# The README's picture is the tool's animation of the spin as it stands.
if len(sys.argv) > 2:
    run("screen 640 480\napng docs-spin.png 20 80 120 40 400 400\n")
    with open(sys.argv[2], "rb") as a, open(os.path.join(work, "docs-spin.png"), "rb") as b:
        if a.read() != b.read():
            failures.append(f"{sys.argv[2]} is not what scripts/make-pictures.sh makes now")

# Refused arguments leave no file behind.
for args in ["bad.png 0 80", "bad.png 2 0", "bad.png 2 80 0 0 641 1", "bad.png 2 80 1 2 3",
             "bad.png 1001 80"]:
    result = subprocess.run([replay], input=f"screen 640 480\napng {args}\n".encode(), cwd=work,
                            capture_output=True)
    if result.returncode != 2 or b"tessarine-replay: standard input: line 2:" not in result.stderr:
        failures.append(f"apng {args}: exit {result.returncode}, {result.stderr!r}")
    if os.path.exists(os.path.join(work, "bad.png")):
        failures.append(f"apng {args}: left a file")

subprocess.run(["rm", "-rf", work])
for f in failures:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)
