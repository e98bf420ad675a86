// Lighthouse's four scores for the web page, as its mobile audit sees it (a phone on a slow 4G
// network, the CPU four times slower): the three files and intro.html from a server on
// 127.0.0.1, gzip-compressed as a web host sends them and as they are; with the first and the
// largest contentful paint, what an audit found short and the console's errors.
// Usage: node lighthouse.mjs PAGE_DIR
import {readFileSync} from 'node:fs';
import path from 'node:path';

import {serve} from '../../tests/web/harness.mjs';
import {audit, categories} from '../../tests/web/lighthouse.mjs';

const pageDir = path.resolve(process.argv[2] ?? 'build-web');
const version = (name) =>
  JSON.parse(readFileSync(new URL(`../../node_modules/${name}/package.json`, import.meta.url))).version;

console.log(`Lighthouse ${version('lighthouse')}, mobile, simulated throttling`);
console.log(`${'page'.padEnd(34)}${['perf', 'a11y', 'best', 'seo'].map((s) => s.padStart(6)).join('')}` +
            `${'FCP ms'.padStart(8)}${'LCP ms'.padStart(8)}`);
for (const compress of [true, false]) {
  const {server, url} = await serve(pageDir, {compress});
  try {
    for (const [label, address] of [['the three files', url], ['intro.html', `${url}intro.html`]]) {
      const result = await audit(address);
      const how = compress ? 'served, gzip' : 'served as is';
      console.log(`${`${label}, ${how}`.padEnd(34)}` +
                  `${categories.map((c) => String(result.scores[c]).padStart(6)).join('')}` +
                  `${result.fcpMs.toFixed(0).padStart(8)}${result.lcpMs.toFixed(0).padStart(8)}`);
      for (const what of result.failing) console.log(`  short: ${what}`);
      for (const error of result.errors) console.log(`  console error: ${error}`);
    }
  } finally {
    server.close();
  }
}
