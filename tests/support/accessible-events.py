#!/usr/bin/env python3
"""Prints, one JSON line each, the AT-SPI events a screen reader speaks from: the focus
arriving on an object, an object's name changing, and text coming into a live region. The
first line is {"ready": true}; it runs until it is ended."""
import json
import sys

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402


def attributes(node):
    try:
        return node.get_attributes() or {}
    except Exception:  # an object already gone
        return {}


def live_of(node):
    """The politeness of the live region holding node, or ''."""
    for _ in range(12):
        if node is None:
            return ''
        found = attributes(node)
        live = found.get('container-live') or found.get('live')
        if live and live != 'off':
            return live
        node = node.get_parent()
    return ''


def emit(kind, node, **more):
    try:
        line = {'event': kind, 'role': node.get_role_name(), 'name': node.get_name() or '', **more}
    except Exception:
        return
    print(json.dumps(line, ensure_ascii=False), flush=True)


def on_focus(event):
    if event.detail1 == 1:
        emit('focus', event.source)


def on_name(event):
    emit('name', event.source)


def on_text(event):
    live = live_of(event.source)
    if live:
        emit('live', event.source, text=str(event.any_data or ''), live=live)


def main():
    listeners = []
    for kind, callback in [('object:state-changed:focused', on_focus),
                           ('object:property-change:accessible-name', on_name),
                           ('object:text-changed:insert', on_text)]:
        listener = Atspi.EventListener.new(callback)
        listener.register(kind)
        listeners.append(listener)
    print(json.dumps({'ready': True}), flush=True)
    Atspi.event_main()


if __name__ == '__main__':
    sys.exit(main())
