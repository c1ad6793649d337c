#!/usr/bin/env python3
"""Builds tables/huffman/generated/HoffmannTables.cpp, the built-in DHT segments.

Most of the segments are fixed only by their length, place and table layout,
not byte for byte. They are filled here with Huffman tables that
libjpeg-turbo's optimiser really writes:

  1. Harvest. Every fixture photo in tests/fixtures that djpeg decodes cleanly
     is re-encoded with `cjpeg -optimize` at several scales, qualities and
     chroma samplings, and so are a few mosaics cut from those photos (some
     tiles with added grain, which gives the larger tables of detailed
     photos). Every DHT table written is kept, together with the set of four
     tables of its encode.
  2. Choose. Each segment takes the first harvested table (or set of four) of
     the wanted class and symbol count, in a fixed order of preference, that
     keeps the segments of one length apart in the bytes the matcher compares.
  3. Fit. Where no harvested table has the wanted symbol count (for example
     the 162-symbol AC tables, which no photo here produces), the closest
     harvested table is grown or cut: its code lengths are turned back into
     frequencies, the rarest symbols are dropped or the missing ones added
     with the lowest frequency, and the code is rebuilt with libjpeg's own
     optimal-table routine (16-bit limit, no all-ones code).

The typical tables of ITU-T T.81 Annex K.3 and the few tables whose bytes are
fixed are written as they stand.

Run from the repository root:  python3 scripts/generate/hoffmann_tables.py
Needs djpeg and cjpeg (libjpeg-turbo-progs); the output depends only on the
fixtures and the libjpeg-turbo version.
"""

import concurrent.futures
import glob
import os
import pickle
import random
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURES = os.path.join(ROOT, "tests", "fixtures")
OUTPUT = os.path.join(ROOT, "tables", "huffman", "generated", "HoffmannTables.cpp")

# ---------------------------------------------------------------------------
# Typical tables of ITU-T T.81 Annex K.3 (counts, symbols).

K3_DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
K4_DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
K5_AC_LUMA = (
    [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D],
    [
        0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
        0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0,
        0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28,
        0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
        0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
        0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
        0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
        0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5,
        0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2,
        0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
        0xF9, 0xFA,
    ],
)
K6_AC_CHROMA = (
    [0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77],
    [
        0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
        0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0,
        0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26,
        0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
        0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
        0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
        0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5,
        0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3,
        0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA,
        0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
        0xF9, 0xFA,
    ],
)
STANDARD = [K3_DC_LUMA, K4_DC_CHROMA, K5_AC_LUMA, K6_AC_CHROMA]

DC_SYMBOLS = list(range(12))
AC_SYMBOLS = [0x00, 0xF0] + [(run << 4) | size for run in range(16) for size in range(1, 11)]


class Table:
    """One Huffman table: class/identifier byte, 16 counts, symbol values."""

    def __init__(self, tc, counts, symbols, source):
        self.tc, self.counts, self.symbols, self.source = tc, list(counts), list(symbols), source

    def key(self):
        return (tuple(self.counts), tuple(self.symbols))

    def as_id(self, tc):
        return Table(tc, self.counts, self.symbols, self.source)

    def code_lengths(self):
        lengths = []
        for bits, count in enumerate(self.counts, start=1):
            lengths += [bits] * count
        return lengths

    def bytes(self):
        return bytes([self.tc] + self.counts + self.symbols)


def table_from(tc, pair, source):
    return Table(tc, pair[0], pair[1], source)


# ---------------------------------------------------------------------------
# libjpeg's jpeg_gen_optimal_table, so that fitted tables are the ones the
# encoder would write for those frequencies.

