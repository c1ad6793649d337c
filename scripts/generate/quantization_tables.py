#!/usr/bin/env python3
"""Writes the built-in quantization table sets as C++ constant data.

Each module in scripts/generate/quantization/ other than core.py describes the
sets of one class and is named after that class and defines build() returning a core.Family. Run with no
argument to regenerate every family, or name modules to regenerate only those:

    python3 scripts/generate/quantization_tables.py [module ...]

Output goes to tables/quantization/generated/<Class>Sets.h and .cpp; commit it.
"""

import importlib
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from quantization import core  # noqa: E402


def main(argv):
    names = argv or sorted(p.stem for p in (HERE / "quantization").glob("*.py")
                           if p.stem not in ("core", "__init__"))
    out_dir = HERE.parent.parent / "tables" / "quantization" / "generated"
    for name in names:
        family = importlib.import_module(f"quantization.{name}").build()
        core.emit_family(family, out_dir)
        sets = sum(len(g.two) + len(g.three) for g in family.groups)
        print(f"{name}: {family.name}, {len(family.groups)} groups, {sets} sets")


if __name__ == "__main__":
    main(sys.argv[1:])
