"""Sets whose first table begins with 6, 7, 8, 9, 16 or 18
(class Quantization_standard_6_8_9_10_12).

Two-table sets for 18, 16, 9, 8 and 6, three-table sets for 7, 8 and 9. A
table is written as Quality, Scale, Values (given in full), Same (as another
table of the group) or Fixed (only its first eight values are known; the rest
come from the best-fitting Annex K scaling).
"""

from .core import FINGERPRINT, Family, Fixed, Quality, Scale, Same, Share, Values


def _v(text):
    return [int(x) for x in text.split()]


def _with(values, changes):
    out = list(values)
    for i, v in changes.items():
        out[i] = v
    return out


def _group_18(g):
    two = g.two_table
    two(1, Values(_v("18 14 14 22 16 22 35 21 21 35 44 34 27 34 44 39 28 28 28 28 39 34 23 23 23 23 23 34 17"
                     + " 12" * 6 + " 17" + " 12" * 28)),
        Values(_v("20 22 22 29 25 29 34 24 24 34 20 14 14 14 20 20 14 14 14 14 20 17 12 12 12 12 12 17 17"
                  + " 12" * 6 + " 17" + " 12" * 28)))
    two(2, Fixed(_v("18 14 14 14 14 16 14 21")), Fixed(_v("20 19 19 22 25 22 27 23")))
    two(3, Quality(44), Quality(44))


def _group_16(g):
    two = g.two_table
    p1 = two(1, Values(_v("16 11 11 11 12 11 16 12 12 16 23 15 13 15 23 27 20 16 16 20 27 31 23 23 23 23 23 31 17"
                          + " 12" * 6 + " 17" + " 12" * 28)),
             Values(_v("17 15 15 17 19 17 21 18 18 21 20 14 14 14 20 20 14 14 14 14 20 17 12 12 12 12 12 17 17"
                       + " 12" * 6 + " 17" + " 12" * 28)))
    two(2, Fixed(_v("16 22 24 28 24 20 32 28")),
        Scale(201, {0: 16, 12: 112}, expect=_v("16 36 36 48 42 48 94 52")))
    p3 = two(3, Values(_v("16 11 11 11 12 11 16 12 12 16 23 15 13 15 23 27 20 16 16 20 27 31 23 23 23 23 23 31 30 23"
                          " 26 26 26 26 23 30 30 35 37 39 37 35 30 47 47 51 51 47 47" + " 64" * 15)),
             Values(_v("17 15 15 17 19 17 21 18 18 21 20 17 20 17 20 26 20 22 22 20 26 38 26 26 28 26 26 38 48 35"
                       " 30 30 30 30 35 48 43 46 39 39 39 46 43 53 53 48 48 53 53 64 64 63" + " 64" * 12)))
    two(4, Fixed(_v("16 10 12 14 12 10 16 14")), Fixed(_v("16 18 18 24 20 24 46 26")))
    p5 = two(5, Quality(50), Quality(50))
    two(6, Same(p5, 0), Same(p5, 1))
    two(7, Values(_v("16 11 11 11 12 11 16 13 13 16 23 14 13 15 23 27 20 16 16 20 27 31 23 23 23 23 23 31 30 23"
                     " 22 22 22 22 23 30 30 35 37 39 37 35 30 47 47 51 51 47 47" + " 64" * 15)),
        Same(p3, 1))
    return {(3, 0): (p1, 0), (6, 0): (p5, 0), (6, 1): (p5, 1), (7, 1): (p3, 1)}