def gen_optimal_table(freq):
    freq = list(freq) + [1]  # the reserved pseudo-symbol keeps the all-ones code unused
    n = len(freq)
    codesize = [0] * n
    others = [-1] * n
    while True:
        c1, v = -1, 1 << 62
        for i in range(n):
            if freq[i] and freq[i] <= v:
                v, c1 = freq[i], i
        c2, v = -1, 1 << 62
        for i in range(n):
            if freq[i] and freq[i] <= v and i != c1:
                v, c2 = freq[i], i
        if c2 < 0:
            break
        freq[c1] += freq[c2]
        freq[c2] = 0
        codesize[c1] += 1
        while others[c1] >= 0:
            c1 = others[c1]
            codesize[c1] += 1
        others[c1] = c2
        codesize[c2] += 1
        while others[c2] >= 0:
            c2 = others[c2]
            codesize[c2] += 1
    bits = [0] * 65
    for size in codesize:
        if size:
            bits[size] += 1
    for i in range(64, 16, -1):
        while bits[i] > 0:
            j = i - 2
            while bits[j] == 0:
                j -= 1
            bits[i] -= 2
            bits[i - 1] += 1
            bits[j + 1] += 2
            bits[j] -= 1
    i = 16
    while bits[i] == 0:
        i -= 1
    bits[i] -= 1
    order = [k for size in range(1, 65) for k in range(n - 1) if codesize[k] == size]
    return bits[1:17], order


def valid_symbols(tc):
    return DC_SYMBOLS if tc >> 4 == 0 else AC_SYMBOLS


def plausibility(tc, symbol):
    """Rank of a symbol that a table lacks: short runs and small sizes first."""
    if tc >> 4 == 0:
        return symbol
    if symbol == 0xF0:
        return 16
    return (symbol & 15) + (symbol >> 4) + (symbol >> 4) / 32.0


def fit(table, count, tc=None):
    """The table grown or cut to `count` symbols, code rebuilt like libjpeg."""
    tc = table.tc if tc is None else tc
    if len(table.symbols) == count:
        return table.as_id(tc)
    lengths = table.code_lengths()
    weights = {s: 1 << (18 - l) for s, l in zip(table.symbols, lengths)}
    if len(table.symbols) > count:
        kept = table.symbols[:count]
        weights = {s: weights[s] for s in kept}
        note = "cut from %d symbols" % len(table.symbols)
    else:
        missing = [s for s in valid_symbols(tc) if s not in weights]
        missing.sort(key=lambda s: plausibility(tc, s))
        for s in missing[: count - len(table.symbols)]:
            weights[s] = 1
        note = "grown from %d symbols" % len(table.symbols)
    symbols = sorted(weights)
    counts, order = gen_optimal_table([weights[s] for s in symbols])
    return Table(tc, counts, [symbols[k] for k in order], "%s, %s" % (table.source, note))


def assign_symbols(counts, ranking):
    """Symbols for given counts: most frequent first, sorted within a length."""
    out, pos = [], 0
    for count in counts:
        out += sorted(ranking[pos:pos + count])
        pos += count
    return out


# ---------------------------------------------------------------------------
# Harvest.

def run(args, data=None):
    result = subprocess.run(args, input=data, capture_output=True)
    return result.returncode, result.stdout


def parse_dht(jpeg):
    tables, i = [], 2
    while i + 4 <= len(jpeg) and jpeg[i] == 0xFF:
        marker, length = jpeg[i + 1], (jpeg[i + 2] << 8) | jpeg[i + 3]
        if marker == 0xDA:
            break
        if marker == 0xC4:
            p, end = i + 4, i + 2 + length
            while p < end:
                n = sum(jpeg[p + 1:p + 17])
                tables.append((jpeg[p], list(jpeg[p + 1:p + 17]), list(jpeg[p + 17:p + 17 + n])))
                p += 17 + n
        i += 2 + length
    return tables


def read_ppm(data):
    magic, w, h, _, pixels = data.split(maxsplit=4)
    return magic, int(w), int(h), pixels


