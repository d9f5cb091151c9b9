#!/usr/bin/env python3
# Writes the seed corpus of every fuzz harness into fuzz/corpus/<harness>/. The inputs
# are small and readable; the binary layouts are those the harnesses describe.
import os, struct
root = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
def put(harness, name, data):
    d = os.path.join(root, harness); os.makedirs(d, exist_ok=True)
    if isinstance(data, str): data = data.encode('latin-1')
    open(os.path.join(d, name), 'wb').write(data)

def crlf(s): return s.replace('\n', '\r\n')
HYO = '\x95\\'  # 表, second byte is a backslash

example = crlf("""; comment line
[SETTING]
ENDIAN=LITTLE

[Base]
TYPE=PATTERN
VALUE=55 8B EC ?? 83
START=0x1000
FORWARD=NO

[Table]
TYPE=REFERENCE
VALUE=Base+4
LENGTH=4

[FORMAT]
base  = (Base:08X) ; this comment is cut off
table = (Table:08X)
.
""")
all_types = crlf("""[MZ]
TYPE=PATTERN
VALUE=4D 5A ?? 00
[PE]
TYPE=REFERENCE
VALUE=MZ + 0x3C
LENGTH=4
[Off]
TYPE=OFFSET
VALUE=(PE & 0xFF) % 16
[Sum]
TYPE=VALUE
VALUE=~(Off << 2) | 1 ^ 3 - !0 * 2 / 1
[Last]
TYPE=PATTERN
VALUE=00
START=-1
FORWARD=no
[FORMAT]
mz=(MZ:08X) pe=(pe:I64X) off=(OFF:d) sum=(Sum:016I64x) last=(Last:u)
size=(#size:I64u) md5=(#md5:)
esc=\\(x\\) back=\\\\ semi=\\; """ + HYO + """;kept
(Sum:
08X)
.
""")
settings = crlf("""[setting]
endian=big
[SETTING]
ENDIAN = little ; again
[]
VALUE=a=b
TYPE =  VALUE
[FORMAT]
;x;y
 . 
.
[Format]
second
""")
bad_lines = [
    "TYPE=PATTERN\r\n",
    "[A]\r\nTYPE=pattern\r\n",
    "[A]\r\nSTART=5\r\n",
    "[A]\r\nTYPE=REFERENCE\r\nLENGTH=9\r\n",
    "[A]\r\nTYPE=PATTERN\r\nSTART=0x12345678901234567\r\n",
    "[SETTING]\r\nENDIAN=BIGGER\r\n",
    "[ab\r\n",
    "[" + "N"*256 + "]\r\n",
]
lf_only = "[A]\nTYPE=VALUE\nVALUE=1\n[FORMAT]\n(A:d)\n.\n"
put('definition', 'example.wib', example)
put('definition', 'all-types.wib', all_types)
put('definition', 'settings.wib', settings)
put('definition', 'lf-only.wib', lf_only)
put('definition', 'nul-ends-text.wib', "[FORMAT]\r\nok\r\n\0[bad\r\n")
put('definition', 'long-line.wib', "[FORMAT]\r\n" + "x"*1023 + "\r\n" + "y"*1024 + "\r\n")
put('definition', 'max-entries.wib', "".join("[E%d]\r\n" % i for i in range(1025)))
for i, b in enumerate(bad_lines):
    put('definition', 'bad-line-%d.wib' % i, b)

# Whole searches: definition, NUL, target.
target = b'MZ\x90\x00' + bytes(range(4, 0x3C)) + struct.pack('<I', 0x80) + b'\x00'*64 + b'PE\x00\x00' + b'\x55\x8b\xec\x51\x83' + b'tail'
def search(name, definition, tgt=target):
    put('search', name, definition.encode('latin-1') + b'\0' + tgt)
