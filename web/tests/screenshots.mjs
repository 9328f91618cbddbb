// Pictures of the page after the 432 MHz pass, through the boom, insulated, in each edition:
//   node web/tests/screenshots.mjs build-web/kalm.html OUT_DIR
// writes OUT_DIR/web-kalmen.png and OUT_DIR/web-kalmir.png.
import path from "node:path";
import { launch, openPage } from "./browser.mjs";

const [file, outDir] = process.argv.slice(2);
if (!file || !outDir) {
  console.error("usage: node web/tests/screenshots.mjs KALM_HTML OUT_DIR");
  process.exit(2);
}
const browser = await launch();
for (const [edition, value] of [["kalmen", 0], ["kalmir", 1]]) {
  const page = await openPage(browser, file);
  await page.setViewport({ width: 1000, height: 760 });
  await page.click(`input[name=edition][value="${value}"]`);
  await page.click("#terminal");
  for (const answer of ["2", "432", "4", "15", "30", "0"]) {
    await page.keyboard.type(answer);
    await page.keyboard.press("Enter");
  }
  await page.waitForFunction(() => window.kalmPage.finished());
  await new Promise((resolve) => setTimeout(resolve, 200)); // the terminal's next frame
  await page.screenshot({ path: path.join(outDir, `web-${edition}.png`) });
  await page.close();
}
await browser.close();