def mosaic(photos, tiles, seed, tile=128):
    rnd = random.Random(seed)
    rows = []
    for _ in range(tiles):
        strip = []
        for _ in range(tiles):
            _, w, h, px = read_ppm(rnd.choice(photos))
            ox, oy = rnd.randrange(512), rnd.randrange(512)
            sigma = rnd.choice([0, 0, 0, 1, 2, 3, 5, 8, 12, 20])
            block = []
            for y in range(tile):
                yy = (oy + y) % h
                line = bytearray()
                for x in range(tile):
                    i = (yy * w + (ox + x) % w) * 3
                    line += px[i:i + 3]
                if sigma:
                    line = bytearray(min(255, max(0, int(v + rnd.gauss(0, sigma)))) for v in line)
                block.append(bytes(line))
            strip.append(block)
        for y in range(tile):
            rows.append(b"".join(block[y] for block in strip))
    return b"P6\n%d %d\n255\n" % (tiles * tile, tiles * tile) + b"".join(rows)


def harvest():
    names = sorted(os.path.basename(p) for p in glob.glob(os.path.join(FIXTURES, "*"))
                   if p.lower().endswith((".jpg", ".jpeg", ".mpo")))
    jobs, photos = [], []
    for name in names:
        for scale in ["1/1", "1/2", "1/4", "1/8"]:
            rc, image = run(["djpeg", "-scale", scale, "-pnm", os.path.join(FIXTURES, name)])
            if rc != 0:
                break
            if scale == "1/1" and image.startswith(b"P6"):
                photos.append(image)
            for quality in range(5, 101, 5):
                for sampling in ["2x2", "1x1"]:
                    jobs.append(("%s %s q%d %s" % (name, scale, quality, sampling), 0, image,
                                 ["-quality", str(quality), "-sample", sampling]))
    for seed in range(6):
        for tiles in [4, 6, 8]:
            image = mosaic(photos, tiles, seed * 10 + tiles)
            for quality in range(50, 101, 5):
                jobs.append(("mosaic %d/%d q%d" % (seed, tiles, quality), 1, image,
                             ["-quality", str(quality)]))

    def encode(job):
        source, kind, image, options = job
        _, jpeg = run(["cjpeg", "-optimize"] + options, image)
        return source, kind, options, parse_dht(jpeg)

    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4) as pool:
        results = list(pool.map(encode, jobs))

    # Preference: photos before mosaics, then qualities near 85, then order.
    def preference(item):
        source, kind, options, _ = item
        return (kind, abs(int(options[1]) - 85), source)

    results.sort(key=preference)
    sets, singles, seen = [], [], set()
    for source, _, _, tables in results:
        by_id = {tc: Table(tc, c, s, "cjpeg -optimize, " + source) for tc, c, s in tables}
        for table in by_id.values():
            if (table.tc, table.key()) not in seen:
                seen.add((table.tc, table.key()))
                singles.append(table)
        if set(by_id) == {0x00, 0x01, 0x10, 0x11}:
            sets.append(by_id)
    return sets, singles


# ---------------------------------------------------------------------------
# Layout of the built-in set: (length, tables in segment order) per place.

def one_table_layout():
    layout = {
        25: ["01", "01"], 26: ["01"] * 3, 27: ["00", "01", "01"], 28: ["00"] * 5,
        29: ["00"] * 6, 30: ["01", "01"], 31: ["00", "01", "00", "00"],
    }
    for length in [32, 34, 35, 37, 38, 40, 41, 43, 46, 47, 49, 50, 57, 65]:
        layout[length] = ["11"]
    for length in [42, 45, 48, 53, 54, 55]:
        layout[length] = ["11", "11"]
    for length in [51, 60, 62, 64, 82, 87, 94, 105]:
        layout[length] = ["10"]
    for length in [58, 61, 63, 71, 74, 75, 84]:
        layout[length] = ["10", "10"]
    for length in [69, 76, 79]:
        layout[length] = ["10"] * 3
    layout[56] = ["10", "11"]
    for length in [70, 73, 78]:
        layout[length] = ["10", "11", "10"]
    layout[181] = ["10", "11"]
    return layout


