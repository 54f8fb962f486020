"""Reads each output form back with the program made for it and compares every price with
the CSV record the converter writes for the same file.

    read_back.py FORM CSV OUTPUT

FORM is gnucash, ledger or beancount; CSV the converter's CSV record of the price file,
OUTPUT the same conversion in FORM. Exits 1 with what differs."""
import csv
import io
import re
import subprocess
import sys
from decimal import Decimal

WINDOWS_1252 = {0x80: 0x20AC, 0x82: 0x201A, 0x83: 0x0192, 0x84: 0x201E, 0x85: 0x2026, 0x86: 0x2020,
                0x87: 0x2021, 0x88: 0x02C6, 0x89: 0x2030, 0x8A: 0x0160, 0x8B: 0x2039, 0x8C: 0x0152,
                0x8E: 0x017D, 0x91: 0x2018, 0x92: 0x2019, 0x93: 0x201C, 0x94: 0x201D, 0x95: 0x2022,
                0x96: 0x2013, 0x97: 0x2014, 0x98: 0x02DC, 0x99: 0x2122, 0x9A: 0x0161, 0x9B: 0x203A,
                0x9C: 0x0153, 0x9E: 0x017E, 0x9F: 0x0178}


def as_text(raw):
    """The symbol as the modern forms write it: UTF-8 as it is, any other byte as Windows-1252."""
    out, i = [], 0
    while i < len(raw):
        for length in (4, 3, 2, 1):
            try:
                out.append(raw[i:i + length].decode("utf-8"))
                i += length
                break
            except UnicodeDecodeError:
                continue
        else:
            byte = raw[i]
            out.append(chr(WINDOWS_1252.get(byte, 0xFFFD) if 0x80 <= byte < 0xA0 else byte))
            i += 1
    return "".join(out)


def in_capitals(raw):
    """The symbol's bytes with their ASCII letters in capitals, as the modern forms take it."""
    return raw.upper() if raw.isascii() else bytes(b - 32 if 0x61 <= b <= 0x7A else b for b in raw)


def records(path):
    """The CSV record's (symbol bytes, price, date) of each line."""
    found = []
    for line in open(path, "rb").read().split(b"\r\n"):
        if not line:
            continue
        m = re.fullmatch(rb'"(.*)",(-?[0-9]+\.[0-9]{3}),"(\d+)/(\d+)/(\d+)","   "', line, re.S)
        if not m:
            sys.exit(f"not a CSV record: {line!r}")
        found.append((m.group(1), Decimal(m.group(2).decode())))
    return found


def close(stated, record):
    """The modern forms' price is the source's own, with at least three decimals; the CSV
    record has three decimals of the reader's binary value (single precision for America
    Online and Dow Jones): the two differ by that rounding and that precision alone."""
    if not re.fullmatch(r"-?[0-9]+\.[0-9]{3,}", stated):
        return False
    return abs(Decimal(stated) - record) <= Decimal("0.0006") + abs(record) * Decimal(2) ** -23


def fail(why):
    sys.exit(f"{sys.argv[1]}: {why}")


