#!/usr/bin/env python3
"""Prints a C string literal holding TEXT in Shift-JIS (code page 932), the encoding of every
text the game draws, for the texts table (core/texts.cpp):

    tools/shift_jis_literal.py 'スペル%d'   ->   "\\x83\\x58\\x83\\x79\\x83\\x8b%d"
"""
import sys


def literal(text: str) -> str:
    out = '"'
    after_escape = False
    for ch in text:
        encoded = ch.encode("cp932")
        if len(encoded) == 1 and 0x20 <= encoded[0] < 0x7f and ch not in '"\\':
            # A hex digit right after an escape would be read as part of it.
            if after_escape and ch in "0123456789abcdefABCDEF":
                out += '" "'
            out += ch
            after_escape = False
        else:
            out += "".join(f"\\x{b:02x}" for b in encoded)
            after_escape = True
    return out + '"'


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: tools/shift_jis_literal.py TEXT")
    print(literal(sys.argv[1]))
