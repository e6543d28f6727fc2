#!/usr/bin/env python3
"""Writes the three tables the engine reads names with:

src/platform/text/composition_pairs.h: Unicode's canonical compositions whose
result is a Latin, Greek or Cyrillic letter or a kana (U+00C0-024F,
0370-04FF, 1E00-1FFF, 3040-30FF), each pair of characters with the one it
composes to, and the combining class of every second character, from
Python's unicodedata (the Unicode version it names). A pair is kept where
NFC of the pair gives the composite, so Unicode's composition exclusions
stay out.

src/platform/text/upper_case_table.h: the capital of every unit of UTF-16
that has one on a disk of Windows' own file system (NTFS), whose folders list
their names in the order of these capitals: the table an NTFS volume holds
(its file $UpCase), as mkntfs of ntfs-3g writes it, which its manual says is
made so that Windows Vista, 7 and 8 accept it unchanged (Debian's package
ntfs-3g: mkntfs and ntfscat). It is not Unicode's simple uppercase mapping:
NTFS leaves "µ", "ı", "ſ", the title-case letters and what Unicode added
later as they are, and gives the Greek letters with iota subscript theirs.

src/platform/files/school_kanji.h: the kanji Japan's schools teach, by school
year (the 1,026 of the ministry's table, grades 1 to 6), as kanjidic records
them (Debian's package kanjidic, /usr/share/edict/kanjidic, field G).

Run from the repository's top: tools/make_name_tables.py
"""
import os
import struct
import subprocess
import tempfile
import unicodedata

RANGES = [(0x00C0, 0x024F), (0x0370, 0x04FF), (0x1E00, 0x1FFF), (0x3040, 0x30FF)]


def rows(items, per_row):
    """The lines of a C++ array's items, per_row of them a line."""
    return ['    ' + ', '.join(items[i:i + per_row]) + ',' for i in range(0, len(items), per_row)]


def composition_pairs():
    pairs = []
    for low, high in RANGES:
        for c in range(low, high + 1):
            d = unicodedata.decomposition(chr(c))
            if not d or d.startswith('<'):
                continue
            parts = [int(x, 16) for x in d.split()]
            if len(parts) != 2 or unicodedata.normalize('NFC', chr(parts[0]) + chr(parts[1])) != chr(c):
                continue
            pairs.append((parts[0], parts[1], c))
    pairs.sort()
    seconds = sorted({p[1] for p in pairs})
    out = ['// Made by tools/make_name_tables.py from Unicode %s: do not edit.' % unicodedata.unidata_version,
           '#pragma once', '', '#include <cstdint>', '',
           'struct CompositionPair {', '    char16_t first;', '    char16_t second;', '    char16_t composed;', '};',
           '', '// In the order of first, then second.', 'inline constexpr CompositionPair kCompositionPairs[] = {']
    out += rows(['{0x%04X, 0x%04X, 0x%04X}' % pair for pair in pairs], 4)
    out += ['};', '', 'struct CombiningClass {', '    char16_t mark;', '    uint8_t combiningClass;', '};', '',
            '// The second characters of the pairs, in their order.', 'inline constexpr CombiningClass kCombiningClasses[] = {']
    out += rows(['{0x%04X, %d}' % (s, unicodedata.combining(chr(s))) for s in seconds], 6)
    out.append('};')
    return '\n'.join(out) + '\n'


def upper_case_table():
    with tempfile.TemporaryDirectory() as folder:
        volume = os.path.join(folder, 'ntfs.img')
        with open(volume, 'wb') as f:
            f.truncate(64 << 20)
        subprocess.run(['mkntfs', '-F', '-q', '-f', volume], check=True, capture_output=True)
        table = subprocess.run(['ntfscat', volume, '$UpCase'], check=True, capture_output=True).stdout
    if len(table) != 0x20000:
        raise SystemExit('$UpCase holds %d bytes, not 65,536 units' % len(table))
    uppers = struct.unpack('<65536H', table)
    mappings = [(unit, upper) for unit, upper in enumerate(uppers) if upper != unit]
    version = subprocess.run(['dpkg-query', '-W', '-f', '${Version}', 'ntfs-3g'],
                             capture_output=True, text=True).stdout or 'unknown'
    out = ['// Made by tools/make_name_tables.py from the $UpCase of a volume mkntfs made',
           '// (ntfs-3g %s): do not edit.' % version,
           '#pragma once', '', 'struct UpperCaseMapping {', '    char16_t unit;', '    char16_t upper;', '};',
           '', '// In the order of unit; a unit not here is its own capital.',
           'inline constexpr UpperCaseMapping kUpperCaseMappings[] = {']
    out += rows(['{0x%04X, 0x%04X}' % mapping for mapping in mappings], 5)
    out.append('};')
    return '\n'.join(out) + '\n'


def school_kanji():
    text = subprocess.run(['iconv', '-f', 'EUC-JP', '-t', 'UTF-8', '/usr/share/edict/kanjidic'],
                          check=True, capture_output=True).stdout.decode()
    grades = {g: [] for g in range(1, 7)}
    for line in text.splitlines():
        fields = line.split()
        if not fields or line.startswith('#'):
            continue
        for f in fields[1:]:
            if len(f) == 2 and f[0] == 'G' and f[1] in '123456':
                grades[int(f[1])].append(fields[0])
    out = ['// Made by tools/make_name_tables.py from kanjidic: do not edit.', '#pragma once', '',
           '#include <string_view>', '',
           '// The kanji taught in each school year, 1 to 6, in UTF-8.',
           'inline constexpr std::string_view kSchoolKanji[6] = {']
    for g in range(1, 7):
        chars = sorted(grades[g])
        out.append('    // %d kanji' % len(chars))
        for i in range(0, len(chars), 40):
            out.append('    "' + ''.join(chars[i:i + 40]) + '"')
        out[-1] += ','
    out.append('};')
    return '\n'.join(out) + '\n'


if __name__ == '__main__':
    with open('src/platform/text/composition_pairs.h', 'w') as f:
        f.write(composition_pairs())
    with open('src/platform/text/upper_case_table.h', 'w') as f:
        f.write(upper_case_table())
    with open('src/platform/files/school_kanji.h', 'w') as f:
        f.write(school_kanji())
