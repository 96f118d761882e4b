#!/usr/bin/python3
"""Writes the seeds of the diary_files fuzz target: real diaries made with the
cipher's sqlite3 extension (a clean one, one with a hot WAL, one with a hot
journal, one whose first transaction a journal takes back), each as the
target reads its input: the diary file, its -cipherwal and its
-cipherjournal, the first two preceded by their length in two bytes.

    /usr/bin/python3 fuzz/make_diary_seeds.py build/velmora-cipher fuzz/corpus/diary_files

(Debian's python3: its sqlite3 module loads extensions.) Small pages keep
each seed under the fuzz runs' 4096 bytes."""
import os
import sqlite3
import sys
import tempfile

KEY = bytes(range(32)).hex()


def uri(path):
    return f"file:{path}?vfs=velmora_cipher&hexkey={KEY}&kdf=none&page_size=512"


def connect(path, extension):
    loader = sqlite3.connect(":memory:")
    loader.enable_load_extension(True)
    loader.load_extension(extension)
    loader.close()
    return sqlite3.connect(uri(path), uri=True, isolation_level=None)


def killed_after(path, extension, work):
    """Runs work(connection) in a child that ends without closing anything."""
    pid = os.fork()
    if pid == 0:
        work(connect(path, extension))
        os._exit(0)
    os.waitpid(pid, 0)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def seed(path):
    main, wal, journal = (read(path + s) for s in ("", "-cipherwal", "-cipherjournal"))
    return len(main).to_bytes(2, "big") + main + len(wal).to_bytes(2, "big") + wal + journal


def make(name, out, extension, build):
    with tempfile.TemporaryDirectory(dir="/dev/shm") as folder:
        path = os.path.join(folder, "diary.db")
        build(path, extension)
        data = seed(path)
        assert len(data) <= 4096, (name, len(data))
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


def clean(path, extension):
    c = connect(path, extension)
    c.executescript("CREATE TABLE logs(id INTEGER PRIMARY KEY, text TEXT);"
                    "INSERT INTO logs(text) VALUES ('a first entry'), ('a second entry');")
    c.close()


def hot_wal(path, extension):
    clean(path, extension)

    def work(c):
        c.executescript("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;")
        for i in range(2):
            c.execute("INSERT INTO logs(text) VALUES (?)", (f"in the log {i}",))
    killed_after(path, extension, work)


def hot_journal(path, extension):
    clean(path, extension)

    def work(c):
        c.executescript("PRAGMA cache_size=1; BEGIN; UPDATE logs SET text = upper(text);"
                        "INSERT INTO logs(text) VALUES (hex(zeroblob(300)));")
    killed_after(path, extension, work)


def first_transaction_undone(path, extension):
    def work(c):
        c.executescript("PRAGMA cache_size=1; BEGIN; CREATE TABLE logs(id INTEGER PRIMARY KEY, t);"
                        "INSERT INTO logs(t) VALUES (hex(zeroblob(400)));")
    killed_after(path, extension, work)


def main():
    extension, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name, build in (("clean", clean), ("hot_wal", hot_wal), ("hot_journal", hot_journal),
                        ("first_transaction_undone", first_transaction_undone)):
        make(name, out, extension, build)


if __name__ == "__main__":
    main()
