"""Building blocks for the built-in quantization table sets.

A family is the data of one set class: groups keyed by the first value of
table 0, each with an ordered list of two-table sets and one of three-table
sets. Every table of a set is described by one of the specs below and is
resolved to its 64 zigzag values as soon as it is declared, so a spec may
refer to any table declared before it.

Specs:
  Quality(q, changes={i: v})    Annex K at IJG quality q, with values replaced
  Scale(s, changes={i: v})      Annex K scaled by s %, with values replaced
  Values([64 values])           a table given in full
  Same(set, t)                  the 64 values of table t of an earlier set
  Twin(t)                       the 64 values of table t of the same set
  Fixed([leading values], shares=[Share(set, t, upto)], changes={i: v})
        a table known only by its leading values (and the runs it shares
        with earlier tables); the rest is filled from the Annex K scaling
        that best fits what is known, and the fill is chosen so that the
        table does not agree in all of its first 25 values with an earlier
        table of the group unless a share of 25 or more values says so.

The base is Table K.1 for table 0 and Table K.2 for tables 1 and 2. Every
value stays within 1..255. `expect` on an exact spec checks its leading values
against the ones the description lists, to catch transcription slips.

emit_family() writes <Name>.h and <Name>.cpp into tables/quantization/generated/ with
one SetGroup array (see tables/quantization/SetSearch.h).
"""

from dataclasses import dataclass, field
from pathlib import Path

K1 = [16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40,
      26, 24, 22, 22, 24, 49, 35, 37, 29, 40, 58, 51, 61, 60, 57, 51,
      56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56, 80, 109, 81, 87,
      95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99]
K2 = [17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66] + [99] * 50

FINGERPRINT = 25


def ijg_scale(quality):
    return 5000 // quality if quality < 50 else 200 - 2 * quality


