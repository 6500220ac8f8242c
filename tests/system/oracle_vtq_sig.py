"""RSA signatures of the primitive crypto library (through vtq_cli) against
independent code: the PKCS #1 v1.5 and PSS vector files of
python3-cryptography-vectors, the openssl tool and python3-cryptography.
Digests come from hashlib."""

import hashlib
import os
import random
import subprocess
import tempfile
import unittest

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import padding, utils
from cryptography.hazmat.primitives.serialization import load_pem_private_key

from oracle_vtq import VECTORS, VtqCli

RSA = os.path.join(VECTORS, "asymmetric/RSA")
HASH_IDS = {"SHA1": 0x08, "SHA256": 0x28, "SHA512": 0x38}
NAMES = {0x18: "ripemd160", 0x08: "sha1", 0x28: "sha256", 0x38: "sha512"}
PKCS1, PSS = 0x08000000, 0x10000000
ENTROPY = bytes(range(32))


def raw_key(kind, n, x):
    """A raw key: kind, the two 16-bit lengths, n, then e or d."""
    return bytes([kind]) + len(n).to_bytes(2, "big") + len(x).to_bytes(2, "big") + n + x


def be(v, width=None):
    return v.to_bytes(width or max(1, (v.bit_length() + 7) // 8), "big")


def cavp_records(path):
    """(mod, n, e, d, hash name, message, signature, passed) of a CAVP
    signature file, the key values carried over from earlier records."""
    state, out, rec = {}, [], {}

    def flush():
        nonlocal rec
        state.update({k: v for k, v in rec.items() if k in ("n", "e", "d", "SHAAlg")})
        if "S" in rec and "Msg" in rec:
            passed = rec.get("Result", "P").startswith("P")
            out.append((state["mod"], bytes.fromhex(state["n"]), bytes.fromhex(state["e"]),
                        bytes.fromhex(state["d"]) if "d" in state else None, state["SHAAlg"],
                        bytes.fromhex(rec["Msg"]), bytes.fromhex(rec["S"]), passed))
        rec = {}

    with open(path) as f:
        for raw in f:
            line = raw.strip()
            if line.startswith("#"):
                continue
            if line.startswith("[mod"):
                flush()
                state = {"mod": int(line.strip("[]").split("=")[1])}
                continue
            if not line:
                flush()
                continue
            key, _, value = line.partition("=")
            rec[key.strip()] = value.strip()
    flush()
    return out


def rsa_examples(path):
    """The keys of an RSA example file (pkcs1v15sign-vectors.txt,
    pss-vect.txt): [{n, e, d, examples: [{msg, salt, sig}]}]."""
    keys, label, section = [], None, None
    with open(path) as f:
        for raw in f:
            line = raw.strip()
            if line.startswith("# Example"):
                keys.append({"examples": []})
                continue
            if line.startswith("#"):
                text = line[1:].strip()
                if text in ("Public key", "Private key"):
                    section = text
                if "Signature Example" in text or text.startswith("PSS Example"):
                    keys[-1]["examples"].append({})
                label = text[:-1].strip() if text.endswith(":") else None
                continue
            if not keys or label is None or not line:
                continue
            try:
                data = bytes.fromhex(line)
            except ValueError:
                continue
            names = {("Public key", "Modulus"): "n", ("Public key", "Exponent"): "e",
                     ("Private key", "Exponent"): "d"}
            field = {"Message to be signed": "msg", "Salt": "salt", "Signature": "sig"}.get(label)
            if field:
                ex = keys[-1]["examples"][-1]
                ex[field] = ex.get(field, b"") + data
            elif (section, label) in names:
                k = names[(section, label)]
                keys[-1][k] = keys[-1].get(k, b"") + data
    return [k for k in keys if k["examples"]]


class OpensslKey:
    """An openssl genrsa key of the given size with its raw forms."""

    def __init__(self, tmp, bits):
        self.pem = os.path.join(tmp, f"key{bits}.pem")
        subprocess.run(["openssl", "genrsa", "-out", self.pem, str(bits)], capture_output=True, timeout=120,
                       check=True)
        with open(self.pem, "rb") as f:
            self.key = load_pem_private_key(f.read(), None)
        priv = self.key.private_numbers()
        self.bits = bits
        self.k = (bits + 7) // 8
        n = be(priv.public_numbers.n, self.k)
        self.priv = raw_key(0xA2, n, be(priv.d, self.k))
        self.pub = raw_key(0xA1, n, be(priv.public_numbers.e))
        self.tmp = tmp

    def pkeyutl(self, *args, data, sig=None):
        """openssl pkeyutl with the digest in a file (and the signature)."""
        inp = os.path.join(self.tmp, "in.bin")
        with open(inp, "wb") as f:
            f.write(data)
        cmd = ["openssl", "pkeyutl", "-inkey", self.pem, "-in", inp]
        if sig is not None:
            sf = os.path.join(self.tmp, "sig.bin")
            with open(sf, "wb") as f:
                f.write(sig)
            cmd += ["-sigfile", sf]
        for a in args:
            cmd += ["-pkeyopt", a] if ":" in a else [a]
        return subprocess.run(cmd, capture_output=True, timeout=60)


class VtqSigOracle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cli = VtqCli()

    @classmethod
    def tearDownClass(cls):
        cls.cli.close()

    def sign(self, ident, priv, digest, entropy=ENTROPY):
        return self.cli.call("sign", ident, priv.hex(), digest.hex(), entropy.hex())

    def verify(self, ident, pub, digest, sig):
        ret, valid = self.cli.answer("verify", ident, pub.hex(), digest.hex(), sig.hex() or "-").split()
        return int(ret, 16), valid == "1"

    # ---- PKCS #1 v1.5 ----

    def test_v15_generation_equals_the_vector_files(self):
        checked = 0
        for mod, n, e, d, alg, msg, sig, _ in cavp_records(os.path.join(RSA, "FIPS_186-2/SigGen15_186-2.txt")):
            if mod > 2048 or alg not in HASH_IDS:
                continue
            ident = PKCS1 | HASH_IDS[alg]
            digest = hashlib.new(alg.lower(), msg).digest()
            self.assertEqual(self.sign(ident, raw_key(0xA2, n, d), digest), (0, sig), (mod, alg))
            self.assertEqual(self.verify(ident, raw_key(0xA1, n, e), digest, sig), (0, True), (mod, alg))
            checked += 1
        keys = rsa_examples(os.path.join(RSA, "pkcs1v15sign-vectors.txt"))
        self.assertEqual(len(keys), 15)
        for key in keys:
            for ex in key["examples"]:
                digest = hashlib.sha1(ex["msg"]).digest()
                self.assertEqual(self.sign(PKCS1 | 0x08, raw_key(0xA2, key["n"], key["d"]), digest),
                                 (0, ex["sig"]), len(key["n"]))
                checked += 1
        self.assertGreater(checked, 300)

    def test_v15_verification_gives_the_published_verdicts(self):
        counts = {True: 0, False: 0}
        for name in ("FIPS_186-2/SigGen15_186-3.rsp", "FIPS_186-2/SigVer15_186-3.rsp", "SigVer15EMTest.txt"):
            for mod, n, e, _, alg, msg, sig, passed in cavp_records(os.path.join(RSA, name)):
                if mod > 2048 or alg not in HASH_IDS:
                    continue
                ident = PKCS1 | HASH_IDS[alg]
                digest = hashlib.new(alg.lower(), msg).digest()
                self.assertEqual(self.verify(ident, raw_key(0xA1, n, e), digest, sig), (0, passed),
                                 (name, mod, alg, msg.hex()[:16]))
                counts[passed] += 1
        self.assertGreater(counts[True], 50)
        self.assertGreater(counts[False], 50)

    def test_v15_with_openssl_keys_equals_pkeyutl(self):
        with tempfile.TemporaryDirectory() as tmp:
            for bits in (1024, 2047, 2048):
                key = OpensslKey(tmp, bits)
                for ident, name in ((0x28, "sha256"), (0x18, "ripemd160"), (0x08, "sha1"), (0x38, "sha512")):
                    digest = hashlib.new(name, f"{bits} {name}".encode()).digest()
                    ref = key.pkeyutl("-sign", f"digest:{name}", data=digest)
                    self.assertEqual(ref.returncode, 0, ref.stderr)
                    self.assertEqual(self.sign(PKCS1 | ident, key.priv, digest), (0, ref.stdout), (bits, name))

    # ---- PSS ----

    def test_pss_vector_signatures_verify_and_fail_after_any_changed_byte(self):
        keys = rsa_examples(os.path.join(RSA, "pkcs-1v2-1d2-vec/pss-vect.txt"))
        self.assertEqual(len(keys), 10)
        rng = random.Random(2121)
        for number, key in enumerate(keys):
            pub = raw_key(0xA1, key["n"], key["e"])
            for i, ex in enumerate(key["examples"]):
                digest = hashlib.sha1(ex["msg"]).digest()
                self.assertEqual(self.verify(PSS | 0x08, pub, digest, ex["sig"]), (0, True), (number, i))
                # every byte of the first signature of each key, a few of the others
                positions = range(len(ex["sig"])) if i == 0 else rng.sample(range(len(ex["sig"])), 4)
                for pos in positions:
                    bad = bytearray(ex["sig"])
                    bad[pos] ^= 1 << rng.randrange(8)
                    self.assertEqual(self.verify(PSS | 0x08, pub, digest, bytes(bad)), (0, False), (number, i, pos))
                wrong = bytearray(digest)
                wrong[rng.randrange(len(wrong))] ^= 0x80
                self.assertEqual(self.verify(PSS | 0x08, pub, bytes(wrong), ex["sig"]), (0, False), (number, i))

    def test_pss_both_ways_with_openssl_and_python_cryptography(self):
        pss_opts = ("rsa_padding_mode:pss", "rsa_pss_saltlen:digest")
        py_hashes = {"sha1": hashes.SHA1(), "sha256": hashes.SHA256(), "sha512": hashes.SHA512()}
        with tempfile.TemporaryDirectory() as tmp:
            for bits in (2048, 2047, 2041, 1536):
                key = OpensslKey(tmp, bits)
                for ident, name in NAMES.items():
                    where = (bits, name)
                    digest = hashlib.new(name, f"pss {bits} {name}".encode()).digest()
                    # openssl's signature verifies here
                    ref = key.pkeyutl("-sign", f"digest:{name}", *pss_opts, data=digest)
                    self.assertEqual(ref.returncode, 0, ref.stderr)
                    self.assertEqual(self.verify(PSS | ident, key.pub, digest, ref.stdout), (0, True), where)
                    # ours verifies there; two salts give two signatures
                    ret, sig = self.sign(PSS | ident, key.priv, digest)
                    self.assertEqual((ret, len(sig)), (0, key.k), where)
                    self.assertNotEqual(self.sign(PSS | ident, key.priv, digest, bytes(32 * [7]))[1], sig, where)
                    check = key.pkeyutl("-verify", f"digest:{name}", *pss_opts, data=digest, sig=sig)
                    self.assertEqual(check.returncode, 0, (where, check.stdout, check.stderr))
                    self.assertIn(b"Signature Verified Successfully", check.stdout)
                    if name in py_hashes:
                        h = py_hashes[name]
                        key.key.public_key().verify(
                            sig, digest, padding.PSS(mgf=padding.MGF1(h), salt_length=padding.PSS.DIGEST_LENGTH),
                            utils.Prehashed(h))
                    # EM as the key's public operation sees it
                    em = key.pkeyutl("-verifyrecover", "rsa_padding_mode:none", data=sig).stdout
                    em_len = (bits + 6) // 8
                    self.assertEqual(len(em), key.k, where)
                    self.assertTrue(all(b == 0 for b in em[:key.k - em_len]), where)
                    em = em[key.k - em_len:]
                    self.assertEqual(em[-1], 0xBC, where)
                    self.assertEqual(em[0] >> (8 - (8 * em_len - (bits - 1))), 0, where)
                if bits == 2041:
                    self.assertEqual(em_len, 255)


if __name__ == "__main__":
    unittest.main()