def _group_9(g):
    two = g.two_table
    two(1, Values(_v("9 6 6 8 6 5 9 8 7 8 10 9 9 11 13 22 15 13 12 12 13 28 19 21 16 22 33 29 35 34 33 28 32 31 36"
                     " 41 52 44 36 39 49 39 30 31 45 61 45 49 54 55 58 58 58 34 42 63 68 62 56 66 51 55 57 54")),
        Values(_v("9 9 9 12 10 12 20 12 12 20 15 10 10 10 15 26 26 10 10 26 26 79 26 26 26 26 26" + " 79" * 37)))
    two(2, Quality(72), Quality(72))
    two(3, Fixed(_v("9 7 7 8 7 6 9 8")), Quality(72, {3: 14, 5: 14}, expect=_v("10 10 10 14 12 14 26 15")))
    two(4, Fixed(_v("9 6 6 20 18 17 21 20")), Fixed(_v("9 10 10 14 12 14 26 15")))
    two(5, Fixed(_v("9 6 6 20 18 16 20 20")), Fixed(_v("9 10 10 14 12 14 26 15")))
    two(6, Fixed(_v("9 6 6 7 6 5 9 7")), Quality(73, {11: 35, 13: 35}, expect=_v("9 10 10 13 11 13 25 14")))
    two(7, Fixed(_v("9 13 14 17 14 12 19 17")), Fixed(_v("9 21 21 28 25 28 56 31")))
    two(8, Fixed(_v("9 12 13 15 13 11 18 15")), Fixed(_v("9 20 20 26 23 26 52 29")))
    two(9, Fixed(_v("9 12 14 16 14 11 18 16")), Quality(44, {0: 9}, expect=_v("9 20 20 27 24 27 53 29")))
    two(10, Quality(43, {0: 9}, expect=_v("9 13 14 16 14 12 19 16")),
        Quality(43, {0: 9}, expect=_v("9 21 21 28 24 28 55 30")))
    two(11, Fixed(_v("9 12 13 15 13 11 18 15")), Scale(109, {0: 9}, expect=_v("9 20 20 26 23 26 51 28")))
    two(12, Fixed(_v("9 13 14 16 14 12 19 16")), Fixed(_v("9 21 21 28 25 28 55 31")))
    p13 = two(13, Values(_v("9 12 13 15 13 11 17 15 14 15 19 18 17 20 26 43 28 26 24 24 26 53 38 40 31 43 62 55 66"
                            " 64 61 55 60 59 69 77 99 84 69 73 93 74 59 60 86 117 87 93 102 105 111 112 111 67 83"
                            " 121 130 120 107 129 99 108 111 106")),
              Scale(107, {0: 9, 4: 23}, expect=_v("9 19 19 26 23 26 50 28")))
    two(14, Values(_v("9 12 13 15 13 11 17 15 14 15 19 18 17 20 26 43 28 26 24 24 26 53 38 40 31 43 63 55 66 65"
                      " 61 55 60 59 69 78 99 84 69 73 94 74 59 60 86 118 87 94 102 106 111 112 111 67 83 122 130"
                      " 121 108 129 99 109 111 107")),
        Quality(46, {0: 9}, expect=_v("9 19 19 26 23 26 51 28")))
    g.three_table(1, Quality(73), Quality(73), Quality(73))
    return {(14, 0): (p13, 0)}