def run(*command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0 or done.stderr.strip():
        fail(f"{' '.join(command)}: status {done.returncode}: {done.stderr.strip()}")
    return done.stdout


def check_gnucash(expected, output):
    text = open(output, "rb").read().decode("utf-8")  # the importer reads UTF-8
    rows = list(csv.reader(io.StringIO(text, newline="")))
    if rows[0] != ["Namespace", "Symbol", "Price", "Date", "Currency"]:
        fail(f"header {rows[0]}")
    if len(rows) - 1 != len(expected):
        fail(f"{len(rows) - 1} rows for {len(expected)} records")
    for row, (symbol, price) in zip(rows[1:], expected):
        if len(row) != 5:
            fail(f"row of {len(row)} columns: {row}")
        namespace, got_symbol, got_price, date, currency = row
        # The importer's column types: From Namespace, From Symbol, Amount (a plain decimal
        # with a period), Date (y-m-d), Currency To (an ISO code).
        if namespace != "NYSE" or got_symbol != as_text(in_capitals(symbol)) or currency != "USD":
            fail(f"row {row}")
        if not close(got_price, price):
            fail(f"price {got_price} for {price}")
        if date != "1996-01-15":
            fail(f"date {date}")


def one_commodity_each(names, shortest_own=1):
    """Each symbol (in capitals) is one commodity, and no two symbols share one; a symbol of
    capitals alone, of at least `shortest_own` of them, is its own name."""
    commodities = {}
    for symbol, name in names:
        if commodities.setdefault(in_capitals(symbol), name) != name:
            fail(f"{symbol!r} is two commodities")
        if re.fullmatch(rb"[A-Z]+", in_capitals(symbol)) and in_capitals(symbol) != b"USD" \
                and len(symbol) >= shortest_own \
                and name != in_capitals(symbol).decode():
            fail(f"{symbol!r} is written {name!r}")
    if len(set(commodities.values())) != len(commodities):
        fail(f"two symbols share a commodity: {commodities}")
    return commodities


def check_ledger(expected, output):
    # hledger lists every price directive.
    lines = run("hledger", "-f", output, "prices").splitlines()
    if len(lines) != len(expected):
        fail(f"hledger lists {len(lines)} prices for {len(expected)} records")
    names = []
    for line, (symbol, price) in zip(lines, expected):
        m = re.fullmatch(r'P 1996-01-15 ("([^"]*)"|(\S+)) (-?[0-9.]+) USD', line)
        if not m or not close(m.group(4), price):
            fail(f"hledger says {line!r} for {symbol!r} {price}")
        names.append((symbol, m.group(2) if m.group(2) is not None else m.group(3)))
    commodities = one_commodity_each(names)
    # Ledger lists the latest price of each commodity that a posting uses: a journal holds
    # one of each.
    journal = output + ".journal"
    with open(journal, "w", encoding="utf-8") as out:
        out.write(f"include {output}\n\n1996-01-01 Holdings\n")
        for name in dict.fromkeys(commodities.values()):
            out.write(f'    Assets:Securities    1 "{name}"\n')
        out.write("    Equity:Opening\n")
    latest = {}
    for (symbol, _), line in zip(expected, lines):
        latest[commodities[in_capitals(symbol)]] = Decimal(line.split()[-2])
    # Ledger keeps no price of zero (it reads them, and lists none).
    latest = {symbol: price for symbol, price in latest.items() if price != 0}
    lines = run("ledger", "-f", journal, "pricedb").splitlines()
    listed = {}
    for line in lines:
        m = re.fullmatch(r'P 1996/01/15 00:00:00 ("([^"]*)"|(\S+)) USD(-?[0-9.]+)', line)
        if not m:
            fail(f"ledger says {line!r}")
        listed[m.group(2) if m.group(2) is not None else m.group(3)] = Decimal(m.group(4))
    if listed != latest:
        fail(f"ledger lists {listed} for {latest}")


def check_beancount(expected, output):
    out = run("bean-check", output)
    if out.strip():
        fail(f"bean-check: {out}")
    from beancount import loader
    from beancount.core import data
    entries, errors, _ = loader.load_file(output)
    if errors:
        fail(f"the loader: {errors}")
    prices = [e for e in entries if isinstance(e, data.Price)]
    if len(prices) != len(expected):
        fail(f"{len(prices)} prices for {len(expected)} records")
    names = []
    for entry, (symbol, price) in zip(sorted(prices, key=lambda e: e.meta["lineno"]), expected):
        if str(entry.date) != "1996-01-15" or not close(str(entry.amount.number), price) \
                or entry.amount.currency != "USD":
            fail(f"{entry} for {symbol!r} {price}")
        names.append((symbol, entry.currency))
    one_commodity_each(names, shortest_own=2)


form, csv_path, output = sys.argv[1:4]
{"gnucash": check_gnucash, "ledger": check_ledger, "beancount": check_beancount}[form](records(csv_path), output)