search('example', example, b'\x00'*0x10 + b'\x55\x8b\xec\x00\x83\x78\x56\x34\x12' + b'\x00'*0x1000)
search('all-types', all_types)
search('settings', settings)
search('empty-target', crlf("[P]\nTYPE=PATTERN\nVALUE=\n[FORMAT]\n(P:d)(#size:u)(#md5:)\n.\n"), b'')
search('loop', crlf("[A]\nTYPE=VALUE\nVALUE=B\n[B]\nTYPE=VALUE\nVALUE=A\n"))
search('name-not-found', crlf("[A]\nTYPE=OFFSET\nVALUE=Missing+A\n"))
search('out-of-file', crlf("[A]\nTYPE=REFERENCE\nVALUE=#size\nLENGTH=8\n[B]\nTYPE=OFFSET\nVALUE=0-1\n"))
search('no-type', crlf("[A]\nVALUE=1\n[FORMAT]\n(A:d)\n"))
search('bad-pattern', crlf("[P]\nTYPE=PATTERN\nVALUE=4 D\n"))
search('not-found', crlf("[P]\nTYPE=PATTERN\nVALUE=FF FF FF FF\nFORWARD=NO\nSTART=0xFFFFFFFFFFFFFFFF\n"))
search('bad-format', crlf("[FORMAT]\nf(x) = (v:d)\n(#size:300d)\n"))
search('chain', crlf("".join("[E%d]\nTYPE=VALUE\nVALUE=E%d+1\n" % (i, i+1) for i in range(60)) + "[E60]\nTYPE=VALUE\nVALUE=0\n[FORMAT]\n(E0:d)\n."))
search('names-and-numbers', crlf("[Base]\nTYPE=VALUE\nVALUE=0x1F+10\n[Size]\nTYPE=VALUE\nVALUE=12ab+Base Size\n[B]\nTYPE=VALUE\nVALUE=Base Size\n[FORMAT]\n(b:x)\n"))

for name, text in [
    ('precedence', '2+3*4'), ('parens', '(2+3)*4'), ('left-assoc', '8-2-1'),
    ('shift-precedence', '1<<2+1'), ('shift-right', '0-1>>60'), ('shift-256', '1<<256'),
    ('complement', '~(~1)'), ('double-prefix', '~~1'), ('not', '!0+!5'), ('hex-empty', '0x'),
    ('hex', '0X1f'), ('hex-16', '0xFFFFFFFFFFFFFFFF'), ('hex-17', '0x1FFFFFFFFFFFFFFFF'),
    ('decimal-wrap', '18446744073709551616'), ('number-20', '12345678901234567890+1'),
    ('two-values', '(1)(2)'), ('value-after', '1(2)'), ('open-paren', '(1+2'),
    ('divide-zero', '7/0'), ('remainder-zero', '7%0'), ('space', '1 + 2'), ('close', '1)'),
    ('single-less', '1<2'), ('all-operators', '1|2^3&4<<5>>6+7-8*9/10%11'),
    ('rebuilt', '0x0000000000001000+0x10'), ('empty', ''),
    ('tokens-1023', '+'.join(['1']*512)), ('tokens-1025', '+'.join(['1']*513)),
    ('deep', '('*300 + '1' + ')'*300), ('nul', '1+2\0+3'),
]:
    put('expression', name, text)

def pattern(name, text, image, start=0, forward=True, anystart=False, kernel=0):
    mode = kernel | ((0 if forward else 1) << 3) | ((2 if anystart else 0) << 3)
    put('pattern', name, bytes([mode]) + struct.pack('<Q', start & (2**64-1)) + text.encode('latin-1') + b'\0' + image)
img = bytes(100) + b'\x4d\x5a\x90\x00' + bytes(96) + b'\x4d\x5a\x91\x00' + b'end'
pattern('spaced', '4D 5A ?? 00', img)
pattern('packed', '4d5a??00', img, 150, kernel=1)
pattern('backward', '4D5A ??00', img, 150, False, kernel=2)
pattern('start-beyond', '4D 5A', img, 2**64-1, False, True, kernel=3)
pattern('wildcard-only', '?? ??', img, 7)
pattern('empty', '', img, 20)
pattern('whole-image', 'AA BB', b'\xaa\xbb', 0, False)
pattern('too-long', 'AA BB CC', b'\xaa\xbb')
pattern('bad-single', '4 D', img)
pattern('bad-question', '?A', img)
pattern('bad-tab', '4D\t5A', img)
pattern('empty-image', '00', b'')
pattern('long-scan', '11 22 ?? 44 55 66 77 88 99', bytes(range(256))*40 + b'\x11\x22\x00\x44\x55\x66\x77\x88\x99', kernel=1)

def many(name, queries, image, settings=0, kernel=0):
    # queries: (text, start, forward, from_end)
    params = bytes([len(queries) - 1, settings])
    for text, start, forward, from_end in queries:
        params += bytes([(0 if forward else 1) | (2 if from_end else 0)]) + struct.pack('<H', start)
    texts = '|'.join(q[0] for q in queries)
    put('pattern', name, bytes([kernel | 4]) + params + texts.encode('latin-1') + b'\0' + image)
