#!/usr/bin/env python3
"""Writes builtin_tables.cpp: the name tables of the built-in modules, from
the declarations of the public headers (one line or several, ending in ';').
Functions are found by their linker names at run time (dlsym), so that a
declared function that no area defines yet leaves an empty slot instead of
a load failure; the linker names come from compiling a probe of the
headers with the C++ compiler.

Usage: gen_builtin_tables.py INCLUDE_DIR OUT.cpp"""
import os
import re
import subprocess
import sys
import tempfile

MODULES = [
    # module, file name, headers
    ("KERNEL", "KRNL386.EXE", ["kernel.h", "files.h"]),
    ("USER", "USER.EXE", ["user.h", "messages.h", "resources.h"]),
    ("GDI", "GDI.EXE", ["gdi.h"]),
    ("KEYBOARD", "KEYBOARD.DRV", ["keyboard.h"]),
    ("SHELL", "SHELL.DLL", ["shell.h"]),
    ("COMMDLG", "COMMDLG.DLL", ["commdlg.h"]),
    ("TOOLHELP", "TOOLHELP.DLL", ["toolhelp.h"]),
    ("WIN87EM", "WIN87EM.DLL", ["win87em.h"]),
]

# Calls a header of another area declares, listed under the module that
# exports them in Windows 3.1, so that GetProcAddress (and a script's
# Declare ... Lib "User") finds them where programs look.
EXPORTED_BY = {
    "RegisterWindowMessage": "USER", "RegisterClipboardFormat": "USER",
    "GetFreeSystemResources": "USER", "lstrcmp": "USER", "lstrcmpi": "USER",
    "AnsiUpper": "USER", "AnsiLower": "USER", "AnsiUpperBuff": "USER",
    "AnsiLowerBuff": "USER", "AnsiNext": "USER", "AnsiPrev": "USER",
    "IsCharAlpha": "USER", "IsCharAlphaNumeric": "USER", "IsCharUpper": "USER",
    "IsCharLower": "USER",
    "GetDC": "USER", "GetWindowDC": "USER", "ReleaseDC": "USER", "WindowFromDC": "USER",
    "FillRect": "USER", "FrameRect": "USER", "InvertRect": "USER", "DrawFocusRect": "USER",
    "ScrollDC": "USER", "DrawText": "USER", "GrayString": "USER", "TabbedTextOut": "USER",
    "GetTabbedTextExtent": "USER",
    "AnsiToOem": "KEYBOARD", "OemToAnsi": "KEYBOARD", "AnsiToOemBuff": "KEYBOARD",
    "OemToAnsiBuff": "KEYBOARD",
    "Yield": "KERNEL", "DirectedYield": "KERNEL", "GetCurrentTask": "KERNEL",
    "IsTask": "KERNEL", "GetNumTasks": "KERNEL", "FindResource": "KERNEL",
    "LoadResource": "KERNEL", "LockResource": "KERNEL", "FreeResource": "KERNEL",
    "SizeofResource": "KERNEL",
}

KINDS = [
    (r"^(void)$", "v"),
    (r"^(double|float)$", "r"),
    (r"^(int)$", "n"),
    (r"^(BOOL|int16_t|INT16|short)$", "i"),
    (r"^(LONG|int32_t)$", "l"),
    (r"^(DWORD|COLORREF|HKEY|uint32_t|ULONG|unsigned|unsigned int)$", "d"),
    (r"^(LPARAM|LRESULT|intptr_t|uintptr_t)$", "q"),
    (r"^(WORD|UINT|WPARAM|ATOM|BYTE|uint16_t|uint8_t|char|HANDLE|H[A-Z]+)$", "w"),
    (r"^(LPSTR|LPCSTR|PSTR|PCSTR|(const )?char ?\*)$", "s"),
    (r"^(FARPROC|[A-Z]*PROC)$", "f"),
    (r"^(LP[A-Z]+|P[A-Z]+|.*\*)$", "p"),
]


def strip_comments(text):
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return "\n".join(l for l in text.split("\n") if not l.lstrip().startswith("#"))


def top_level(text):
    """Text outside every brace block (namespaces, records, inline bodies)."""
    out, depth = [], 0
    for ch in text:
        if ch == "{":
            depth += 1
            out.append(";" if depth == 1 else "")
        elif ch == "}":
            depth -= 1
        elif depth == 0:
            out.append(ch)
    return "".join(out)


def split_args(args):
    parts, depth, cur = [], 0, ""
    for ch in args:
        if ch in "(<[":
            depth += 1
        elif ch in ")>]":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur)
    return [p.strip() for p in parts]


