#!/usr/bin/python3
# Writes utc-tdb.csv: UTC texts and their ephemeris time (TDB seconds past
# J2000) as astropy computes them, the reference for the kernel reader's
# leap-second and TDB conversions. Run once with /usr/bin/python3 (Debian
# python3-astropy); the output is stored beside this script.
import astropy
from astropy.time import Time

utcs = [
    "1972-01-01T00:00:00", "1980-06-15T07:30:00.5", "1999-12-31T23:59:59", "2000-01-01T12:00:00",
    "2004-07-01T00:00:00", "2008-12-31T23:59:60.5", "2013-02-12T00:00:00", "2016-12-31T23:59:60",
    "2017-01-01T00:00:00", "2021-07-06T04:00:00", "2030-03-20T18:45:12.25",
]
j2000 = Time("2000-01-01T12:00:00", scale="tdb")
print(f"# astropy {astropy.__version__}: Time(utc, scale='utc').tdb, seconds past 2000-01-01T12:00:00 TDB")
print("utc,et_tdb_s")
for u in utcs:
    t = Time(u, scale="utc", precision=9).tdb
    et = (t - j2000).sec
    # two-part arithmetic keeps the seconds exact to well below a microsecond
    et = ((t.jd1 - j2000.jd1) + (t.jd2 - j2000.jd2)) * 86400.0
    print(f"{u},{et!r}")
