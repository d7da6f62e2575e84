"""16-colour icon and bitmap files from grids of VGA colour numbers (the image
scripts beside the resources import this; the files they write are kept)."""
import struct

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
PALETTE = b''.join(struct.pack('BBBB', b, g, r, 0) for (r, g, b) in VGA)


def blank(w=32, h=32, colour=15):
    return [[colour] * w for _ in range(h)]


def packed_rows(px, width):
    """Bottom-up 4-bit rows, each padded to a multiple of 4 bytes."""
    rows = b''
    for y in reversed(range(len(px))):
        row = px[y] + [0] * ((8 - width % 8) % 8)
        data = bytes((row[x] << 4) | row[x + 1] for x in range(0, len(row), 2))
        rows += data + bytes((4 - len(data) % 4) % 4)
    return rows


def write_icon(path, px):
    """A 32x32 icon, fully opaque."""
    rows = packed_rows(px, 32)
    mask = bytes(4 * 32)
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 4, 0, len(rows) + len(mask), 0, 0, 16, 0)
    image = header + PALETTE + rows + mask
    data = struct.pack('<HHH', 0, 1, 1)
    data += struct.pack('<BBBBHHII', 32, 32, 16, 0, 1, 4, len(image), 22)
    with open(path, 'wb') as f:
        f.write(data + image)


def write_bitmap(path, px):
    """A .bmp file of the grid's size."""
    h, w = len(px), len(px[0])
    rows = packed_rows(px, w)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 4, 0, len(rows), 0, 0, 16, 0)
    offset = 14 + len(info) + len(PALETTE)
    head = struct.pack('<2sIHHI', b'BM', offset + len(rows), 0, 0, offset)
    with open(path, 'wb') as f:
        f.write(head + info + PALETTE + rows)
