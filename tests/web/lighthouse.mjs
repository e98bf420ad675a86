// Lighthouse on a page, in Debian's Chromium, headless and offline: its four categories' scores,
// out of 100, with its mobile emulation and simulated throttling (a mid-range phone on a slow
// 4G network, the CPU four times slower).
import {launch} from 'chrome-launcher';
import lighthouse from 'lighthouse';

import {chromiumPath} from './harness.mjs';

export const categories = ['performance', 'accessibility', 'best-practices', 'seo'];

// Audits `url`; resolves to {scores: {category: 0 to 100}, fcpMs, lcpMs, failing: [what an audit
// found short, "category: audit id (score)"], errors: [console errors]}. Throws where Lighthouse
// could not audit the page at all (no first contentful paint, say).
export async function audit(url) {
  const chrome = await launch({
    chromePath: chromiumPath(),
    chromeFlags: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic'],
  });
  try {
    const {lhr} = await lighthouse(url, {port: chrome.port, output: 'json', logLevel: 'error',
                                         onlyCategories: categories});
    if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.message}`);
    const scores = {}, failing = [];
    for (const name of categories) {
      const category = lhr.categories[name];
      scores[name] = Math.round(category.score * 100);
      for (const {id, weight} of category.auditRefs) {
        const {score, scoreDisplayMode} = lhr.audits[id];
        if (weight > 0 && scoreDisplayMode !== 'notApplicable' && score !== null && score < 1) {
          failing.push(`${name}: ${id} (${score})`);
        }
      }
    }
    const errors = lhr.audits['errors-in-console'].details?.items?.map((e) => e.description) ?? [];
    return {scores, fcpMs: lhr.audits['first-contentful-paint'].numericValue,
            lcpMs: lhr.audits['largest-contentful-paint'].numericValue, failing, errors};
  } finally {
    chrome.kill();
  }
}
