#!/usr/bin/env python3
"""Writes the PSD test fixtures: small well-formed documents of every kind the reader handles,
and hostile ones, each crafted to probe one bound. Standard library only; the output is
deterministic, so running it again changes nothing.

    tools/psd/make-psd-fixtures.py [output folder, default tests/fixtures/psd]
"""
import os
import struct
import sys
import zlib


def be16(v):
    return struct.pack('>H', v & 0xFFFF)


def be32(v):
    return struct.pack('>I', v & 0xFFFFFFFF)


def i32(v):
    return struct.pack('>i', v)


# ---- Channel coding -------------------------------------------------------------------------------

def packbits(row):
    """PackBits of one row: repeat runs for three or more equal bytes, literals otherwise."""
    out = bytearray()
    i = 0
    n = len(row)
    while i < n:
        j = i
        while j + 1 < n and row[j + 1] == row[i] and j - i < 127:
            j += 1
        if j - i >= 2:
            out.append((1 - (j - i + 1)) & 0xFF)
            out.append(row[i])
            i = j + 1
            continue
        start = i
        while i < n and i - start < 128:
            if i + 2 < n and row[i] == row[i + 1] == row[i + 2]:
                break
            i += 1
        out.append(i - start - 1)
        out += row[start:i]
    return bytes(out)


