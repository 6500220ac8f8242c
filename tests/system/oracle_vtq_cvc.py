"""Card-verifiable certificates of the primitive crypto library (through
vtq_cli): certificates built here (profile 0, RSA keys of openssl genrsa,
signed with openssl pkeyutl), their fields against the offsets and lengths
that `openssl asn1parse -inform DER -i` prints, and the extracted key
verifying the certificate's signature."""

import hashlib
import os
import re
import subprocess
import tempfile
import unittest

from cryptography.hazmat.primitives.serialization import load_pem_private_key

from oracle_vtq import VtqCli

ALG_OID = bytes.fromhex("04007f00070202020102")  # RSA v1.5 with SHA-256
ROLE_OID = bytes.fromhex("04007f000703010202")


def tlv(tag, value):
    head = tag.to_bytes(2 if tag > 0xFF else 1, "big")
    n = len(value)
    if n < 0x80:
        length = bytes([n])
    elif n < 0x100:
        length = bytes([0x81, n])
    else:
        length = bytes([0x82]) + n.to_bytes(2, "big")
    return head + length + value


def asn1parse(path):
    """(offset, depth, header length, length) of every element in order."""
    out = subprocess.run(["openssl", "asn1parse", "-inform", "DER", "-i", "-in", path], capture_output=True,
                         text=True, timeout=30, check=True).stdout
    rows = []
    for line in out.splitlines():
        m = re.match(r"\s*(\d+):d=\s*(\d+)\s+hl=\s*(\d+)\s+l=\s*(\d+)", line)
        if m:
            rows.append(tuple(int(g) for g in m.groups()))
    return rows


class VtqCvcOracle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cli = VtqCli()

    @classmethod
    def tearDownClass(cls):
        cls.cli.close()

    def certificate(self, tmp, bits, holder, effective, expiration):
        pem = os.path.join(tmp, f"ca{bits}.pem")
        subprocess.run(["openssl", "genrsa", "-out", pem, str(bits)], capture_output=True, timeout=120, check=True)
        with open(pem, "rb") as f:
            pub = load_pem_private_key(f.read(), None).public_key().public_numbers()
        n = pub.n.to_bytes((bits + 7) // 8, "big")
        e = pub.e.to_bytes((pub.e.bit_length() + 7) // 8, "big")
        body = tlv(0x7F4E, tlv(0x5F29, b"\0") + tlv(0x42, b"DECVCA00001")
                   + tlv(0x7F49, tlv(0x06, ALG_OID) + tlv(0x81, n) + tlv(0x82, e))
                   + tlv(0x5F20, holder) + tlv(0x7F4C, tlv(0x06, ROLE_OID) + tlv(0x53, b"\xe3"))
                   + tlv(0x5F25, bytes(effective)) + tlv(0x5F24, bytes(expiration)))
        digest = os.path.join(tmp, "digest")
        with open(digest, "wb") as f:
            f.write(hashlib.sha256(body).digest())
        sig = subprocess.run(["openssl", "pkeyutl", "-sign", "-inkey", pem, "-in", digest, "-pkeyopt",
                              "digest:sha256"], capture_output=True, timeout=60, check=True).stdout
        return tlv(0x7F21, body + tlv(0x5F37, sig))

    def parse(self, cert):
        words = self.cli.answer("cvc", cert.hex()).split()
        return int(words[0], 16), words[1:]

    def test_fields_at_the_offsets_asn1parse_prints_and_the_key_verifies(self):
        cases = [(1024, b"DEHOLDER00001", [2, 0, 0, 1, 3, 1], [2, 3, 0, 1, 3, 1], 0x07E4011F, 0x07E7011F),
                 (2048, b"DE HOLDER \xa0\xff", [2, 5, 1, 2, 0, 1], [3, 1, 0, 2, 3, 1], 0x07E90C01, 0x07EF021F)]
        with tempfile.TemporaryDirectory() as tmp:
            for bits, holder, eff, exp, eff_val, exp_val in cases:
                cert = self.certificate(tmp, bits, holder, eff, exp)
                der = os.path.join(tmp, "cert.der")
                with open(der, "wb") as f:
                    f.write(cert)
                rows = asn1parse(der)
                depths = [r[1] for r in rows]
                self.assertEqual(depths, [0, 1, 2, 2, 2, 3, 3, 3, 2, 2, 3, 3, 2, 2, 1], bits)
                (_, body, _, car, pubkey, alg, n, e, chr_, _, role, auth, _, _, sig) = rows

                def contents(row):
                    return f"{row[0] + row[2]},{row[3]}"

                ret, f = self.parse(cert)
                self.assertEqual(ret, 0, bits)
                self.assertEqual(f[0], f"{body[0]},{body[2] + body[3]}", bits)  # tag and length included
                self.assertEqual(f[1:3], [contents(car), contents(sig)], bits)
                self.assertEqual(f[3:7], [contents(chr_), contents(alg), contents(role), contents(auth)], bits)
                self.assertEqual(f[7:9], [f"{eff_val:08X}", f"{exp_val:08X}"], bits)
                self.assertEqual(f[9:11], [contents(n), contents(e)], bits)
                self.assertEqual(pubkey[1], 2)

                def span(word):
                    off, length = map(int, word.split(","))
                    return cert[off:off + length]

                # the extracted key verifies the signature over the body
                mod, exp_bytes = span(f[9]), span(f[10])
                raw = (bytes([0xA1]) + len(mod).to_bytes(2, "big") + len(exp_bytes).to_bytes(2, "big") + mod
                       + exp_bytes)
                digest = hashlib.sha256(span(f[0])).digest()
                self.assertEqual(self.cli.answer("verify", 0x08000028, raw.hex(), digest.hex(), span(f[2]).hex()),
                                 "0 1", bits)
                # the parser checks structure only: a changed name still parses, the signature then fails
                changed = bytearray(cert)
                changed[int(f[3].split(",")[0])] ^= 0x01
                ret, g = self.parse(bytes(changed))
                self.assertEqual(ret, 0, bits)
                digest = hashlib.sha256(bytes(changed)[body[0]:body[0] + body[2] + body[3]]).digest()
                self.assertEqual(self.cli.answer("verify", 0x08000028, raw.hex(), digest.hex(), span(g[2]).hex()),
                                 "0 0", bits)
                # one byte more is no longer one certificate
                self.assertEqual(self.parse(cert + b"\0"), (0x12, ["init"]), bits)


if __name__ == "__main__":
    unittest.main()
