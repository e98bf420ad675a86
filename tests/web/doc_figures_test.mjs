// docs/web.md against the page as built: its table of bytes sent (bench/web/page_figures.sh
// prints the same) and the sizes its first paragraph rounds to KB, so that the page's figures
// cannot drift from the build. `node tests/web/page_sizes.mjs build-web docs/web.md` puts
// them in.
// Usage: node doc_figures_test.mjs PAGE_DIR DOCS_WEB_MD
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import {test} from 'node:test';

import {pageSizes, withSizes} from './page_sizes.mjs';

const [pageDir, docPath] = process.argv.slice(2);

test('docs/web.md gives the sizes of the page as built', async () => {
  const doc = await readFile(docPath, 'utf8');
  const wanted = withSizes(doc, await pageSizes(pageDir));
  assert.equal(doc, wanted, `docs/web.md's sizes are not the build's: ` +
               '`node tests/web/page_sizes.mjs build-web docs/web.md` puts them in');
});
