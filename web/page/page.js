"use strict";
// The page: the program on an 80x25 xterm.js terminal, and the Calculator form, both on the
// WebAssembly module (createKalm). Nothing is fetched: everything is inlined into this file.
(function () {
  const texts = {
    0: {
      way: "Mounting way", way1: "beside the boom, with a gap s", way2: "through the boom, insulated",
      way3: "through the boom, bonded", frequency: "Frequency", element: "Element diameter d",
      boom: "Boom diameter D", end: "Distance from the boom end A",
      gap: "Gap between element and boom s", mhz: "MHz", mm: "mm", min: "min", max: "max",
      outside: "outside the recommended interval: a great error is possible",
      unreadable: "is not a number as the programs read it (digits with a point, e.g. 4.5)",
      tooLarge: "is beyond the range of the programs' numbers",
      aboveZero: "must be above 0", notBelowZero: "must not be below 0",
      result: "The element must be lengthened by", ended: "The program has ended: Start again runs it anew.",
      copied: "Transcript copied.", notCopied: "The transcript could not be copied.",
      dialogue: "Dialogue", calculator: "Calculator", restart: "Start again", copy: "Copy transcript",
      keys: "Enter ends an answer; Backspace or Left erases a character, Esc the whole answer; Ctrl+C ends the program.",
    },
    1: {
      way: "Способ крепления", way1: "оси не пересекаются, зазор s", way2: "сквозь траверсу, без контакта",
      way3: "сквозь траверсу, с хорошим контактом", frequency: "Частота", element: "Диаметр вибратора d",
      boom: "Диаметр траверсы D", end: "Удаление от конца траверсы A",
      gap: "Зазор между вибратором и траверсой s", mhz: "МГц", mm: "мм", min: "от", max: "до",
      outside: "вне рекомендуемого интервала: возможна большая ошибка",
      unreadable: "не число в записи программы (цифры с точкой, например 4.5)",
      tooLarge: "за пределами диапазона чисел программы",
      aboveZero: "должно быть больше 0", notBelowZero: "не может быть меньше 0",
      result: "Вибратор следует удлинить на", ended: "Программа завершена: «Начать заново» запустит её снова.",
      copied: "Протокол скопирован.", notCopied: "Протокол скопировать не удалось.",
      dialogue: "Диалог", calculator: "Калькулятор", restart: "Начать заново", copy: "Копировать протокол",
      keys: "Enter завершает ответ; Backspace или «влево» стирает символ, Esc весь ответ; Ctrl+C завершает программу.",
    },
  };
  const fields = ["frequency", "element", "boom", "end", "gap"];
  const $ = (id) => document.getElementById(id);
  const status = $("status");
  const encoder = new TextEncoder();
  let kalm = null;
  let edition = 0;

  const term = new Terminal({
    cols: 80, rows: 25, scrollback: 0, cursorBlink: true,
    fontFamily: "KalmMono, 'DejaVu Sans Mono', monospace", fontSize: 15,
    theme: { background: "#000000", foreground: "#d0d0d0" },
  });
  term.open($("terminal"));
  // Tab and Shift+Tab move the focus on through the page, so that the terminal is no trap for
  // a keyboard alone; the program does not get code 9 from the page.
  term.attachCustomKeyEventHandler((event) => event.key !== "Tab");

  // 80 columns across the width, 25 rows within the window's height: the font follows.
  function fitFont() {
    const box = $("terminal");
    const width = box.clientWidth - 8;
    // On a short window (a phone held sideways) the terminal may take the whole height, the
    // heading scrolled away; otherwise it fits below the heading.
    const short = window.innerHeight < 500;
    const height = window.innerHeight - (short ? 56 : box.getBoundingClientRect().top + 70);
    const byWidth = width / (80 * 0.6021);
    const byHeight = Math.max(height, 150) / (25 * 1.18);
    const size = Math.max(6, Math.floor(Math.min(byWidth, byHeight) * 10) / 10);
    if (term.options.fontSize !== size) {
      term.options.fontSize = size;
    }
  }
  window.addEventListener("resize", fitFont);

  function show(bytes) {
    if (bytes) {
      term.write(bytes);
    }
    if (kalm._kalm_session_finished()) {
      status.textContent = texts[edition].ended;
      $("restart").classList.add("offered");
    }
  }

  // A tap (or a click) on the terminal focuses it, so that a phone opens its keyboard.
  function focusTerminal() {
    term.focus();
    if (window.innerHeight < 500) {
      $("terminal").scrollIntoView({ block: "start" });
    }
  }

  function start() {
    term.reset();
    status.textContent = "";
    $("restart").classList.remove("offered");
    show(kalm.ccall("kalm_session_start", "string", ["number"], [edition]));
    term.focus();
    // When the first prompt stands in the terminal, on the page's clock (for the benchmark).
    term.write("", () => requestAnimationFrame(() => {
      window.kalmPage.promptShownMs = window.kalmPage.promptShownMs ?? performance.now();
    }));
  }

  function type(data) {
    const start = performance.now();
    // Ctrl+C is the break key: what comes before it is typed, what follows is not.
    const brk = data.indexOf("\x03");
    const typed = brk < 0 ? data : data.slice(0, brk);
    if (typed.length > 0) {
      const bytes = encoder.encode(typed);
      show(kalm.ccall("kalm_session_type", "string", ["array", "number"], [bytes, bytes.length]));
    }
    if (brk >= 0) {
      show(kalm.ccall("kalm_session_break", "string", [], []));
    }
    // What the last input event took the page, up to handing the bytes to the terminal.
    window.kalmPage.lastEventMs = performance.now() - start;
  }

  function rows() {
    const buffer = term.buffer.active;
    const out = [];
    for (let y = 0; y < 25; y++) {
      const line = buffer.getLine(buffer.viewportY + y);
      out.push(line ? line.translateToString(true) : "");
    }
    return out;
  }

  async function copyTranscript() {
    const text = rows().join("\n").replace(/\n+$/, "") + "\n";
    try {
      await navigator.clipboard.writeText(text);
      status.textContent = texts[edition].copied;
    } catch (error) {
      const area = document.createElement("textarea");
      area.value = text;
      document.body.appendChild(area);
      area.select();
      const done = document.execCommand("copy");
      area.remove();
      status.textContent = done ? texts[edition].copied : texts[edition].notCopied;
    }
  }

  function showView(name) {
    for (const view of ["dialogue", "calculator"]) {
      const selected = view === name;
      $("tab-" + view).setAttribute("aria-selected", String(selected));
      $("view-" + view).hidden = !selected;
    }
    if (name === "dialogue") {
      fitFont();
      term.focus();
    }
  }

  function way() {
    return Number(document.querySelector("input[name=way]:checked").value);
  }

  function calculate() {
    const t = texts[edition];
    $("field-gap").hidden = way() !== 1;
    const values = fields.map((name) => $("in-" + name).value.trim());
    const answer = JSON.parse(kalm.ccall("kalm_calculate", "string",
      ["number", "number", "string", "string", "string", "string", "string"],
      [edition, way(), ...values]));
    for (const name of fields) {
      const hint = $("hint-" + name);
      const interval = answer.intervals && answer.intervals[name];
      const bounds = [];
      if (interval && interval.lower !== null) bounds.push(t.min + " " + interval.lower + " " + t.mm);
      if (interval && interval.upper !== null) bounds.push(t.max + " " + interval.upper + " " + t.mm);
      const typed = $("in-" + name).value.trim();
      const input = answer.inputs[name];
      const unread = typed !== "" && input && !input.ok;
      const refused = typed !== "" && answer.refused && answer.refused.input === name;
      const outside = !unread && interval && interval.outside && typed !== "";
      const problem = unread ? "«" + typed + "» " + (input.overflow ? t.tooLarge : t.unreadable)
        : refused ? "«" + typed + "» " + t[answer.refused.rule]
        : outside ? t.outside : "";
      hint.textContent = [bounds.join("; "), problem].filter(Boolean).join(" — ");
      const flagged = Boolean(outside || unread || refused);
      hint.classList.toggle("outside", flagged);
      $("in-" + name).setAttribute("aria-invalid", String(flagged));
    }
    const result = $("result");
    const refused = answer.refused && $("in-" + answer.refused.input).value.trim() !== "";
    if (answer.result) {
      result.textContent = t.result + " " + answer.result.mm + " " + t.mm + " (" + answer.result.percent + " %)";
    } else if (refused) {
      // The input by its label: the result line may stand far from the field.
      result.textContent = t[answer.refused.input] + ": " + t[answer.refused.rule];
    } else {
      result.textContent = answer.error ? answer.error : "";
    }
  }

  function relabel() {
    const t = texts[edition];
    document.documentElement.lang = edition === 1 ? "ru" : "en";
    $("way-legend").textContent = t.way;
    for (const element of document.querySelectorAll("[data-text]")) {
      element.textContent = t[element.dataset.text];
    }
  }

  window.kalmPage = {
    rows, ready: false, finished: () => Boolean(kalm._kalm_session_finished()),
    // Resolves once the terminal has taken everything written to it so far.
    drained: () => new Promise((resolve) => term.write("", resolve)),
  };
  createKalm().then((module) => {
    kalm = module;
    term.onData(type);
    $("terminal").addEventListener("click", focusTerminal);
    $("restart").addEventListener("click", start);
    $("copy").addEventListener("click", copyTranscript);
    $("tab-dialogue").addEventListener("click", () => showView("dialogue"));
    $("tab-calculator").addEventListener("click", () => showView("calculator"));
    for (const radio of document.querySelectorAll("input[name=edition]")) {
      radio.addEventListener("change", () => {
        edition = Number(radio.value);
        relabel();
        start();
        calculate();
      });
    }
    $("calculator").addEventListener("input", calculate);
    fitFont();
    relabel();
    start();
    calculate();
    window.kalmPage.ready = true; // for the tests and for anyone who scripts the page

  });
})();
