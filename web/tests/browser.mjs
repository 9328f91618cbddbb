// Headless Chromium from the system, driven by puppeteer-core: no browser of its own, no
// network. Shared by the browser tests and the benchmark.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

// The browser: KALM_CHROMIUM, else chromium or chromium-browser on the PATH.
export function findChromium() {
  if (process.env.KALM_CHROMIUM) {
    return process.env.KALM_CHROMIUM;
  }
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

export async function launch() {
  const executablePath = findChromium();
  if (!executablePath) {
    throw new Error("no chromium found (set KALM_CHROMIUM or install Debian's chromium)");
  }
  const profile = mkdtempSync(path.join(tmpdir(), "kalm-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) {
    args.push("--no-sandbox"); // Chromium refuses to run its sandbox as root
  }
  const browser = await puppeteer.launch({ executablePath, args, headless: true });
  browser.on("disconnected", () => {
    try {
      rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
    } catch {
      // Chromium may still be writing its profile; the temporary folder stays
    }
  });
  return browser;
}

export function pageUrl(file) {
  return pathToFileURL(path.resolve(file)).href;
}

// Opens the page from disk; resolves once the dialogue waits for its first key.
export async function openPage(browser, file) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 900 });
  await page.goto(pageUrl(file));
  await page.waitForFunction(() => window.kalmPage && window.kalmPage.ready);
  return page;
}

export async function screenRows(page) {
  // xterm.js draws what it was given on its next frame; the buffer has it at once.
  return page.evaluate(() => window.kalmPage.rows());
}

// Pastes text into the terminal as the browser does from the clipboard: xterm.js hands it on
// as one input event. Resolves once the terminal has taken what the page wrote back.
export async function paste(page, text) {
  await page.evaluate((pasted) => {
    const data = new DataTransfer();
    data.setData("text/plain", pasted);
    document.querySelector(".xterm-helper-textarea").dispatchEvent(
      new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    return window.kalmPage.drained();
  }, text);
}

// Types as a user does: one input event for each piece.
export async function typeKeys(page, pieces) {
  for (const piece of pieces) {
    await page.keyboard.type(piece);
  }
}
