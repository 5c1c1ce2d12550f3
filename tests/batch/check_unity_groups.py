#!/usr/bin/env python3
"""Fails when the batch packer would put two sources that declare the same
metatype into one batch (the compiler then refuses the batch with a
redefinition of QMetaTypeId). The same type may be spelt with or without the
project's namespace, or through a file-level alias.

    check_unity_groups.py PACKER
"""
import os
import subprocess
import sys
import tempfile

CASES = {
    'namespace': ('Q_DECLARE_METATYPE(ReservationStatus)\n',
                  'Q_DECLARE_METATYPE(quelby::ReservationStatus)\n'),
    'alias': ('using Step = std::function<void(OrderProvider &)>;\nQ_DECLARE_METATYPE(Step)\n',
              'Q_DECLARE_METATYPE(std::function<void(quelby::OrderProvider &)>)\n'),
}


def batches(packer, root, first, second):
    a = os.path.join(root, 'tst_a.cpp')
    b = os.path.join(root, 'tst_b.cpp')
    for path, text in ((a, first), (b, second)):
        with open(path, 'w', encoding='utf-8') as f:
            f.write('#include <QTest>\n\nusing namespace quelby;\n\n' + text)
    out = subprocess.run([sys.executable, packer, root, '10', '--', a, b],
                         check=True, capture_output=True, text=True).stdout
    return dict(reversed(line.split(' ', 1)) for line in out.splitlines())


def main():
    packer = sys.argv[1]
    failed = []
    for name, (first, second) in CASES.items():
        with tempfile.TemporaryDirectory() as root:
            found = batches(packer, root, first, second)
            a, b = (found[os.path.join(root, f)] for f in ('tst_a.cpp', 'tst_b.cpp'))
            if a == b and a != 'alone':
                failed.append(f'{name}: both sources in batch {a}')
    for line in failed:
        print(line)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
