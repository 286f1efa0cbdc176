#!/usr/bin/env python3
"""Writes the system settings database that ships with the program.

    make_system_db.py OUTPUT [--major M --minor N --subminor S]

The database holds Configuration with the system's version rows (section
"HXSYSTEMDB") and DefUserConfiguration, the defaults copied into a new user
database. The defaults carry the user database's version rows (section
"HXUSERDB") with the same values, so that a seeded user database compares
equal and keeps the user's settings at the next start.
"""
import argparse
import os
import sqlite3

CONFIGURATION = (
    'CREATE TABLE Configuration (ID INTEGER PRIMARY KEY ASC,'
    'Section TEXT NOT NULL DEFAULT "GLOBAL",Name TEXT NOT NULL,Value TEXT NOT NULL )')
DEFAULTS = (
    'CREATE TABLE DefUserConfiguration (ID INTEGER PRIMARY KEY ASC,'
    'Section TEXT NOT NULL DEFAULT "GLOBAL",Name TEXT NOT NULL,Value TEXT NOT NULL )')


def write(path, version, extra_defaults=()):
    tmp = path + ".tmp"
    if os.path.exists(tmp):
        os.remove(tmp)
    db = sqlite3.connect(tmp)
    db.execute(CONFIGURATION)
    db.execute(DEFAULTS)
    names = ("MAJOR", "MINOR", "SUBMINOR")
    for name, value in zip(names, version):
        db.execute("insert into Configuration (Section,Name,Value) values (?,?,?)",
                   ("HXSYSTEMDB", name, value))
        db.execute("insert into DefUserConfiguration (Section,Name,Value) values (?,?,?)",
                   ("HXUSERDB", name, value))
    for section, name, value in extra_defaults:
        db.execute("insert into DefUserConfiguration (Section,Name,Value) values (?,?,?)",
                   (section, name, value))
    db.commit()
    db.close()
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--major", default="1")
    parser.add_argument("--minor", default="0")
    parser.add_argument("--subminor", default="0")
    args = parser.parse_args()
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    write(args.output, (args.major, args.minor, args.subminor))


if __name__ == "__main__":
    main()
