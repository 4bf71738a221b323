#!/usr/bin/env python3
"""Writes the XML reader's two lookup tables as C++ source.

xml_entity_table.cpp: the named character entities of HTML 4.01 plus "apos", keyed by the
name folded to lower case, in 130 buckets chosen by the sum of the key's character codes.
Names that differ only in case share a key; the form with capital letters comes first, so a
lookup that takes the first match gives its value.

xml_code_page_table.cpp: encoding names with their Windows code pages, in 150 buckets.

usage: gen_tables.py [--check] [output folder]   (default: the folder above this script)
"""
import os
import sys

ENTITIES = """
nbsp 160 iexcl 161 cent 162 pound 163 curren 164 yen 165 brvbar 166 sect 167 uml 168 copy 169
ordf 170 laquo 171 not 172 shy 173 reg 174 macr 175 deg 176 plusmn 177 sup2 178 sup3 179
acute 180 micro 181 para 182 middot 183 cedil 184 sup1 185 ordm 186 raquo 187 frac14 188
frac12 189 frac34 190 iquest 191 Agrave 192 Aacute 193 Acirc 194 Atilde 195 Auml 196 Aring 197
AElig 198 Ccedil 199 Egrave 200 Eacute 201 Ecirc 202 Euml 203 Igrave 204 Iacute 205 Icirc 206
Iuml 207 ETH 208 Ntilde 209 Ograve 210 Oacute 211 Ocirc 212 Otilde 213 Ouml 214 times 215
Oslash 216 Ugrave 217 Uacute 218 Ucirc 219 Uuml 220 Yacute 221 THORN 222 szlig 223 agrave 224
aacute 225 acirc 226 atilde 227 auml 228 aring 229 aelig 230 ccedil 231 egrave 232 eacute 233
ecirc 234 euml 235 igrave 236 iacute 237 icirc 238 iuml 239 eth 240 ntilde 241 ograve 242
oacute 243 ocirc 244 otilde 245 ouml 246 divide 247 oslash 248 ugrave 249 uacute 250 ucirc 251
uuml 252 yacute 253 thorn 254 yuml 255
fnof 402 Alpha 913 Beta 914 Gamma 915 Delta 916 Epsilon 917 Zeta 918 Eta 919 Theta 920
Iota 921 Kappa 922 Lambda 923 Mu 924 Nu 925 Xi 926 Omicron 927 Pi 928 Rho 929 Sigma 931
Tau 932 Upsilon 933 Phi 934 Chi 935 Psi 936 Omega 937 alpha 945 beta 946 gamma 947 delta 948
epsilon 949 zeta 950 eta 951 theta 952 iota 953 kappa 954 lambda 955 mu 956 nu 957 xi 958
omicron 959 pi 960 rho 961 sigmaf 962 sigma 963 tau 964 upsilon 965 phi 966 chi 967 psi 968
omega 969 thetasym 977 upsih 978 piv 982 bull 8226 hellip 8230 prime 8242 Prime 8243
oline 8254 frasl 8260 weierp 8472 image 8465 real 8476 trade 8482 alefsym 8501 larr 8592
uarr 8593 rarr 8594 darr 8595 harr 8596 crarr 8629 lArr 8656 uArr 8657 rArr 8658 dArr 8659
hArr 8660 forall 8704 part 8706 exist 8707 empty 8709 nabla 8711 isin 8712 notin 8713 ni 8715
prod 8719 sum 8721 minus 8722 lowast 8727 radic 8730 prop 8733 infin 8734 ang 8736 and 8743
or 8744 cap 8745 cup 8746 int 8747 there4 8756 sim 8764 cong 8773 asymp 8776 ne 8800
equiv 8801 le 8804 ge 8805 sub 8834 sup 8835 nsub 8836 sube 8838 supe 8839 oplus 8853
otimes 8855 perp 8869 sdot 8901 lceil 8968 rceil 8969 lfloor 8970 rfloor 8971 lang 9001
rang 9002 loz 9674 spades 9824 clubs 9827 hearts 9829 diams 9830
quot 34 amp 38 lt 60 gt 62 OElig 338 oelig 339 Scaron 352 scaron 353 Yuml 376 circ 710
tilde 732 ensp 8194 emsp 8195 thinsp 8201 zwnj 8204 zwj 8205 lrm 8206 rlm 8207 ndash 8211
mdash 8212 lsquo 8216 rsquo 8217 sbquo 8218 ldquo 8220 rdquo 8221 bdquo 8222 dagger 8224
Dagger 8225 permil 8240 lsaquo 8249 rsaquo 8250 euro 8364
apos 39
"""

