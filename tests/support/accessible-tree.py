#!/usr/bin/env python3
"""Prints, as one JSON list, what a screen reader finds in the window titled argv[1] over
AT-SPI: each object's role, name and text, depth first."""
import json
import sys

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

LIMIT = 20000  # objects; a page is far smaller


def text_of(node):
    if node.get_text_iface() is None:
        return ''
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def walk(node, found):
    if len(found) >= LIMIT:
        return
    found.append({'role': node.get_role_name(), 'name': node.get_name() or '', 'text': text_of(node)})
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            walk(child, found)


def main(title):
    found = []
    desktop = Atspi.get_desktop(0)
    for a in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(a)
        for w in range(app.get_child_count() if app else 0):
            window = app.get_child_at_index(w)
            if window is not None and window.get_name() == title:
                walk(window, found)
    json.dump(found, sys.stdout, ensure_ascii=False)


if __name__ == '__main__':
    main(sys.argv[1])
