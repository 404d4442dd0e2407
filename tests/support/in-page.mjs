// The one way tests and benchmarks run code in the reader's page, in Chromium (Playwright) and
// in the real window (WebDriver) alike: the body of an async function that sees `arg`. What it
// returns comes back; what it throws is thrown here, with the page's message.

// The body as an expression of `arg` that always resolves: { value } or { failed }.
const settled = (body) => `(async (arg) => { ${body} })(arg)
  .then((value) => ({ value }), (error) => ({ failed: String(error?.message ?? error) }))`;

export function answerOf(outcome) {
  if ('failed' in outcome) throw new Error(outcome.failed);
  return outcome.value;
}

// In a Playwright page.
export async function inPage(page, body, arg) {
  return answerOf(await page.evaluate(([script, value]) => new Function('arg', `return ${script}`)(value),
    [settled(body), arg]));
}

// A WebDriver asynchronous script: the driver passes `arg` first and its callback last.
export const driverScript = (body) =>
  `const done = arguments[arguments.length - 1]; const arg = arguments[0]; ${settled(body)}.then(done);`;
