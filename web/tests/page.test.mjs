// kalm.html in headless Chromium, opened from disk: the dialogue's 25 rows against the native
// program's transcript for the same keys, the editing keys, the break key, Start again, the
// Russian edition, and the Calculator view.
//
//   KALM_PAGE=build-web/kalm.html KALM_NATIVE=build/programs node --test web/tests/
//
// Exits 77 (skipped) when no Chromium or no puppeteer-core is installed.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import path from "node:path";

if (!existsSync(new URL("../node_modules/puppeteer-core", import.meta.url))) {
  console.log("page.test.mjs: skipped: puppeteer-core is not installed (npm ci in web/)");
  process.exit(77);
}
const { findChromium, launch, openPage, paste, screenRows } = await import("./browser.mjs");

const pageFile = process.env.KALM_PAGE;
const nativeDir = process.env.KALM_NATIVE;
if (!pageFile || !nativeDir) {
  console.error("page.test.mjs: KALM_PAGE and KALM_NATIVE must be set");
  process.exit(2);
}
if (!findChromium()) {
  console.log("page.test.mjs: skipped: no chromium (apt-get install chromium)");
  process.exit(77);
}

// The native program's transcript for keys given as pipe bytes.
function nativeTranscript(edition, pipeBytes) {
  const out = execFileSync(path.join(nativeDir, edition), [], {
    input: Buffer.from(pipeBytes, "utf8"),
    env: { ...process.env, LC_ALL: "C" },
  });
  return out.toString("utf8").replace(/\n$/, "").split("\n");
}

// The screen shows the end of the dialogue: its rows, blank rows at the bottom left out, are
// the transcript's last rows.
function assertScreenEndsTranscript(rows, transcript) {
  const shown = rows.map((row) => row.replace(/ +$/, ""));
  while (shown.length > 0 && shown[shown.length - 1] === "") {
    shown.pop();
  }
  assert.ok(shown.length >= 10, `only ${shown.length} rows on the screen`);
  assert.deepEqual(shown, transcript.slice(-shown.length));
}

// Keys as the browser sends them: text is typed, names are pressed.
async function press(page, keys) {
  for (const key of keys) {
    if (["Enter", "Backspace", "ArrowLeft", "Escape"].includes(key)) {
      await page.keyboard.press(key);
    } else if (key === "Ctrl+C") {
      await page.keyboard.down("Control");
      await page.keyboard.press("KeyC");
      await page.keyboard.up("Control");
    } else {
      await page.keyboard.type(key);
    }
  }
}

async function chooseEdition(page, edition) {
  await page.click(`input[name=edition][value="${edition === "kalmir" ? 1 : 0}"]`);
  await page.click("#terminal");
}

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const pass = ["2", "Enter", "432", "Enter", "4", "Enter", "15", "Enter", "30", "Enter", "0",
  "Enter"];

describe("the dialogue", () => {
  for (const edition of ["kalmen", "kalmir"]) {
    test(`432 MHz, through the boom, insulated: ${edition} as natively`, async () => {
      const page = await openPage(browser, pageFile);
      await chooseEdition(page, edition);
      await press(page, pass);
      const rows = await screenRows(page);
      assertScreenEndsTranscript(rows, nativeTranscript(edition, "2\n432\n4\n15\n30\n0\n"));
      assert.equal(await page.evaluate(() => window.kalmPage.finished()), true);
      if (edition === "kalmir") {
        assert.ok(rows.some((row) => row.includes("Диаметр вибратора")), rows.join("\n"));
      }
      await page.close();
    });
  }

  test("editing keys: Backspace, Left and Esc erase as natively", async () => {
    const page = await openPage(browser, pageFile);
    await press(page, ["2", "Enter", "43x", "Backspace", "2", "Enter", "9", "ArrowLeft", "4",
      "Enter", "777", "Escape", "15", "Enter"]);
    // In a pipe Left is not a key of its own: Backspace stands for it there.
    const transcript = nativeTranscript("kalmen", "2\n43x\x7f2\n9\x7f4\n777\x1b15\n");
    assertScreenEndsTranscript(await screenRows(page), transcript);
    await page.close();
  });

  test("pastes go on where the typing stood, and typing where a paste left off", async () => {
    const page = await openPage(browser, pageFile);
    await press(page, ["2", "Enter"]);
    // A beep (Ctrl+G) and thousands of refused answers in one event, then keys one by one, then
    // a paste that ends the program.
    await paste(page, "\x07\r".repeat(3000) + "432\r4\r");
    await press(page, ["15", "Enter", "3"]);
    await paste(page, "0\r0\r");
    assert.equal(await page.evaluate(() => window.kalmPage.finished()), true);
    const transcript = nativeTranscript("kalmen", "2\n" + "\x07\n".repeat(3000) + "432\n4\n15\n30\n0\n");
    assertScreenEndsTranscript(await screenRows(page), transcript);
    await page.close();
  });

  test("Cyrillic typed into KALMIR arrives as its code page 866 code", async () => {
    const page = await openPage(browser, pageFile);
    await chooseEdition(page, "kalmir");
    await press(page, ["2", "Enter", "жЖё", "Enter"]);
    const rows = await screenRows(page);
    assertScreenEndsTranscript(rows, nativeTranscript("kalmir", "2\nжЖё\n"));
    assert.ok(rows.some((row) => row.includes("? жЖё")), rows.join("\n"));
    await page.close();
  });

  test("Ctrl+C ends the program, the screen stays, Start again begins anew", async () => {
    const page = await openPage(browser, pageFile);
    await press(page, ["2", "Enter", "43", "Ctrl+C", "2", "Enter"]);
    assert.equal(await page.evaluate(() => window.kalmPage.finished()), true);
    // The keys after the break reach nothing; the end of a pipe's keys is the native break.
    assertScreenEndsTranscript(await screenRows(page), nativeTranscript("kalmen", "2\n43"));
    const status = await page.$eval("#status", (element) => element.textContent);
    assert.match(status, /ended/);
    await page.click("#restart");
    assert.equal(await page.evaluate(() => window.kalmPage.finished()), false);
    const rows = await screenRows(page);
    assert.deepEqual(rows.slice(0, 2).map((row) => row.trim()), ["", "PROGRAM  KALMEN"]);
    await page.close();
  });

  test("Tab leaves the terminal for the buttons: no keyboard trap", async () => {
    const page = await openPage(browser, pageFile);
    await press(page, ["2"]);
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "restart");
    await page.keyboard.press("Enter"); // Start again, from the keyboard
    const rows = await screenRows(page);
    assert.ok(!rows.some((row) => row.includes("WAY:")), rows.join("\n"));
    await page.close();
  });

  test("a fault report leaves the screen readable", async () => {
    const page = await openPage(browser, pageFile);
    await press(page, ["40000", "Enter"]);
    assert.equal(await page.evaluate(() => window.kalmPage.finished()), true);
    assertScreenEndsTranscript(await screenRows(page), nativeTranscript("kalmen", "40000\n"));
    await page.close();
  });
});

