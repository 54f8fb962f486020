#!/usr/bin/env python3
"""The converter runs on any x86-64 processor: only its AVX2 loops use AVX2.

The per-line loop is compiled a second time for AVX2 and chosen at run time, where
ConvertLines asks which vectors the processor has (BestVectors): that loop,
ConvertLinesAvx2, is the one way in. This reads the program's machine code (objdump) and
requires that every function using an instruction of AVX, AVX2, BMI1 or BMI2 is one of the
AVX2 loop's own (its name says Avx2, or it is an instantiation for the 32-byte vectors),
and that only such functions call them, but for the loop itself: no other function may
need AVX2.
usage: avx2_contained.py PROGRAM
"""
import re
import subprocess
import sys

# Mnemonics that need more than the x86-64 baseline. tzcnt is left out: the baseline code
# has it too, where it runs as bsf.
NEEDS_MORE = re.compile(r"^(v[a-z0-9]+|shlx|shrx|sarx|bzhi|andn|blsr|blsi|blsmsk|pdep|pext|rorx|mulx|lzcnt)$")


def own(name):
    return "Avx2" in name or "(engine::Vectors)1" in name


def main():
    listing = subprocess.run(["objdump", "-d", "--no-show-raw-insn", "-C", sys.argv[1]],
                             check=True, capture_output=True, text=True).stdout
    function, users, callers = None, {}, {}
    for line in listing.splitlines():
        start = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if start:
            function = start.group(1)
            continue
        parts = line.split("\t")
        if function is None or len(parts) < 2:
            continue
        mnemonic = parts[1].split()[0] if parts[1].split() else ""
        if NEEDS_MORE.match(mnemonic):
            users.setdefault(function, mnemonic)
        called = re.search(r"call +[0-9a-f]+ <(.*)>$", parts[1])
        if called:
            callers.setdefault(called.group(1), set()).add(function)
    faults = [f"{name} uses {mnemonic}" for name, mnemonic in users.items() if not own(name)]
    for name in users:
        if not name.startswith("void engine::detail::ConvertLinesAvx2<"):  # the way in
            faults += [f"{name} is called by {caller}" for caller in callers.get(name, ()) if not own(caller)]
    if faults:
        print("code that needs AVX2 outside the AVX2 loop:\n  " + "\n  ".join(sorted(faults)))
        return 1
    loops = [name for name in users if name.startswith("void engine::detail::ConvertLinesAvx2<")]
    if not loops:
        print("no AVX2 loop in the program")
        return 1
    print(f"{len(users)} functions use AVX2 or BMI, all of the AVX2 loop")
    return 0


sys.exit(main())
