#!/usr/bin/env python3
"""Packs sources into batches for a batched (unity) build.

A batched build compiles several sources as one, so two file-local helpers of
the same name (in an unnamed namespace, or static) would collide. This finds
the names each source defines at file level and packs the sources into
batches of at most SIZE in which no two sources define the same name.

    unity_groups.py ROOT SIZE HEADER_DIR... -- SOURCE...

prints one line per source, "<batch number> <source>", or "alone <source>"
for a source that must be compiled by itself:
- a source with the comment "// quelby: build alone" (the way out for a
  source whose clash this check misses: the batched build then fails with a
  "redefinition" error naming both sources);
- a source that defines its own main();
- a source that defines a name a header under a HEADER_DIR defines inline,
  or a file-local name that such a header declares, which any other source of
  the batch could see.
A type's Q_DECLARE_METATYPE counts as a name of its own: a batch may declare
it once. The type is compared as the compiler sees it: without the project's
namespace (tests take it in whole) and with a file-level alias ("using Step =
std::function<...>;") replaced by what it names.
"""
import collections
import os
import re
import sys

NAME = re.compile(
    r'^(?:template\s*<[^>]*>\s*)?(?:(?:static|inline|constexpr|const|extern)\s+)*'
    r'[A-Za-z_][\w:<>,\s\*&]*?[\s\*&]([A-Za-z_]\w*)\s*(?:\(|=|\{|\[|;|$)')
TYPE = re.compile(r'^(?:class|struct|union|enum(?:\s+class)?|using)\s+([A-Za-z_]\w*)\b(?!\s*::)')
MACRO = re.compile(r'^#\s*define\s+([A-Za-z_]\w*)')
# Q_DECLARE_METATYPE(T) defines Qt's QMetaTypeId<T>: once in a batch.
METATYPE = re.compile(r'^Q_DECLARE_METATYPE\s*\((.*)\)')
ALIAS = re.compile(r'^using\s+([A-Za-z_]\w*)\s*=\s*(.+);')


def metatype_key(declared, aliases):
    """The type a Q_DECLARE_METATYPE names, spelt one way whatever the
    source's spelling."""
    kind = re.sub(r'\s+', '', declared)
    kind = aliases.get(kind, kind)
    return 'Q_DECLARE_METATYPE(' + re.sub(r'\bquelby::', '', kind) + ')'
SKIP_START = ('namespace', 'using', 'class', 'struct', 'enum', 'return', 'Q_', '#', '//', '/*', '*', '}', 'template')


