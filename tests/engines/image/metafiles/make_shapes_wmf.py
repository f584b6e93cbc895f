# Writes a small placeable Windows metafile using the common drawing records: pens (solid, dashed, wide),
# brushes (solid, hatched), rectangle, round rectangle, ellipse, pie, arc, polygon, polyline, text in two
# fonts and a 24-bit DIB stretched onto the page.
import struct, sys

recs = bytearray()
nobj = 0
maxrec = 0
def rec(func, words):
    global maxrec
    size = 3 + len(words)
    maxrec = max(maxrec, size)
    recs.extend(struct.pack('<IH', size, func))
    for w in words:
        recs.extend(struct.pack('<H', w & 0xFFFF))
def rec_bytes(func, words, data):
    global maxrec
    if len(data) % 2: data += b'\0'
    size = 3 + len(words) + len(data) // 2
    maxrec = max(maxrec, size)
    recs.extend(struct.pack('<IH', size, func))
    for w in words: recs.extend(struct.pack('<H', w & 0xFFFF))
    recs.extend(data)
def colour(r, g, b): return [r | g << 8, b]

W, H = 2880, 1920   # twips: 2 x 1.333 inches
rec(0x0103, [8])                 # SETMAPMODE anisotropic
rec(0x020B, [0, 0])              # SETWINDOWORG
rec(0x020C, [H, W])              # SETWINDOWEXT
rec(0x0102, [1])                 # SETBKMODE transparent
# objects: 0 solid pen, 1 solid brush
rec(0x02FA, [0, 30, 0] + colour(0, 0, 0))          # pen solid black width 30
rec(0x02FC, [0] + colour(42, 127, 212) + [0])      # brush solid blue
rec(0x012D, [0]); rec(0x012D, [1])
rec(0x041B, [700, 1200, 60, 60])                   # RECTANGLE
rec(0x01F0, [1])                                   # DELETEOBJECT brush
rec(0x02FC, [2] + colour(192, 57, 43) + [4])       # brush hatched (HS_CROSS) -> slot 1
rec(0x012D, [1])
rec(0x0418, [760, 2800, 80, 1400])                 # ELLIPSE
rec(0x01F0, [1])
rec(0x02FC, [0] + colour(244, 194, 13) + [0])      # yellow -> 1
rec(0x012D, [1])
rec(0x061C, [200, 200, 1300, 1000, 850, 100])      # ROUNDRECT
rec(0x081A, [1500, 2700, 1100, 2100, 1800, 2700, 1000, 2000])  # PIE
rec(0x01F0, [0])
rec(0x02FA, [1, 1, 0] + colour(39, 174, 96))       # dashed pen -> 0
rec(0x012D, [0])
pts = [(100, 1850), (500, 1400), (900, 1800), (1300, 1450), (1700, 1850)]
rec(0x0325, [len(pts)] + [v for p in pts for v in p])   # POLYLINE
rec(0x0817, [1000, 1200, 1600, 1900, 1900, 2000, 900, 1100])   # ARC
rec(0x01F0, [0])
rec(0x02FA, [0, 1, 0] + colour(0, 0, 0))           # thin pen -> 0
rec(0x012D, [0])
tri = [(1250, 900), (1450, 1300), (1050, 1300)]
rec(0x0324, [len(tri)] + [v for p in tri for v in p])   # POLYGON
# fonts
def font(height, weight, italic, face):
    f = face.encode().ljust(32, b'\0')
    return [(-height) & 0xFFFF, 0, 0, 0, weight, italic, 0, 0, 0] + list(struct.unpack('<16H', f))
rec(0x02FB, font(220, 700, 0, 'Arial'))            # -> 2
rec(0x012D, [2])
rec(0x0209, colour(17, 17, 17))                    # SETTEXTCOLOR
def textout(x, y, s):
    b = s.encode('latin-1')
    pad = b + (b'\0' if len(b) % 2 else b'')
    words = [len(b)] + list(struct.unpack('<%dH' % (len(pad) // 2), pad)) + [y, x]
    rec(0x0521, words)
textout(120, 900, 'Kelvane WMF')
rec(0x02FB, font(180, 400, 1, 'Times New Roman'))  # -> 3
rec(0x012D, [3])
rec(0x0209, colour(142, 68, 173))
textout(1500, 1250, 'Seite \xe4\xf6\xfc')
# a 6x4 24-bit DIB
bw, bh = 6, 4
row = bytearray()
bits = bytearray()
for y in range(bh):
    row = bytearray()
    for x in range(bw):
        row += bytes((200, 30, 30) if (x + y) % 2 else (30, 160, 30))  # BGR
    row += b'\0' * ((4 - len(row) % 4) % 4)
    bits += row
bih = struct.pack('<IiiHHIIiiII', 40, bw, bh, 1, 24, 0, len(bits), 0, 0, 0, 0)
rec_bytes(0x0F43, [0x0020, 0x00CC, 0, bh, bw, 0, 0, 400, 600, 1450, 2200], bih + bytes(bits))  # STRETCHDIB
rec(0x0000, [])

hdr = struct.pack('<HHHIHIH', 1, 9, 0x0300, (18 + len(recs)) // 2, 4, maxrec, 0)
pl = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, W, H, 1440, 0)
cs = 0
for i in range(0, len(pl), 2):
    cs ^= struct.unpack('<H', pl[i:i+2])[0]
open(sys.argv[1], 'wb').write(pl + struct.pack('<H', cs) + hdr + recs)