def _group_8(g):
    two = g.two_table
    p1 = two(1, Quality(75), Quality(75))
    p2 = two(2, Values(_v("8 6 6 6 6 6 8 6 6 8 12 8 7 8 12 14 10 8 8 10 14 16 13 13 14 13 13 16 17"
                          + " 12" * 6 + " 17" + " 12" * 28)),
             Fixed(_v("9 8 8 9 10 9 11 9")))
    two(3, Fixed(_v("8 5 6 7 6 5 8 7")),
        Scale(49, {11: 33, 13: 33, 12: 28}, expect=_v("8 9 9 12 10 12 23 13")))
    two(4, Fixed(_v("8 4 4 5 4 4 6 5")), Quality(82, {1: 7, 2: 8}, expect=_v("6 7 8 9 8 9 17 9")))
    two(5, Values(_v("8 6 6 6 6 6 8 6 6 8 12 8 7 8 12 14 10 8 8 10 14 16 13 13 14 13 13 16 17 12 14 13 13 14 12"
                     " 17 15 18 19 20 19 18 15 24 24 26 26 24 24 35 34 34 34 35" + " 39" * 10)),
        Fixed(_v("9 8 8 9 10 9 10 9")))
    two(6, Fixed(_v("8 5 5 5 6 5 8 6")), Fixed(_v("8 9 9 16 14 16 29 20")))
    two(7, Values(_v("8 12 13 15 13 11 17 15 14 15 19 18 17 20 25 42 27 25 23 23 25 52 37 39 31 42 61 54 64 63 60"
                     " 54 59 58 68 76 97 82 68 72 92 73 58 59 84 115 85 92 100 103 109 110 109 65 81 119 128 118"
                     " 105 127 97 107 109 104")),
        Values(_v("8 19 19 25 22 25 50 27 27 50 104 70 59 70" + " 104" * 50)))
    two(8, Fixed(_v("8 11 12 14 12 10 15 14")),
        Scale(97, {0: 8, 6: 45, 9: 45}, expect=_v("8 17 17 23 20 23 45 25")))
    p9 = two(9, Quality(50, {0: 8}, expect=_v("8 11 12 14 12 10 16 14")),
             Quality(50, {0: 8}, expect=_v("8 18 18 24 21 24 47 26")))
    two(10, Scale(99, {0: 8, 21: 48}, expect=_v("8 11 12 14 12 10 16 14")),
        Scale(99, {0: 8, 6: 46, 9: 46}, expect=_v("8 18 18 24 21 24 46 26")))
    two(11, Quality(53, {0: 8, 36: 87, 60: 87, 45: 103}, expect=_v("8 10 11 13 11 9 15 13")),
        Quality(53, {0: 8}, expect=_v("8 17 17 23 20 23 44 24")))
    # Table 0 agrees with position 9's in its first 25 values.
    two(12, Fixed(_v("8 11 12 14 12 10 16 14"), shares=[Share(p9, 0, FINGERPRINT - 1, differ_after=False)]),
        Scale(101, {0: 8, 12: 56}, expect=_v("8 18 18 24 21 24 47 26")))
    two(13, Fixed(_v("8 11 12 14 12 10 17 14")), Scale(103, {0: 8}, expect=_v("8 19 19 25 22 25 48 27")))
    two(14, Quality(51, {0: 8}, expect=_v("8 11 12 14 12 10 16 14")),
        Quality(51, {0: 8}, expect=_v("8 18 18 24 21 24 46 25")))
    two(15, Quality(52, {0: 8, 34: 62, 38: 62, 55: 109}, expect=_v("8 11 12 13 12 10 15 13")),
        Quality(52, {0: 8}, expect=_v("8 17 17 23 20 23 45 25")))
    three = g.three_table
    three(1, Values(_v("8 4 4 7 3 3 6 2 2 5 5 5 4 6 6 3 7 7 9 8 8 10 9 9 11 10 10 12 11 11 13 12 12 14 13 13 15 14"
                       " 14 17 15 15 18 17 17 19 18 18 20 19 19 21 20 20 22 21 21 23 22 22 24 23 23 25")),
          Values(_v("9 7 7 8 8 8 7 10 10 18 38 25 21 25" + " 49" * 50)),
          Values(_v("9 7 7 9 8 9 18 10 10 18 38 25 21 25" + " 51" * 50)))
    t2 = three(2, Quality(76), Quality(76), Quality(76))
    three(3, Quality(76, {40: 33}, expect=_v("8 5 6 7 6 5 8 7")), Quality(76), Quality(76))
    three(4, Quality(75), Quality(75), Quality(75))
    return {(5, 0): (p2, 0), (12, 0): (p9, 0), ("three", 3, 0): (t2, 0), ("three", 3, 1): (t2, 1),
            ("three", 3, 2): (t2, 2), ("three", 4, 0): (p1, 0), ("three", 4, 1): (p1, 1),
            ("three", 4, 2): (p1, 1)}


