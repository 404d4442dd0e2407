#!/usr/bin/env python3
"""Prints, one JSON line each, the AT-SPI events a screen reader speaks from: the focus
arriving on an object (with the landmarks around it), an object's name changing, and an
object with text coming into a live region. Names are read as a screen reader reads them,
from what this listener has already seen of an object. The first line is {"ready": true};
it runs until it is ended."""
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


def landmarks(node):
    """The names of the landmarks around node, nearest first, as a screen reader announces them."""
    names = []
    node = node.get_parent()
    for _ in range(40):
        if node is None:
            break
        if node.get_role_name() == 'landmark':
            names.append(node.get_name() or '')
        node = node.get_parent()
    return names


def emit(kind, node, **more):
    try:
        line = {'event': kind, 'role': node.get_role_name(), 'name': node.get_name() or '',
                'description': node.get_description() or '', 'landmarks': landmarks(node), **more}
    except Exception:
        return
    print(json.dumps(line, ensure_ascii=False), flush=True)


def quietly(callback):
    """The callback, silent about an object gone before it was read."""
    def call(event):
        try:
            callback(event)
        except gi.repository.GLib.GError:
            pass
    return call


def on_focus(event):
    if event.detail1 == 1:
        emit('focus', event.source)


def on_name(event):
    emit('name', event.source)


def text_of(node):
    try:
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    except Exception:
        return ''


def on_added(event):
    live = live_of(event.source)
    if live and event.any_data is not None:
        emit('live', event.source, text=text_of(event.any_data), live=live)


def main():
    listeners = []
    for kind, callback in [('object:state-changed:focused', on_focus),
                           ('object:property-change:accessible-name', on_name),
                           ('object:children-changed:add', on_added)]:
        listener = Atspi.EventListener.new(quietly(callback))
        listener.register(kind)
        listeners.append(listener)
    print(json.dumps({'ready': True}), flush=True)
    Atspi.event_main()


if __name__ == '__main__':
    sys.exit(main())
