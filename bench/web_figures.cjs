// Figures of the browser build in Debian's Chromium, headless with software rendering:
// the size of what the page transfers before its first title frame and in all (compressed as a
// web server would send it), the time from navigation to the first title frame and where it
// goes, and a recorded whole fight replayed in the page with its frame times per attack around
// the heaviest moment, measured by the page itself. The visits measure the player's page and
// the game's own program; the replay runs the tests' program (the game with the probe of
// tests/web/web_probe.cpp, from PROBE, by default build/web/probe beside SITE), which prints
// the frame times.
//
//   NODE_PATH=build/web-test/node_modules node bench/web_figures.cjs SITE FIGHT_RECORDING [PROBE]
//
// (bench/frame_times --make-recording FILE records a whole fight.)
"use strict";
const path = require("path");
const zlib = require("zlib");
const fs = require("fs");
const { serve, launch, openPage } = require("../tests/web/browser.cjs");

const [site, fight, probe = site && path.join(site, "..", "probe")] = process.argv.slice(2);
if (!site || !fight) {
  console.error("usage: node bench/web_figures.cjs SITE FIGHT_RECORDING [PROBE]");
  process.exit(2);
}

// Bytes as sent plain and as a web server would send them compressed.
function sizes(names) {
  let plain = 0, gzip = 0, brotli = 0;
  for (const name of names) {
    const bytes = fs.readFileSync(path.join(site, name === "/" ? "index.html" : name));
    plain += bytes.length;
    gzip += zlib.gzipSync(bytes, { level: 9 }).length;
    brotli += zlib.brotliCompressSync(bytes).length;
  }
  const mb = (n) => (n / 1048576).toFixed(2);
  return `${names.length} files, ${mb(plain)} MB, ${mb(gzip)} MB gzip, ${mb(brotli)} MB brotli`;
}

(async () => {
  const server = await serve(site, { "/bench/": path.dirname(path.resolve(fight)), "/probe/": probe });
  const { browser, close } = await launch();

  // A visit at 1366 x 768 whose answer to the question the page gives itself, `delayMs` after
  // the question shows (a scripted click would come hundreds of milliseconds late here). The
  // page loads the game while the question waits, so the first title frame follows both the
  // answer and the loading; the marks the page and the program put on the browser's timeline
  // (kelvaro:NAME) tell them apart. What counts as fetched before the first title frame is
  // every request the page made before it (the browser's own record); music among it was
  // fetched while the question waited, which the start does not wait for.
  const musicNames = fs.readFileSync(path.join(site, "music.txt"), "utf8").split("\n")
    .filter((name) => name !== "").map((name) => `/${name}`);
  const visit = async (delayMs) => {
    server.sent.clear();
    const { page, waitForLine } = await openPage(browser);
    await page.setViewport({ width: 1366, height: 768 });
    await page.evaluateOnNewDocument((delay) => {
      new MutationObserver((changes, observer) => {
        const question = document.getElementById("question");
        if (question === null || question.hidden) return;
        observer.disconnect();
        setTimeout(() => document.getElementById("no").click(), delay);
      }).observe(document, { subtree: true, childList: true, attributes: true,
        attributeFilter: ["hidden"] });
    }, delayMs);
    await page.goto(server.url);
    const line = await waitForLine((text) => text.startsWith("kelvaro: first frame"));
    const ms = Number(line.match(/first frame (\d+) ms/)[1]);
    const marks = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType("mark")
      .filter((mark) => mark.name.startsWith("kelvaro:"))
      .map((mark) => [mark.name.slice("kelvaro:".length), mark.startTime])));
    const fetched = await page.evaluate((title) => [location.pathname].concat(
      performance.getEntriesByType("resource").filter((entry) => entry.startTime < title)
        .map((entry) => decodeURIComponent(new URL(entry.name).pathname))), ms);
    // The whole page: the music too, which follows the title.
    await page.waitForFunction((names) => names.every((name) =>
      performance.getEntriesByType("resource").some((entry) => entry.name.endsWith(name))),
    { timeout: 60000 }, musicNames);
    await page.close();
    return { ms, marks, fetched };
  };
  // Five visits answered as the question shows: the start's own time, nothing of the player's
  // in it. Three answered after 1.5 s of reading, as a player would: what the player then
  // waits for after answering.
  const visits = [];
  for (let run = 0; run < 5; ++run) visits.push(await visit(0));
  const readers = [];
  for (let run = 0; run < 3; ++run) readers.push(await visit(1500));
  const beforeTitle = visits[visits.length - 1].fetched;
  console.log(`before the first title frame: ${sizes(beforeTitle)}`);
  console.log(`of which the start waits for: ${sizes(beforeTitle.filter((name) => !musicNames.includes(name)))}`);
  console.log(`page: ${sizes([...server.sent.keys()])}`);
  // Each figure per visit in the order made (the first visit starts the browser's sound service
  // and caches), then their median.
  const figure = (what, of, list = visits) => {
    const values = list.map(of).map(Math.round);
    const sorted = [...values].sort((a, b) => a - b);
    console.log(`${what}: ${values.join(", ")} ms (median ${sorted[sorted.length >> 1]} ms)`);
  };
  figure("navigation to the first title frame, the question answered as it shows",
    (visit) => visit.ms);
  console.log("where it goes (ms after navigation):");
  figure("  page script runs", ({ marks }) => marks.page);
  figure("  question shown and answered", ({ marks }) => marks.answered);
  figure("  program compiled and its runtime up", ({ marks }) => marks.runtime);
  figure("  files in", ({ marks }) => marks.files);
  figure("  archive checked (the program started then)", ({ marks }) => marks.checked);
  figure("  loaded", ({ marks }) => marks.loaded);
  figure("  then to the first title frame (ms)", ({ marks }) => marks["first-frame"] - marks.loaded);
  figure("a player who answers after 1.5 s: from the answer to the first title frame",
    ({ marks }) => marks["first-frame"] - marks.answered, readers);

  const { page, lines, waitForLine } = await openPage(browser);
  await page.goto(`${server.url}?probe&replay=/bench/${encodeURIComponent(path.basename(fight))}&frametimes`);
  await waitForLine((text) => text === "kelvaro: replay ended", 900000);
  const table = lines.slice(lines.findIndex((text) => text.startsWith("attack")));
  console.log("frame times of the whole fight replayed in the page (update, draw and present):");
  for (const text of table) if (!text.startsWith("kelvaro:")) console.log(`  ${text}`);
  await page.close();
  await close();
  server.close();
})();
