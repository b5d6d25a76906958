#!/usr/bin/env python3
"""Runs `cadenzo --selftest` in a sandbox and checks its output line by line.

usage: check_selftest.py <cadenzo> --passes N [--layout-pictures CHECKER] [--platform PLATFORM]

The run gets a fresh HOME, XDG folders, temporary folder and data folder, and no platform
(the self-test picks the offscreen one itself), or with --platform the one a user names in
QT_QPA_PLATFORM. It must print the banner, then one
"PASS  label" line per check (no trailing space) and no FAIL line, pass exactly N checks, end
with "ALL TESTS PASSED" and status 0, and leave no scratch folder behind and nothing in the
user's settings or data folders.

With --layout-pictures the run gets CADENZO_LAYOUT_PNG and must write the twelve pictures of
the layout self-test there, none of them blank (the CHECKER program judges them). Every check
counts, the speed check's timings included: the run is the one a user starts, judged as the
user would judge it.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

LINE = re.compile(r"^(PASS|FAIL)  (\S.*?)(?: \u2014 (.*))?$")
SPEED_SUMMARY = "      speed: "
LAYOUT_SECTIONS = ("Library", "Copyright Prep", "Catalog Tools", "Catalog Health")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--passes", type=int, required=True)
    parser.add_argument("--layout-pictures", metavar="CHECKER")
    parser.add_argument("--platform")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="cadenzo-selftest-check-") as sandbox:
        home, tmp, data, runtime = (os.path.join(sandbox, name) for name in ("home", "tmp", "data", "runtime"))
        pictures = os.path.join(sandbox, "pictures")
        for folder in (home, tmp, data, runtime):
            os.mkdir(folder, 0o700)
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        if args.platform:
            env["QT_QPA_PLATFORM"] = args.platform
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_RUNTIME_DIR=runtime, TMPDIR=tmp,
                   CADENZO_DATA_DIR=data)
        env.pop("CADENZO_LAYOUT_PNG", None)
        if args.layout_pictures:
            env["CADENZO_LAYOUT_PNG"] = pictures
        run = subprocess.run([args.program, "--selftest"], env=env, capture_output=True, timeout=280)
        lines = run.stdout.decode("utf-8").split("\n")
        problems = []
        if lines and lines[-1] == "":
            lines.pop()
        else:
            problems.append("the output does not end with a line feed")
        if not lines or lines[0] != "Vorlix Cadenzo self-test":
            problems.append("the first line is not the banner")
        passes, failures = 0, []
        for line in lines[1:-1]:
            if line.startswith(SPEED_SUMMARY):
                continue
            match = LINE.match(line)
            if not match or line != line.rstrip() or (match.group(3) is not None and match.group(3) == ""):
                problems.append(f"not a check line: {line!r}")
                continue
            if match.group(1) == "PASS":
                passes += 1
            else:
                failures.append((match.group(2), match.group(3)))
        if failures:
            problems.append(f"failed: {failures}")
        if not lines or lines[-1] != "ALL TESTS PASSED":
            problems.append(f"the last line is {lines[-1] if lines else None!r}, not 'ALL TESTS PASSED'")
        if passes != args.passes:
            problems.append(f"{passes} checks passed, {args.passes} expected")
        if run.returncode != 0:
            problems.append(f"exit status {run.returncode}")
        if args.layout_pictures:
            expected_pictures = sorted(f"{section} {zoom}.png" for zoom in (100, 150, 200) for section in LAYOUT_SECTIONS)
            written = sorted(os.listdir(pictures)) if os.path.isdir(pictures) else []
            if written != expected_pictures:
                problems.append(f"layout pictures: {written}, expected {expected_pictures}")
            for name in written:
                with open(os.path.join(pictures, name), "rb") as picture:
                    if picture.read(8) != b"\x89PNG\r\n\x1a\n":
                        problems.append(f"not a PNG picture: {name}")
            if written:
                judged = subprocess.run([args.layout_pictures] + [os.path.join(pictures, name) for name in written],
                                        capture_output=True, text=True)
                problems += [f"layout picture {line}" for line in judged.stdout.splitlines()]
                if judged.returncode != 0 and not judged.stdout:
                    problems.append(f"the picture checker failed: {judged.stderr}")
        if os.listdir(tmp):
            problems.append(f"left in the temporary folder: {os.listdir(tmp)}")
        if os.listdir(data):
            problems.append(f"written into the user's data folder: {os.listdir(data)}")
        for folder in (env["XDG_CONFIG_HOME"], env["XDG_DATA_HOME"]):
            touched = [os.path.join(root, name) for root, _, names in os.walk(folder) for name in names]
            if touched:
                problems.append(f"written into the user's settings or data: {touched}")

    sys.stdout.write(run.stdout.decode("utf-8"))
    if run.stderr:
        sys.stdout.write("--- stderr ---\n" + run.stderr.decode("utf-8", "replace"))
    for problem in problems:
        print("PROBLEM:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
