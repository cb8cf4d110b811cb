// What the browser tests and the browser benchmark share: a static server for the web page on
// 127.0.0.1, Debian's Chromium started headless with a fresh profile, and a page whose console
// lines are collected.
"use strict";
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".txt": "text/plain; charset=utf-8",
};

// Serves `site` at / and each folder of `extra` at its key (e.g. {"/recordings/": dir}).
// Counts the bytes of every file it sends.
function serve(siteFolder, extraFolders = {}) {
  const site = path.resolve(siteFolder);
  const extra = Object.fromEntries(
    Object.entries(extraFolders).map(([prefix, folder]) => [prefix, path.resolve(folder)]));
  const sent = new Map();
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    let file = null;
    const name = decodeURIComponent(url.pathname);
    for (const [prefix, folder] of Object.entries(extra)) {
      if (name.startsWith(prefix)) file = path.join(folder, name.slice(prefix.length));
    }
    if (file === null) file = path.join(site, name === "/" ? "index.html" : name);
    // Nothing outside the served folders, whatever the address says.
    const root = [site, ...Object.values(extra)].find((folder) => file.startsWith(folder + path.sep));
    if (!root || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    const bytes = fs.readFileSync(file);
    sent.set(name, bytes.length);
    response.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-store" });
    response.end(bytes);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, sent, close: () => server.close() });
    });
  });
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "kelvaro-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    // KELVARO_CHROMIUM_LOG=1 shows what the browser itself prints, for a browser that dies.
    dumpio: process.env.KELVARO_CHROMIUM_LOG === "1",
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--window-size=800,600"],
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A page whose console lines are kept in `lines`; `waitForLine(test)` waits for one.
async function openPage(browser, downloads) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  const lines = [];
  const waiters = [];
  const errors = [];
  page.on("console", (message) => {
    const text = message.text();
    lines.push(text);
    for (const waiter of waiters.slice()) {
      if (waiter.test(text)) {
        waiters.splice(waiters.indexOf(waiter), 1);
        waiter.resolve(text);
      }
    }
  });
  page.on("pageerror", (error) => errors.push(error.message));
  if (downloads) {
    const session = await page.createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  }
  const waitForLine = (test, timeoutMs = 30000) => {
    const seen = lines.find((line) => test(line));
    if (seen !== undefined) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      // The timer goes once the line comes: a pending one would keep node running after the
      // caller is done (for as long as the longest wait allowed).
      const waiter = { test, resolve: (line) => { clearTimeout(timer); resolve(line); } };
      waiters.push(waiter);
      const timer = setTimeout(() => {
        if (waiters.includes(waiter)) {
          waiters.splice(waiters.indexOf(waiter), 1);
          reject(new Error(`no such console line within ${timeoutMs} ms; the page printed:\n` +
            lines.slice(-20).join("\n") + (errors.length ? `\npage errors: ${errors.join("; ")}` : "")));
        }
      }, timeoutMs);
    });
  };
  return { page, lines, errors, waitForLine };
}

// Waits until `file` exists with its final size (a download is written under another name first).
async function waitForFile(file, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  let lastSize = -1;
  while (Date.now() < end) {
    if (fs.existsSync(file)) {
      const size = fs.statSync(file).size;
      if (size > 0 && size === lastSize) return file;
      lastSize = size;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${path.basename(file)} was not downloaded`);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

module.exports = { serve, launch, openPage, waitForFile, sleep };
