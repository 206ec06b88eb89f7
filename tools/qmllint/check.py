#!/usr/bin/env python3
"""Runs Qt's QML linter over every QML module of a build tree and fails on any warning of a kind
that known-warnings.toml (beside this file) does not list, and on a file whose count of a listed
kind differs from the count listed for it.

    tools/qmllint/check.py [build folder] [--sources COPY] [--known TABLE]

The build folder defaults to build; PM_JOBS sets the parallelism. With --sources, the QML files
under COPY (a folder laid out as src/, holding some of its files) are linted in place of their
originals, as the build's own commands lint them, and only the modules that hold them are linted
(the others read the build's files, which the copy does not change); the tests plant faults in
such a copy. With --known, the kinds of warning that stay are read from TABLE in place of
known-warnings.toml; the tests give kinds of their own there.

The build tree must be built (scripts/test builds it first): the linter reads the modules' type
descriptions and the Qt modules' own, QtQml's among them (scripts/deps/base.apt lists those).
Linting the sources, it first brings the build's type descriptions and module files up to date;
a copy is linted against the build as it stands, which builds nothing.
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile
import tomllib

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCES = ROOT / "src"
KNOWN = pathlib.Path(__file__).resolve().with_name("known-warnings.toml")


def fail(text):
    print(f"qmllint: {text}", file=sys.stderr)
    sys.exit(1)


def qt_qml_folder():
    try:
        out = subprocess.run(["qtpaths6", "--query", "QT_INSTALL_QML"], check=True,
                             capture_output=True, text=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError) as error:
        fail(f"cannot ask qtpaths6 for Qt's QML folder: {error}")
    return pathlib.Path(out)


def build_targets(build):
    out = subprocess.run(["ninja", "-C", str(build), "-t", "targets", "all"], check=True,
                         capture_output=True, text=True).stdout
    return {line.split(":")[0] for line in out.splitlines()}


def lint_targets(build):
    """The custom commands that write each module's report (<target>_qmllint.json)."""
    return sorted(n for n in build_targets(build)
                  if re.fullmatch(r"src/.+/CMakeFiles/\w+_qmllint_json", n))


def bring_up_to_date(build, jobs):
    """What the linter reads of the build: the modules' type descriptions and their QML files."""
    targets = ["all_qmltyperegistrations"] + sorted(
        n for n in build_targets(build) if re.fullmatch(r"\w+_tooling", n))
    made = subprocess.run(["cmake", "--build", str(build), "-j", str(jobs), "--target", *targets],
                          capture_output=True, text=True)
    if made.returncode != 0:
        sys.stderr.write(made.stdout + made.stderr)
        fail("cannot bring the modules' type descriptions and files up to date")


def lint_command(build, target):
    """The target's command as the build runs it: its folder and its arguments."""
    line = subprocess.run(["ninja", "-C", str(build), "-t", "commands", "-s", target], check=True,
                          capture_output=True, text=True).stdout.strip()
    found = re.fullmatch(r"cd (\S+) && (.*)", line)
    if not found or "--json" not in found.group(2):
        fail(f"no qmllint command for {target}: {line}")
    return found.group(1), shlex.split(found.group(2))


def run_linter(build, jobs, copy, reports_folder):
    """Runs every module's command, the files that `copy` holds swapped for their copies and the
    report written into `reports_folder`; the reports. With a copy, only the modules it holds files
    of."""
    commands = []
    for target in lint_targets(build):
        folder, arguments = lint_command(build, target)
        report = reports_folder / (pathlib.PurePath(target).name[: -len("_json")] + ".json")
        swapped = []
        for argument in arguments:
            path = pathlib.Path(argument)
            if copy and path.is_absolute() and path.is_relative_to(SOURCES):
                planted = copy / path.relative_to(SOURCES)
                argument = str(planted) if planted.exists() else argument
            swapped.append(argument)
        if copy and swapped == arguments:
            continue
        swapped[swapped.index("--json") + 1] = str(report)
        commands.append((target, folder, swapped, report))

    # qmllint exits non-zero on any warning: its reports are judged here.
    def lint(command):
        target, folder, arguments, report = command
        run = subprocess.run(arguments, cwd=folder, capture_output=True, text=True)
        return target, report, run.stdout + run.stderr

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lint, commands))
    missing = [(target, output) for target, report, output in results if not report.exists()]
    if missing:
        sys.stderr.write("".join(output for _, output in missing))
        fail("no report from " + ", ".join(target for target, _ in missing))
    return [report for _, report, _ in results]