FOUR = ["00", "01", "10", "11"]
FOUR_LUMA_FIRST = ["00", "10", "01", "11"]
FIVE = FOUR + ["12"]
SIX = FOUR + ["12", "13"]


def multi_table_layout():
    layout = {}
    for length in [152, 156, 158, 162, 163, 166, 167, 169, 173, 175, 176, 186, 188, 190,
                   192, 197, 206, 210, 216, 217, 234, 252, 295, 319]:
        layout[length] = [FOUR]
    layout[165] = [FOUR, FOUR]
    for length in [191, 202, 221, 238]:
        layout[length] = [FOUR_LUMA_FIRST]
    layout[212] = [FOUR_LUMA_FIRST, FOUR_LUMA_FIRST]
    for length in [244, 248, 257]:
        layout[length] = [FIVE]
    for length in [239, 251, 259]:
        layout[length] = [SIX]
    layout[418] = [FOUR_LUMA_FIRST, FOUR, FOUR, ["01", "11", "00", "10"], FOUR, FOUR, FOUR]
    return layout


def compare_width(length):
    if 25 <= length <= 27:
        return length + 2
    if length in (28, 29):
        return 29
    if length in (30, 32):
        return 25
    if length in (31, 181, 212):
        return 24
    return 21


# ---------------------------------------------------------------------------
# Segments.

def segment(tables):
    body = b"".join(t.bytes() for t in tables)
    length = 2 + len(body)
    return bytes([0xFF, 0xC4, length >> 8, length & 0xFF]) + body


def four_table_keys(data):
    """What the header rebuild derives from a segment in four-table mode."""
    offsets = [21 + sum(data[5:21])]
    for _ in range(2):
        offsets.append(offsets[-1] + 17 + sum(data[offsets[-1] + 1:offsets[-1] + 17]))
    return tuple(bytes(data[o:o + 17]) for o in offsets)


def compared_bytes(data, tables, four_table_mode):
    if four_table_mode and tables > 1:
        return (bytes(data[:21]),) + four_table_keys(data)
    return (bytes(data[:compare_width(len(data) - 2)]),)


def is_standard(table):
    return any(table.counts == c and table.symbols == s for c, s in STANDARD)