def predict(rows, row_bytes, depth):
    out = bytearray()
    for r in range(len(rows) // row_bytes if row_bytes else 0):
        row = rows[r * row_bytes:(r + 1) * row_bytes]
        if depth == 8:
            out += bytes([row[0]] + [(row[k] - row[k - 1]) & 0xFF for k in range(1, len(row))]) if row else b''
        elif depth == 16:
            samples = struct.unpack('>%dH' % (len(row) // 2), row)
            deltas = [samples[0]] + [(samples[k] - samples[k - 1]) & 0xFFFF for k in range(1, len(samples))]
            out += struct.pack('>%dH' % len(deltas), *deltas)
        else:
            out += row
    return bytes(out)


def channel_data(raw, rows, row_bytes, compression, depth=8):
    """A layer channel: compression, then its data (count table first for run-length)."""
    if compression == 0:
        return be16(0) + raw
    if compression == 1:
        encoded = [packbits(raw[r * row_bytes:(r + 1) * row_bytes]) for r in range(rows)]
        return be16(1) + b''.join(be16(len(e)) for e in encoded) + b''.join(encoded)
    if compression == 2:
        return be16(2) + zlib.compress(raw, 9)
    if compression == 3:
        return be16(3) + zlib.compress(predict(raw, row_bytes, depth), 9)
    return be16(compression) + raw


def composite_data(planes, rows, row_bytes, compression, depth=8):
    if compression == 0:
        return be16(0) + b''.join(planes)
    if compression == 1:
        encoded = [[packbits(p[r * row_bytes:(r + 1) * row_bytes]) for r in range(rows)] for p in planes]
        tables = b''.join(be16(len(e)) for rows_ in encoded for e in rows_)
        return be16(1) + tables + b''.join(e for rows_ in encoded for e in rows_)
    if compression == 2:
        return be16(2) + b''.join(zlib.compress(p, 9) for p in planes)
    if compression == 3:
        return be16(3) + b''.join(zlib.compress(predict(p, row_bytes, depth), 9) for p in planes)
    return be16(compression)


# ---- Descriptors --------------------------------------------------------------------------------

def utext(s):
    units = s.encode('utf-16-be')
    return be32(len(units) // 2) + units


def key(k):
    k = k.encode('latin-1') if isinstance(k, str) else k
    if len(k) == 4:
        return be32(0) + k
    return be32(len(k)) + k


def descriptor(items, cls='null', name=''):
    return utext(name) + key(cls) + be32(len(items)) + b''.join(items)


def item(k, value):
    return key(k) + value


def v_long(v):
    return b'long' + struct.pack('>i', v)


def v_doub(v):
    return b'doub' + struct.pack('>d', v)


def v_bool(v):
    return b'bool' + bytes([1 if v else 0])


def v_untf(unit, v):
    return b'UntF' + unit.encode() + struct.pack('>d', v)


def v_text(s):
    return b'TEXT' + utext(s)


def v_enum(t, v):
    return b'enum' + key(t) + key(v)


def v_list(entries):
    return b'VlLs' + be32(len(entries)) + b''.join(entries)


def v_objc(items, cls='null'):
    return b'Objc' + descriptor(items, cls)


def color_stop(r, g, b, location, midpoint=50):
    return v_objc([item('Clr ', v_objc([item('Rd  ', v_doub(r)), item('Grn ', v_doub(g)), item('Bl  ', v_doub(b))],
                                       'RGBC')),
                   item('Type', v_enum('Clry', 'UsrS')), item('Lctn', v_long(location)), item('Mdpn', v_long(midpoint))],
                  'Clrt')


def opacity_stop(opacity, location, midpoint=50):
    return v_objc([item('Opct', v_untf('#Prc', opacity)), item('Lctn', v_long(location)), item('Mdpn', v_long(midpoint))],
                  'TrnS')


def gradient_items(style='Lnr ', angle=90.0, reverse=False, colors=None, opacities=None, smooth=4096.0):
    colors = colors if colors is not None else [color_stop(255, 0, 0, 0), color_stop(0, 128, 0, 1000, 25),
                                                color_stop(0, 0, 255, 4096)]
    opacities = opacities if opacities is not None else [opacity_stop(100, 0), opacity_stop(99.6, 4096)]
    grad = v_objc([item('Nm  ', v_text('Red, Blue')), item('GrdF', v_enum('GrdF', 'CstS')), item('Intr', v_doub(smooth)),
                   item('Clrs', v_list(colors)), item('Trns', v_list(opacities))], 'Grdn')
    return [item('Grad', grad), item('Type', v_enum('GrdT', style)), item('Angl', v_untf('#Ang', angle)),
            item('Rvrs', v_bool(reverse)), item('Dthr', v_bool(True)), item('Algn', v_bool(True)),
            item('Scl ', v_untf('#Prc', 150.0)),
            item('Ofst', v_objc([item('Hrzn', v_untf('#Prc', 10.0)), item('Vrtc', v_untf('#Prc', -5.0))], 'Pnt '))]


def gdfl(items=None):
    return be32(16) + descriptor(items if items is not None else gradient_items())


def lfx2(overlay=True):
    items = [item('Scl ', v_untf('#Prc', 200.0)), item('masterFXSwitch', v_bool(True))]
    if overlay:
        items.append(item('GrFl', v_objc([item('enab', v_bool(True)), item('Md  ', v_enum('BlnM', 'Mltp')),
                                          item('Opct', v_untf('#Prc', 80.0))]
                                         + gradient_items('Rdl ', 45.0, True), 'GrFl')))
    return be32(0) + be32(16) + descriptor(items)


# ---- Documents ----------------------------------------------------------------------------------

def block(k, data, sig=b'8BIM'):
    return sig + k.encode('latin-1') + be32(len(data)) + data


def pascal_name(name, pad=4):
    raw = name.encode('latin-1')
    field = bytes([len(raw)]) + raw
    while len(field) % pad:
        field += b'\0'
    return field


class Layer:
    def __init__(self, rect=(0, 0, 2, 2), name='Layer', channels=None, compression=1, depth=8, blend=b'norm',
                 opacity=255, flags=0, blocks=None, mask=b'', blending=None, data_override=None):
        self.rect = rect  # top, left, bottom, right
        self.name = name
        self.channels = channels if channels is not None else [0, 1, 2]
        self.compression = compression
        self.depth = depth
        self.blend = blend
        self.opacity = opacity
        self.flags = flags
        self.blocks = blocks or []
        self.mask = mask
        self.blending = blending if blending is not None else be32(0)
        self.data_override = data_override or {}
        self.encoded = []

    def rows_cols(self, cid):
        top, left, bottom, right = self.rect
        if cid in (-2, -3) and len(self.mask) >= 16:
            t, l, b, r = struct.unpack('>iiii', self.mask[:16]) if cid == -2 else struct.unpack('>iiii', self.mask[20:36])
            return max(b - t, 0), max(r - l, 0)
        return max(bottom - top, 0), max(right - left, 0)

    def encode(self):
        self.encoded = []
        for index, cid in enumerate(self.channels):
            if cid in self.data_override:
                self.encoded.append(self.data_override[cid])
                continue
            rows, cols = self.rows_cols(cid)
            row_bytes = (cols * self.depth + 7) // 8
            raw = bytes(((r * 7 + c * 3 + index * 50 + (cid & 0xFF)) & 0xFF) for r in range(rows) for c in range(row_bytes))
            self.encoded.append(channel_data(raw, rows, row_bytes, self.compression, self.depth))

    def record(self):
        top, left, bottom, right = self.rect
        out = i32(top) + i32(left) + i32(bottom) + i32(right) + be16(len(self.channels))
        for cid, data in zip(self.channels, self.encoded):
            out += struct.pack('>h', cid) + be32(len(data))
        out += b'8BIM' + self.blend + bytes([self.opacity, 0, self.flags, 0])
        extra = be32(len(self.mask)) + self.mask + self.blending + pascal_name(self.name)
        for b in self.blocks:
            extra += b
        return out + be32(len(extra)) + extra


def layer_records(layers, negative=False):
    """The layer count, the records and their channel data: the layer information without its length."""
    for l in layers:
        l.encode()
    count = -len(layers) if negative else len(layers)
    body = struct.pack('>h', count) + b''.join(l.record() for l in layers)
    body += b''.join(d for l in layers for d in l.encoded)
    if len(body) % 2:
        body += b'\0'
    return body


def layer_info(layers, negative=False):
    body = layer_records(layers, negative)
    return be32(len(body)) + body


def resource(rid, data, name=b'', sig=b'8BIM'):
    field = bytes([len(name)]) + name
    if len(field) % 2:
        field += b'\0'
    padded = data + (b'\0' if len(data) % 2 else b'')
    return sig + be16(rid) + field + be32(len(data)) + padded


def document(width, height, channels, depth=8, mode=3, color_mode=b'', resources=b'', layers=None, negative=False,
             composite=0, planes=None, misc=None, tail=b''):
    header = b'8BPS' + be16(1) + b'\0' * 6 + be16(channels) + be32(height) + be32(width) + be16(depth) + be16(mode)
    out = header + be32(len(color_mode)) + color_mode + be32(len(resources)) + resources
    if misc is None:
        misc = layer_info(layers, negative) + be32(0) if layers else b''
    out += be32(len(misc)) + misc
    row_bytes = (width * depth + 7) // 8
    if planes is None and composite is not None:
        planes = [bytes(((c * 40 + r * 5 + x) & 0xFF) for r in range(height) for x in range(row_bytes))
                  for c in range(channels)]
    if composite is not None:
        out += composite_data(planes, height, row_bytes, composite, depth)
    return out + tail


# ---- The fixtures -------------------------------------------------------------------------------

def fixtures():
    f = {}
    luni = lambda s: block('luni', utext(s))
    iopa = lambda v: block('iOpa', bytes([v, 0, 0, 0]))
    lsct = lambda t, blend=None: block('lsct', be32(t) + (b'8BIM' + blend if blend else b''))

    # Well-formed documents.
    f['rgb8-raw.psd'] = document(4, 3, 3, composite=0)
    f['rgb8-rle-layers.psd'] = document(6, 5, 4, layers=[
        Layer((0, 0, 5, 6), 'Background', [-1, 0, 1, 2], 1, blocks=[luni('Background')]),
        Layer((1, -2, 4, 3), 'Partly outside', [-1, 0, 1, 2], 1, opacity=128, flags=2,
              blocks=[luni('Partly outside \u00e9'), iopa(128)]),
    ], negative=True, composite=1)
    f['rgb8-zip.psd'] = document(5, 4, 3, layers=[Layer((0, 0, 4, 5), 'Zip', [0, 1, 2], 2)], composite=2)
    f['rgb8-zip-prediction.psd'] = document(5, 4, 3, layers=[Layer((0, 0, 4, 5), 'Predicted', [0, 1, 2], 3)],
                                            composite=3)
    f['rgb16-raw.psd'] = document(3, 2, 3, depth=16, layers=[Layer((0, 0, 2, 3), 'Deep', [0, 1, 2], 0, depth=16)],
                                  composite=0)
    f['rgb16-zip-prediction.psd'] = document(3, 2, 3, depth=16,
                                             layers=[Layer((0, 0, 2, 3), 'Deep', [0, 1, 2], 3, depth=16)], composite=3)
    f['rgb16-zip.psd'] = document(3, 2, 3, depth=16, layers=[Layer((0, 0, 2, 3), 'Deep', [0, 1, 2], 2, depth=16)],
                                  composite=2)
    f['gray8-grouped.psd'] = document(4, 4, 1, mode=1, layers=[
        Layer((0, 0, 0, 0), '</Layer group>', [0], 0, blocks=[lsct(3)]),
        Layer((0, 0, 4, 4), 'Inside', [0], 1, blocks=[luni('Inside')]),
        Layer((0, 0, 0, 0), 'Group', [0], 0, blocks=[luni('Group'), lsct(1, b'pass')]),
        Layer((0, 0, 4, 4), 'Other', [0], 1, blocks=[lsct(0)]),
    ], composite=1)
    vector_mask = be32(3) + be32(1) + be16(6) + b'\0' * 24 + be16(7) + b'\0' * 24 + be16(8) + be16(1) + b'\0' * 22 \
        + be16(0) + be16(3) + b'\0' * 22 \
        + b''.join(be16(2) + i32(1 << 23) + i32(-(1 << 23)) + i32(k << 20) + i32(k << 21) + i32(0) + i32(1 << 24)
                   for k in range(3))
    f['cmyk8-masked.psd'] = document(4, 4, 4, mode=4, layers=[
        Layer((0, 0, 4, 4), 'User mask', [0, 1, 2, 3, -2], 1,
              mask=i32(1) + i32(1) + i32(3) + i32(3) + bytes([255, 0]) + be16(0),
              blocks=[block('vmsk', vector_mask)]),
        Layer((0, 0, 4, 4), 'Two masks', [0, 1, 2, 3, -2, -3], 2,
              mask=i32(0) + i32(0) + i32(2) + i32(2) + bytes([0, 0]) + bytes([0, 255]) + i32(1) + i32(1) + i32(4) + i32(4)),
    ], composite=1)
    palette = bytes(range(256)) + bytes(255 - i for i in range(256)) + bytes((i * 2) & 0xFF for i in range(256))
    f['indexed-palette.psd'] = document(3, 2, 1, mode=2, color_mode=palette, composite=0)
    f['gray1-bitmap.psd'] = document(10, 2, 1, depth=1, mode=1, composite=0)
    f['gradient.psd'] = document(4, 4, 3, layers=[
        Layer((0, 0, 4, 4), 'Gradient', [0, 1, 2], 1, blocks=[block('GdFl', gdfl()), luni('Gradient')]),
        Layer((0, 0, 4, 4), 'Overlay', [0, 1, 2], 1, blocks=[block('lfx2', lfx2()), luni('Overlay')]),
        Layer((0, 0, 4, 4), 'No overlay', [0, 1, 2], 1, blocks=[block('lfx2', lfx2(False))]),
        Layer((0, 0, 4, 4), 'Empty gradient', [0, 1, 2], 1,
              blocks=[block('GdFl', gdfl([item('Grad', v_objc([]))]))]),
    ], composite=1)
    xmp = b'junk<x:xmpmeta xmlns:x="example:ns:meta/">\n<rdf/>\n</x:xmpmeta>\ntail'
    icc = bytes(range(64))
    f['resources.psd'] = document(2, 2, 3, resources=resource(1022, be16(0) + b'\1')
                                  + resource(1039, icc, b'A') + resource(1041, b'\0')
                                  + resource(1060, xmp, b'AB') + resource(1050, b'\0' * 9, b'x' * 200)
                                  + resource(1005, b'\0' * 5, b'X' * 255), composite=0)
    f['resources-untagged.psd'] = document(2, 2, 3, resources=resource(1039, icc) + resource(1041, b'\1')
                                           + resource(1060, xmp.replace(b'xmpmeta', b'xapmeta')), composite=0)
    f['rgb8-compression5.psd'] = document(3, 2, 3, composite=5)
    f['resources-icc-only.psd'] = document(2, 2, 3, resources=resource(1039, icc), composite=0)
    f['rgb8-palette-data.psd'] = document(3, 2, 3, color_mode=palette, composite=0)
    f['indexed-767.psd'] = document(3, 2, 1, mode=2, color_mode=palette[:767], composite=0)
    f['layer-names.psd'] = document(2, 2, 3, layers=[Layer((0, 0, 1, 1), n, [0], 0) for n in ('', 'A', 'ABC', 'ABCD')]
                                    + [Layer((0, 0, 1, 1), '', [0], 0, blocks=[luni('')])], composite=0)
    f['gradient-smoothness.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 1, 1), 'Smooth %d' % v, [0], 0, blocks=[block('GdFl', gdfl(gradient_items(smooth=v)))])
        for v in (2048.0, 1024.0)], composite=0)
    f['empty-layer.psd'] = document(2, 2, 3, layers=[Layer((0, 0, 0, 0), 'Empty', [0, 1, 2], 0),
                                                     Layer((0, 0, 0, 0), 'Empty RLE', [0, 1, 2], 1)], composite=0)
    f['zip-large-solid.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 200, 200), 'Solid', [0], 2, data_override={0: be16(2) + zlib.compress(b'\x42' * 40000, 9)})],
        composite=0)
    odd_blocks = [block('lsct', be32(1)), block('iOpa', bytes([77, 0, 0, 0])),
                  block('lsct', be32(2) + b'8BIM' + b'mul ' + be32(9))]
    f['lsct-lengths.psd'] = document(2, 2, 3, layers=[Layer((0, 0, 2, 2), 'Lengths', [0, 1, 2], 0, blocks=odd_blocks)],
                                     composite=0)
    f['early-stop.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Early stop', [0], 0,
              blocks=[luni('A'), iopa(10), lsct(1), block('lfx2', lfx2()), block('vmsk', vector_mask)]),
        Layer((0, 0, 2, 2), 'Vector first', [0], 0,
              blocks=[block('vmsk', vector_mask), luni('B'), iopa(10), lsct(1), block('lfx2', lfx2())]),
    ], composite=0)
    f['blending-ranges.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Ranges', [0], 0, blending=be32(48) + b''.join(be32(k) for k in range(12))),
        Layer((0, 0, 2, 2), 'Short ranges', [0], 0, blending=be32(4) + be32(5)),
    ], composite=0)

    # Documents for the image objects: planes of known values, a group, masks, a gradient fill.
    def planes_of(rows, cols, *values, depth=8):
        size = (cols * depth + 7) // 8
        return {cid: channel_data(bytes([v]) * (rows * size), rows, size, 0, depth) for cid, v in values}
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'fixtures', 'icc',
                           'srgb.icc'), 'rb') as fh:
        srgb = fh.read()
    f['images.psd'] = document(6, 4, 4, resources=resource(1039, srgb), layers=[
        Layer((0, 0, 4, 6), 'Solid red', [-1, 0, 1, 2], 0,
              data_override=planes_of(4, 6, (-1, 255), (0, 255), (1, 0), (2, 0)), blocks=[luni('Solid red')]),
        Layer((0, 0, 0, 0), '</Layer group>', [0], 0, blocks=[lsct(3)]),
        Layer((1, 1, 3, 5), 'Masked', [-1, 0, 1, 2, -2], 1, opacity=51, blend=b'mul ',
              mask=i32(0) + i32(1) + i32(2) + i32(3) + bytes([0, 4]) + be16(0), blocks=[luni('Masked')]),
        Layer((0, 0, 2, 2), 'Vector', [0, 1, 2], 0, flags=2, blocks=[block('vmsk', vector_mask), luni('Vector')]),
        Layer((0, 0, 0, 0), 'Group', [0], 0, blocks=[luni('Group'), lsct(1, b'pass')]),
        Layer((0, 0, 4, 4), 'Gradient', [-1, 0, 1, 2], 1, blocks=[block('GdFl', gdfl()), luni('Gradient')]),
        Layer((2, 3, 4, 6), 'Clear', [-1, 0, 1, 2], 0,
              data_override=planes_of(2, 3, (-1, 0), (0, 0), (1, 0), (2, 0)), blocks=[luni('Clear')]),
    ], negative=True, composite=1)
    f['images-rgb16.psd'] = document(3, 2, 4, depth=16, layers=[
        Layer((0, 0, 2, 3), 'Deep alpha', [-1, 0, 1, 2], 0, depth=16)], negative=True, composite=0)
    f['images-extra-channels.psd'] = document(3, 2, 5, layers=[
        Layer((0, 0, 2, 3), 'Plain', [0, 1, 2], 0)], negative=True, composite=0)
    f['images-cmyk.psd'] = document(3, 2, 4, mode=4, layers=[
        Layer((0, 0, 2, 3), 'Ink', [0, 1, 2, 3], 0, blocks=[luni('Ink')])], composite=0)

    grad = lambda colors, opacities=None: block('GdFl', gdfl(gradient_items(colors=colors, opacities=opacities)))
    f['images-gradients.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Beyond', [0, 1, 2], 0, blocks=[grad([color_stop(255, 0, 0, 0), color_stop(0, 0, 255, 8192)])]),
        Layer((0, 0, 2, 2), 'Unreadable', [0, 1, 2], 0, blocks=[grad([v_objc([item('Lctn', v_long(0))], 'Clrt')])]),
        Layer((0, 0, 2, 2), 'Edges', [0, 1, 2], 0, opacity=128,
              blocks=[grad([color_stop(255, 0, 0, 0), color_stop(0, 255, 0, 41), color_stop(0, 0, 255, 1352),
                            color_stop(255, 255, 0, 1393), color_stop(0, 0, 0, 4096)],
                           [opacity_stop(100, 2048), opacity_stop(50, 2089), opacity_stop(25, 2130)])]),
    ], composite=0)

    # A deep document whose layers sit in an "Lr16" block after an empty layer information and the
    # global layer mask information, behind another tagged block.
    deep = [Layer((0, 0, 2, 3), 'Deep RLE', [-1, 0, 1, 2], 1, depth=16, blocks=[luni('Deep RLE')]),
            Layer((1, 1, 2, 3), 'Deep zip', [0, 1, 2], 2, depth=16)]
    f['rgb16-lr16-layers.psd'] = document(3, 2, 4, depth=16, misc=be32(0) + be32(0) + block('Patt', b'')
                                          + block('Lr16', layer_records(deep, negative=True)), composite=0)
    # Run-length rows that decode short of the row: a literal run followed by no-op headers, a
    # lone repeat run, and a row of no-op headers only.
    short_rows = [bytes([2, 0x41, 0x42, 0x43]) + b'\x80' * 14, bytes([0xFD, 0x11]), bytes([0x80, 0x80])]
    f['rgb8-rle-short-rows.psd'] = document(20, 3, 3, layers=[
        Layer((0, 0, 3, 20), 'Short rows', [0, 1, 2], 1,
              data_override={0: be16(1) + b''.join(be16(len(r)) for r in short_rows) + b''.join(short_rows)})],
        composite=0)
    # Resource items too short for what they hold: a quick mask of 2 bytes, an untagged flag of
    # none; the profile after them must still be read.
    f['resources-short-items.psd'] = document(2, 2, 3, resources=resource(1022, b'\0\1') + resource(1041, b'')
                                              + resource(1039, icc), composite=0)
    # Zeros that inflate a thousandfold: a 2048 x 2048 layer with transparency and a composite.
    zeros = zlib.compress(b'\0' * (2048 * 2048), 9)
    f['zip-bomb-layer.psd'] = document(2048, 2048, 4, layers=[
        Layer((0, 0, 2048, 2048), 'Inflates', [-1, 0, 1, 2], 2,
              data_override={cid: be16(2) + zeros for cid in (-1, 0, 1, 2)})], negative=True, composite=None,
        tail=be16(2) + zeros * 4)
    # A small layer whose user mask claims 2048 x 2048 pixels of zipped zeros.
    f['layer-mask-huge.psd'] = document(4, 4, 4, layers=[
        Layer((0, 0, 2, 2), 'Small', [-1, 0, 1, 2, -2], 0,
              mask=i32(0) + i32(0) + i32(2048) + i32(2048) + bytes([0, 0]) + be16(0),
              data_override={-2: be16(2) + zeros})], negative=True, composite=0)

    # Hostile documents: each probes one bound.
    f['hostile-header-10-bytes.psd'] = f['rgb8-raw.psd'][:10]
    f['hostile-not-psd-10-bytes.psd'] = b'GIF89a\0\0\0\0'
    f['hostile-version-2.psd'] = b'8BPS' + be16(2) + b'\0' * 20
    f['hostile-block-length-loop.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Loop', [0], 0, blocks=[b'8BIMluni' + be32(0xFFFFFFF4)])], composite=0)
    f['hostile-resource-overrun.psd'] = document(2, 2, 3, resources=b'8BIM' + be16(1005) + b'\0\0' + be32(0x7FFFFFF0)
                                                 + b'\0' * 8, composite=0)
    f['hostile-icc-huge.psd'] = document(2, 2, 3, resources=b'8BIM' + be16(1039) + b'\0\0' + be32(0xFFFFFFF0),
                                         composite=0)
    f['hostile-xmp-no-linefeed.psd'] = document(2, 2, 3, resources=resource(1060, b'<x:xmpmeta a="1"></x:xmpmeta>'),
                                                composite=0)
    f['hostile-resource-bad-signature.psd'] = document(2, 2, 3, resources=resource(1005, b'\0\0', sig=b'ABCD'),
                                                       composite=0)
    f['hostile-luni-huge-count.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Huge', [0], 0, blocks=[block('luni', be32(0x7FFFFFFF) + b'\0\1')])], composite=0)
    f['hostile-vmsk-short.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Short', [0], 0, blocks=[block('vmsk', be32(3))])], composite=0)
    knots_first = be32(3) + be32(0) + be16(1) + b'\0' * 24 + be16(0) + be16(65535) + b'\0' * 22 + be16(1) + b'\0' * 24 \
        + be16(2) + b'\0' * 24
    f['hostile-vmsk-knots.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Knots', [0], 0, blocks=[block('vmsk', knots_first)])], composite=0)
    f['hostile-vmsk-bad-selector.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Selector', [0], 0, blocks=[block('vmsk', be32(3) + be32(0) + be16(9) + b'\0' * 24)])],
        composite=0)
    f['hostile-channel-length-1.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'One byte', [0], 0, data_override={0: b'\0'})], composite=0)
    f['hostile-channel-negative-rect.psd'] = document(2, 2, 3, layers=[
        Layer((5, 0, 2, 2), 'Negative', [0], 0, data_override={0: be16(0)})], composite=0)
    f['hostile-channel-rle-rows.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 1000, 2), 'Rows', [0], 1, data_override={0: be16(1) + be16(2) + b'\1\0'})], composite=0)
    f['hostile-channel-length-beyond-file.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Beyond', [0], 0)], composite=0)
    f['hostile-packbits-composite-overrun.psd'] = document(2, 1, 1, mode=1, composite=None,
                                                           tail=be16(1) + be16(2) + bytes([0xFC, 7]))
    f['hostile-packbits-layer-literal.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 4), 'Literal', [0], 1,
              data_override={0: be16(1) + be16(2) + be16(2) + bytes([0x7F, 1]) + bytes([0x05, 9])})], composite=0)
    f['hostile-canvas-huge.psd'] = document(30000, 30000, 24, composite=None, tail=be16(5))
    f['hostile-composite-truncated.psd'] = document(4, 3, 3, composite=0)[:-5]
    f['hostile-no-image-data.psd'] = document(4, 3, 3, composite=None)
    nested = b''
    for _ in range(100):
        nested = v_objc([item('Deep', nested)] if nested else [])
    f['hostile-descriptor-deep.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Deep', [0], 0, blocks=[block('GdFl', be32(16) + descriptor([item('Grad', nested)]))])],
        composite=0)
    # Nested lists whose counts each fit the block but whose arrays together would not.
    lists = b''
    for _ in range(30):
        lists = b'VlLs' + be32(11000) + lists if lists else b'VlLs' + be32(11000)
    f['hostile-descriptor-nested-counts.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Nested', [0], 0,
              blocks=[block('GdFl', be32(16) + utext('') + key('null') + be32(1) + key('Grad') + lists
                            + b'\0' * 60000)])], composite=0)
    f['hostile-descriptor-huge-count.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Count', [0], 0, blocks=[block('GdFl', be32(16) + utext('') + key('null')
                                                           + be32(0x7FFFFFFF))])], composite=0)
    f['hostile-descriptor-unknown-type.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Unknown', [0], 0,
              blocks=[block('GdFl', be32(16) + descriptor([item('Angl', v_untf('#Ang', 30.0)),
                                                            item('Wxyz', b'xxxx' + b'\0' * 7),
                                                            item('Rvrs', v_bool(True))])), luni('After')])],
        composite=0)
    f['hostile-descriptor-wrong-types.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Types', [0], 0,
              blocks=[block('GdFl', be32(16) + descriptor([item('Grad', v_long(3)), item('Angl', v_bool(True)),
                                                            item('Type', v_long(1)), item('Scl ', v_text('x'))])),
                      block('lfx2', be32(0) + be32(16) + descriptor([item('GrFl', v_long(1))]))])], composite=0)
    f['hostile-descriptor-key-overrun.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'Key', [0], 0,
              blocks=[block('GdFl', be32(16) + utext('') + key('null') + be32(1) + be32(0x10000) + b'abcd')])],
        composite=0)
    truncated_zip = be16(2) + zlib.compress(bytes(range(20)) * 2, 9)[:-8]
    f['hostile-zip-truncated.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 4, 10), 'Truncated', [0], 2, data_override={0: truncated_zip})], composite=None,
        tail=be16(2) + zlib.compress(b'\1' * 4, 9)[:-6])
    f['hostile-mask-size-28.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 2), 'After odd mask', [0], 0, mask=i32(0) * 4 + bytes([0, 0]) + b'\7' * 10,
              blocks=[luni('Right place')])], composite=0)
    f['hostile-layer-count-huge.psd'] = document(2, 2, 3, misc=be32(6) + be16(0x7FFF) + be32(0), composite=0)
    f['hostile-layer-info-overrun.psd'] = document(2, 2, 3, misc=be32(0x10000) + be16(1), composite=0)
    f['hostile-record-extra-overrun.psd'] = document(2, 2, 3, misc=be32(40) + be16(1) + i32(0) * 4 + be16(0)
                                                     + b'8BIMnorm' + b'\xff\0\0\0' + be32(0x7FFFFFFF) + b'\0' * 7,
                                                     composite=0)
    # A raw channel claiming a rectangle a thousand times the bytes it stores, and run-length
    # rows claiming eight times what their runs can give (128 bytes from 2).
    f['hostile-raw-claims-rect.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 1000, 1000), 'Claims', [0], 0, data_override={0: be16(0) + b'\7' * 1000})], composite=0)
    f['hostile-rle-claims-rect.psd'] = document(2, 2, 3, layers=[
        Layer((0, 0, 2, 256000), 'Claims', [0], 1,
              data_override={0: be16(1) + be16(500) * 2 + bytes([0x81, 1]) * 500})], composite=0)
    # An "Lr16" block whose record reaches past the block.
    f['hostile-lr16-overrun.psd'] = document(2, 2, 3, depth=16, misc=be32(0) + be32(0) + b'8BIMLr16' + be32(40)
                                             + be16(1) + i32(0) * 4 + be16(0) + b'8BIMnorm' + b'\xff\0\0\0'
                                             + be32(1000) + b'\0' * 8 + b'\0' * 64, composite=0)
    f['hostile-slices-resource.psd'] = document(2, 2, 3, resources=resource(1050, be32(6) + b'\0' * 16 + be32(0x7FFFFFFF)
                                                                               + be32(0xFFFFFFFF)), composite=0)
    # The channel length in the record is larger than the whole file.
    beyond = bytearray(f['hostile-channel-length-beyond-file.psd'])
    at = beyond.find(struct.pack('>h', 0) + be32(len(channel_data(bytes(4), 2, 2, 0))))
    beyond[at + 2:at + 6] = be32(0x7FFFFFF0)
    f['hostile-channel-length-beyond-file.psd'] = bytes(beyond)
    return f


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'tests', 'fixtures', 'psd')
    os.makedirs(out, exist_ok=True)
    for name, data in sorted(fixtures().items()):
        with open(os.path.join(out, name), 'wb') as fh:
            fh.write(data)
    print('wrote %d fixtures to %s' % (len(fixtures()), out))


if __name__ == '__main__':
    main()
