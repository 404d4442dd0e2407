// A local HTTPS server with a certificate from a throw-away authority made by openssl, so a
// test can make the host trust that authority alone, with every certificate check still on.
import { createServer } from 'node:https';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, writeFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

async function authority() {
  const folder = await mkdtemp(path.join(tmpdir(), 'test-authority-'));
  const file = (name) => path.join(folder, name);
  const openssl = (...args) => execFileSync('openssl', args, { stdio: 'ignore' });
  openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=Throw-away test authority',
    '-keyout', file('ca.key'), '-out', file('ca.crt'));
  openssl('req', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=127.0.0.1', '-keyout', file('server.key'), '-out', file('server.csr'));
  await writeFile(file('names.ext'), 'subjectAltName=IP:127.0.0.1\n');
  openssl('x509', '-req', '-days', '1', '-in', file('server.csr'), '-CA', file('ca.crt'), '-CAkey', file('ca.key'),
    '-CAcreateserial', '-extfile', file('names.ext'), '-out', file('server.crt'));
  return { folder, ca: file('ca.crt'), key: await readFile(file('server.key')), cert: await readFile(file('server.crt')) };
}

// Serves `files` (path → bytes) on a free loopback port; any other path is 404.
// `requests` lists the paths asked for.
export async function serveHttps(files) {
  const made = await authority();
  const requests = [];
  const server = createServer({ key: made.key, cert: made.cert }, (request, response) => {
    requests.push(request.url);
    const body = files[request.url];
    if (!body) return response.writeHead(404).end();
    response.writeHead(200, { 'content-type': 'application/zip', 'content-length': body.length });
    return response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    address: `https://127.0.0.1:${server.address().port}`,
    ca: made.ca,
    requests,
    async close() {
      await new Promise((resolve) => server.close(resolve));
      await rm(made.folder, { recursive: true, force: true });
    },
  };
}