class Builder:
    """Collects the segments of each length, keeping them apart."""

    def __init__(self, sets, singles):
        self.sets, self.singles = sets, singles
        self.used = set()
        self.entries = {}  # length -> [(bytes, tables, note)] in place order

    def fits_in(self, length, tables, gives_way_to=None, standard_ok=False):
        """True when the segment can take the next place of its length.

        In four-table mode every segment must differ from the earlier ones in
        the bytes and keys compared. Outside it, it may agree with an earlier
        place only when it is named to give way to that place."""
        if not standard_ok and any(is_standard(t) for t in tables):
            return False
        data = segment(tables)
        if len(data) != length + 2:
            return False
        agrees_with = []
        for place, (other, other_tables, _) in enumerate(self.entries.get(length, []), start=1):
            if compared_bytes(data, len(tables), True) == compared_bytes(other, len(other_tables), True):
                return False
            if compared_bytes(data, len(tables), False) == compared_bytes(other, len(other_tables), False):
                agrees_with.append(place)
        if gives_way_to is None:
            return not agrees_with
        return bool(agrees_with) and agrees_with[0] == gives_way_to

    def add(self, length, tables, note=None, gives_way_to=None, standard_ok=False):
        if not self.fits_in(length, tables, gives_way_to, standard_ok):
            raise SystemExit("segment of length %d does not fit its place" % length)
        for t in tables:
            self.used.add(t.key())
        sources = []
        for t in tables:
            if t.source not in sources:
                sources.append(t.source)
        self.entries.setdefault(length, []).append((segment(tables), tables, note or "; ".join(sources)))
        return tables

    def single(self, length, tc):
        count = length - 19
        # Exact symbol count of the same role, then of the other role of that
        # class, then fitted from the nearest table of the same role.
        same = [t for t in self.singles if t.tc == tc]
        other = [t for t in self.singles if t.tc >> 4 == tc >> 4 and t.tc != tc]
        for pool in (same, other):
            for fresh_only in (True, False):
                for t in pool:
                    if len(t.symbols) == count and (not fresh_only or t.key() not in self.used):
                        candidate = [t.as_id(tc)]
                        if self.fits_in(length, candidate):
                            return candidate
        for t in sorted(same, key=lambda t: (abs(len(t.symbols) - count), len(t.symbols) < count)):
            candidate = [fit(t, count, tc)]
            if self.fits_in(length, candidate):
                return candidate
        raise SystemExit("no table for length %d" % length)

    def multi(self, length, order, fixed=None, gives_way_to=None):
        """A harvested set of four (and for ids 2 and 3 further AC tables)
        whose symbols add up to the length; fitted when none does."""
        fixed = fixed or {}
        total = length - 2 - 17 * len(order)
        extra_ids = [tc for tc in order if tc not in FOUR]

        def build(base, extras):
            tables = []
            for tc in order:
                if tc in fixed:
                    tables.append(fixed[tc].as_id(int(tc, 16)))
                elif tc in FOUR:
                    tables.append(base[int(tc, 16)].as_id(int(tc, 16)))
                else:
                    tables.append(extras[extra_ids.index(tc)].as_id(int(tc, 16)))
            return tables

        def symbols(tables):
            return sum(len(t.symbols) for t in tables)

        extra_pool = [t for t in self.singles if t.tc == 0x11][:300]
        candidates = []
        for base in self.sets:
            if not extra_ids:
                candidates.append(build(base, []))
                continue
            need = total - sum(len((fixed.get(tc) or base[int(tc, 16)]).symbols) for tc in order if tc in FOUR)
            if len(extra_ids) == 1:
                picks = [[t] for t in extra_pool if len(t.symbols) == need][:2]
            else:
                picks = [[a, b] for a in extra_pool for b in extra_pool
                         if len(a.symbols) < len(b.symbols) and len(a.symbols) + len(b.symbols) == need][:2]
            candidates += [build(base, p) for p in picks]
        for fresh_only in (True, False):
            for tables in candidates:
                if symbols(tables) != total:
                    continue
                if fresh_only and any(t.key() in self.used for t in tables):
                    continue
                if self.fits_in(length, tables, gives_way_to):
                    return tables
        # Fit: the set nearest in size, its free AC tables grown or cut in
        # proportion.
        for base in sorted(self.sets, key=lambda s: abs(symbols(s.values()) - total)):
            tables = build(base, [base[0x11], base[0x10]][:len(extra_ids)])
            free = [i for i, tc in enumerate(order) if tc[0] == "1" and tc not in fixed]
            rest = total - sum(len(t.symbols) for i, t in enumerate(tables) if i not in free)
            sizes = [len(tables[i].symbols) for i in free]
            wanted = [max(1, round(s * rest / float(sum(sizes)))) for s in sizes]
            wanted[0] += rest - sum(wanted)
            if not all(1 <= w <= 162 for w in wanted):
                continue
            for i, w in zip(free, wanted):
                tables[i] = fit(tables[i], w)
            if self.fits_in(length, tables, gives_way_to):
                return tables
        raise SystemExit("no set for length %d" % length)


def by_size(singles, tc):
    return sorted((t for t in singles if t.tc == tc), key=lambda t: -len(t.symbols))


def given(tc, counts, symbols):
    return Table(tc, counts + [0] * (16 - len(counts)), symbols, "fixed table")


