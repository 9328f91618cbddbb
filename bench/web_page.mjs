// Figures of the browser edition, in headless Chromium (not a test; nothing is asserted):
//   the size of kalm.html;
//   from navigation start to the first prompt drawn in the terminal, on the page's own clock
//     (performance.now() once xterm.js has taken the first screen and a frame has passed),
//     and as Node sees it from goto() to the prompt in the terminal's buffer;
//   a whole pass typed key by key (2, 432, 4, 15, 30, 0 with Enter) until the program ends;
//   the last answer of a session of 50 passes;
//   a paste of 100 KB of Enter keys into the frequency (one input event, as xterm.js hands a
//     paste on), until the terminal has taken the 102,400 refusals and prompts it writes; then
//     one key typed after it, until the terminal shows it (target: within 20 ms), and the page's
//     own time for that key's event; then 3 keys and Enter.
// Medians of RUNS runs (default 15), each in a fresh tab (the paste: at most 5).
//
//   node bench/web_page.mjs build-web/kalm.html [RUNS]
import { statSync } from "node:fs";
import { launch, pageUrl, paste } from "../web/tests/browser.mjs";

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
const pastes = [];
const pasteEvents = [];
const keyEvents = [];
const keysAfter = [];
const entersAfter = [];
// Until the terminal has taken what the page wrote and its rows show `text`.
const settled = async (page, text) => {
  while (!await page.evaluate((want) => (window.kalmPage.drained?.() ?? Promise.resolve()).then(
    () => window.kalmPage.rows().some((row) => row.includes(want))), text));
};
for (let run = 0; run < Math.min(runs, 5); run++) {
  const page = await browser.newPage();
  await page.goto(pageUrl(file));
  await page.waitForFunction(() => window.kalmPage?.ready);
  await page.keyboard.type("2");
  await page.keyboard.press("Enter");
  await settled(page, "Frequency (MHz)");
  const pasted = performance.now();
  await paste(page, "\r".repeat(100 * 1024));
  pasteEvents.push(await page.evaluate(() => window.kalmPage.lastEventMs ?? NaN));
  await settled(page, "greater than zero");
  pastes.push(performance.now() - pasted);
  const typed = performance.now();
  await page.keyboard.type("4");
  await settled(page, "? 4");
  keysAfter.push(performance.now() - typed);
  keyEvents.push(await page.evaluate(() => window.kalmPage.lastEventMs ?? NaN));
  const entered = performance.now();
  await page.keyboard.type("32");
  await page.keyboard.press("Enter");
  await settled(page, "Antenna element diameter");
  entersAfter.push(performance.now() - entered);
  await page.close();
}
await browser.close();

console.log(`kalm.html: ${statSync(file).size} bytes`);
console.log(`first prompt, page clock: ${range(pageClock)}`);
console.log(`first prompt, from goto(): ${range(nodeClock)}`);
console.log(`typed pass (15 keys): ${range(passes)}`);
console.log(`Enter after 50 passes (about 750 keys): ${range(lastAnswers)}`);
console.log(`paste of 100 KB of Enter keys: ${range(pastes)}`);
console.log(`  of which the paste event (the program's run): ${range(pasteEvents)}`);
console.log(`a key after that paste: ${range(keysAfter)}`);
console.log(`  of which the page's own time for its event: ${range(keyEvents)}`);
console.log(`3 keys and Enter after that paste: ${range(entersAfter)}`);
