#!/usr/bin/python3
"""GnuCash books of both forms, made by GnuCash's own Python bindings, filled by the
converter (--to=gnucash --into=BOOK) and read back by the bindings: every price, security,
namespace, date and value, and the book's account and transaction unchanged; a second run
adds nothing, a conflicting price is kept and named, and a book that GnuCash holds, that is
no book or of an unknown version, or a dry run, leaves the file as it was.

    gnucash_books.py PRCMIL SOURCE-FOLDER WORK-FOLDER
"""
import datetime
import glob
import gzip
import os
import re
import sqlite3
import subprocess
import sys
from fractions import Fraction

import gnucash
from gnucash import Account, GncCommodity, GncNumeric, GncPrice, Session, SessionOpenMode, Split, Transaction

prcmil, source, work = sys.argv[1:4]
UTC = datetime.timezone.utc
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(*arguments):
    return subprocess.run([prcmil, *arguments], capture_output=True, text=True)


def expected_prices(word, date, sample, *options):
    """The GnuCash form of a sample, as (namespace, symbol) -> exact value, and the values as
    the form writes them."""
    out = run("--to=gnucash", "--output=-", *options, word, *date, sample)
    assert out.returncode == 0, out.stderr
    prices, texts = {}, {}
    for line in out.stdout.splitlines()[1:]:
        space, symbol, value, _, currency = re.fullmatch(r'"(.*)","(.*)",([0-9.]+),([0-9-]+),([A-Z]{3})', line).groups()
        prices[(space, symbol)] = Fraction(value)
        texts[(space, symbol)] = value
    return prices, texts


def open_session(uri, mode):
    # The bindings print their backend's complaints on standard error; only failures matter.
    return Session(uri, mode)


def make_book(uri, with_contents=True):
    """A book as a user keeps one: two accounts and a payment, IBM with a price of the
    sample's day that differs from the sample's, and XON as a security without prices; or,
    without contents, a book of one account of IBM shares and no currency."""
    if uri.startswith("sqlite3"):
        # A new SQLite store must be made, closed and opened again before the bindings write it.
        made = open_session(uri, SessionOpenMode.SESSION_NEW_STORE)
        made.end()
        made.destroy()
        session = open_session(uri, SessionOpenMode.SESSION_NORMAL_OPEN)
    else:
        session = open_session(uri, SessionOpenMode.SESSION_NEW_STORE)
    book = session.book
    if not with_contents:
        # No currency at all: one account, of shares.
        ibm = GncCommodity(book, "IBM", "NYSE", "IBM", "", 10000)
        book.get_table().insert(ibm)
        shares = Account(book)
        shares.BeginEdit()
        shares.SetName("Shares")
        shares.SetType(gnucash.ACCT_TYPE_STOCK)
        shares.SetCommodity(ibm)
        book.get_root_account().append_child(shares)
        shares.CommitEdit()
    else:
        table = book.get_table()
        usd = table.lookup("CURRENCY", "USD")
        root = book.get_root_account()
        accounts = []
        for name, kind in (("Checking", gnucash.ACCT_TYPE_BANK), ("Income", gnucash.ACCT_TYPE_INCOME)):
            account = Account(book)
            account.BeginEdit()
            account.SetName(name)
            account.SetType(kind)
            account.SetCommodity(usd)
            root.append_child(account)
            account.CommitEdit()
            accounts.append(account)
        payment = Transaction(book)
        payment.BeginEdit()
        payment.SetCurrency(usd)
        payment.SetDescription("Pay")
        payment.SetDate(15, 1, 1996)
        for account, amount in zip(accounts, (10000, -10000)):
            split = Split(book)
            split.SetParent(payment)
            split.SetAccount(account)
            split.SetValue(GncNumeric(amount, 100))
            split.SetAmount(GncNumeric(amount, 100))
        payment.CommitEdit()
        for symbol in ("IBM", "XON"):
            table.insert(GncCommodity(book, symbol, "NYSE", symbol, "", 10000))
        price = GncPrice(book)
        price.begin_edit()
        price.set_commodity(table.lookup("NYSE", "IBM"))
        price.set_currency(usd)
        price.set_time64(datetime.datetime(1996, 1, 15, 10, 59, tzinfo=UTC))
        price.set_source_string("user:price")
        price.set_typestr("last")
        price.set_value(GncNumeric(1253, 16))
        price.commit_edit()
        book.get_price_db().add_price(price)
    if uri.startswith("xml"):
        session.save()
    session.end()
    session.destroy()


