#!/usr/bin/env python3
"""Runs the performance harness of `cadenzo` on three synthetic songs and checks what it writes.

usage: check_harness.py <cadenzo> <platform> <picture checker> [--tour-only]

In a sandbox (fresh HOME, XDG folders, temporary and data folder, QT_QPA_PLATFORM set to the
given platform, such as the offscreen one on a screen of its own, or with the small default
screen it has without one): a setup launch (CADENZO_PERF_SETUP=3) must print its one line, write the covers
and masters and quit; a report launch (CADENZO_PERF_OUT) on that catalogue must write the JSON
report with its members in sorted order and every list of times summarised, and quit; a
screenshot launch (CADENZO_SHOTS) on an empty data folder must fill it with the sample
catalogue and its master, write the twelve pictures (none of them blank: the picture checker
judges them) and the marker, and quit; and a screenshot or setup launch without a data folder
given for it must refuse with a message and status 1, writing nothing at all (no catalogue, no
settings). The figures themselves are not judged. With --tour-only, the screenshot launch
alone.
"""
import json
import os
import subprocess
import sys
import tempfile

REPORT_KEYS = ["memAfterSectionsMB", "memAfterSelectMB", "memEndMB", "memStartMB", "sectionBusyAllMs",
               "sectionBusyMs", "sectionFirstAllMs", "sectionFirstFrameMs", "selectBusyMs", "selectFirstFrameMs",
               "songs", "tabBusyMs"]
SECTIONS = ["Catalog Health", "Library", "Releases", "Rights & Splits", "Royalties", "Sync Pipeline"]
STATS_KEYS = ["max", "mean", "median"]
MASTER_BYTES = 25920044
SHOTS = ["01 Library and song inspector", "02 File & Tags - WAV tags",
         "03 Publishing - PRO, MLC, registration fields", "04 Multi-selection with Batch Edit", "05 Batch Edit",
         "06 Catalog Health - by problem", "07 Catalog Health - Critical tile clicked", "08 Copyright Prep",
         "09 Catalog Tools", "10 Help - copyright guide", "11 Help - File & Tags", "12 Help - Catalog Health"]


def launch(program, env, extra, problems, what, status=0):
    run = subprocess.run([program], env={**env, **extra}, capture_output=True, timeout=240)
    if run.returncode != status:
        problems.append(f"{what}: exit status {run.returncode}, expected {status}")
    sys.stdout.write(f"--- {what} ---\n" + run.stdout.decode("utf-8", "replace"))
    if run.stderr:
        sys.stdout.write(f"--- {what}: stderr ---\n" + run.stderr.decode("utf-8", "replace"))
    return run.stdout.decode("utf-8", "replace"), run.stderr.decode("utf-8", "replace")


def tree(folder):
    """Every file and folder under `folder`, with its size and time of change."""
    found = {}
    for root, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(root, name)
            status = os.lstat(path)
            found[os.path.relpath(path, folder)] = (status.st_size, status.st_mtime_ns)
    return found


def check_refusals(program, env, sandbox, problems):
    """The phases that write, without CADENZO_DATA_DIR: each must say why, end with status 1
    and write nothing at all: no catalogue, no settings, no pictures."""
    user_env = {key: value for key, value in env.items() if key != "CADENZO_DATA_DIR"}
    shots = os.path.join(sandbox, "refused-shots")
    phases = [("shots", {"CADENZO_SHOTS": shots}, "the screenshot tour does not run"),
              ("setup", {"CADENZO_PERF_SETUP": "3"}, "no synthetic catalogue is made")]
    for what, extra, refusal in phases:
        before = tree(sandbox)
        _, errors = launch(program, user_env, extra, problems, f"{what} without a data folder", 1)
        if f"{refusal} without a data folder given by CADENZO_DATA_DIR; nothing was written." not in errors:
            problems.append(f"the refused {what} did not say why")
        after = tree(sandbox)
        written = sorted(name for name in after if after[name] != before.get(name))
        if written:
            problems.append(f"the refused {what} wrote {written}")


def check_pictures(checker, folder, names, problems):
    paths = [os.path.join(folder, name) for name in names if name.endswith(".png")]
    if not paths:
        return
    judged = subprocess.run([checker] + paths, capture_output=True, text=True)
    problems += [f"picture {line}" for line in judged.stdout.splitlines()]
    if judged.returncode != 0 and not judged.stdout:
        problems.append(f"the picture checker failed: {judged.stderr}")


def check_stats(value, where, problems):
    if not isinstance(value, dict) or list(value) != STATS_KEYS:
        problems.append(f"{where} is not a statistics object: {value!r}")
    elif not all(isinstance(value[key], (int, float)) and value[key] >= 0 for key in STATS_KEYS):
        problems.append(f"{where} holds no times: {value!r}")


