#!/usr/bin/env python3
"""Runs Qt's QML linter over every QML module of a build tree and fails on any warning of a kind
that known-warnings.toml (beside this file) does not list, and on a file listed there whose count
of its kind changed.

    tools/qmllint/check.py [build folder]     (default: build; PM_JOBS sets the parallelism)

The build tree must be built (scripts/test builds it first): the linter reads the modules' type
descriptions and the Qt modules' own, QtQml's among them (scripts/deps/base.apt lists those).
"""
import json
import os
import pathlib
import re
import subprocess
import sys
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


def lint_targets(build):
    out = subprocess.run(["ninja", "-C", str(build), "-t", "targets", "all"], check=True,
                         capture_output=True, text=True).stdout
    names = {line.split(":")[0] for line in out.splitlines()}
    return sorted(n for n in names
                  if "/" not in n and n.endswith("_qmllint_json") and n != "all_qmllint_json")


def run_linter(build, targets):
    # One report per module: <target>_qmllint.json in the build folder. qmllint exits non-zero on
    # any warning, so ninja goes on past failed modules (-k 0) and the reports are judged here.
    reports = {t: build / (t[: -len("_json")] + ".json") for t in targets}
    for report in reports.values():
        report.unlink(missing_ok=True)
    jobs = os.environ.get("PM_JOBS") or str(os.cpu_count() or 1)
    run = subprocess.run(["cmake", "--build", str(build), "-j", jobs, "--target", "all_qmllint_json",
                          "--", "-k", "0"], capture_output=True, text=True)
    missing = [t for t, report in reports.items() if not report.exists()]
    if missing:
        sys.stderr.write(run.stdout + run.stderr)
        fail("no report from " + ", ".join(missing))
    return reports.values()


def read_reports(reports):
    """The linted files and their warnings (info messages left out)."""
    linted, found = set(), []
    for report in reports:
        for entry in json.loads(report.read_text())["files"]:
            path = pathlib.Path(entry["filename"]).resolve()
            linted.add(relative(path))
            found += [(path, w) for w in entry["warnings"] if w["type"] != "info"]
    return linted, found


def relative(path):
    try:
        return path.relative_to(SOURCES).as_posix()
    except ValueError:
        return path.as_posix()


_ids = {}


def ids_of(path):
    if path not in _ids:
        _ids[path] = set(re.findall(r"\bid\s*:\s*([A-Za-z_]\w*)", path.read_text()))
    return _ids[path]


def name_at(path, warning):
    line, column = warning.get("line"), warning.get("column")
    if not line or not column:
        return None
    text = path.read_text().split("\n")[line - 1]
    found = re.match(r"[A-Za-z_$][\w$]*", text[column - 1:])
    return found.group(0) if found else None


def matches(kind, path, warning):
    message = warning["message"].split("\n")[0]
    if not re.search(kind["message"], message):
        return False
    if kind.get("rule") == "id of the file" and name_at(path, warning) not in ids_of(path):
        return False
    files = kind.get("files")
    return files is None or relative(path) in files


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()
    qml = qt_qml_folder()
    for module in ("QtQml", "QtQml/Models"):
        if not (qml / module / "qmldir").exists():
            fail(f"{qml / module} has no qmldir: qmllint needs the type descriptions of QtQml and "
                 "QtQml.Models (qml6-module-qtqml, qml6-module-qtqml-models; scripts/install-deps)")
    kinds = tomllib.loads(KNOWN.read_text())["kind"]
    linted, found = read_reports(run_linter(build, lint_targets(build)))
    counts = {kind["name"]: 0 for kind in kinds}
    per_file = {}
    unlisted = []
    for path, warning in found:
        kind = next((k for k in kinds if matches(k, path, warning)), None)
        if kind is None:
            where = f"{warning.get('line', 0)}:{warning.get('column', 0)}"
            unlisted.append(f"{path}:{where}: {warning['message'].splitlines()[0]}")
            continue
        counts[kind["name"]] += 1
        key = (kind["name"], relative(path))
        per_file[key] = per_file.get(key, 0) + 1
    # A kind that lists its files holds their counts: one more or one fewer is a change to look at.
    changed = []
    for kind in kinds:
        for file, expected in (kind.get("files") or {}).items():
            seen = per_file.get((kind["name"], file), 0)
            if not (SOURCES / file).exists() or (file in linted and seen != expected):
                changed.append(f"{file}: {seen} of \"{kind['name']}\" where {KNOWN.name} lists {expected}")
    for name, count in counts.items():
        print(f"qmllint: {count:4d}  {name}")
    if unlisted:
        print("\n".join(unlisted), file=sys.stderr)
        fail(f"{len(unlisted)} warnings of no kind listed in {KNOWN}")
    if changed:
        print("\n".join(changed), file=sys.stderr)
        fail(f"the listed files changed: bring {KNOWN} up to date")
    print(f"qmllint: {sum(counts.values())} warnings, all of the listed kinds")


if __name__ == "__main__":
    main()
