// js/host's side of closing the window, over a stand-in for the reader's bridge.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';

const invoked = [];
const listeners = new Map();
globalThis.velmoraHost = {
  invoke: async (command) => {
    invoked.push(command);
    return null;
  },
  channel: () => ({}),
  listen: (event, handler) => listeners.set(event, [...(listeners.get(event) ?? []), handler]),
};
const { host } = await import('../../src/js/host.js');

const closingRequest = (payload) => (listeners.get('closing') ?? []).forEach((handler) => handler({ payload }));
const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  invoked.length = 0;
  listeners.clear();
});

// Each case: whether writes are pending, the close requests, and what the host is told
// before and after the writes settle, with how often the page asked the reader again.
const cases = [
  { what: 'a plain function, as before', plain: true, pending: true, requests: [{}], before: [], after: ['may_close'], again: 0 },
  { what: 'nothing pending', pending: false, requests: [{}], before: [], after: ['may_close'], again: 0 },
  { what: 'writes pending', pending: true, requests: [{}], before: ['still_saving'], after: ['may_close'], again: 0 },
  { what: 'a second request while pending', pending: true, requests: [{}, { again: true }],
    before: ['still_saving', 'still_saving'], after: ['may_close'], again: 1 },
];

for (const c of cases) {
  test(`closing: ${c.what}`, async () => {
    let settle;
    let finished = 0;
    let asked = 0;
    const finish = () => {
      finished += 1;
      return new Promise((resolve) => { settle = resolve; });
    };
    host.onClosing(c.plain ? finish : { pending: () => c.pending, finish, again: () => { asked += 1; } });
    for (const request of c.requests) closingRequest(request);
    await turn();
    assert.deepEqual([invoked, finished, asked], [c.before, 1, c.again]);
    settle();
    await turn();
    assert.deepEqual(invoked, [...c.before, ...c.after]);
  });
}

test('closing anyway closes at once', async () => {
  await host.closeNow();
  assert.deepEqual(invoked, ['may_close']);
});