def main():
    program, platform, checker = sys.argv[1], sys.argv[2], sys.argv[3]
    tour_only = sys.argv[4:] == ["--tour-only"]
    problems = []
    with tempfile.TemporaryDirectory(prefix="cadenzo-harness-check-") as sandbox:
        folders = {name: os.path.join(sandbox, name) for name in ("home", "tmp", "data", "runtime")}
        for folder in folders.values():
            os.mkdir(folder, 0o700)
        env = {key: value for key, value in os.environ.items() if not key.startswith("CADENZO_")}
        env.update(HOME=folders["home"], XDG_CONFIG_HOME=os.path.join(folders["home"], ".config"),
                   XDG_DATA_HOME=os.path.join(folders["home"], ".local/share"), XDG_RUNTIME_DIR=folders["runtime"],
                   TMPDIR=folders["tmp"], CADENZO_DATA_DIR=folders["data"], LANG="C.UTF-8",
                   QT_QPA_PLATFORM=platform, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
        if not tour_only:
            check_launches(program, env, folders, sandbox, problems)
        check_tour(program, env, checker, sandbox, problems)
        if not tour_only:
            check_refusals(program, env, sandbox, problems)

    for problem in problems:
        print("PROBLEM:", problem)
    return 1 if problems else 0


def check_launches(program, env, folders, sandbox, problems):
    """The setup launch and the report launch on what it made."""
    out, _ = launch(program, env, {"CADENZO_PERF_SETUP": "3"}, problems, "setup")
    if f"PERF SETUP: 3 songs in {folders['data']}\n" not in out:
        problems.append("the setup did not print its line")
    media = os.path.join(folders["data"], "media")
    made = sorted(os.listdir(media)) if os.path.isdir(media) else []
    expected = sorted([f"art-{i}.jpg" for i in range(3)] + [f"master-{i}.wav" for i in range(3)])
    if made != expected:
        problems.append(f"media: {made}, expected {expected}")
    for name in made:
        path = os.path.join(media, name)
        with open(path, "rb") as file:
            start = file.read(4)
        if name.endswith(".jpg") and start[:2] != b"\xff\xd8":
            problems.append(f"{name} is no JPEG")
        if name.endswith(".wav") and (start != b"RIFF" or os.path.getsize(path) != MASTER_BYTES):
            problems.append(f"{name} is not a 90-second master")

    report_path = os.path.join(sandbox, "report.json")
    launch(program, env, {"CADENZO_PERF_OUT": report_path}, problems, "report")
    try:
        with open(report_path, encoding="utf-8") as file:
            text = file.read()
        report = json.loads(text)
    except (OSError, ValueError) as error:
        problems.append(f"no report: {error}")
        report, text = {}, ""
    if report:
        if list(report) != REPORT_KEYS:
            problems.append(f"report members: {list(report)}")
        if report.get("songs") != 3:
            problems.append(f"songs: {report.get('songs')!r}")
        for key in ("sectionBusyMs", "sectionFirstFrameMs"):
            if list(report.get(key, {})) != SECTIONS:
                problems.append(f"{key} sections: {list(report.get(key, {}))}")
            for title, stats in report.get(key, {}).items():
                check_stats(stats, f"{key}[{title}]", problems)
        for key in ("sectionBusyAllMs", "sectionFirstAllMs", "selectBusyMs", "selectFirstFrameMs", "tabBusyMs"):
            check_stats(report.get(key), key, problems)
        for key in ("memStartMB", "memAfterSectionsMB", "memAfterSelectMB", "memEndMB"):
            if not isinstance(report.get(key), (int, float)) or report[key] <= 0:
                problems.append(f"{key}: {report.get(key)!r}")
        if "\n  \"memAfterSectionsMB\"" not in text:
            problems.append("the report is not pretty-printed")
        sys.stdout.write(text + "\n")


def check_tour(program, env, checker, sandbox, problems):
    """The screenshot launch on an empty data folder."""
    shots = os.path.join(sandbox, "shots")
    empty = os.path.join(sandbox, "empty")
    os.mkdir(empty, 0o700)
    launch(program, {**env, "CADENZO_DATA_DIR": empty}, {"CADENZO_SHOTS": shots}, problems, "shots")
    made = sorted(os.listdir(shots)) if os.path.isdir(shots) else []
    if made != sorted([name + ".png" for name in SHOTS] + [".done"]):
        problems.append(f"shots: {made}")
    for name in made:
        with open(os.path.join(shots, name), "rb") as file:
            start = file.read(8)
        if name.endswith(".png") and start != b"\x89PNG\r\n\x1a\n":
            problems.append(f"{name} is no PNG")
    check_pictures(checker, shots, made, problems)
    if not os.path.isfile(os.path.join(empty, "media", "Silver Static (Master).wav")):
        problems.append("the empty catalogue got no sample master")


if __name__ == "__main__":
    sys.exit(main())
