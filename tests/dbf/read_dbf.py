# Independent check of a .dbf: reads it with dbfread and prints the version, the fields and
# every record's raw bytes in hex (active records as "R", deleted ones as "D").
import sys
from dbfread import DBF

table = DBF(sys.argv[1], encoding="latin-1", load=True)
print("V %d" % table.dbversion if isinstance(table.dbversion, int) else "V %s" % table.dbversion)
print("F " + " ".join("%s:%d" % (f.name, f.length) for f in table.fields))
for kind, rows in (("R", table.records), ("D", table.deleted)):
    for row in rows:
        print(kind + " " + "|".join(row[f.name].encode("latin-1").hex() for f in table.fields))
