#!/usr/bin/env python3
"""Puts kalm.html together: one file with everything inlined (the WebAssembly module and its
script, xterm.js and its styles, a Latin + Cyrillic subset of DejaVu Sans Mono as WOFF2, the
page's own script and styles), so that it opens from disk and works offline.

    build_page.py --module kalm-page.js --xterm-dir web/node_modules/@xterm/xterm
                  --font DejaVuSansMono.ttf --page-dir web/page --out kalm.html
"""

import argparse
import base64
import io
import os
import sys

from fontTools import subset

# Basic Latin, Latin-1, Cyrillic, the box drawing and block elements of the PC code pages,
# and the few symbols both code pages show (arrows, card suits, math signs).
UNICODES = "U+0020-007E,U+00A0-00FF,U+0400-045F,U+2500-259F,U+2190-2195,U+2219-221A," \
           "U+2248,U+2260-2265,U+2320-2321,U+0192,U+0393,U+0398,U+03A3,U+03A6,U+03A9," \
           "U+03B1,U+03B4,U+03B5,U+03C0,U+03C3,U+03C4,U+03C6,U+207F,U+2022,U+25A0-25FF," \
           "U+263A-266B,U+2116,U+2302"


def read(path):
    with open(path, encoding="utf-8") as stream:
        return stream.read()


def font_face(font_path):
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = []
    options.name_IDs = ["*"]
    options.drop_tables += ["FFTM"]
    font = subset.load_font(font_path, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=subset.parse_unicodes(UNICODES))
    subsetter.subset(font)
    out = io.BytesIO()
    subset.save_font(font, out, options)
    data = base64.b64encode(out.getvalue()).decode("ascii")
    return ("@font-face { font-family: KalmMono; font-display: block; "
            f"src: url(data:font/woff2;base64,{data}) format('woff2'); }}")


def inline_script(text):
    # A script's text ends at the first "</script": written so, it does not.
    return text.replace("</script", "<\\/script")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--module", required=True)
    parser.add_argument("--xterm-dir", required=True)
    parser.add_argument("--font", required=True)
    parser.add_argument("--page-dir", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args(argv)
    for path in (args.module, args.font, os.path.join(args.xterm_dir, "lib", "xterm.js")):
        if not os.path.isfile(path):
            print(f"build_page.py: {path}: not found (make web; npm ci in web/)", file=sys.stderr)
            return 2
    parts = {
        "/*XTERM_CSS*/": read(os.path.join(args.xterm_dir, "css", "xterm.css")),
        "/*FONT_FACE*/": font_face(args.font),
        "/*PAGE_CSS*/": read(os.path.join(args.page_dir, "page.css")),
        "/*XTERM_JS*/": inline_script(read(os.path.join(args.xterm_dir, "lib", "xterm.js"))),
        "/*KALM_MODULE*/": inline_script(read(args.module)),
        "/*PAGE_JS*/": inline_script(read(os.path.join(args.page_dir, "page.js"))),
    }
    page = read(os.path.join(args.page_dir, "kalm.html"))
    for marker, text in parts.items():
        if page.count(marker) != 1:
            print(f"build_page.py: the page has no single {marker}", file=sys.stderr)
            return 2
        page = page.replace(marker, text)
    # Written whole or not at all.
    temporary = args.out + ".tmp"
    with open(temporary, "w", encoding="utf-8") as stream:
        stream.write(page)
    os.replace(temporary, args.out)
    return 0




if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
