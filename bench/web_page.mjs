// Figures of the browser edition, in headless Chromium (not a test; nothing is asserted):
//   the size of kalm.html;
//   from navigation start to the first prompt drawn in the terminal, on the page's own clock
//     (performance.now() once xterm.js has taken the first screen and a frame has passed),
//     and as Node sees it from goto() to the prompt in the terminal's buffer;
//   a whole pass typed key by key (2, 432, 4, 15, 30, 0 with Enter) until the program ends;
//   the last answer of a session of 50 passes (each key event runs the dialogue again from its
//     first key, so a key costs more the longer the session).
// Medians of RUNS runs (default 15), each in a fresh tab.
//
//   node bench/web_page.mjs build-web/kalm.html [RUNS]
import { statSync } from "node:fs";
import { launch, pageUrl } from "../web/tests/browser.mjs";

const file = process.argv[2];
const runs = Number(process.argv[3] ?? 15);
if (!file || !(runs > 0)) {
  console.error("usage: node bench/web_page.mjs KALM_HTML [RUNS]");
  process.exit(2);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const range = (values) => `median ${median(values).toFixed(1)} ms ` +
  `(min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)})`;

const browser = await launch();
const pageClock = [];
const nodeClock = [];
const passes = [];
for (let run = 0; run < runs; run++) {
  const page = await browser.newPage();
  const start = performance.now();
  await page.goto(pageUrl(file));
  await page.waitForFunction(() => window.kalmPage?.promptShownMs !== undefined);
  nodeClock.push(performance.now() - start);
  pageClock.push(await page.evaluate(() => window.kalmPage.promptShownMs));
  const typed = performance.now();
  for (const answer of ["2", "432", "4", "15", "30", "0"]) {
    await page.keyboard.type(answer);
    await page.keyboard.press("Enter");
  }
  await page.waitForFunction(() => window.kalmPage.finished());
  passes.push(performance.now() - typed);
  await page.close();
}
const lastAnswers = [];
for (let run = 0; run < Math.min(runs, 5); run++) {
  const page = await browser.newPage();
  await page.goto(pageUrl(file));
  await page.waitForFunction(() => window.kalmPage?.ready);
  await page.keyboard.type("2");
  await page.keyboard.press("Enter");
  for (let pass = 0; pass < 50; pass++) {
    for (const answer of ["432", "4", "15", "30", "1"]) {
      await page.keyboard.type(answer);
      await page.keyboard.press("Enter");
    }
  }
  await page.keyboard.type("43");
  const typed = performance.now();
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => window.kalmPage.rows().some((row) => row.includes("? 43")));
  lastAnswers.push(performance.now() - typed);
  await page.close();
}
await browser.close();

console.log(`kalm.html: ${statSync(file).size} bytes`);
console.log(`first prompt, page clock: ${range(pageClock)}`);
console.log(`first prompt, from goto(): ${range(nodeClock)}`);
console.log(`typed pass (15 keys): ${range(passes)}`);
console.log(`Enter after 50 passes (about 750 keys): ${range(lastAnswers)}`);
