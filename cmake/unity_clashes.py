#!/usr/bin/env python3
"""Lists the sources that must stay out of a batched (unity) build.

A batched build compiles several sources as one, so two file-local helpers of
the same name (in an unnamed namespace, or static) would collide. This finds
the names each source defines at file level and prints every source but the
first that defines a name another source defines too, one per line.
"""
import collections
import os
import re
import sys

NAME = re.compile(
    r'^(?:template\s*<[^>]*>\s*)?(?:(?:static|inline|constexpr|const|extern)\s+)*'
    r'[A-Za-z_][\w:<>,\s\*&]*?[\s\*&]([A-Za-z_]\w*)\s*(?:\(|=|\{|\[|;)')
TYPE = re.compile(r'^(?:class|struct|union|enum(?:\s+class)?|using)\s+([A-Za-z_]\w*)\b(?!\s*::)')
MACRO = re.compile(r'^#\s*define\s+([A-Za-z_]\w*)')
SKIP_START = ('namespace', 'using', 'class', 'struct', 'enum', 'return', 'Q_', '#', '//', '/*', '*', '}', 'template')


def strip(line):
    line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(?:\\.|[^'\\])*'", "''", line)
    return line.split('//')[0]


def file_level_names(path, header=False):
    """The names a source defines at file level; for a header, only those it
    defines inline (functions and templates), which every includer sees."""
    names = set()
    after_template = False
    depth = 0
    open_namespaces = []  # depths at which a namespace block was opened
    with open(path, encoding='utf-8', errors='ignore') as f:
        for raw in f:
            line = strip(raw)
            text = line.strip()
            at_file_level = depth == len(open_namespaces)
            if at_file_level and text and not header:
                kind = TYPE.match(text)
                if kind and not text.rstrip().endswith(';'):
                    names.add(kind.group(1))
                elif kind and '=' in text:
                    names.add(kind.group(1))
                macro = MACRO.match(text)
                if macro:
                    names.add(macro.group(1))
            inline_start = after_template or text.startswith(('inline', 'template', 'constexpr', 'static'))
            after_template = at_file_level and bool(re.match(r'^template\s*<[^{;]*>\s*$', text))
            if header and not inline_start:
                pass
            elif at_file_level and text and not text.startswith(SKIP_START):
                m = NAME.match(text)
                if m:
                    declarator = text.split('(')[0].split('=')[0].split('{')[0]
                    if '::' not in declarator.split()[-1] if declarator.split() else True:
                        names.add(m.group(1))
            if re.match(r'^(?:inline\s+)?namespace\b[^;]*\{', text) and '}' not in text:
                open_namespaces.append(depth)
                depth += 1
                continue
            depth += line.count('{') - line.count('}')
            while open_namespaces and depth <= open_namespaces[-1]:
                open_namespaces.pop()
    return names


def main():
    root = sys.argv[1]
    owners = collections.defaultdict(list)
    in_headers = set()
    for folder in sys.argv[2:]:
        for dirpath, _, files in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(files):
                path = os.path.join(dirpath, name)
                if name.endswith('.cpp'):
                    for defined in file_level_names(path):
                        owners[defined].append(os.path.relpath(path, root))
                elif name.endswith('.h'):
                    in_headers.update(file_level_names(path, header=True))
    skipped = set()
    for defined, paths in owners.items():
        # A name a header defines inline may meet any source's own.
        skipped.update(sorted(paths) if defined in in_headers else sorted(paths)[1:])
    print('\n'.join(sorted(skipped)))


if __name__ == '__main__':
    main()