def read_book(uri):
    """Everything of the book that the checks look at, as plain values."""
    session = open_session(uri, SessionOpenMode.SESSION_READ_ONLY)
    book = session.book
    table = book.get_table()
    prices, securities = [], {}
    for namespace in table.get_namespaces_list():
        for commodity in namespace.get_commodity_list():
            key = (namespace.get_name(), commodity.get_mnemonic())
            if key[0] not in ("CURRENCY", "template"):
                securities[key] = (commodity.get_fullname(), commodity.get_fraction())
            for price in book.get_price_db().get_prices(commodity, None):
                currency = GncCommodity(instance=price.get_currency())
                value = price.get_value()
                prices.append((key, currency.get_namespace(), currency.get_mnemonic(),
                               price.get_time64().astimezone(UTC), Fraction(value.num, value.denom),
                               price.get_source_string(), price.get_typestr()))
    accounts = sorted(account.GetName() for account in book.get_root_account().get_descendants())
    splits = []
    for account in book.get_root_account().get_descendants():
        for split in account.GetSplitList():
            transaction = split.parent
            splits.append((account.GetName(), transaction.GetDescription(), str(transaction.GetDate()),
                           split.GetValue().num(), split.GetValue().denom()))
    session.end()
    session.destroy()
    return prices, securities, accounts, sorted(splits)


def file_bytes(path):
    with open(path, "rb") as f:
        return f.read()


cis = os.path.join(source, "data", "cserve_prices.txt")
aol = os.path.join(source, "data", "aol_prices.txt")
day = ("1", "15", "1996")
wanted, wanted_texts = expected_prices("CIS", day, cis)
for form, name in (("xml", "book.gnucash"), ("sqlite3", "book.sqlite.gnucash")):
    path = os.path.join(work, name)
    uri = form + "://" + path
    make_book(uri)
    for log in glob.glob(path + ".*.log"):
        os.remove(log)
    before = read_book(uri)
    previous = file_bytes(path)

    # The sample in: IBM's own price of the day is kept and named, XON is not made again.
    out = run("--to=gnucash", "--into=" + path, "CIS", *day, cis)
    check(out.returncode == 0, f"{form}: the conversion into the book: {out.stderr}")
    check(f": NYSE:IBM on 1996-01-15: 78.3125 USD kept, not {wanted_texts[('NYSE', 'IBM')]}\n" in out.stderr,
          f"{form}: the conflict is named: {out.stderr}")
    made = sorted(symbol for space, symbol in wanted if symbol not in ("IBM", "XON"))
    check(re.search(rf": {len(wanted) - 1} prices added, 1 there already; made: ", out.stderr), f"{form}: {out.stderr}")
    check(sorted(re.findall(r"NYSE:([^,\n]+)", out.stderr.split("made: ")[-1])) == made,
          f"{form}: the securities made: {out.stderr}")
    prices, securities, accounts, splits = read_book(uri)
    check((accounts, splits) == before[2:], f"{form}: the accounts and the payment changed: {accounts} {splits}")
    found = {}
    for key, currency_space, currency, time, value, source_string, kind in prices:
        if time.date() == datetime.date(1996, 1, 15):
            check(key not in found, f"{form}: two prices of {key} on the day")
            found[key] = value
            check((currency_space, currency) == ("CURRENCY", "USD"), f"{form}: {key} in {currency_space}:{currency}")
            check(time.time() == datetime.time(10, 59), f"{form}: {key} at {time}")
            check((source_string, kind) == ("user:price", "last"), f"{form}: {key}: {source_string} {kind}")
    check(found == {**wanted, ("NYSE", "IBM"): Fraction(1253, 16)}, f"{form}: the day's prices: {found}")
    for key in wanted:
        check(securities.get(key) == (key[1], 10000), f"{form}: security {key}: {securities.get(key)}")
    if form == "xml":
        xml = gzip.decompress(file_bytes(path)).decode()
        counts = dict(re.findall(r'<gnc:count-data cd:type="(\w+)">(\d+)<', xml))
        check(counts.get("commodity") == str(len(securities) + 1), f"xml: the commodity count {counts}")
        check(counts.get("price") == str(len(prices)), f"xml: the price count {counts}")
        backups = [b for b in glob.glob(path + ".*.gnucash") if re.search(r"\.\d{14}\.gnucash$", b)]
        check(len(backups) == 1 and file_bytes(backups[0]) == previous, f"xml: the backup {backups}")

    # Again, and with the same file given twice: nothing more.
    filled = file_bytes(path)
    out = run("--to=gnucash", "--into=" + path, "CIS", *day, cis, cis)
    check(out.returncode == 0 and f": 0 prices added, {2 * len(wanted)} there already; no security made" in out.stderr,
          f"{form}: the second run: {out.stderr}")
    check(file_bytes(path) == filled, f"{form}: the second run changed the book")

    # What would be added on another day, and nothing written.
    out = run("--to=gnucash", "--into=" + path, "--dry-run", "CIS", "1", "16", "1996", cis)
    check(out.returncode == 0 and f": {len(wanted)} prices would be added, 0 there already; no security made; "
          "nothing was written" in out.stderr, f"{form}: the dry run: {out.stderr}")
    check(file_bytes(path) == filled, f"{form}: the dry run changed the book")

    # A book GnuCash holds open is refused, and left as it was.
    if form == "xml":
        open(path + ".LCK", "w").close()
    else:
        with sqlite3.connect(path) as db:
            db.execute("INSERT INTO gnclock VALUES('desk', 4242)")
    held = file_bytes(path)
    out = run("--to=gnucash", "--into=" + path, "CIS", "1", "16", "1996", cis)
    check(out.returncode == 1 and "close it in GnuCash" in out.stderr, f"{form}: a book GnuCash has open: {out.stderr}")
    check(file_bytes(path) == held, f"{form}: a book GnuCash has open was changed")
    if form == "xml":
        os.remove(path + ".LCK")
    else:
        with sqlite3.connect(path) as db:
            db.execute("DELETE FROM gnclock")

    # Exact fractions, a namespace of the user's for one security, and a book's own currency.
    symbols = os.path.join(work, "symbols.txt")
    with open(symbols, "w") as f:
        f.write("MSFT MSFT NASDAQ\n")
    fractions, _ = expected_prices("AOL", ("1", "17", "1996"), aol, "--symbols=" + symbols)
    out = run("--to=gnucash", "--into=" + path, "--symbols=" + symbols, "AOL", "1", "17", "1996", aol)
    check(out.returncode == 0, f"{form}: the America Online sample: {out.stderr}")
    prices, securities, _, _ = read_book(uri)
    found = {key: value for key, _, _, time, value, _, _ in prices if time.date() == datetime.date(1996, 1, 17)}
    check(found == fractions and any(v.denominator % 16 == 0 for v in found.values()),
          f"{form}: exact values: {found} {fractions}")
    check(("NASDAQ", "MSFT") in securities or ("NASDAQ", "MSFT") not in fractions, f"{form}: MSFT under NASDAQ")

