"""Sets whose first table begins with 10 to 13, 20, 21, 27, 32, 33, 43, 50 or 80
(class Quantization_standard_15_21_50_others), one group per first value."""

from .core import Family, Fixed, Quality, Same, Values


def build():
    fam = Family("Quantization_standard_15_21_50_othersSets", "Built-in DQT segments whose first table begins with 10 to 13, "
                 "20, 21, 27, 32, 33, 43, 50 or 80, grouped by that value.")

    def pair(g, pos, lead0, lead1):
        return g.two_table(pos, Fixed(lead0), Fixed(lead1))

    def quality_pair(g, pos, q, lead0, lead1):
        return g.two_table(pos, Quality(q, expect=lead0), Quality(q, expect=lead1))

    def quality_three(g, pos, q, lead0, lead1):
        return g.three_table(pos, Quality(q, expect=lead0), Quality(q, expect=lead1),
                             Quality(q, expect=lead1))

    g = fam.group(10)
    quality_pair(g, 1, 70, [10, 7, 7, 8, 7, 6], [10, 11, 11, 14, 13, 14])
    pair(g, 2, [10, 7, 7, 8, 7, 6], [10, 11, 11, 14, 13, 14])
    pair(g, 3, [10, 14, 15, 17, 15, 12], [10, 22, 22, 30, 26, 30])
    pair(g, 4, [10, 14, 16, 18, 16, 13], [10, 23, 23, 31, 27, 31])
    pair(g, 5, [10, 14, 16, 18, 16, 13], [10, 23, 23, 31, 27, 31])
    pair(g, 6, [10, 14, 16, 18, 16, 13], [10, 24, 24, 31, 27, 31])
    pair(g, 7, [10, 13, 14, 17, 14, 12], [10, 22, 22, 29, 25, 29])
    pair(g, 8, [10, 13, 15, 17, 15, 12], [10, 22, 22, 29, 26, 29])
    pair(g, 9, [10, 14, 15, 18, 15, 13], [10, 23, 23, 31, 27, 31])
    quality_three(g, 1, 70, [10, 7, 7, 8, 7, 6], [10, 11, 11, 14, 13, 14])

    # The stored data this group was taken from also held, between positions 4
    # and 5, a cut-short segment behind a start-of-image marker. It is left
    # out: read as a set it would hand a one-table image a table holding a
    # zero and shifted values.
    g = fam.group(11)
    quality_pair(g, 1, 65, [11, 8, 8, 10, 8, 7], [12, 13, 13, 17, 15, 17])
    pair(g, 2, [11, 7, 7, 7, 8, 7], [11, 10, 10, 11, 13, 11])
    pair(g, 3, [11, 15, 16, 19, 16, 14], [11, 25, 25, 33, 29, 33])
    pair(g, 4, [11, 16, 17, 20, 17, 14], [11, 26, 26, 34, 30, 34])
    pair(g, 5, [11, 15, 16, 19, 16, 13], [11, 24, 24, 32, 28, 32])
    q67 = quality_three(g, 1, 67, [11, 7, 8, 9, 8, 7], [11, 12, 12, 16, 14, 16])
    g.three_table(2, Same(q67, 0), Same(q67, 1), Same(q67, 2))

    g = fam.group(12)
    pair(g, 1, [12, 8, 8, 8, 9, 8], [13, 11, 11, 13, 14, 13])
    pair(g, 2, [12, 8, 8, 8, 9, 8], [13, 11, 11, 13, 14, 13])
    quality_three(g, 1, 61, [12, 9, 9, 11, 9, 8], [13, 14, 14, 19, 16, 19])

    g = fam.group(13)
    quality_pair(g, 1, 60, [13, 9, 10, 11, 10, 8], [14, 14, 14, 19, 17, 19])
    g.two_table(2, Quality(60, expect=[13, 9, 10, 11, 10, 8]), Fixed([14, 14, 14, 19, 17, 19]))

    g = fam.group(20)
    g.two_table(1, Fixed([20, 14, 15, 18, 15, 13]), Quality(40, expect=[21, 23, 23, 30, 26, 30]))
    pair(g, 2, [20, 16, 16, 25, 18, 25], [21, 25, 25, 34, 22, 34])

    g = fam.group(21)
    e = pair(g, 1, [21, 14, 15, 18, 15, 13], [22, 23, 23, 31, 27, 31])
    g.two_table(2, Same(e, 0), Same(e, 1))

    g = fam.group(27)
    pair(g, 1, [27, 26, 26, 41, 29, 41], [29, 41, 41, 52, 38, 52])

    # Meant for images whose second table begins with 33; the class compares
    # only the first table of this pair (see its MatchTables).
    g = fam.group(32)
    g.two_table(1,
                Values([32, 33, 33, 51, 36, 51, 81, 48, 48, 81, 66, 47, 47, 47, 66, 39, 28, 28,
                        28, 28, 39, 34, 23, 23, 23, 23, 23, 34, 17, 11, 11, 11, 11, 11, 11, 17]
                       + [12] * 28),
                Values([34, 51, 51, 52, 38, 41, 34, 24, 24, 34, 20, 14, 14, 14, 20, 20, 14, 14,
                        14, 14, 20, 17, 12, 12, 12, 12, 12, 17, 12, 12, 12, 12, 12, 12, 1, 16]
                       + [12] * 28))

    g = fam.group(33)
    g.two_table(1,
                Values([33, 22, 25, 29, 25, 20, 33, 29, 27, 29, 37, 35, 33, 39, 50, 83, 54, 50,
                        45, 45, 50, 102, 73, 77, 60, 83, 121, 106, 127, 125, 119, 106, 117, 114,
                        133, 150, 192, 162, 133, 142, 181, 144, 114, 117, 167, 227, 169, 181, 198,
                        204, 215, 217, 215, 129, 160, 236, 252, 234, 208, 250, 192, 211, 215,
                        206]),
                Values([35, 37, 37, 50, 43, 50, 98, 54, 54, 98, 206, 137, 117, 137] + [206] * 50))

    g = fam.group(43)
    pair(g, 1, [43, 29, 32, 38, 32, 27], [46, 48, 48, 65, 57, 65])

    g = fam.group(50)
    quality_pair(g, 1, 16, [50, 34, 37, 44, 37, 31], [53, 56, 56, 75, 66, 75])

    g = fam.group(80)
    quality_pair(g, 1, 10, [80, 55, 60, 70, 60, 50], [85, 90, 90, 120, 105, 120])
    return fam