CODE_PAGES = """
37: "ebcdic-cp-us"; 420: "x-ebcdic-arabic"; 437: "437", "codepage437", "cp437", "cspc8", "ibm437"; 708: "asmo-708"; 720: "dos-720"; 737: "ibm737"; 775: "cp500", "ibm775"; 850: "ibm850"; 852: "cp852", "ibm852"; 857: "ibm857"; 861: "ibm861"; 862: "dos-862"; 866: "cp866", "ibm866"; 869: "ibm869"; 870: "cp870"; 874: "dos-874", "iso-8859-11", "tis-620", "windows-874"; 875: "x-ebcdic-greekmodern"; 932: "csshiftjis", "cswindows31j", "ms_kanji", "shift-jis", "shift_jis", "x-ms-cp932", "x-sjis"; 936: "chinese", "cn-gb", "csgb2312", "csgb231280", "csiso58gb231280", "gb2312", "gb2312-80", "gb231280", "gb_2312-80", "gbk", "iso-ir-58"; 949: "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601", "ks_c_5601-1987", "ks_c_5601-1989", "ks_c_5601_1987", "ksc5601", "ksc_5601"; 950: "big5", "cn-big5", "csbig5", "x-x-big5"; 1026: "cp1026"; 1140: "x-ebcdic-cp-us-euro"; 1142: "x-ebcdic-denmarknorway-euro"; 1143: "x-ebcdic-finlandsweden-euro", "x-ebcdic-france", "x-ebcdic-germany-euro"; 1144: "x-ebcdic-italy-euro"; 1145: "x-ebcdic-spain-euro"; 1146: "x-ebcdic-uk-euro"; 1147: "x-ebcdic-france-euro"; 1148: "x-ebcdic-international-euro"; 1149: "x-ebcdic-icelandic-euro"; 1200: "unicode", "utf-16"; 1201: "unicodefffe"; 1250: "windows-1250", "x-cp1250"; 1251: "windows-1251", "x-cp1251"; 1252: "iso-ir-6", "us", "windows-1252", "x-ansi"; 1253: "windows-1253"; 1254: "windows-1254"; 1255: "iso_8859-8-i", "windows-1255"; 1256: "cp1256", "windows-1256"; 1257: "windows-1257"; 1258: "windows-1258"; 1361: "johab"; 10000: "macintosh"; 10001: "x-mac-japanese"; 10002: "x-mac-chinesetrad"; 10003: "x-mac-korean"; 10004: "x-mac-arabic"; 10005: "x-mac-hebrew"; 10006: "x-mac-greek"; 10007: "x-mac-cyrillic"; 10008: "x-mac-chinesesimp"; 10029: "x-mac-ce"; 10079: "x-mac-icelandic"; 10081: "x-mac-turkish"; 20000: "x-chinese-cns"; 20002: "x-chinese-eten"; 20105: "x-ia5"; 20106: "x-ia5-german"; 20107: "x-ia5-swedish"; 20108: "x-ia5-norwegian"; 20127: "ansi_x3.4-1968", "ansi_x3.4-1986", "ascii", "cp367", "csascii", "ibm367", "iso-ir-6us", "iso646-us", "iso_646.irv:1991", "us-ascii"; 20273: "x-ebcdic-germany"; 20277: "x-ebcdic-denmarknorway"; 20278: "x-ebcdic-finlandsweden"; 20280: "x-ebcdic-italy"; 20284: "x-ebcdic-spain"; 20285: "x-ebcdic-uk"; 20290: "x-ebcdic-japanesekatakana"; 20423: "x-ebcdic-greek"; 20424: "x-ebcdic-hebrew"; 20833: "x-ebcdic-koreanextended"; 20838: "x-ebcdic-thai"; 20866: "cskoi8r", "koi", "koi8", "koi8-r", "koi8r"; 20873: "x-ebcdic-icelandic"; 20880: "x-ebcdic-cyrillicrussian"; 20905: "x-ebcdic-turkish"; 21025: "x-ebcdic-cyrillicserbianbulgarian"; 21866: "koi8-ru", "koi8-u"; 28591: "cp819", "ibm819", "iso-8859-1", "iso-ir-100", "iso8859-1", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1"; 28592: "csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso_8859-2", "iso_8859-2:1987", "l2", "latin2"; 28593: "csiso", "iso-8859-3", "iso-ir-109", "iso_8859-3", "iso_8859-3:1988", "l3", "latin3"; 28594: "csisolatin4", "iso-8859-4", "iso-ir-110", "iso_8859-4", "iso_8859-4:1988", "l4", "latin4"; 28595: "csisolatin5", "csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso_8859-5", "iso_8859-5:1988", "l5"; 28596: "arabic", "csisolatinarabic", "ecma-114", "iso-8859-6", "iso-ir-127", "iso_8859-6", "iso_8859-6:1987"; 28597: "csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126", "iso_8859-7", "iso_8859-7:1987"; 28598: "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-ir-138", "iso_8859-8", "iso_8859-8:1988", "visual"; 28599: "iso-8859-9", "iso-ir-148", "iso_8859-9", "iso_8859-9:1989", "latin5"; 28605: "iso-8859-15", "iso_8859-15", "l9", "latin9"; 29001: "x-europa"; 38598: "iso-8859-8-i", "logical"; 50220: "iso-2022-jp"; 50221: "_iso-2022-jp", "csiso2022jp"; 50222: "_iso-2022-jp$sio"; 50225: "csiso2022kr", "iso-2022-kr"; 50930: "x-ebcdic-japaneseandkana"; 50933: "x-ebcdic-japaneseanduscanada", "x-ebcdic-koreanandkoreanextended"; 50935: "x-ebcdic-simplifiedchinese"; 50937: "x-ebcdic-traditionalchinese"; 50939: "x-ebcdic-japaneseandjapaneselatin"; 51932: "cseucpkdfmtjapanese", "euc-jp", "extended_unix_code_packed_format_for_japanese", "x-euc", "x-euc-jp"; 51936: "euc-cn", "x-euc-cn"; 51949: "cseuckr"; 52936: "hz-gb-2312"; 57002: "x-iscii-de"; 57003: "x-iscii-be"; 57004: "x-iscii-ta"; 57005: "x-iscii-te"; 57006: "x-iscii-as"; 57007: "x-iscii-or"; 57008: "x-iscii-ka"; 57009: "x-iscii-ma"; 57010: "x-iscii-gu"; 57011: "x-iscii-pa"; 65000: "csunicode11utf7", "unicode-1-1-utf-7", "utf-7", "x-unicode-2-0-utf-7"; 65001: "unicode-1-1-utf-8", "unicode-2-0-utf-8", "utf-8", "x-unicode-2-0-utf-8"
"""