def main():
    cache = os.environ.get("HARVEST_CACHE")  # speeds up repeated runs while editing
    if cache and os.path.exists(cache):
        with open(cache, "rb") as f:
            sets, singles = pickle.load(f)
    else:
        sets, singles = harvest()
        if cache:
            with open(cache, "wb") as f:
                pickle.dump((sets, singles), f)
    builder = Builder(sets, singles)
    k3, k4, k5, k6 = (table_from(0, pair, "ITU-T T.81 Annex K.3") for pair in STANDARD)

    fixed_single = {
        (25, 1): given(0x01, [0, 3, 1, 1, 1], [1, 2, 3, 4, 0, 5]),
        (25, 2): given(0x01, [1, 1, 1, 1, 1, 1], [0, 1, 2, 3, 4, 5]),
        (29, 1): given(0x00, [0, 2, 3, 1, 1, 1, 1, 1], [4, 5, 2, 3, 6, 7, 1, 0, 8, 9]),
        (30, 1): given(0x01, [0, 1, 5, 1, 1, 1, 1, 1], [3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10]),
        (31, 1): k3.as_id(0x00), (31, 2): k4.as_id(0x01),
        (181, 1): k5.as_id(0x10), (181, 2): k6.as_id(0x11),
    }
    for length, ids in sorted(one_table_layout().items()):
        for place, tc in enumerate(ids, start=1):
            if (length, place) in fixed_single:
                t = fixed_single[(length, place)]
                builder.entries.setdefault(length, []).append((segment([t]), [t], t.source))
            else:
                builder.add(length, builder.single(length, int(tc, 16)))

    # DC tables with the counts of the typical luminance table but another
    # symbol order, shared by two segments.
    odd_luma = given(0x00, K3_DC_LUMA[0], [3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11])
    odd_chroma = given(0x01, K3_DC_LUMA[0], [1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11])
    for length, places in sorted(multi_table_layout().items()):
        if length == 418:
            build_418(builder, singles, (k3, k4, k5, k6), odd_luma, odd_chroma)
        elif length == 212:
            counts = [0, 0, 6, 3, 1, 1, 1]
            builder.add(212, builder.multi(212, places[0], {"00": given(0, counts, list(range(12)))}))
            builder.add(212, builder.multi(212, places[1], {
                "00": given(0, counts, [0, 1, 4, 5, 6, 7, 2, 3, 8, 9, 10, 11])}))
        elif length == 319:
            builder.add(319, builder.multi(319, places[0], {"00": odd_luma, "01": odd_chroma}))
        elif length == 239:
            builder.add(239, build_239(builder, singles))
        elif length == 165:
            first = builder.add(165, builder.multi(165, places[0]))
            builder.add(165, builder.multi(165, places[1], {"00": first[0]}, gives_way_to=1), gives_way_to=1)
        else:
            builder.add(length, builder.multi(length, places[0]))
    write(builder)


