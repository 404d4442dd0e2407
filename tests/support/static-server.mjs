// Serves a folder on a free loopback port, as the page is served in the browser preview.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

// The content types the host serves the page's files with, read from its own table.
const hostTable = readFileSync(new URL('../../host/src/page_files.cpp', import.meta.url), 'utf8');
const types = Object.fromEntries([...hostTable.matchAll(/\{"(\.[a-z0-9]+)", "([^"]+)"\}/g)]
  .map(([, extension, type]) => [extension, type]));
if (!types['.js']) throw new Error('The host\'s table of content types was not found.');

export async function serveFolder(folder) {
  const root = path.resolve(folder);
  const server = createServer(async (request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, wanted === '/' ? 'index.html' : wanted);
    if (!file.startsWith(root + path.sep)) return response.writeHead(404).end();
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}
