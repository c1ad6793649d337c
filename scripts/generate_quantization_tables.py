#!/usr/bin/env python3
"""Writes the built-in quantization table sets as C++ constant data.

Each module in scripts/quantization_tables/ other than core.py describes the
sets of one class and defines build() returning a core.Family. Run with no
argument to regenerate every family, or name modules to regenerate only those:

    python3 scripts/generate_quantization_tables.py [module ...]

Output goes to tables/quantization/<Family>.h and .cpp; commit it.
"""

import importlib
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from quantization_tables import core  # noqa: E402


def main(argv):
    names = argv or sorted(p.stem for p in (HERE / "quantization_tables").glob("*.py")
                           if p.stem not in ("core", "__init__"))
    out_dir = HERE.parent / "tables" / "quantization"
    for name in names:
        family = importlib.import_module(f"quantization_tables.{name}").build()
        core.emit_family(family, out_dir)
        sets = sum(len(g.two) + len(g.three) for g in family.groups)
        print(f"{name}: {family.name}, {len(family.groups)} groups, {sets} sets")


if __name__ == "__main__":
    main(sys.argv[1:])
