#!/usr/bin/env python3
"""Compares two outputs of hc-timecode-differential: for every sequence whose lines differ, the
first differing step of each, grouped by the operation there.

    compare.py BEFORE AFTER [--samples N]
"""
import collections
import sys


def sequences(path):
    result = collections.OrderedDict()
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            seed = line.split(" ", 1)[0]
            result.setdefault(seed, []).append(line.rstrip("\n"))
    return result


def main():
    args = sys.argv[1:]
    samples = 3
    if "--samples" in args:
        i = args.index("--samples")
        samples = int(args[i + 1])
        del args[i : i + 2]
    before, after = sequences(args[0]), sequences(args[1])
    groups = collections.defaultdict(list)
    for seed, old in before.items():
        new = after.get(seed, [])
        for step, (a, b) in enumerate(zip(old, new)):
            if a != b:
                op = a.split(" ")[2] if step > 0 else "new"
                groups[op].append((seed, a, b))
                break
        else:
            if len(old) != len(new):
                groups["(length)"].append((seed, str(len(old)), str(len(new))))
    print(f"{len(before)} sequences, {sum(len(g) for g in groups.values())} differ")
    for op, rows in sorted(groups.items(), key=lambda item: -len(item[1])):
        print(f"\n== {op}: {len(rows)}")
        for seed, a, b in rows[:samples]:
            print(f"  - {a}\n  + {b}")


if __name__ == "__main__":
    main()
