// Figures of the browser build in Debian's Chromium, headless with software rendering:
// the size of what the page transfers before its first title frame and in all (compressed as a
// web server would send it), the time from navigation to the first title frame and where it
// goes, and a recorded whole fight replayed in the page with its frame times per attack around
// the heaviest moment, measured by the page itself.
//
//   NODE_PATH=build/web-test/node_modules node bench/web_figures.cjs SITE FIGHT_RECORDING
//
// (bench/frame_times --make-recording FILE records a whole fight.)
"use strict";
const path = require("path");
const zlib = require("zlib");
const fs = require("fs");
const { serve, launch, openPage } = require("../tests/web/browser.cjs");

const [site, fight] = process.argv.slice(2);
if (!site || !fight) {
  console.error("usage: node bench/web_figures.cjs SITE FIGHT_RECORDING");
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
  const server = await serve(site, { "/bench/": path.dirname(path.resolve(fight)) });
  const { browser, close } = await launch();

  // As a player at 1366 x 768 who answers the question as soon as it shows. The page loads the
  // game while the question waits, so the first title frame follows both the answer and the
  // loading; the marks the page and the program put on the browser's timeline (kelvaro:NAME)
  // tell them apart. What counts as fetched before the first title frame is every request the
  // page made before it (the browser's own record); music among it was fetched while the
  // question waited for its answer, which the start does not wait for.
  const visits = [];
  let beforeTitle = [];
  const musicNames = fs.readFileSync(path.join(site, "music.txt"), "utf8").split("\n")
    .filter((name) => name !== "").map((name) => `/${name}`);
  for (let run = 0; run < 5; ++run) {
    server.sent.clear();
    const { page, waitForLine } = await openPage(browser);
    await page.setViewport({ width: 1366, height: 768 });
    await page.goto(server.url);
    await page.waitForSelector("#question:not([hidden])");
    await page.click("#no");
    const line = await waitForLine((text) => text.startsWith("kelvaro: first frame"));
    const ms = Number(line.match(/first frame (\d+) ms/)[1]);
    const marks = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType("mark")
      .filter((mark) => mark.name.startsWith("kelvaro:"))
      .map((mark) => [mark.name.slice("kelvaro:".length), mark.startTime])));
    visits.push({ ms, marks });
    beforeTitle = await page.evaluate((title) => [location.pathname].concat(
      performance.getEntriesByType("resource").filter((entry) => entry.startTime < title)
        .map((entry) => decodeURIComponent(new URL(entry.name).pathname))), ms);
    // The whole page: the music too, which follows the title.
    await page.waitForFunction((names) => names.every((name) =>
      performance.getEntriesByType("resource").some((entry) => entry.name.endsWith(name))),
    { timeout: 60000 }, musicNames);
    await page.close();
  }
  console.log(`before the first title frame: ${sizes(beforeTitle)}`);
  console.log(`of which the start waits for: ${sizes(beforeTitle.filter((name) => !musicNames.includes(name)))}`);
  console.log(`page: ${sizes([...server.sent.keys()])}`);
  // Each figure per visit in the order made (the first visit starts the browser's sound service
  // and caches), then their median.
  const figure = (what, of) => {
    const values = visits.map(of).map(Math.round);
    const sorted = [...values].sort((a, b) => a - b);
    console.log(`${what}: ${values.join(", ")} ms (median ${sorted[sorted.length >> 1]} ms)`);
  };
  figure("navigation to the first title frame", (visit) => visit.ms);
  figure("  of which the scripted player's, question shown to answered",
    ({ marks }) => marks.answered - marks.question);
  // From the answer, or from the end of loading when the answer came first, to the first frame.
  const afterBoth = ({ marks }) => marks["first-frame"] - Math.max(marks.answered, marks.loaded);
  figure("the page's own time: the first title frame had the answer come as the question showed",
    (visit) => visit.marks.loaded + afterBoth(visit));
  console.log("where the page's own time goes (ms after navigation):");
  figure("  page script runs", ({ marks }) => marks.page);
  figure("  question shown", ({ marks }) => marks.question);
  figure("  program compiled and its runtime up", ({ marks }) => marks.runtime);
  figure("  files in", ({ marks }) => marks.files);
  figure("  archive checked (the program started then)", ({ marks }) => marks.checked);
  figure("  loaded, waiting for the answer", ({ marks }) => marks.loaded);
  figure("  then from the answer to the first title frame (ms)", afterBoth);

  const { page, lines, waitForLine } = await openPage(browser);
  await page.goto(`${server.url}?replay=/bench/${encodeURIComponent(path.basename(fight))}&frametimes`);
  await waitForLine((text) => text === "kelvaro: replay ended", 900000);
  const table = lines.slice(lines.findIndex((text) => text.startsWith("attack")));
  console.log("frame times of the whole fight replayed in the page (update, draw and present):");
  for (const text of table) if (!text.startsWith("kelvaro:")) console.log(`  ${text}`);
  await page.close();
  await close();
  server.close();
})();