describe("the Calculator", () => {
  async function fill(page, values) {
    await page.click("#tab-calculator");
    for (const [name, value] of Object.entries(values)) {
      await page.click(`#in-${name}`, { clickCount: 3 });
      await page.keyboard.press("Backspace");
      await page.type(`#in-${name}`, value);
    }
    return page.evaluate(() => ({
      result: document.getElementById("result").textContent,
      hints: Object.fromEntries(["frequency", "element", "boom", "end", "gap"].map((name) => {
        const hint = document.getElementById(`hint-${name}`);
        return [name, { text: hint.textContent, outside: hint.classList.contains("outside") }];
      })),
    }));
  }

  const design = { frequency: "432", element: "4", boom: "15", end: "30" };

  test("432 MHz, insulated: the dialogue's bounds and result, in both editions", async () => {
    const page = await openPage(browser, pageFile);
    const english = await fill(page, design);
    assert.equal(english.result, "The element must be lengthened by 2.15 mm (0.66 %)");
    assert.equal(english.hints.element.text, "min 0.69 mm; max 16.67 mm");
    assert.equal(english.hints.boom.text, "min 4.94 mm; max 59.26 mm");
    assert.equal(english.hints.end.text, "min 2.03 mm");
    assert.ok(!Object.values(english.hints).some((hint) => hint.outside));
    await page.click('input[name=edition][value="1"]');
    const russian = await fill(page, {});
    assert.equal(russian.result, "Вибратор следует удлинить на 2.15 мм (0.66 %)");
    await page.close();
  });

  test("a value outside its interval is flagged beside it; a bad text is named", async () => {
    const page = await openPage(browser, pageFile);
    const outside = await fill(page, { ...design, boom: "100" });
    assert.equal(outside.hints.boom.outside, true);
    assert.match(outside.hints.boom.text, /outside the recommended interval/);
    assert.equal(outside.hints.element.outside, false);
    const transcript = nativeTranscript("kalmen", "2\n432\n4\n100\n2\n30\n");
    const nativeRow = transcript.find((row) => row.includes("LENGTHENED FOR"));
    const [, mm, percent] = nativeRow.match(/FOR:\s+([\d.]+) mm\s+\(\s*([\d.]+) %\)/);
    assert.equal(outside.result, `The element must be lengthened by ${mm} mm (${percent} %)`);
    const bad = await fill(page, { frequency: "4,32" });
    assert.equal(bad.result, "");
    assert.match(bad.hints.frequency.text, /«4,32» is not a number/);
    await page.close();
  });

  test("a number beyond the range, or 0 where it must be above, is refused beside its input", async () => {
    const page = await openPage(browser, pageFile);
    await fill(page, design);
    // [input, text, its hint's problem, the result line]
    const cases = [
      ["frequency", "1e39", "«1e39» is beyond the range of the programs' numbers", ""],
      ["frequency", "1e400", "«1e400» is beyond the range of the programs' numbers", ""],
      ["frequency", "-1E+400", "«-1E+400» is beyond the range of the programs' numbers", ""],
      ["frequency", "1e-400", "«1e-400» must be above 0", "Frequency: must be above 0"],
      ["element", "0", "«0» must be above 0", "Element diameter d: must be above 0"],
      ["end", "-2", "«-2» must be above 0", "Distance from the boom end A: must be above 0"],
      ["frequency", "1e4e5", "«1e4e5» is not a number as the programs read it (digits with a point, e.g. 4.5)", ""],
    ];
    for (const [input, text, problem, result] of cases) {
      const shown = await fill(page, { ...design, [input]: text });
      assert.ok(shown.hints[input].text.endsWith(problem), `${text}: ${shown.hints[input].text}`);
      assert.equal(shown.hints[input].outside, true, text);
      assert.equal(shown.result, result, text);
    }
    await page.click('input[name=way][value="1"]');
    const gap = await fill(page, { ...design, gap: "-1e-400" });
    assert.match(gap.result, /^The element must be lengthened by/, "-1e-400 is a gap of 0");
    const negative = await fill(page, { gap: "-3" });
    assert.match(negative.hints.gap.text, /«-3» must not be below 0$/);
    assert.equal(negative.result, "Gap between element and boom s: must not be below 0");
    await page.click('input[name=edition][value="1"]');
    const russian = await fill(page, { gap: "-3" });
    assert.equal(russian.result, "Зазор между вибратором и траверсой s: не может быть меньше 0");
    await page.close();
  });
});
