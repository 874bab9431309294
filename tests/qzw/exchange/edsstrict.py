#!/usr/bin/python3
"""A strict reader of CANopen electronic data sheets (EDS, DCF) after CiA 306, written for the
tests independently of the program's own INI reader. Standard library only.

  edsstrict.py check FILE...           findings of each file, one per line; exit 1 when any
  edsstrict.py compare SOURCE WRITTEN  what WRITTEN lost or changed of SOURCE's listed objects

Sections and keys are matched regardless of case, as CiA 306 asks. Compact storage
(CompactSubObj) is read as the sub-objects it stands for.
"""

import configparser
import re
import sys

BOOLEAN_KEYS = {
    "DeviceInfo": ["BaudRate_10", "BaudRate_20", "BaudRate_50", "BaudRate_125", "BaudRate_250",
                   "BaudRate_500", "BaudRate_800", "BaudRate_1000", "SimpleBootUpMaster",
                   "SimpleBootUpSlave", "GroupMessaging", "LSS_Supported"],
}
UNSIGNED_KEYS = {
    "FileInfo": {"FileVersion": 0xFF, "FileRevision": 0xFF},
    "DeviceInfo": {"VendorNumber": 0xFFFFFFFF, "ProductNumber": 0xFFFFFFFF,
                   "RevisionNumber": 0xFFFFFFFF, "Granularity": 64,
                   "DynamicChannelsSupported": 0xFF, "NrOfRXPDO": 0xFFFF, "NrOfTXPDO": 0xFFFF,
                   "CompactPDO": 0xFF},
}
LISTS = ["MandatoryObjects", "OptionalObjects", "ManufacturerObjects"]
ACCESS_TYPES = {"ro", "wo", "rw", "rwr", "rww", "const"}
OBJECT_TYPES = {0, 2, 5, 6, 7, 8, 9}


def number(text):
    """CiA 306 integer: decimal, 0x hexadecimal or leading-0 octal; None when it is none."""
    if text is None:
        return None
    t = text.strip()
    if not t:
        return None
    neg = t.startswith("-")
    if neg:
        t = t[1:]
    try:
        if t[:2].lower() == "0x":
            v = int(t[2:], 16)
        elif len(t) > 1 and t.startswith("0"):
            v = int(t[1:], 8)
        else:
            v = int(t, 10)
    except ValueError:
        return None
    return -v if neg else v


def canonical_value(text):
    """A default value in a form that two spellings of the same value share."""
    if text is None:
        return None
    t = text.strip()
    m = re.fullmatch(r"\$NODEID\s*\+\s*(\S+)", t, re.IGNORECASE) or \
        re.fullmatch(r"(\S+)\s*\+\s*\$NODEID", t, re.IGNORECASE)
    if m:
        v = number(m.group(1))
        return "$NODEID+%d" % v if v is not None else t
    if re.fullmatch(r"\$NODEID", t, re.IGNORECASE):
        return "$NODEID+0"
    v = number(t)
    return str(v) if v is not None else t


def load(path):
    parser = configparser.ConfigParser(interpolation=None, strict=False,
                                       comment_prefixes=(";",), inline_comment_prefixes=None,
                                       delimiters=("=",), empty_lines_in_values=False)
    parser.optionxform = str.lower
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    parser.read_string(text, source=path)
    # Section names regardless of case.
    return {name.lower(): {k: v for k, v in parser.items(name)} for name in parser.sections()}


def listed_objects(ini, findings):
    indices = []
    for name in LISTS:
        section = ini.get(name.lower())
        if section is None:
            if name != "ManufacturerObjects" and name != "OptionalObjects":
                findings.append("[%s] missing" % name)
            continue
        count = number(section.get("supportedobjects"))
        if count is None:
            findings.append("invalid value for SupportedObjects in [%s]" % name)
            continue
        for k in range(1, count + 1):
            index = number(section.get(str(k)))
            if index is None or not 0 < index <= 0xFFFF:
                findings.append("invalid value for %d in [%s]" % (k, name))
                continue
            indices.append(index)
        extra = [key for key in section if key != "supportedobjects" and
                 (number(key) is None or not 1 <= number(key) <= count)]
        for key in extra:
            findings.append("unexpected key %s in [%s]" % (key, name))
    return indices


def entry(ini, section_name, findings, own):
    """The values of one VAR entry: a sub-object section or a VAR object section."""
    s = ini[section_name]
    where = "[%s]" % section_name
    data_type = number(s.get("datatype"))
    if data_type is None or not 0 < data_type <= 0xFFFF:
        findings.append("invalid value for DataType in %s" % where)
    access = (s.get("accesstype") or "").strip().lower()
    if access not in ACCESS_TYPES:
        findings.append("invalid value for AccessType in %s" % where)
    mapping = s.get("pdomapping")
    if mapping is not None and mapping.strip() not in ("0", "1"):
        findings.append("invalid value for PDOMapping in %s" % where)
    for key in ("lowlimit", "highlimit", "defaultvalue", "parametervalue"):
        if key in s and s[key].strip() == "" and data_type not in (9, 10, 11, 15):
            findings.append("empty value for %s in %s" % (key, where))
    flags = s.get("objflags")
    if flags is not None and (number(flags) is None or number(flags) > 3):
        findings.append("invalid value for ObjFlags in %s" % where)
    return {"DataType": data_type, "AccessType": access,
            "DefaultValue": canonical_value(s.get("defaultvalue")),
            "PDOMapping": (mapping or "0").strip()}