big = (bytes(range(256)) * 24) + b'MZ\x90\x00PE\x00\x00' + bytes(300) + b'\x55\x8b\xec\x83\xec\x10' + bytes(range(255, -1, -1)) * 4
qs = [('4D 5A', 0, True, False), ('50 45 00 00', 0, True, False), ('55 8B EC', 0, False, True),
      ('83 EC ??', 10, True, False), ('00 01 02 03', 0, False, True), ('FF FE FD', 300, True, False),
      ('?? ?? 00', 0, True, False), ('10 11 ?? 13 14', 5000, False, False), ('AB CD EF', 0, True, False)]
many('nine-default', qs, big)
many('nine-pass', qs, big, settings=4 | 32)
many('nine-tight', qs, big, settings=1 | 4 | 8 | 16 | 32 | 64, kernel=3)
many('bad-third', [('4D 5A', 0, True, False), ('50 45', 0, True, False), ('4 D', 0, True, False)] + qs, big, settings=4)
many('not-found-first', [('DE AD BE EF', 0, True, False)] + qs, big, settings=4 | 32, kernel=2)
many('sixteen-small', [('%02X' % i, 0, i % 2 == 0, i % 3 == 0) for i in range(16)], bytes(range(64)), settings=5)

def printf(name, fmt, value=0x1FFFFFFFE):
    put('printf', name, struct.pack('<Q', value) + fmt.encode('latin-1'))
for i, f in enumerate(['%08X', '%I64X', '%016I64X', '%I64u', '%d', '%u', '%08X%08X', '%x bytes',
                       '%', '%%', '%-#10x|', '%+ 05d', '%#o', '%.0d', '%hd', '%hu', '%I32X', '%lX',
                       '%c', '%05c', '%*d', '%-*.*d', '%.*I64d', '%I', '%I6', '%w', '%wc', '%s', '%p', '%n',
                       '%f', '%300d', '%2147483648d', '%.300u', '%d%d%d', '%I64d%d', '%#.5o', '% .3i']):
    printf('f%02d' % i, f)
printf('negative', '%I64d', 2**64-2)
printf('zero', '%#x %#o %.0u', 0)

def output(name, tpl, values=(0x1FFFFFFFE, 4096, 0, 2**64-1), mode=0):
    put('output', name, bytes([mode]) + b''.join(struct.pack('<Q', v) for v in values) + tpl.encode('latin-1'))
output('sample-template', 'base  = (Base:08X) \r\ntable = (v:08X)\r\n')
output('specials', '(#SIZE:I64u) (#Md5:whatever) (#md5:)\r\n')
output('escapes', 'a\\(b\\)c a\\\\b a\\qb ' + HYO + '(v:d)\r\n')
output('spanning', '(v:\r\n08X)\r\n(x_1: 08X )\r\n')
output('errors-short', 'f(x) = (v:d)\r\n')
output('errors-long', 'x\r\ny\r\n( v :d)\r\n')
output('no-close', 'line\r\n(v:d\r\n')
output('md5-no-colon', '(#md5)\r\n')
output('empty-spec', '(v:)(v:%)(V:I64x)(\x96\xbc:u)\r\n')
output('too-long', '(v:300d)\r\n')
output('name-256', '(' + 'n'*256 + ':d)')
output('name-257', '(' + 'n'*257 + ':d)')
output('format-spec-256', '(v:' + ' '*254 + 'd)')
output('long-result', '(v:255d)'*20 + '\r\n', mode=0xFF)
output('empty', '')