def strip(line):
    line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(?:\\.|[^'\\])*'", "''", line)
    return line.split('//')[0]


def file_level_names(path, header=False):
    """The names a source defines at file level, and of those the ones local
    to the file (in an unnamed namespace or static); for a header, only the
    types and those it defines inline (functions, templates and constants) in
    any named namespace, which a source may take in whole, and so every
    includer sees, and the functions it only declares."""
    names = set()
    local = set()
    aliases = {}  # file-level "using X = Y;", Y without white space
    after_template = False
    depth = 0
    parentheses = 0
    open_namespaces = []  # depths at which a namespace block was opened
    namespace_names = []  # and the name of each
    with open(path, encoding='utf-8', errors='ignore') as f:
        for raw in f:
            line = strip(raw)
            text = line.strip()
            at_file_level = depth == len(open_namespaces)
            # A header's types count too: a source's own type of the same name
            # would be ambiguous beside it under a "using namespace" of the
            # header's namespace, whichever that is (tests take in
            # quelby::test whole).
            header_scope = '<unnamed>' not in namespace_names
            if at_file_level and text and (not header or header_scope):
                kind = TYPE.match(text)
                # Not a forward declaration ("struct X;"): a definition, also
                # one on a single line ("enum class X { a, b };").
                if kind and (not text.rstrip().endswith(';') or '=' in text or '{' in text):
                    names.add(kind.group(1))
                macro = MACRO.match(text)
                if macro:
                    names.add(macro.group(1))
            alias = ALIAS.match(text)
            if alias and at_file_level:
                aliases[alias.group(1)] = re.sub(r'\s+', '', alias.group(2))
            metatype = METATYPE.match(text)
            if metatype and at_file_level:
                names.add(metatype_key(metatype.group(1), aliases))
            inline_start = after_template or text.startswith(('inline', 'template', 'constexpr', 'static'))
            after_template = at_file_level and bool(re.match(r'^template\s*<[^{;]*>\s*$', text))
            # A line inside an open parenthesis goes on with a declaration's
            # parameters.
            in_parentheses = parentheses > 0
            parentheses = max(0, parentheses + line.count('(') - line.count(')'))
            # A function a header only declares meets a source's file-local
            # one of the same name as well (it starts at the line's first
            # column; an indented line goes on an earlier one).
            if header and (not header_scope or (not inline_start and raw[:1].isspace())):
                pass
            elif at_file_level and text and not in_parentheses and not text.startswith(SKIP_START):
                m = NAME.match(text)
                if m:
                    declarator = text.split('(')[0].split('=')[0].split('{')[0]
                    if '::' not in declarator.split()[-1] if declarator.split() else True:
                        if not header or inline_start:
                            names.add(m.group(1))
                        if (header and not inline_start) or (not header and (
                                '<unnamed>' in namespace_names or text.startswith('static'))):
                            local.add(m.group(1))
            if re.match(r'^(?:inline\s+)?namespace\b[^;]*\{', text) and '}' not in text:
                open_namespaces.append(depth)
                named = re.match(r'^(?:inline\s+)?namespace\s+([\w:]+)', text)
                namespace_names.append(named.group(1) if named else '<unnamed>')
                depth += 1
                continue
            depth += line.count('{') - line.count('}')
            while open_namespaces and depth <= open_namespaces[-1]:
                open_namespaces.pop()
                namespace_names.pop()
    return names, local


ALONE_MARK = re.compile(r'//\s*quelby:\s*build alone\b')
OWN_MAIN = re.compile(r'^\s*int\s+main\s*\(', re.M)


def must_be_alone(path):
    with open(path, encoding='utf-8', errors='ignore') as f:
        text = f.read()
    return bool(ALONE_MARK.search(text) or OWN_MAIN.search(text))


def main():
    root, size = sys.argv[1], int(sys.argv[2])
    split = sys.argv.index('--')
    header_dirs, sources = sys.argv[3:split], sys.argv[split + 1:]
    in_headers = set()
    declared = set()
    for folder in header_dirs:
        for dirpath, _, files in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(files):
                if name.endswith('.h'):
                    names, only_declared = file_level_names(os.path.join(dirpath, name), header=True)
                    in_headers.update(names)
                    declared.update(only_declared)
    placed = {}
    names_of = {}
    for source in sorted(sources):
        if not source.endswith(('.cpp', '.cxx', '.cc')):
            continue
        names, local = file_level_names(source)
        if must_be_alone(source) or names & in_headers or local & declared:
            placed[source] = 'alone'
        else:
            names_of[source] = names
    # A name that n sources define needs n batches: place the sources of the
    # most shared names first, each in the smallest batch it fits in, so
    # that the batches come out few and even.
    sharing = collections.Counter(name for names in names_of.values() for name in names)
    batches = []  # [names defined, sources]
    for source in sorted(names_of, key=lambda s: (-max((sharing[n] for n in names_of[s]), default=0), s)):
        names = names_of[source]
        fits = [b for b in batches if len(b[1]) < size and not (b[0] & names)]
        if fits:
            batch = min(fits, key=lambda b: len(b[1]))
        else:
            batch = [set(), []]
            batches.append(batch)
        batch[0].update(names)
        batch[1].append(source)
    for number, batch in enumerate(batches):
        for source in batch[1]:
            placed[source] = str(number)
    for source in sorted(placed):
        print(placed[source], source)


if __name__ == '__main__':
    main()
