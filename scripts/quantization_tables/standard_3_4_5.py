"""Sets whose first table begins with 3, 4 or 5 (class Quantization_standard_3_4_5)."""

from .core import Family


def build():
    fam = Family("Standard345Sets", "Built-in DQT segments whose first table begins with 3, 4 or 5.")
    return fam
