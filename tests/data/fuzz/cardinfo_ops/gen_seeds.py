#!/usr/bin/env python3
"""Seeds of the cardinfo_ops fuzz target: byte pairs (operation, argument),
with the file bytes of an addition following its pair.
Operations (low 3 bits): 0 add bytes (high bit: as a script), 1 add decoded
(high bit: the host keeps it), 2 get, 3 remove, 4 clear, 5 host faults,
6 host drops or empties a held object, 7 check only."""
import os

here = os.path.dirname(os.path.abspath(__file__))


def add_script(text):
    body = text.encode()
    return bytes([0x80, len(body)]) + body


seeds = {
    "seed_adds_and_duplicates": add_script("id urn:a\n") + add_script("id urn:a\n")
    + add_script("id urn:b\nname B\n") + bytes([1, 3, 1, 3, 7, 0]),
    "seed_get_remove": add_script("id urn:a\n") + bytes([2, 0, 3, 0, 2, 0, 7, 0]),
    "seed_faults": bytes([5, 1]) + add_script("id urn:a\n") + bytes([5, 2]) + add_script("id urn:b\n")
    + bytes([5, 4]) + add_script("id urn:c\n") + bytes([5, 8]) + add_script("id urn:d\n")
    + bytes([5, 0, 1, 5]),
    "seed_host_empties": bytes([0x81, 1, 2, 0, 6, 0, 1, 1, 6, 0x80, 4, 0, 1, 1]),
    "seed_decoder_outcomes": add_script("status E100FFF2\n") + add_script("empty-holder\n")
    + add_script("no-holder\n") + add_script("replace\nid urn:r\n") + add_script("drop-card-type\n")
    + bytes([0, 4, 0x30, 0x82, 0x01, 0x00]),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
