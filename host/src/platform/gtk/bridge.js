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

  // A long text goes ahead of its request, as the body of a page request that the host takes
  // as it comes, and the request names where it went: inside the message it would be escaped
  // and parsed, and converted on the window's thread (50 ms for a 9 MB notes file).
  const LONG = 65536;
  const send = async (text) => {
    const path = `/~sent/${crypto.randomUUID()}`;
    const response = await fetch(path, { method: 'POST', body: text }).catch(() => null);
    if (!response?.ok) throw new Error('The reader could not take in that text.');
    return path;
  };

  // Requests reach the host in the order they were made, also when one sends a text first.
  let turn = Promise.resolve();

  function invoke(command, args) {
    const values = {};
    const used = {};
    const long = [];
    for (const [key, value] of Object.entries(args ?? {})) {
      if (value && value[channelKey]) used[key] = value[channelKey];
      else if (typeof value === 'string' && value.length > LONG) long.push([key, value]);
      else values[key] = value;
    }
    const forget = () => Object.values(used).forEach((id) => channels.delete(id));
    const sent = Promise.all(long.map(([key, text]) => send(text).then((path) => [key, path])));
    const posted = turn.then(() => sent).then((paths) => ({
      reply: handlers.velmora.postMessage(JSON.stringify({ command, args: values, channels: used, sent: Object.fromEntries(paths) })),
    }));
    turn = posted.then(() => {}, () => {});
    return posted.then(({ reply }) => reply).then(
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
