"""The DER encoder of the fixture generators: raw TLVs, so structures that no
certificate builder writes (duplicate extensions, explicit FALSE, wrong tags,
trailing octets) can be written exactly; and the two readers the tests take
their encodings apart with (definite lengths only).

    sys.path.insert(0, <repository>/tests/tools)
    from der_encoder import *
"""

__all__ = ["length", "tlv", "seq", "set_", "ctx", "integer", "oid_content", "oid", "boolean",
           "null", "octets", "bits", "utf8", "printable", "t61", "ia5", "bmp", "utctime",
           "gentime", "elements", "content_of"]


def length(n):
    if n < 0x80:
        return bytes([n])
    body = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(body)]) + body


def tlv(tag, content):
    """One element; a tag above 0xFF is written as two octets (5F xx, 7F xx)."""
    tag_bytes = tag.to_bytes(2, "big") if tag > 0xFF else bytes([tag])
    return tag_bytes + length(len(content)) + content


def seq(*items):
    return tlv(0x30, b"".join(items))


def set_(*items):
    return tlv(0x31, b"".join(items))


def ctx(n, content, constructed=True):
    return tlv((0xA0 if constructed else 0x80) | n, content)


def integer(value):
    size = max(1, (value.bit_length() + 8) // 8)
    return tlv(0x02, value.to_bytes(size, "big", signed=True))


def oid_content(dotted):
    arcs = [int(a) for a in dotted.split(".")]
    out = bytearray()
    for arc in [arcs[0] * 40 + arcs[1]] + arcs[2:]:
        chunk = [arc & 0x7F]
        arc >>= 7
        while arc:
            chunk.append(0x80 | (arc & 0x7F))
            arc >>= 7
        out += bytes(reversed(chunk))
    return bytes(out)


def oid(dotted):
    return tlv(0x06, oid_content(dotted))


def boolean(value):
    return tlv(0x01, b"\xff" if value else b"\x00")


def null():
    return b"\x05\x00"


def octets(data):
    return tlv(0x04, data)


def bits(data, unused=0):
    return tlv(0x03, bytes([unused]) + data)


def utf8(text):
    return tlv(0x0C, text.encode("utf-8"))


def printable(text):
    return tlv(0x13, text.encode("ascii"))


def t61(data):
    return tlv(0x14, data)


def ia5(text):
    return tlv(0x16, text.encode("ascii"))


def bmp(text):
    return tlv(0x1E, text.encode("utf-16-be"))


def utctime(text):
    return tlv(0x17, text.encode("ascii"))


def gentime(text):
    return tlv(0x18, text.encode("ascii"))


def elements(content):
    """The DER elements that make up `content`, each whole."""
    items = []
    at = 0
    while at < len(content):
        size, header = content[at + 1], 2
        if size & 0x80:
            header += size & 0x7F
            size = int.from_bytes(content[at + 2:at + header], "big")
        items.append(content[at:at + header + size])
        at += header + size
    return items


def content_of(element):
    """The content of the whole element `element`."""
    size = element[1]
    return element[2 + (size & 0x7F if size & 0x80 else 0):]