def read_reports(reports, relative):
    """The linted files and their warnings (info messages left out)."""
    linted, found = set(), []
    for report in reports:
        for entry in json.loads(report.read_text())["files"]:
            path = pathlib.Path(entry["filename"]).resolve()
            linted.add(relative(path))
            found += [(path, w) for w in entry["warnings"] if w["type"] != "info"]
    return linted, found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", nargs="?", default=str(ROOT / "build"))
    parser.add_argument("--sources", help="a folder laid out as src/ whose files are linted in "
                                          "place of their originals")
    parser.add_argument("--known", default=str(KNOWN), help="the table of the kinds of warning "
                                                             "that stay, in place of " + KNOWN.name)
    options = parser.parse_args()
    known = pathlib.Path(options.known).resolve()
    build = pathlib.Path(options.build).resolve()
    copy = pathlib.Path(options.sources).resolve() if options.sources else None
    jobs = int(os.environ.get("PM_JOBS") or os.cpu_count() or 1)

    def relative(path):
        for root in (copy, SOURCES):
            if root and path.is_relative_to(root):
                return path.relative_to(root).as_posix()
        return path.as_posix()

    qml = qt_qml_folder()
    for module in ("QtQml", "QtQml/Models"):
        if not (qml / module / "qmldir").exists():
            fail(f"{qml / module} has no qmldir: qmllint needs the type descriptions of QtQml and "
                 "QtQml.Models (qml6-module-qtqml, qml6-module-qtqml-models; scripts/install-deps)")
    kinds = tomllib.loads(known.read_text())["kind"]
    for kind in kinds:
        if not kind.get("files"):
            fail(f"\"{kind['name']}\" in {known.name} gives no files with their counts")
    if not copy:
        bring_up_to_date(build, jobs)
    with tempfile.TemporaryDirectory(prefix="qmllint-") as reports_folder:
        reports = run_linter(build, jobs, copy, pathlib.Path(reports_folder))
        linted, found = read_reports(reports, relative)

    # Each warning is of the first kind whose message it matches in a file the kind lists.
    counts = {kind["name"]: 0 for kind in kinds}
    per_file = {}
    unlisted = []
    for path, warning in found:
        message = warning["message"].split("\n")[0]
        kind = next((k for k in kinds
                     if re.search(k["message"], message) and relative(path) in k["files"]), None)
        if kind is None:
            where = f"{warning.get('line', 0)}:{warning.get('column', 0)}"
            unlisted.append(f"{path}:{where}: {message}")
            continue
        counts[kind["name"]] += 1
        key = (kind["name"], relative(path))
        per_file[key] = per_file.get(key, 0) + 1
    # A listed file holds its count: one more or one fewer is a change to look at.
    changed = []
    for kind in kinds:
        for file, expected in kind["files"].items():
            seen = per_file.get((kind["name"], file), 0)
            if not (SOURCES / file).exists() or (file in linted and seen != expected):
                changed.append(f"{file}: {seen} of \"{kind['name']}\" where {known.name} lists {expected}")
    for name, count in counts.items():
        print(f"qmllint: {count:4d}  {name}")
    if unlisted:
        print("\n".join(unlisted), file=sys.stderr)
        fail(f"{len(unlisted)} warnings of no kind listed in {known}")
    if changed:
        print("\n".join(changed), file=sys.stderr)
        fail(f"the listed files changed: bring {known} up to date")
    print(f"qmllint: {sum(counts.values())} warnings, all of the listed kinds")


if __name__ == "__main__":
    main()
