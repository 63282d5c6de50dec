#!/usr/bin/python3
"""Checks what the end-to-end run left on disk.

Usage: check_files.py <program folder> <bills folder> <tests/data folder> <walk_mdx.pl>
The records through python3-dbfread, the index tags through Perl XBase, the
month summary byte for byte, the owner list and the settings the run changed.
"""
import os
import subprocess
import sys

import dbfread

app, bills, data, walk_mdx = sys.argv[1:5]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def expected_records():
    rows = []
    with open(os.path.join(data, "e2e", "one-owner.records"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                rows.append(line.split("\t"))
    return rows


fields = ["OWNER", "DATETIME", "NUMBER", "ABONENT", "CODE", "TYPE", "SEC", "MIN", "COST", "MTP", "ALL", "ROAMING"]
table = dbfread.DBF(os.path.join(app, "Vostrel.dbf"), encoding="cp1251", char_decode_errors="strict")
records = [[(r[f] or "") for f in fields] for r in table]
expected = expected_records()
check(len(records) == len(expected), f"{len(records)} records in Vostrel.dbf, {len(expected)} expected")
for i, (got, want) in enumerate(zip(records, expected)):
    check(got == want, f"record {i + 1}: {got} instead of {want}")

# Each tag lists every record once, in key order, with the record's own value as key.
for tag, field in (("OWNER", "OWNER"), ("DATETIME", "DATETIME")):
    out = subprocess.run(["perl", walk_mdx, os.path.join(app, "Vostrel.mdx"), tag],
                         capture_output=True, text=True)
    check(out.returncode == 0, f"XBase cannot read the tag {tag}: {out.stderr.strip()}")
    entries = [line.split(" ") for line in out.stdout.split("\n") if line]
    recnos = [int(e[0]) for e in entries]
    keys = [bytes.fromhex(e[1]) for e in entries]
    check(sorted(recnos) == list(range(1, len(records) + 1)), f"tag {tag} lists records {recnos}")
    check(keys == sorted(keys), f"tag {tag} is not in key order")
    index = fields.index(field)
    for recno, key in zip(recnos, keys):
        if 1 <= recno <= len(records):
            want = records[recno - 1][index].encode("cp1251")
            check(key.rstrip(b" \0") == want, f"tag {tag}: record {recno} has key {key!r}, its field {want!r}")

summary = "0123456789-[2009.Januar].sum"
check(sorted(os.listdir(bills)) == sorted([summary, "one-owner.txt"]),
      f"the bills folder holds {sorted(os.listdir(bills))}")
if os.path.exists(os.path.join(bills, summary)):
    with open(os.path.join(bills, summary), "rb") as f, open(os.path.join(data, "e2e", "one-owner.sum"), "rb") as g:
        check(f.read() == g.read(), "the month summary differs from tests/data/e2e/one-owner.sum")

with open(os.path.join(app, "Vostrel.dat"), "rb") as f:
    owners = f.read()
check(owners == b"0123456789\n", f"Vostrel.dat holds {owners!r}")


def read_ini(path):
    sections, current = {}, None
    with open(path, "rb") as f:
        for raw in f.read().split(b"\n"):
            line = raw.strip()
            if line.startswith(b"[") and line.endswith(b"]"):
                current = sections.setdefault(line[1:-1].decode("ascii").lower(), {})
            elif current is not None and b"=" in line:
                key, value = line.split(b"=", 1)
                current.setdefault(key.decode("ascii").lower(), value)
    return sections


ini = read_ini(os.path.join(app, "settings.ini"))
check(ini.get("filter", {}).get("owner") == b"1", "settings.ini: [Filter] Owner is not 1")
check(ini.get("settings", {}).get("adddetalizationdir", b"").decode("utf-8", "replace").rstrip("/")
      == os.path.realpath(bills).rstrip("/") or
      ini.get("settings", {}).get("adddetalizationdir", b"").decode("utf-8", "replace").rstrip("/")
      == bills.rstrip("/"),
      "settings.ini: AddDetalizationDir is not the bill's folder")
types = ini.get("datas", {}).get("types", b"")
wanted_types = "Тип: 1 - исходящий, 2 - входящий 8 - SMS исходящее"
check(types in (wanted_types.encode("cp1251"), wanted_types.encode("utf-8")),
      f"settings.ini: [Datas] Types is {types!r}")
check(ini.get("window", {}).get("mainwidth") is not None, "settings.ini: no [Window] MainWidth")

for failure in failures:
    print("FAIL:", failure)
if failures:
    sys.exit(1)
print(f"checked {len(records)} records, 2 tags, the month summary, Vostrel.dat and settings.ini")