# image: the bytes of a file whose PE or ELF headers the harness reads. Hand-built
# headers, true and lying, and tiny real programs where the compilers are installed.
def pe(sections, size=0x600, is64=True, base=None, reloc=(0, 0), count=None, headers=0x200):
    b = bytearray(size)
    struct.pack_into('<HI', b, 0, 0x5A4D, 0) ; struct.pack_into('<I', b, 0x3C, 0x40)
    opt = 240 if is64 else 224
    struct.pack_into('<IHHIIIHH', b, 0x40, 0x4550, 0x8664 if is64 else 0x14C,
                     len(sections) if count is None else count, 0, 0, 0, opt, 0x22)
    struct.pack_into('<H', b, 0x58, 0x20B if is64 else 0x10B)
    if is64: struct.pack_into('<Q', b, 0x58 + 24, 0x140000000 if base is None else base)
    else: struct.pack_into('<I', b, 0x58 + 28, 0x400000 if base is None else base)
    struct.pack_into('<II', b, 0x58 + 56, 0x10000, headers)
    dirs = 0x58 + (112 if is64 else 96)
    struct.pack_into('<I', b, dirs - 4, 16)
    struct.pack_into('<II', b, dirs + 40, *reloc)
    at = 0x58 + opt
    for name, vsize, rva, rawsize, rawoff, flags in sections:
        b[at:at + 8] = name.ljust(8, b'\0')[:8]
        struct.pack_into('<IIII', b, at + 8, vsize, rva, rawsize, rawoff)
        struct.pack_into('<I', b, at + 36, flags)
        at += 40
    return bytes(b)

def elf(segments, sections=(), size=0x400, is64=True, big=False, etype=2, shnum=None, phnum=None):
    e = '>' if big else '<'
    b = bytearray(size)
    b[0:7] = b'\x7fELF' + bytes([2 if is64 else 1, 2 if big else 1, 1])
    w = 'Q' if is64 else 'I'
    phoff, phsize, shsize = (64, 56, 64) if is64 else (52, 32, 40)
    struct.pack_into(e + 'HH', b, 16, etype, 62 if is64 else 3)
    for i, (flags, off, vaddr, filesz, memsz) in enumerate(segments):
        at = phoff + i * phsize
        if is64: struct.pack_into(e + 'IIQQQQQQ', b, at, 1, flags, off, vaddr, vaddr, filesz, memsz, 0x1000)
        else: struct.pack_into(e + 'IIIIIIII', b, at, 1, off, vaddr, vaddr, filesz, memsz, flags, 0x1000)
    names = b'\0' + b''.join(n + b'\0' for n, *_ in sections) + b'.shstrtab\0'
    shoff = 0
    if sections:
        nameoff = len(b); b += names
        shoff = (len(b) + 7) & ~7; b += bytes(shoff - len(b))
        all_ = [(b'', 0, 0, 0, 0, 0)] + list(sections) + [(b'.shstrtab', 3, 0, 0, nameoff, len(names))]
        pos = 1
        for n, typ, flags, addr, off, sz in all_:
            k = 0 if not n else names.index(n + b'\0', 1)
            if is64: b += struct.pack(e + 'IIQQQQIIQQ', k, typ, flags, addr, off, sz, 0, 0, 1, 0)
            else: b += struct.pack(e + 'IIIIIIIIII', k, typ, flags, addr, off, sz, 0, 0, 1, 0)
    nsec = len(sections) + 2 if sections else 0
    if is64: struct.pack_into(e + 'QQIHHHHHH', b, 32, phoff, shoff, 0, 64, phsize, len(segments) if phnum is None else phnum, shsize, nsec if shnum is None else shnum, max(nsec - 1, 0))
    else: struct.pack_into(e + 'IIIHHHHHH', b, 28, phoff, shoff, 0, 52, phsize, len(segments) if phnum is None else phnum, shsize, nsec if shnum is None else shnum, max(nsec - 1, 0))
    return bytes(b)