def build_418(builder, singles, standard, odd_luma, odd_chroma):
    k3, k4, k5, k6 = standard
    note = "ITU-T T.81 Annex K.3"
    luma, chroma = by_size(singles, 0x10), by_size(singles, 0x11)
    dc12 = {tc: [t for t in singles if t.tc == tc and len(t.symbols) == 12 and not is_standard(t)]
            for tc in (0x00, 0x01)}
    # Place 1: the typical tables, luminance pair first.
    builder.add(418, [k3.as_id(0x00), k5.as_id(0x10), k4.as_id(0x01), k6.as_id(0x11)], note,
                standard_ok=True)
    # Place 2: fixed counts; the AC symbols follow the ranking
    # of the largest harvested tables, completed as a fit would.
    luma_counts = [0, 2, 1, 3, 4, 1, 3, 3, 2, 3, 3, 3, 2, 6, 9, 117]
    chroma_counts = [0, 2, 1, 3, 2, 4, 4, 3, 5, 4, 4, 4, 6, 6, 5, 109]
    dc_symbols = [7, 8, 6, 5, 4, 9, 3, 10, 2, 1, 0, 11]
    second = [
        given(0x00, [0, 0, 6, 2, 3, 1], dc_symbols),
        given(0x01, [0, 0, 6, 3, 1, 1, 1], dc_symbols),
        Table(0x10, luma_counts, assign_symbols(luma_counts, fit(luma[0], 162).symbols), ""),
        Table(0x11, chroma_counts, assign_symbols(chroma_counts, fit(chroma[0], 162).symbols), ""),
    ]
    builder.add(418, second, "fixed counts; AC symbols ranked as in " + luma[0].source
                + " and " + chroma[0].source)
    # Place 3: harvested DC tables and grown AC tables.
    for dc0 in dc12[0x00]:
        third = [dc0.as_id(0x00), dc12[0x01][0].as_id(0x01), fit(luma[1], 162), fit(chroma[1], 162)]
        if builder.fits_in(418, third):
            builder.add(418, third)
            break
    else:
        raise SystemExit("no place 3 of length 418")
    # Place 4: the typical tables, chrominance pair first.
    builder.add(418, [k4.as_id(0x01), k6.as_id(0x11), k3.as_id(0x00), k5.as_id(0x10)], note,
                standard_ok=True)
    # Place 5: the first table of place 2, the others its own.
    fifth = [second[0], dc12[0x01][1].as_id(0x01), fit(luma[2], 162), fit(chroma[2], 162)]
    builder.add(418, fifth, gives_way_to=2)
    # Place 6: the typical tables in class order.
    builder.add(418, [k3.as_id(0x00), k4.as_id(0x01), k5.as_id(0x10), k6.as_id(0x11)], note,
                gives_way_to=1, standard_ok=True)
    # Place 7: luminance DC counts with other symbol orders.
    builder.add(418, [odd_luma, odd_chroma, fit(luma[3], 162), fit(chroma[3], 162)], gives_way_to=1)


def build_239(builder, singles):
    """Six tables of 9, 7, 33, 52, 10 and 24 symbols."""
    wanted = [(0x00, 9), (0x01, 7), (0x10, 33), (0x11, 52), (0x12, 10), (0x13, 24)]
    base = next((s for s in builder.sets
                 if [len(s[tc].symbols) for tc, _ in wanted[:4]] == [n for _, n in wanted[:4]]), {})
    tables = []
    for tc, count in wanted:
        if tc in base:
            tables.append(base[tc].as_id(tc))
            continue
        role = 0x11 if tc >> 4 else tc
        pool = [t for t in singles if t.tc == role and len(t.symbols) == count and t.key() not in builder.used]
        pool += [t for t in singles if t.tc >> 4 == tc >> 4 and len(t.symbols) == count]
        tables.append(pool[0].as_id(tc))
    return tables


def c_array(data):
    return "\n".join("    " + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ","
                     for i in range(0, len(data), 16))


def write(builder):
    out = [
        "// Generated by scripts/generate/hoffmann_tables.py; do not edit by hand.",
        "//",
        "// Each segment is stored from its FF C4 marker to its last symbol value, in",
        "// the order of the matcher's search: by length, then by place.",
        "",
        '#include "tables/huffman/generated/HoffmannTables.h"',
        "",
        "namespace {",
        "",
    ]
    index = []
    for length in sorted(builder.entries):
        for place, (data, tables, note) in enumerate(builder.entries[length], start=1):
            name = "kDht%d_%d" % (length, place)
            out += ["// %s" % note, "const unsigned char %s[%d] = {" % (name, len(data)), c_array(data), "};", ""]
            index.append("    {%d, %d, %d, %d, %s}," % (length, place, len(tables), compare_width(length), name))
    out += ["} // namespace", "",
            "const std::array<BuiltinDhtSegment, kBuiltinDhtSegmentCount> builtinDhtSegments = {{"]
    out += index
    out += ["}};"]
    if len(index) != 140 or len(builder.entries) != 87:
        raise SystemExit("expected 140 segments of 87 lengths, got %d of %d" % (len(index), len(builder.entries)))
    with open(OUTPUT, "w") as f:
        f.write("\n".join(out) + "\n")
    print("wrote %d segments of %d lengths to %s" % (len(index), len(builder.entries), OUTPUT), file=sys.stderr)


if __name__ == "__main__":
    main()
