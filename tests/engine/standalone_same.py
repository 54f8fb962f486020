#!/usr/bin/python3
"""The one-thread yardstick (bench/dowjones_standalone.cpp), which shares no code with the
converter, writes the converter's CSV byte for byte: on the Dow Jones samples and fixtures,
and on random files whose lines mix what the reader must get right (words at the length
limit, every blank, numbers of every form and size, lines about the 124-character limit,
lone carriage returns, a Ctrl-Z, no header, no last newline). A file from which the converter
takes nothing (status 1) must give the yardstick an empty CSV.

    standalone_same.py PRCMIL STANDALONE WORK FILE...
"""
import os
import random
import shutil
import subprocess
import sys

prcmil, standalone, work = sys.argv[1:4]
given = sys.argv[4:]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
rng = random.Random(1996)

NUMBERS = ["0", "1", "57.75", "151.00", ".5", "5.", "-0", "+3.25", "-12.125", "16383.999", "16384", "16384.0",
           "99999.999", "100000", "123456.5", "0.0005", "0.0625", "1.0005", "12.3456", "000012.5", "1e3", "1E-2",
           "2.5e", "2.5e+", "7e+2x", "1e39", "-1e39", "1e-50", "3.4028235e38", "3.4028236e38", "1.5.3", ".",
           "-", "+", "-.", "e5", "12345678901234567890123", "0.00000000000000000000001", "1e999999999999",
           "0e99999999", "unch", "N/A", "12,5", "1/2", "3-1/4"]
WORD_CHARS = [chr(c) for c in range(33, 127)] + ["\x00", "\x7f", "\x80", "\xe9", "\xff", '"']
BLANKS = [" ", "\t", "\x0b", "\x0c", "\r"]


def word():
    n = rng.choice([0, 1, 3, 5, 18, 19, 20, 25])
    return "".join(rng.choice(WORD_CHARS) for _ in range(n))


def number():
    if rng.random() < 0.6:
        return rng.choice(NUMBERS)
    whole = rng.choice(["", str(rng.randrange(10)), str(rng.randrange(100000)), str(rng.randrange(10 ** 9))])
    fraction = "".join(rng.choice("0123456789") for _ in range(rng.choice([0, 1, 2, 3, 4, 7])))
    text = rng.choice(["", "-", "+"]) + whole + (("." + fraction) if rng.random() < 0.8 else "")
    if rng.random() < 0.1:
        text += rng.choice(["e", "E"]) + rng.choice(["", "-", "+"]) + str(rng.randrange(60))
    return text


def line():
    kind = rng.random()
    if kind < 0.05:
        return "Issue        Last     Change"
    if kind < 0.1:
        return "".join(rng.choice(WORD_CHARS + BLANKS) for _ in range(rng.choice([122, 123, 124, 125, 126, 250, 400])))
    blank = lambda: "".join(rng.choice(BLANKS) for _ in range(rng.choice([0, 1, 1, 4, 12])))
    text = blank() + word() + blank() + number() + blank() + rng.choice(["", "+0.25", " 99117", " x"])
    if rng.random() < 0.1:  # about the limit
        text = text.ljust(rng.choice([122, 123, 124, 125]), " ")
    return text


def random_file(path):
    lines = [line() for _ in range(rng.randrange(1, 300))]
    if rng.random() < 0.8:
        lines.insert(rng.randrange(len(lines)), "Issue        Last     Change    Volume")
    text = "".join(l + rng.choice(["\r\n", "\r\n", "\n", "\r\r\n"]) for l in lines)
    if rng.random() < 0.3:
        text = text.rstrip("\r\n")
    if rng.random() < 0.1:
        at = rng.randrange(len(text) + 1)
        text = text[:at] + "\x1a" + text[at:]
    with open(path, "wb") as f:
        f.write(text.encode("latin-1"))


def same(source):
    name = os.path.join(work, "price.txt")
    shutil.copyfile(source, name)
    csv = os.path.join(work, "price.csv")
    if os.path.exists(csv):
        os.remove(csv)
    status = subprocess.run([prcmil, "DOW", "1", "15", "96", name], capture_output=True).returncode
    expected = open(csv, "rb").read() if status == 0 else b""
    if status not in (0, 1):
        return f"the converter ended with status {status}"
    subprocess.run([standalone, "1/15/96", name, os.path.join(work, "standalone.csv")], check=True)
    got = open(os.path.join(work, "standalone.csv"), "rb").read()
    if got != expected:
        kept = os.path.join(work, "differs-" + os.path.basename(source))
        shutil.copyfile(source, kept)
        return f"the CSVs differ (kept as {kept}): {expected[:200]!r} against {got[:200]!r}"
    return None


failures = []
for source in given:
    if (why := same(source)):
        failures.append(f"{source}: {why}")
for i in range(300):
    path = os.path.join(work, f"random{i}.txt")
    random_file(path)
    if (why := same(path)):
        failures.append(f"random file {i}: {why}")
    else:
        os.remove(path)
for failure in failures[:10]:
    print("FAIL:", failure)
if failures:
    sys.exit(1)
print(f"the yardstick wrote the converter's CSV on {len(given)} samples and 300 random files")
