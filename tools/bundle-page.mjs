// Builds the page's scripts as the host embeds them: the page's modules as one script at js/app.js
// (one fetch and one parse at start instead of a graph of modules), each worker as one script of
// its own, and in place of every other module of the page a small one handing on the bindings of
// the same instance, so that what imports `/js/x.js` in the running page still meets its state.
// The sources stay modules for development and tests.
//   node tools/bundle-page.mjs <js folder> <overlay js folder> <output js folder>
import { cpSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { build } from 'esbuild';

const options = { bundle: true, format: 'esm', target: 'es2022', charset: 'utf8', logLevel: 'error', write: false };

// The name under which the page's script hands on a module's bindings.
export const bindingsName = (file) => `module_${path.basename(file, '.js').replace(/[^A-Za-z0-9]/g, '_')}`;

// The small module standing for `file`: its exports, taken from the page's script.
export function standIn(file, exports) {
  const names = exports.filter((name) => name !== 'default');
  const lines = [`import { ${bindingsName(file)} as bindings } from './app.js';`];
  if (names.length > 0) lines.push(`export const { ${names.join(', ')} } = bindings;`);
  if (exports.includes('default')) lines.push('export default bindings.default;');
  return `${lines.join('\n')}\n`;
}

export async function bundlePage(sources, overlay, output) {
  if (!output) throw new Error('usage: bundle-page.mjs <js folder> <overlay js folder> <output js folder>');
  // The configured modules of the overlay take the place of the sources' own, as in the page.
  const staged = mkdtempSync(path.join(tmpdir(), 'page-js-'));
  // Paths in the scripts' comments are taken from there, so that the same sources build the same
  // scripts wherever they are.
  const from = { ...options, absWorkingDir: staged };
  try {
    cpSync(sources, staged, { recursive: true });
    cpSync(overlay, staged, { recursive: true });
    const graph = await build({ ...from, entryPoints: [path.join(staged, 'app.js')], metafile: true });
    const modules = Object.keys(graph.metafile.inputs).map((input) => path.basename(input)).filter((file) => file !== 'app.js');
    const single = await build({ ...from, entryPoints: modules.map((file) => path.join(staged, file)), bundle: false, metafile: true, outdir: path.join(staged, 'out') });
    const exportsOf = new Map(Object.entries(single.metafile.outputs).map(([file, out]) => [path.basename(file), out.exports]));

    const entry = ["export * from './app.js';", ...modules.map((file) => `export * as ${bindingsName(file)} from './${file}';`)].join('\n');
    const page = await build({ ...from, stdin: { contents: entry, resolveDir: staged, sourcefile: 'page.js' } });
    mkdirSync(output, { recursive: true });
    writeFileSync(path.join(output, 'app.js'), page.outputFiles[0].contents);
    for (const file of modules) writeFileSync(path.join(output, file), standIn(file, exportsOf.get(file)));
    // Workers are started by URL, so each is built whole from its own entry.
    for (const file of readdirSync(staged).filter((name) => name.endsWith('-worker.js'))) {
      const worker = await build({ ...from, entryPoints: [path.join(staged, file)] });
      writeFileSync(path.join(output, file), worker.outputFiles[0].contents);
    }
  } finally {
    rmSync(staged, { recursive: true, force: true });
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  bundlePage(...process.argv.slice(2)).catch((error) => {
    console.error(`bundle-page: ${error.message}`);
    process.exit(1);
  });
}