def read(path, strict):
    """The listed objects of a file and the findings of a strict reading."""
    findings = []
    try:
        ini = load(path)
    except (configparser.Error, OSError) as e:
        return None, ["unreadable: %s" % e]

    if strict:
        for section, keys in BOOLEAN_KEYS.items():
            for key in keys:
                value = ini.get(section.lower(), {}).get(key.lower())
                if value is not None and value.strip() not in ("0", "1"):
                    findings.append("invalid value for %s in [%s]" % (key, section))
        for section, keys in UNSIGNED_KEYS.items():
            for key, maximum in keys.items():
                value = ini.get(section.lower(), {}).get(key.lower())
                if value is not None and (number(value) is None or not 0 <= number(value) <= maximum):
                    findings.append("invalid value for %s in [%s]" % (key, section))
        for key, value in ini.get("dummyusage", {}).items():
            if not re.fullmatch(r"dummy[0-9a-f]{4}", key):
                findings.append("unexpected key %s in [DummyUsage]" % key)
            elif value.strip() not in ("0", "1"):
                findings.append("invalid value for %s in [DummyUsage]" % key.capitalize())
        if "fileinfo" not in ini or "deviceinfo" not in ini:
            findings.append("[FileInfo] or [DeviceInfo] missing")

    objects = {}
    seen = set()
    for index in listed_objects(ini, findings):
        if index in seen:
            findings.append("object 0x%04X listed twice" % index)
            continue
        seen.add(index)
        name = "%04x" % index
        s = ini.get(name)
        if s is None:
            findings.append("[%s] listed but missing" % name)
            continue
        if not s.get("parametername", "").strip():
            findings.append("ParameterName missing in [%s]" % name)
        object_type = number(s.get("objecttype", "7"))
        if object_type not in OBJECT_TYPES:
            findings.append("invalid value for ObjectType in [%s]" % name)
            continue
        obj = {"ObjectType": object_type, "subs": {}}
        if object_type in (8, 9):
            compact = number(s.get("compactsubobj", "0")) or 0
            if compact:
                # CiA 306 compact storage: the object's own entries stand for sub-objects 1..n.
                obj["subs"][0] = {"DataType": 5, "AccessType": "ro", "DefaultValue": str(compact),
                                  "PDOMapping": "0"}
                values = entry(ini, name, findings, True)
                # A PDO mapping record's count is changed like its entries (CiA 301: a dynamic
                # mapping is rewritten through sub-index 0), so it takes their access type.
                if (0x1600 <= index <= 0x17FF or 0x1A00 <= index <= 0x1BFF) and values.get("AccessType"):
                    obj["subs"][0]["AccessType"] = values["AccessType"]
                for k in range(1, compact + 1):
                    obj["subs"][k] = dict(values)
            else:
                pattern = re.compile(re.escape(name) + r"sub([0-9a-f]+)$")
                for section in ini:
                    m = pattern.fullmatch(section)
                    if m:
                        obj["subs"][int(m.group(1), 16)] = entry(ini, section, findings, False)
                count = number(s.get("subnumber"))
                if count is None or count != len(obj["subs"]):
                    findings.append("SubNumber of [%s] is not its number of sub-objects" % name)
        else:
            obj["subs"][0] = entry(ini, name, findings, True)
        objects[index] = obj
    return objects, findings


def compare(source_path, written_path):
    source, _ = read(source_path, False)
    written, findings = read(written_path, True)
    if source is None or written is None:
        return findings or ["unreadable"]
    differences = list(findings)
    for index, obj in sorted(source.items()):
        if not 0x1000 <= index <= 0xBFFF:
            continue
        other = written.get(index)
        if other is None:
            differences.append("0x%04X missing" % index)
            continue
        if other["ObjectType"] != obj["ObjectType"]:
            differences.append("0x%04X ObjectType" % index)
        if sorted(other["subs"]) != sorted(obj["subs"]):
            differences.append("0x%04X sub-objects %s, written %s" % (index, sorted(obj["subs"]), sorted(other["subs"])))
        for sub, values in obj["subs"].items():
            theirs = other["subs"].get(sub)
            if theirs is None:
                continue
            for key in ("DataType", "AccessType", "PDOMapping", "DefaultValue"):
                # The generator writes the highest sub-index as the count of an object of
                # the manufacturer and profile areas, and leaves out empty defaults.
                if key == "DefaultValue" and (sub == 0 and index > 0x1FFF and obj["ObjectType"] in (8, 9)
                                              or values[key] in (None, "")):
                    continue
                if theirs[key] != values[key]:
                    differences.append("0x%04X sub %d %s: %s, written %s" % (index, sub, key, values[key], theirs[key]))
    return differences


def main(argv):
    if len(argv) >= 3 and argv[1] == "check":
        bad = False
        for path in argv[2:]:
            _, findings = read(path, True)
            for finding in findings:
                print("%s: %s" % (path, finding))
            bad = bad or bool(findings)
        return 1 if bad else 0
    if len(argv) == 4 and argv[1] == "compare":
        differences = compare(argv[2], argv[3])
        for d in differences:
            print(d)
        return 1 if differences else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