def _group_6(g):
    two = g.two_table
    two(1, Values(_v("6 4 5 6 5 4 6 6 5 6 7 7 6 8 10 17 11 10 9 9 10 21 15 16 12 17 25 22 26 26 24 22 24 23 27 31"
                     " 40 33 27 29 37 30 23 24 34 47 35 37 41 42 44 45 44 27 33 49 52 48 43 52 40 43 44 43")),
        Scale(43, {1: 7, 2: 7, 14: 28}, expect=_v("7 7 7 10 9 10 20 11")))
    two(2, Values(_v("6 4 4 5 4 4 6 5 5 5 6 6 6 7 9 14 9 9 8 8 9 18 13 13 10 14 21 18 19 19 20 18 10 10 23 26 33"
                     " 28 23 24 31 25 20 20 29 39 29 31 34 19 37 37 37 22 28 41 43 40 36 43 33 36 37 36")),
        Quality(82))
    p3 = two(3, Values(_v("6 4 4 4 5 4 6 5 5 6 9 6 5 6 9 11 8 6 6 8 11 12 10 10 11 10 10 12 16"
                          + " 12" * 6 + " 16" + " 12" * 28)),
             Fixed(_v("7 7 7 13 12 13 24 16")))
    p4 = two(4, Quality(80), Quality(80))
    p5 = two(5, Values(_v("6 4 4 4 5 4 6 5 5 6 9 6 5 6 9 11 8 6 6 8 11 12 10 10 11 10 10 12 16 12 12 12 12 12 12"
                          " 16 12 14 15 16 15 14 12 19 19 20 20 19 19 28 27 27 27 28" + " 31" * 10)),
             Fixed(_v("7 7 7 13 12 13 24 16")))
    two(6, Fixed(_v("6 6 6 6 6 6 7 7")), Fixed(_v("6 6 6 6 6 6 7 6")))
    two(7, Quality(80, {35: 28}, expect=_v("6 4 5 6 5 4 6 6")), Quality(80))
    two(8, Values(_with(p5.values[0], {43: 16, 44: 16}), expect=_v("6 4 4 4 5 4 6 5")), Same(p5, 1))
    two(9, Fixed(_v("6 5 4 4 5 6 6 5")), Quality(80))
    two(10, Fixed(_v("6 8 9 10 9 7 11 10")), Scale(71, {0: 6}, expect=_v("6 13 13 17 15 17 33 18")))
    two(11, Fixed(_v("6 8 9 10 9 7 12 10")),
        Scale(73, {0: 6, 3: 17, 5: 17, 12: 40}, expect=_v("6 13 13 17 15 17 34 19")))
    two(12, Quality(62, {0: 6, 41: 53, 49: 75}, expect=_v("6 8 9 11 9 8 12 11")),
        Quality(62, {0: 6}, expect=_v("6 14 14 18 16 18 36 20")))
    two(13, Fixed(_v("6 9 10 11 10 8 13 11")), Scale(81, {0: 6, 1: 14, 2: 14}, expect=_v("6 14 14 19 17 19 38 21")))
    return {(5, 0): (p3, 0), (7, 0): (p4, 0), (7, 1): (p4, 1), (8, 0): (p5, 0), (8, 1): (p5, 1),
            (9, 1): (p4, 1)}


def _group_7(g):
    g.three_table(1, Quality(77), Quality(77), Quality(77))
    g.three_table(2, Quality(78), Quality(78), Quality(78))
    return {}


def _check_agreements(group, declared):
    """Two tables of a group that no fingerprint can tell apart (equal first 25
    values) must be ones the descriptions name, or tables of one set."""
    tables = []
    for s in group.two + group.three:
        for t, values in enumerate(s.values):
            key = (s.position, t) if s.kind == "two" else ("three", s.position, t)
            tables.append((key, s, t, values[:FINGERPRINT]))
    for i, (key, s, t, head) in enumerate(tables):
        for _, other, ot, other_head in tables[:i]:
            if head != other_head or other is s:
                continue
            ref = declared.get(key)
            assert ref is not None and ref[0].values[ref[1]][:FINGERPRINT] == head, \
                f"{s.label} table {t} agrees in 25 values with {other.label} table {ot}"


def build():
    fam = Family("Quantization_standard_6_8_9_10_12Sets",
                 "Built-in DQT segments whose first table begins with 6, 7, 8, 9, 16 or 18.")
    for first_value, fill in ((18, _group_18), (16, _group_16), (9, _group_9), (8, _group_8),
                              (6, _group_6), (7, _group_7)):
        g = fam.group(first_value)
        _check_agreements(g, fill(g) or {})
    return fam