def scaled(base, percent):
    return [min(255, max(1, (b * percent + 50) // 100)) for b in base]


def base_for(table_index):
    return K1 if table_index == 0 else K2


def _apply(values, changes):
    out = list(values)
    for i, v in changes.items():
        out[i] = v
    return out


@dataclass
class Share:
    """Values 0..upto equal those of table `table` of `set` (or of a list of
    64 values, with table None); unless differ_after is False, value upto+1
    differs from it. On an exact spec a share is only checked."""
    set: object
    table: int
    upto: int
    differ_after: bool = True

    def ref(self):
        if isinstance(self.set, list):
            return self.set
        return self.set.values[self.table]


@dataclass
class Quality:
    quality: int
    changes: dict = field(default_factory=dict)
    expect: list = None
    shares: list = field(default_factory=list)

    def resolve(self, table_index, group):
        return _apply(scaled(base_for(table_index), ijg_scale(self.quality)), self.changes)


@dataclass
class Scale:
    percent: int
    changes: dict = field(default_factory=dict)
    expect: list = None
    shares: list = field(default_factory=list)

    def resolve(self, table_index, group):
        return _apply(scaled(base_for(table_index), self.percent), self.changes)


@dataclass
class Values:
    values: list
    expect: list = None
    shares: list = field(default_factory=list)

    def resolve(self, table_index, group):
        assert len(self.values) == 64, f"{len(self.values)} values"
        return list(self.values)


@dataclass
class Same:
    set: object
    table: int
    expect: list = None

    def resolve(self, table_index, group):
        return list(self.set.values[self.table])


@dataclass
class Twin:
    """The 64 values of an earlier table of the same set."""
    table: int
    expect: list = None

    def resolve(self, table_index, group):
        return list(group._pending[self.table])


@dataclass
class Fixed:
    leading: list
    shares: list = field(default_factory=list)
    changes: dict = field(default_factory=dict)
    expect: list = None

    def _known(self):
        known = {}
        for s in self.shares:
            for i in range(s.upto + 1):
                known[i] = s.ref()[i]
        for i, v in enumerate(self.leading):
            known[i] = v
        known.update(self.changes)
        return known

    def _build(self, base, percent, known):
        out = scaled(base, percent)
        for i, v in known.items():
            out[i] = v
        for s in self.shares:
            i = s.upto + 1
            if s.differ_after and i < 64 and i not in known and out[i] == s.ref()[i]:
                out[i] = out[i] + 1 if out[i] < 255 else out[i] - 1
        return out

    def resolve(self, table_index, group):
        base = base_for(table_index)
        known = self._known()
        # The DC value often stands apart from the rest of a table, so the
        # fit looks at it only when little else is known.
        fit = [i for i in known if i != 0] or list(known)
        allowed = [s.ref()[:FINGERPRINT] for s in self.shares if s.upto >= FINGERPRINT - 1]

        def error(percent):
            sv = scaled(base, percent)
            return sum((sv[i] - known[i]) ** 2 for i in fit)

        candidates = sorted(range(1, 2001), key=lambda p: (error(p), p))
        earlier = group.earlier_tables()
        for percent in candidates[:400]:
            out = self._build(base, percent, known)
            head = out[:FINGERPRINT]
            if head in allowed or all(head != e[:FINGERPRINT] for e in earlier):
                self.percent = percent
                return out
        raise ValueError(f"no distinct fill for leading values {self.leading}")


def _check(values, spec, where):
    for i, v in enumerate(values):
        assert 1 <= v <= 255, f"{where}: value {i} is {v}"
    if spec.expect is not None:
        got = values[:len(spec.expect)]
        assert got == list(spec.expect), f"{where}: leads {got}, expected {spec.expect}"
    for s in getattr(spec, "shares", []):
        ref = s.ref()
        assert values[:s.upto + 1] == ref[:s.upto + 1], f"{where}: share broken"
        if s.differ_after and s.upto + 1 < 64:
            assert values[s.upto + 1] != ref[s.upto + 1], f"{where}: shares too much"


class StoredSet:
    def __init__(self, group, kind, position, values, label, ids=None):
        self.group = group
        self.kind = kind
        self.position = position
        self.values = values
        self.label = label
        # Table id bytes; 0, 1 (, 2) unless a set stores its tables otherwise.
        self.ids = list(ids) if ids is not None else list(range(len(values)))

    def bytes(self):
        tables = len(self.values)
        out = [0xFF, 0xDB, 0x00, 0x84 if tables == 2 else 0xC5]
        for t, vals in enumerate(self.values):
            out.append(self.ids[t])
            out.extend(vals)
        return out


class Group:
    def __init__(self, family, first_value):
        self.family = family
        self.first_value = first_value
        self.two = []
        self.three = []

    def earlier_tables(self):
        return [v for s in self.two + self.three for v in s.values] + self._pending

    def _add(self, kind, position, specs, ids=None, first_value=None):
        store = self.two if kind == "two" else self.three
        assert position == len(store) + 1, f"group {self.first_value}: position {position}"
        label = f"first value {self.first_value}, {kind}-table set, position {position}"
        self._pending = []
        values = []
        for t, spec in enumerate(specs):
            v = spec.resolve(t, self)
            _check(v, spec, f"{label} table {t}")
            values.append(v)
            self._pending.append(v)
        self._pending = []
        # A set may begin with a value of its own when its class searches
        # without grouping by first value.
        expected = self.first_value if first_value is None else first_value
        assert values[0][0] == expected, f"{label}: first value"
        assert ids is None or len(ids) == len(values), f"{label}: ids"
        s = StoredSet(self, kind, position, values, label, ids)
        store.append(s)
        return s

    _pending = []

    def two_table(self, position, t0, t1, **options):
        return self._add("two", position, [t0, t1], **options)

    def three_table(self, position, t0, t1, t2, **options):
        return self._add("three", position, [t0, t1, t2], **options)


class Family:
    """The sets of one class; `name` names the generated files and arrays."""

    def __init__(self, name, description):
        self.name = name
        self.description = description
        self.groups = []

    def group(self, first_value):
        g = Group(self, first_value)
        self.groups.append(g)
        return g


def _array_lines(sets, width):
    lines = []
    for s in sets:
        lines.append(f"    // {s.label}")
        data = s.bytes()
        assert len(data) == width
        for i in range(0, width, 20):
            chunk = ", ".join(str(b) for b in data[i:i + 20])
            lines.append(f"    {chunk},")
    return lines


def emit_family(family, out_dir):
    out_dir = Path(out_dir)
    name = family.name
    header = [
        "// Generated by scripts/generate/quantization_tables.py; do not edit by hand.",
        "#pragma once",
        "",
        '#include "tables/quantization/SetSearch.h"',
        "",
        f"// {family.description}",
        f"extern const quantsearch::SetGroup k{name}Groups[];",
        f"extern const int k{name}GroupCount;",
        "",
    ]
    body = [
        "// Generated by scripts/generate/quantization_tables.py; do not edit by hand.",
        f'#include "tables/quantization/generated/{name}.h"',
        "",
        "namespace {",
        "",
    ]
    refs = []
    for g in family.groups:
        runs = []
        for kind, sets, width, tables in (("Two", g.two, 134, 2), ("Three", g.three, 199, 3)):
            if not sets:
                runs.append("{nullptr, 0, %d}" % tables)
                continue
            arr = f"k{kind}Table{g.first_value}"
            body.append(f"const unsigned char {arr}[] = {{")
            body.extend(_array_lines(sets, width))
            body.append("};")
            body.append("")
            runs.append("{%s, %d, %d}" % (arr, len(sets), tables))
        refs.append("    {%d, %s, %s}," % (g.first_value, runs[0], runs[1]))
    body.append("} // namespace")
    body.append("")
    body.append(f"const quantsearch::SetGroup k{name}Groups[] = {{")
    # An array needs one element; a family without groups offers none of it.
    body.extend(refs or ["    {0, {nullptr, 0, 2}, {nullptr, 0, 3}},"])
    body.append("};")
    body.append(f"const int k{name}GroupCount = {len(family.groups)};")
    body.append("")
    (out_dir / f"{name}.h").write_text("\n".join(header))
    (out_dir / f"{name}.cpp").write_text("\n".join(body))
