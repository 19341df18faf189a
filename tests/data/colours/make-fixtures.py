#!/usr/bin/python3
"""Reference data for the colour catalogue tests, made once with Debian's
python3-webcolors, /usr/share/X11/rgb.txt and Python's plistlib.

  css-keywords.tsv   CSS Color 4 keyword values (webcolors) and the X11 values of gray, maroon, purple
  colour-*.plist     colours written by plistlib (XML and binary) for the readers
material.tsv (the 2014 Material Design palette, from the published palette as
packaged in material-colors 1.2.6, ISC licence) is kept as it is.
"""
import plistlib
import webcolors

with open("css-keywords.tsv", "w") as out:
    for name, hexvalue in sorted(webcolors.CSS3_NAMES_TO_HEX.items()):
        r, g, b = webcolors.hex_to_rgb(hexvalue)
        out.write(f"{name}\t{r}\t{g}\t{b}\n")
    out.write("rebeccapurple\t102\t51\t153\n")
    x11 = {}
    for line in open("/usr/share/X11/rgb.txt"):
        p = line.split()
        if len(p) == 4 and p[3] in ("gray", "maroon", "purple"):
            x11[p[3]] = p[:3]
    for name in ("gray", "maroon", "purple"):
        out.write(f"X11 {name}\t" + "\t".join(x11[name]) + "\n")

samples = {
    "zomp-xml.plist": ({"zomp": {"alpha": 0.5}}, plistlib.FMT_XML),
    "custom-xml.plist": ({"custom": {"red": 0.25, "green": 0.5, "blue": 0.75, "alpha": 1.0}}, plistlib.FMT_XML),
    "cafe-decomposed-xml.plist": ({"cafe\u0301AuLait": {"alpha": 0.75}}, plistlib.FMT_XML),
    "halayaube-binary.plist": ({"halay\u00e0\u00fabe": {"alpha": 0.125}}, plistlib.FMT_BINARY),
}
for name, (value, fmt) in samples.items():
    with open(name, "wb") as f:
        plistlib.dump(value, f, fmt=fmt, sort_keys=False)
