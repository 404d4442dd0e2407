// The reader's bridge, defined before any page script runs. The page reaches it only
// through js/host; the host calls `deliver` and `emit` with values, never spliced text.
(() => {
  'use strict';
  const handlers = window.webkit.messageHandlers;
  const channelKey = Symbol('channel');
  const channels = new Map();
  const listeners = new Map();
  let lastChannel = 0;

  // Results arrive as JSON text (which keeps key order), or as "~" and the page path
  // where binary data waits to be fetched once.
  const decode = (value) =>
    value.startsWith('~') ? fetch(value.slice(1)).then((response) => response.arrayBuffer()) : JSON.parse(value);
  // A failure reaches the page as the host's plain message string.
  const plain = (failure) => (failure instanceof Error ? failure.message : failure);

  // Texts travel beside the request as they are, named in its "beside" list, so that
  // neither side escapes or parses megabytes of a reader file again.
  function invoke(command, args) {
    const values = {};
    const used = {};
    const beside = [];
    const texts = [];
    for (const [key, value] of Object.entries(args ?? {})) {
      if (value && value[channelKey]) used[key] = value[channelKey];
      else if (typeof value === 'string') {
        beside.push(key);
        texts.push(value);
      } else values[key] = value;
    }
    const forget = () => Object.values(used).forEach((id) => channels.delete(id));
    const request = JSON.stringify({ command, args: values, channels: used, beside });
    return handlers.velmora.postMessage([request, ...texts]).then(
      (value) => { forget(); return decode(value); },
      (failure) => { forget(); throw plain(failure); });
  }

  function channel(onMessage) {
    const id = ++lastChannel;
    channels.set(id, onMessage);
    return Object.freeze({ [channelKey]: id });
  }

  function listen(event, handler) {
    if (!listeners.has(event)) listeners.set(event, new Set());
    listeners.get(event).add(handler);
    return () => listeners.get(event).delete(handler);
  }

  function deliver(id, message) {
    channels.get(id)?.(JSON.parse(message));
  }

  function emit(event, payload) {
    for (const handler of [...(listeners.get(event) ?? [])]) {
      try {
        handler({ event, payload: JSON.parse(payload) });
      } catch (error) {
        console.error(error);
      }
    }
  }

  Object.defineProperty(window, 'velmoraHost', {
    value: Object.freeze({ invoke, channel, listen, deliver, emit }),
  });
})();
