"""Sets whose first table begins with 2 (class Quantization_standard_02)."""

from .core import Family, Fixed, Quality, Same, Values


def build():
    fam = Family("Quantization_standard_02Sets", "Built-in DQT segments whose first table begins with 2.")
    g = fam.group(2)
    two = g.two_table

    def pair(pos, lead0, lead1):
        return two(pos, Fixed(lead0), Fixed(lead1))

    def same(pos, earlier):
        return two(pos, Same(earlier, 0), Same(earlier, 1))

    e1 = two(1, Quality(95, expect=[2, 1, 1, 1, 1, 1]), Quality(95, expect=[2, 2, 2, 2, 2, 2]))
    e2 = two(2,
             Values([2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2, 3, 4, 3, 2, 2, 3, 4, 5, 4, 4, 4,
                     4, 4, 5, 6, 5, 5, 5, 5, 5, 5, 6, 6, 7, 7, 8, 7, 7, 6, 9, 9, 10, 10, 9, 9, 12]
                    + [12] * 14),
             Values([3, 3, 3, 5, 4, 5, 9, 6, 6, 9, 13, 10, 9, 10, 13, 15, 14, 14, 14, 14, 15, 15,
                     12, 12, 12, 12, 12, 15, 15, 12, 12, 12, 12, 12, 12, 15] + [12] * 28))
    pair(3, [2, 2, 2, 3, 2, 3], [3, 3, 3, 7, 4, 7])
    e4 = two(4, Quality(94, expect=[2, 1, 1, 2, 1, 1]), Quality(94, expect=[2, 2, 2, 3, 3, 3]))
    pair(5, [2, 1, 1, 1, 1, 1], [2, 2, 2, 2, 2, 2])
    same(6, e2)
    pair(7, [2, 2, 2, 2, 2, 1], [2, 2, 2, 3, 3, 3])
    pair(8, [2, 1, 1, 1, 1, 1], [3, 3, 3, 4, 3, 4])
    same(9, e1)
    e10 = two(10, Quality(93, expect=[2, 2, 2, 2, 2, 1]), Quality(93, expect=[2, 3, 3, 3, 3, 3]))
    pair(11, [2, 3, 3, 4, 3, 4], [2, 3, 3, 5, 4, 5])
    pair(12, [2, 2, 2, 2, 2, 2], [2, 4, 4, 4, 4, 4])
    pair(13, [2, 2, 2, 2, 2, 2], [2, 2, 2, 3, 3, 3])
    pair(14, [2, 2, 2, 2, 2, 2], [2, 2, 2, 2, 2, 2])
    pair(15, [2, 1, 1, 1, 1, 1], [2, 2, 2, 4, 3, 4])
    two(16, Fixed([2, 2, 2, 2, 2, 2]), Quality(95))
    pair(17, [2, 2, 2, 2, 2, 2], [2, 3, 3, 3, 3, 3])
    e18 = pair(18, [2, 2, 2, 3, 2, 3], [3, 3, 3, 7, 4, 7])
    two(19, Fixed([2, 1, 1, 1, 1, 1]), Quality(95))
    same(20, e4)
    pair(21, [2, 1, 1, 2, 1, 1], [2, 2, 2, 3, 3, 3])
    pair(22, [2, 1, 1, 1, 1, 1], [2, 2, 2, 3, 2, 3])
    same(23, e4)
    same(24, e10)
    same(25, e18)
    pair(26, [2, 1, 1, 2, 1, 1], [2, 2, 2, 2, 2, 2])
    g.three_table(1, Quality(93, expect=[2, 2, 2, 2, 2, 1]), Quality(93, expect=[2, 3, 3, 3, 3, 3]),
                  Quality(93, expect=[2, 3, 3, 3, 3, 3]))
    return fam
