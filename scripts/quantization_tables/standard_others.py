"""Sets whose first table begins with 10 to 13, 20, 21, 27, 32, 33, 43, 50 or 80
(class Quantization_standard_15_21_50_others)."""

from .core import Family


def build():
    fam = Family("StandardOthersSets", "Built-in DQT segments whose first table begins with 10 to 13, "
                 "20, 21, 27, 32, 33, 43, 50 or 80, grouped by that value.")
    return fam