# Books without a currency of their own, and files that are no book GnuCash could read.
for form, name in (("xml", "empty.gnucash"), ("sqlite3", "empty.sqlite.gnucash")):
    path = os.path.join(work, name)
    make_book(form + "://" + path, with_contents=False)
    out = run("--to=gnucash", "--into=" + path, "CIS", *day, cis)
    check(out.returncode == 0 and f"{len(wanted)} prices added, 0 there already; made: CURRENCY:USD, NYSE:" in out.stderr, f"{form}: an empty book: {out.stderr}")
    prices, securities, _, _ = read_book(form + "://" + path)
    check(len(prices) == len(wanted) and all(p[2] == "USD" for p in prices), f"{form}: an empty book's prices")

refused = {"notes.gnucash": b"not a book\n", "other.sqlite": None, "later.sqlite.gnucash": None}
with sqlite3.connect(os.path.join(work, "other.sqlite")) as db:
    db.execute("CREATE TABLE things(name text)")
later = os.path.join(work, "later.sqlite.gnucash")
with open(later, "wb") as f:
    f.write(file_bytes(os.path.join(work, "empty.sqlite.gnucash")))
with sqlite3.connect(later) as db:
    db.execute("UPDATE versions SET table_version = 4 WHERE table_name = 'prices'")
with open(os.path.join(work, "notes.gnucash"), "wb") as f:
    f.write(refused["notes.gnucash"])
for name, why in (("notes.gnucash", "it is no GnuCash book"), ("other.sqlite", "it is no GnuCash book"),
                  ("later.sqlite.gnucash", "of a version Pricemill does not know"),
                  ("missing.gnucash", "there is no book there")):
    path = os.path.join(work, name)
    kept = file_bytes(path) if os.path.exists(path) else None
    out = run("--to=gnucash", "--into=" + path, "CIS", *day, cis)
    check(out.returncode == 1 and why in out.stderr, f"{name}: {out.stderr}")
    check((file_bytes(path) if os.path.exists(path) else None) == kept, f"{name} was changed")

if failures:
    sys.exit(1)
print(f"two books filled and read back by GnuCash's bindings ({len(wanted)} prices a day); five refused")
