#!/usr/bin/env python3
"""Lists each path that the README files and docs/ name in backquotes and that is not in the tree; fails if any.

   cmake/check-doc-paths.py

A path is a word in backquotes with a "/" in it. It is looked for from the top of the tree, from packages/,
platform/ and packages/tavrin/, from the document's folder and the folders above it; a short one (a folder and a
file, as "buffer/EditSource.h" after "editor-core/buffer") also in any folder of the package the document is in, or of
every package for the top-level documents. ".h", ".cpp" and ".pas" may be left out. What lies in the build tree
or an installed IDE's prefix (bin/, lib/, share/, include/, DIR/ for any prefix) or in the user's folders, and the placeholders of a pattern (tests/plugins/Name), are no paths
of the tree and are passed over.
"""
import glob
import os
import re
import subprocess
import sys

os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
documents = subprocess.run(['git', 'ls-files', '*.md'], capture_output=True, text=True, check=True).stdout.split()
outside = ('bin/', 'lib/', 'share/', 'include/', 'DIR/', '~/', '/', 'Olvanta/', 'Skyferry/', 'build/')
placeholder = re.compile(r'(^|/)(Name|NAME|AREA|FOLDER)(\.\w+)?$')


def Exists(path):
    return any(os.path.exists(path + extension) for extension in ('', '.h', '.cpp', '.pas'))


def Package(document):
    """The folders a short path of the document may be relative to."""
    parts = document.split('/')
    if parts[0] in ('packages', 'platform') and len(parts) > 2:
        return [folder for folder, _, _ in os.walk('/'.join(parts[:2]))]
    if len(parts) == 1 or parts[0] == 'docs':
        return glob.glob('packages/*/') + glob.glob('packages/*/*/') + glob.glob('platform/*/')
    return []


missing = []
for document in documents:
    if document.startswith('data/'):
        continue
    text = open(document, encoding='utf-8').read()
    here = os.path.dirname(document)
    above = [here]
    while above[-1]:
        above.append(os.path.dirname(above[-1]))
    for match in re.finditer(r'`([^`\s]+)`', text):
        path = match.group(1).lstrip('("').rstrip('()",.;:').split('(')[0].rstrip('/')
        if '/' not in path or path.startswith(outside) or re.search(r'[*<>=${}%]', path) or placeholder.search(path):
            continue
        roots = ['', 'packages', 'platform', 'packages/tavrin'] + above
        if any(Exists(os.path.join(root, path.removeprefix('tavrin/') if root == 'packages/tavrin' else path))
               for root in roots):
            continue
        if path.count('/') <= 1 and any(Exists(os.path.join(folder, path)) for folder in Package(document)):
            continue
        missing.append('%s:%d: %s' % (document, text.count('\n', 0, match.start()) + 1, path))

for line in missing:
    print(line)
if missing:
    print('These paths are not in the tree: mend the document, or the path.', file=sys.stderr)
sys.exit(1 if missing else 0)