CODE, DATA = 0x60000020, 0xC0000040
text = (b'.text', 0x200, 0x1000, 0x200, 0x200, CODE)
lea = b'\x48\x8d\x05\x35\xf0\xff\xff\xc3'  # to RVA 0x3C, inside the headers
def with_code(b, at=0x200): return b[:at] + lea + b[at + len(lea):]
reloc = pe([text, (b'.reloc', 0x10, 0x2000, 0x200, 0x400, DATA)], reloc=(0x2000, 0x10))
reloc = reloc[:0x400] + struct.pack('<IIHHH', 0x1000, 0x10, 0xA010, 0x3020, 0) + reloc[0x40E:]
put('image', 'pe64-sections', with_code(pe([text, (b'.bss', 0x800, 0x2000, 0, 0, DATA), (b'.data', 0x100, 0x3000, 0x200, 0x400, DATA)])))
put('image', 'pe32-sections', pe([text, (b'.data', 0x100, 0x2000, 0x200, 0x400, DATA)], is64=False))
put('image', 'pe64-relocations', reloc)
put('image', 'pe-hostile-names', with_code(pe([(b'\n[X]\n\xff\xfe', 0x200, 0x1000, 0x200, 0x200, CODE)])))
put('image', 'pe-empty-first', pe([(b'.empty', 0, 0x1000, 0, 0, DATA), text]))
put('image', 'pe-empty-after', pe([text, (b'.empty', 0, 0x1000, 0, 0, DATA)]))
put('image', 'pe-overlap', pe([text, (b'.data', 0x200, 0x1100, 0x200, 0x400, DATA)]))
put('image', 'pe-top-of-memory', pe([text], base=0xFFFFFFFFFFFF0000))
put('image', 'pe-headers-over-section', pe([text], headers=0x300))
put('image', 'pe-cut', pe([text])[:0x150])
seg = (5, 0, 0x400000, 0x400, 0x400)
sec = lambda name, addr, off, sz, typ=1, flags=6: (name, typ, flags, addr, off, sz)
put('image', 'elf64-sections', elf([seg, (6, 0x400, 0x401400, 0x100, 0x900)], [sec(b'.text', 0x400100, 0x100, 0x100), sec(b'.data', 0x401400, 0x400, 0x100, flags=3), sec(b'.bss', 0x401500, 0x500, 0x800, typ=8, flags=3)], size=0x500))
put('image', 'elf32-sections', elf([(5, 0, 0x8048000, 0x400, 0x400)], [sec(b'.text', 0x8048100, 0x100, 0x100)], is64=False))
put('image', 'elf64-big-endian', elf([seg], [sec(b'.text', 0x400100, 0x100, 0x100)], big=True))
put('image', 'elf-empty-sections', elf([seg], [sec(b'.text', 0x400100, 0x100, 0x100), sec(b'.empty', 0x400100, 0x100, 0), sec(b'.tail', 0x400200, 0x200, 0)]))
put('image', 'elf-long-name', elf([seg], [sec(b'L' * 80, 0x400100, 0x100, 0x100), sec(b'\xff\n', 0x400200, 0x200, 0x10)]))
put('image', 'elf-extended-count', elf([seg], [sec(b'.text', 0x400100, 0x100, 0x100)], shnum=0))
put('image', 'elf-many-segments', elf([(5 + i % 2, 0x800 + i * 16, 0x1000000 + i * 0x1000, 16, 32) for i in range(48)], size=0x800 + 48 * 16, is64=False))
put('image', 'elf-object', elf([], [sec(b'.text', 0, 0x100, 0x10)], etype=1))
put('image', 'elf-top-of-memory', elf([(5, 0, 0xFFFFFFFFFFFFF000, 0x100, 0x2000)]))
put('image', 'raw', b'MZ not a program')

# Tiny real programs: one ELF64, one ELF32, one PIE, one PE32+ with relocations.
import subprocess, tempfile
tiny = b'''static const char message[] = "wib2 tiny image";
static char scratch[64];
const char* table[] = {message, scratch};
int start(void) { scratch[0] = message[1]; return (int)(long)table[1][0]; }
void _start(void) { start(); for (;;) {} }
'''
elf_flags = ['-Os', '-nostdlib', '-fno-asynchronous-unwind-tables', '-Wl,--build-id=none',
             '-Wl,-z,max-page-size=16', '-Wl,-e,_start', '-s']
programs = [('real-elf64', ['gcc', '-static', '-Wl,-z,norelro'] + elf_flags),
            ('real-elf32', ['gcc', '-m32', '-static', '-Wl,-z,norelro'] + elf_flags),
            ('real-pie', ['gcc', '-fPIE', '-pie'] + elf_flags),
            ('real-pe64', ['x86_64-w64-mingw32-gcc', '-Os', '-nostdlib', '-s', '-Wl,-e,start',
                           '-Wl,--dynamicbase'])]
with tempfile.TemporaryDirectory() as tmp:
    source = os.path.join(tmp, 'tiny.c')
    open(source, 'wb').write(tiny)
    for name, command in programs:
        out = os.path.join(tmp, name + ('.exe' if 'mingw' in command[0] else ''))
        try:
            subprocess.run(command + ['-o', out, source], check=True, capture_output=True)
        except (OSError, subprocess.CalledProcessError):
            continue  # that compiler is not installed: the committed file stays
        put('image', name, open(out, 'rb').read())
