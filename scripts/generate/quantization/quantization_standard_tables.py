"""Sets whose first table begins with 1 (class Quantization_StandardTables).

One list of 64 stored segments, searched without grouping: two-table entries
1 to 61, then three-table entries 62 to 64. L(s) and C(s) are tables K.1 and
K.2 scaled by s %; a table of the set's own (`own`) is known only by its first
value (1 for a first table, 3 for entry 36's) and is filled as described at
OwnTable.
"""

from dataclasses import dataclass, field
from itertools import count

from .core import FINGERPRINT, K1, K2, Family, Scale, Twin, Values, base_for, scaled

# Entry 4 is the one entry of the set's own tables known in full; its tables
# fit K.1 at 14 % and K.2 at 26 % best, so entries made only of the set's own
# tables are modelled on those scalings.
OWN_FIRST_TABLE_PERCENT = 14
OWN_SECOND_TABLE_PERCENT = 26

ENTRY_4 = (
    [1, 1, 1, 2, 1, 1, 2, 2, 2, 2, 3, 2, 2, 3, 3, 6, 4, 3, 3, 3, 3, 7, 5, 8, 4, 6, 8, 8, 10, 9, 8, 7,
     11, 8, 10, 14, 13, 11, 10, 10, 12, 10, 8, 8, 11, 16, 12, 12, 13, 15, 15, 15, 15, 9, 11, 16, 17,
     15, 14, 17, 13, 14, 14, 14],
    [4, 4, 4, 5, 4, 5, 9, 5, 5, 9, 15, 10, 8, 10, 15, 26, 19, 9, 9, 19, 26, 26, 26, 26, 13] + [26] * 39,
)


@dataclass
class OwnTable:
    """A table of the set's own, of which only the first value may be known.

    It is the Annex K table (K.1 for a first table, K.2 otherwise) at the
    scaling of the rule table it is paired with, or at the scaling entry 4
    suggests when both tables are the set's own, with its known first value
    kept. When that would agree in its first 25 values with another table of
    the set, earlier or later (no fingerprint could then choose between them),
    the nearest scaling that does not is taken.
    """
    percent: int
    first_value: int = None
    avoid: list = field(default_factory=list)
    expect: list = None

    def resolve(self, table_index, group):
        base = base_for(table_index)
        taken = [v[:FINGERPRINT] for v in group.earlier_tables()] + self.avoid
        for step in count():
            for percent in ((self.percent + step, self.percent - step) if step else (self.percent,)):
                if percent < 1:
                    continue
                out = scaled(base, percent)
                if self.first_value is not None:
                    out[0] = self.first_value
                if out[:FINGERPRINT] not in taken:
                    self.percent = percent
                    return out


def L(s, **changes):
    return ("L", s, {int(k[1:]): v for k, v in changes.items()})


def C(s, **changes):
    return ("C", s, {int(k[1:]): v for k, v in changes.items()})


own = "own"

# Entries whose tables are not all the set's own; every other entry up to 61
# is a pair of the set's own tables.
ENTRIES = {
    1: [L(0), C(0)],
    2: [L(5), C(5)],
    3: [own, C(3, v10=2, v12=1, v14=2)],
    4: ["entry 4", "entry 4"],
    7: [L(6), C(6)],
    13: [L(2), C(2)],
    15: [L(8), C(8)],
    17: [own, C(3, v6=2, v9=2)],
    20: [own, C(3, v10=2, v11=3)],
    21: [C(4), L(4)],
    22: [L(4), C(4)],
    23: [own, C(5)],
    26: [own, C(4)],
    28: [own, C(28, v0=1, v11=19, v13=19)],
    32: [own, C(7, v11=4, v13=4)],
    34: [own, C(5)],
    39: [own, C(2)],
    41: [L(2, v35=2, v39=2, v41=2), C(2, v11=2, v13=2)],
    42: [own, C(4)],
    47: [own, C(3, v6=2, v9=2)],
    48: [own, C(12, v1=3, v2=3)],
    49: [own, C(3, v12=1)],
    51: [L(0, v61=2, v62=2, v63=2), own],
    52: [own, C(3)],
    53: [L(6, v36=5, v45=6, v60=5), C(6)],
    54: [own, C(3, v6=2, v9=2)],
    55: [own, C(3)],
    56: [L(8, v13=1), C(8)],
    59: [own, C(11, v3=2, v5=2)],
    62: [L(0), C(0), C(0)],
    63: [own, own, "repeat"],
    64: [own, own, "repeat"],
}
TWO_TABLE_ENTRIES = 61
THREE_TABLE_ENTRIES = 3
# Entry 21 stores its chrominance table first, with id 1, and its luminance
# table second, with id 0.
IDS = {21: [1, 0]}
FIRST_VALUE = {36: 3}


def _rule_values(table):
    kind, s, changes = table
    out = scaled(K1 if kind == "L" else K2, s)
    for i, v in changes.items():
        out[i] = v
    return out


def _table_forms(number, tables, avoid):
    rule_percent = next((t[1] for t in tables if isinstance(t, tuple)), None)
    forms = []
    for t, table in enumerate(tables):
        if isinstance(table, tuple):
            forms.append(Values(_rule_values(table)))
        elif table == "entry 4":
            forms.append(Values(ENTRY_4[t]))
        elif table == "repeat":
            forms.append(Twin(1))
        else:
            default = OWN_FIRST_TABLE_PERCENT if t == 0 else OWN_SECOND_TABLE_PERCENT
            percent = rule_percent if rule_percent is not None else default
            first = FIRST_VALUE.get(number, 1) if t == 0 else None
            forms.append(OwnTable(percent, first, avoid))
    return forms


def build():
    fam = Family("Quantization_StandardTablesSets", "Built-in DQT segments whose first table begins with 1.")
    g = fam.group(1)
    total = TWO_TABLE_ENTRIES + THREE_TABLE_ENTRIES
    entries = {n: ENTRIES.get(n, [own, own]) for n in range(1, total + 1)}
    # Tables given by rule or in full, later entries included, so that a table
    # of the set's own never hides one of them.
    avoid = [(_rule_values(t) if isinstance(t, tuple) else ENTRY_4[i])[:FINGERPRINT]
             for e in entries.values() for i, t in enumerate(e)
             if isinstance(t, tuple) or t == "entry 4"]
    for n in range(1, total + 1):
        forms = _table_forms(n, entries[n], avoid)
        options = {"ids": IDS.get(n), "first_value": FIRST_VALUE.get(n, 1)}
        if n <= TWO_TABLE_ENTRIES:
            g.two_table(n, *forms, **options)
        else:
            g.three_table(n - TWO_TABLE_ENTRIES, *forms, **options)
    return fam
