#!/usr/bin/env python3
"""Runs `cadenzo --selftest` in a sandbox and checks its output line by line.

usage: check_selftest.py <cadenzo> --passes N [--absent LABEL ...]

The run gets a fresh HOME, XDG folders, temporary folder and data folder, and no platform
(the self-test picks the offscreen one itself). It must print the banner, then one
"PASS  label" or "FAIL  label — detail" line per check (no trailing space), then the summary
for the number of failures; pass exactly N checks; fail only the checks named with --absent
(parts not built yet), each with the detail "not part of this build"; end with status 0
exactly when nothing failed; and leave no scratch folder behind and nothing in the user's
settings or data folders.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

LINE = re.compile(r"^(PASS|FAIL)  (\S.*?)(?: \u2014 (.*))?$")
SPEED_SUMMARY = "      speed: "


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--passes", type=int, required=True)
    parser.add_argument("--absent", action="append", default=[])
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="cadenzo-selftest-check-") as sandbox:
        home, tmp, data, runtime = (os.path.join(sandbox, name) for name in ("home", "tmp", "data", "runtime"))
        for folder in (home, tmp, data, runtime):
            os.mkdir(folder, 0o700)
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_RUNTIME_DIR=runtime, TMPDIR=tmp,
                   CADENZO_DATA_DIR=data)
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
        expected_summary = f"{len(failures)} TEST(S) FAILED" if failures else "ALL TESTS PASSED"
        if not lines or lines[-1] != expected_summary:
            problems.append(f"the last line is {lines[-1] if lines else None!r}, not {expected_summary!r}")
        if passes != args.passes:
            problems.append(f"{passes} checks passed, {args.passes} expected")
        expected_failures = [(label, "not part of this build") for label in args.absent]
        if failures != expected_failures:
            problems.append(f"failed: {failures}, expected only {expected_failures}")
        if run.returncode != (1 if failures else 0):
            problems.append(f"exit status {run.returncode}")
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