def param_type(param):
    param = param.split("=")[0].strip()
    param = re.sub(r"\bWINAPI\b|\bFAR\b|\bNEAR\b", "", param).strip()
    if "(" in param:
        return "FARPROC"
    m = re.match(r"^(.*?[\*\s&])(\w+)$", param)
    t = m.group(1) if m and m.group(1).strip() not in ("", "const", "unsigned") else param
    t = re.sub(r"\s+", " ", t).strip()
    t = re.sub(r"\s*\*\s*", "*", t)
    return t


def kind(t):
    t = t.replace("*", " *").replace("  ", " ").strip()
    t2 = t.replace(" *", "*")
    for pattern, k in KINDS:
        if re.match(pattern, t2) or re.match(pattern, t):
            return k
    return None


def declarations(path):
    text = top_level(strip_comments(open(path).read()))
    for stmt in text.split(";"):
        stmt = " ".join(stmt.split())
        if not stmt or stmt.startswith(("typedef", "struct", "namespace", "using", "enum",
                                        "class", "extern", "template", "static")):
            continue
        m = re.match(r"^(?:\[\[\w+\]\] )?(?:inline )?(.+?)\b(\w+) ?\((.*)\)$", stmt)
        if not m or "operator" in stmt:
            continue
        ret, name, args = m.group(1).strip(), m.group(2), m.group(3)
        ret = re.sub(r"\bWINAPI\b|\bCALLBACK\b|\bPASCAL\b", "", ret).strip()
        if not ret or "inline" in stmt:
            continue
        params = [] if args.strip() in ("", "void") else split_args(args)
        yield ret, name, params


def linker_names(inc, probes):
    """Mangled names of the functions, from the assembly of a probe."""
    src = ['#include "windows.h"']
    for i, (name, fn_type) in enumerate(probes):
        src.append('extern "C" void (*kprobe_%d)() = reinterpret_cast<void (*)()>('
                   'static_cast<%s>(&%s));' % (i, fn_type, name))
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "probe.cpp")
        open(path, "w").write("\n".join(src) + "\n")
        asm = subprocess.run(["g++", "-std=c++20", "-S", "-O0", "-I", inc, "-o", "-", path],
                             check=True, capture_output=True, text=True).stdout
    names, label = {}, None
    for line in asm.split("\n"):
        m = re.match(r"^kprobe_(\d+):", line)
        if m:
            label = int(m.group(1))
            continue
        m = re.match(r"^\s+\.quad\s+(\S+)", line)
        if m and label is not None:
            names[label] = m.group(1)
            label = None
    return [names.get(i, "") for i in range(len(probes))]


def main():
    inc, out = sys.argv[1], sys.argv[2]
    probes, seen = [], set()
    entries_of = {module: [] for module, _, _ in MODULES}
    for module, file_name, headers in MODULES:
        for h in headers:
            path = os.path.join(inc, "win16", h)
            if not os.path.exists(path):
                continue
            for ret, name, params in declarations(path):
                if name in seen or any(p == "..." or "va_list" in p for p in params):
                    continue
                types = [param_type(p) for p in params]
                kinds = [kind(ret)] + [kind(t) for t in types]
                sig = "" if None in kinds else "".join(kinds)
                plain = [p.split("=")[0].strip() for p in params]
                seen.add(name)
                entries_of[EXPORTED_BY.get(name, module)].append((name, len(probes), sig))
                probes.append((name, "%s (*)(%s)" % (ret, ", ".join(plain))))
    tables = [(module, file_name, entries_of[module]) for module, file_name, _ in MODULES]
    mangled = linker_names(inc, probes)
    lines = [
        "// Generated by gen_builtin_tables.py from the public headers: do not edit.",
        "// Each entry: the name GetProcAddress takes, the linker name that",
        "// dlsym finds (when the area defines it), the signature descriptor.",
        "",
        '#include "kernel/builtin_modules.h"',
        "",
        "namespace win16::kernel {",
        "namespace {",
        "",
    ]
    for module, _, entries in tables:
        lines.append("const BuiltinName k%s[] = {" % module.capitalize())
        for name, i, sig in entries:
            lines.append('    {"%s", "%s", "%s"},' % (name, mangled[i], sig))
        if not entries:
            lines.append('    {"", "", ""},')
        lines.append("};")
    lines += ["", "}  // namespace", "",
              "const std::vector<BuiltinTable>& BuiltinTables() {",
              "  static const std::vector<BuiltinTable> modules = {"]
    for module, file_name, entries in tables:
        lines.append('      {"%s", "%s", k%s, %s},' % (
            module, file_name, module.capitalize(),
            "sizeof(k%s) / sizeof(BuiltinName)" % module.capitalize() if entries else "0"))
    lines += ["  };", "  return modules;", "}", "", "}  // namespace win16::kernel", ""]
    open(out, "w").write("\n".join(lines))


main()