ENTITY_BUCKETS = 130
CODE_PAGE_BUCKETS = 150


def entities():
    words = ENTITIES.split()
    pairs = [(words[i], int(words[i + 1])) for i in range(0, len(words), 2)]
    assert len(pairs) == 253 and len({n for n, _ in pairs}) == 253
    # Capital forms before the all-lower-case form of the same key; otherwise by key.
    pairs.sort(key=lambda p: (p[0].lower(), p[0] == p[0].lower()))
    keys = [n.lower() for n, _ in pairs]
    assert len(keys) - len(set(keys)) == 64
    return [(n.lower(), v) for n, v in pairs]


def code_pages():
    pairs = []
    for group in CODE_PAGES.strip().split(";"):
        page, names = group.split(":", 1)
        for name in names.split(","):
            pairs.append((name.strip().strip('"'), int(page)))
    assert len(pairs) == 254 and len({n for n, _ in pairs}) == 254
    return sorted(pairs)


def buckets(pairs, count, entry):
    table = [""] * count
    for name, value in pairs:
        assert name.isascii() and name == name.lower()
        table[sum(map(ord, name)) % count] += entry(name, value)
    return table


def source(header, array, count_name, count, table):
    lines = [
        "// Generated by tools/gen_tables.py; do not edit.",
        f"// {header}",
        '#include "xml_tables.h"',
        "",
        f"const int {count_name} = {count};",
        "",
        f"const XmlChar* const {array}[] = {{",
    ]
    for bucket in table:
        lines.append(f'    XML_TEXT("{bucket}"),')
    lines += ["};", ""]
    return "\n".join(lines)


def outputs():
    entity_table = buckets(entities(), ENTITY_BUCKETS, lambda n, v: f"{len(n):1d}{v:04d}{n}")
    page_table = buckets(code_pages(), CODE_PAGE_BUCKETS, lambda n, v: f"{len(n):02d}{v:05d}{n}")
    return {
        "xml_entity_table.cpp": source(
            "Named character entities: one digit of name length, four of value, the name.",
            "kXmlEntityBuckets", "kXmlEntityBucketCount", ENTITY_BUCKETS, entity_table),
        "xml_code_page_table.cpp": source(
            "Encoding names: two digits of name length, five of code page, the name.",
            "kXmlCodePageBuckets", "kXmlCodePageBucketCount", CODE_PAGE_BUCKETS, page_table),
    }


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    folder = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    stale = []
    for name, text in outputs().items():
        path = os.path.join(folder, name)
        if check:
            with open(path, encoding="ascii") as f:
                if f.read() != text:
                    stale.append(name)
        else:
            with open(path, "w", encoding="ascii") as f:
                f.write(text)
    if stale:
        print("out of date, run tools/gen_tables.py:", " ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
