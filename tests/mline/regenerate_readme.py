#!/usr/bin/env python3
"""Rewrites the output under each "$ ./build/tools/mline/mline ..." line of README.md's shell
blocks with what the built program prints (tests/mline/readme_examples_test.cpp checks them).
Usage: tests/mline/regenerate_readme.py [BUILD_DIR]. Read the difference before committing."""
import pathlib
import shlex
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parents[2]
build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else root / "build")
mline = build / "tools" / "mline" / "mline"
prompt = "$ ./build/tools/mline/mline "
lines = (root / "README.md").read_text().split("\n")
out, in_block, skipping = [], False, False
for line in lines:
    if line == "```sh":
        in_block = True
    elif line == "```":
        in_block = skipping = False
    elif in_block and line.startswith("$ "):
        skipping = False
    elif skipping:
        continue
    out.append(line)
    if in_block and line.startswith(prompt):
        run = subprocess.run([str(mline)] + shlex.split(line[len(prompt):]), cwd=root,
                             capture_output=True, text=True, check=False)
        if run.returncode != 0:
            sys.exit(f"README.md: {line}: status {run.returncode}: {run.stderr}")
        out.extend(run.stdout.rstrip("\n").split("\n"))
        skipping = True
(root / "README.md").write_text("\n".join(out))
