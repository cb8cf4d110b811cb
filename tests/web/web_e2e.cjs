// The browser build in Debian's Chromium, headless, as a player and as the replay checker use it:
//  1. a session: the page loads, the full-screen question is answered No, the title shows,
//     the options screen writes the settings into the page's memory, Shift starts the fight,
//     the arrows move the player, P downloads screenshots whose frames
//     match the layout (tests/window/e2e_check.py, as for the desktop), Escape opens the pause
//     menu, its third line leads back to the title; the page losing the focus pauses play; a
//     gamepad's Start and south buttons pause and confirm;
//  2. every kept recording replayed in the page prints the same state digests as the desktop's
//     headless replay of the same file;
//  3. screenshots of the page after chosen updates of a replay are compared pixel by pixel with
//     the desktop's SDL backend's screenshots of the same updates;
//  4. the full-screen question keeps the keyboard (Tab goes between its buttons only, then the
//     game's canvas keeps it), and the line under the game names the player's controls; the game
//     loads while the question waits, updating nothing and hearing none of its keys, with only
//     the loading and title pictures read, and reads the other pictures and decodes its effects
//     meanwhile; nothing is read by a pass in a game (replays too);
//  5. the title shows before the music has arrived, each track starts when it arrives, where it
//     would have been had it been there all along, and a track that never comes stops nothing;
//  6. the player's page (no query) loads the game's own program, which has no probe, and the
//     site holds no probe.
//
// Parts 1 to 5 read the game through the probe (tests/web/web_probe.cpp): the page loads that
// program, from the folder PROBE served at probe/, for its query word "probe".
//
// usage: node web_e2e.cjs SITE PROBE RUN_FOLDER ASSET_FOLDER RECORDINGS DESKTOP_FRAMES WORK
// (KELVARO_WEB_PARTS=session,replays,frames,question,music,player chooses the parts; all by
// default)
"use strict";
const assert = require("assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const { serve, launch, openPage, waitForFile, sleep } = require("./browser.cjs");

const [site, probe, runFolder, assetFolder, recordings, desktopFrames, work] =
  process.argv.slice(2);
const here = __dirname;
// A fresh folder each run: the page numbers its downloads from 1 and must find no old ones.
fs.rmSync(work, { recursive: true, force: true });

// The page with the tests' program, and `query` ("&replay=...") after the word that asks for it.
const probed = (server, query = "") => `${server.url}?probe${query}`;

async function state(page) {
  const text = await page.evaluate(() => Module.UTF8ToString(Module._KelvaroPageState()));
  const [, scene, x, y, updates, watching] =
    text.match(/scene (\d+) player (\S+) (\S+) updates (\d+) watching (\d)/);
  return {
    scene: Number(scene), x: Number(x), y: Number(y), updates: Number(updates),
    watching: watching === "1",
  };
}

// What waits to be read after loading, as the page's tests read it:
// { pictures, effects, decoded, inPlay }: pictures and effects waiting, effects decoded, and
// pictures and effects read by a pass in a game.
async function waiting(page) {
  const text = await page.evaluate(() => Module.UTF8ToString(Module._KelvaroPageWaiting()));
  const [, pictures, effects, decoded, inPlay] = text.match(
    /pictures-waiting (\d+) effects-waiting (\d+) effects-decoded (\d+) in-play (\d+)/);
  return { pictures: Number(pictures), effects: Number(effects), decoded: Number(decoded),
    inPlay: Number(inPlay) };
}

async function waitForState(page, test, what, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await state(page);
    if (test(last)) return last;
    await sleep(50);
  }
  throw new Error(`${what}; the game is at ${JSON.stringify(last)}`);
}

// Waits until the game has run `count` more updates.
async function updatesPass(page, count) {
  const from = (await state(page)).updates;
  await waitForState(page, (s) => s.updates >= from + count, "the game stopped updating", 60000);
}

// A key held until the game has polled it on a few updates, then released until it has seen
// the release: no press falls between two updates, however slow the machine.
async function press(page, key) {
  await page.keyboard.down(key);
  await updatesPass(page, 3);
  await page.keyboard.up(key);
  await updatesPass(page, 3);
}

async function session(browser, server) {
  const downloads = path.join(work, "downloads");
  fs.mkdirSync(downloads, { recursive: true });
  const { page, lines, waitForLine } = await openPage(browser, downloads);
  await page.goto(probed(server));
  await page.waitForSelector("#question:not([hidden])");
  await page.click("#no");
  await waitForLine((line) => line.startsWith("kelvaro: first frame"));
  const title = await page.title();
  assert.match(title, /Kelvaro.*Omrisel.*Ver 1\.00/, `the page's title is "${title}"`);
  await sleep(1000);
  let shot = 0;
  const screenshot = async (what) => {
    shot += 1;
    await press(page, "KeyP");
    const name = `zelvor${String(shot).padStart(3, "0")}.bmp`;
    await waitForFile(path.join(downloads, name)).catch(() => {
      throw new Error(`P ${what} offered no download ${name}; the page printed:\n` +
        lines.slice(-10).join("\n"));
    });
    return path.join(downloads, name);
  };

  const titleShot = await screenshot("at the title");
  assert.equal((await state(page)).scene, 0, "the game is not at the title");
  // The options screen writes the player's settings into the page's file system, kept for the
  // visit: O opens it at the title on its first line in a page, the picture (the lines of the
  // window's choices are not shown there), Right makes it sharp, Escape leaves.
  await press(page, "KeyO");
  await press(page, "ArrowRight");
  await press(page, "Escape");
  const settingsFile = "/home/web_user/.config/kelvaro/settings.ini";
  let settings = null;
  for (let tries = 0; tries < 50 && settings === null; ++tries) {
    settings = await page.evaluate((file) => {
      try { return Module.FS.readFile(file, { encoding: "utf8" }); } catch (error) { return null; }
    }, settingsFile);
    if (settings === null) await sleep(100);
  }
  assert.ok(settings !== null, `leaving the options screen wrote no ${settingsFile}`);
  assert.match(settings, /^picture = sharp$/m, `the settings file lacks the choice:\n${settings}`);
  assert.equal((await state(page)).scene, 0, "leaving the options screen did not return to the title");
  await press(page, "ShiftLeft");
  const started = await waitForState(page, (s) => s.scene === 11, "Shift did not start the fight");
  const ready = await waiting(page);
  assert.ok(ready.pictures === 0 && ready.effects === 0 && ready.decoded > 0 && ready.inPlay === 0,
    `the pictures and effects were not all read before play: ${JSON.stringify(ready)}`);
  await page.keyboard.down("ArrowUp");
  await updatesPass(page, 120);
  const up = await state(page);
  assert.ok(up.y < started.y - 50, `Up moved the player from y ${started.y} to ${up.y} only`);
  await page.keyboard.down("ArrowLeft");
  await page.keyboard.down("ShiftLeft");
  await updatesPass(page, 120);
  const left = await state(page);
  assert.ok(left.x < up.x - 30, `Left moved the player from x ${up.x} to ${left.x} only`);
  await page.keyboard.up("ArrowLeft");
  await page.keyboard.down("ArrowRight");
  await updatesPass(page, 120);
  await page.keyboard.up("ArrowRight");
  await page.keyboard.up("ArrowUp");
  await page.keyboard.up("ShiftLeft");
  const right = await state(page);
  assert.ok(right.x > left.x + 30, `Right moved the player from x ${left.x} to ${right.x} only`);
  await updatesPass(page, 30);
  const playShot = await screenshot("in play");
  await press(page, "Escape");
  await waitForState(page, (s) => s.scene === 18, "Escape did not open the pause menu");
  await sleep(300);
  const pauseShot = await screenshot("in the pause menu");
  // The third line leads back to the title: down twice, then confirm.
  await press(page, "ArrowDown");
  await press(page, "ArrowDown");
  await press(page, "ShiftLeft");
  await waitForState(page, (s) => s.scene === 0, "the pause menu's third line did not lead to the title");
  await sleep(500);
  const backShot = await screenshot("back at the title");
  execFileSync("python3", [path.join(here, "..", "window", "e2e_check.py"), titleShot, playShot,
    pauseShot, backShot, path.join(assetFolder, "title.tga"),
    path.join(assetFolder, "background_frame.tga")], { stdio: "inherit" });

  // The fight just given up is kept for the visit: R opens the list of kept runs, Shift watches
  // it and, held on, runs it fast to its end; the list returns, and Escape leads to the title.
  await press(page, "KeyR");
  await waitForState(page, (s) => s.scene === 32 && !s.watching, "R did not open the replay list");
  await page.keyboard.down("ShiftLeft");
  await waitForState(page, (s) => s.watching, "Shift did not watch the kept run");
  await waitForState(page, (s) => s.scene === 32 && !s.watching,
    "the watched run did not end back at the list", 30000);
  await sleep(300);
  await page.keyboard.up("ShiftLeft");
  assert.ok(!(await state(page)).watching, "Shift held through the end watched the run again");
  await press(page, "Escape");
  await waitForState(page, (s) => s.scene === 0, "Escape did not leave the replay list");

  // Leaving the page in play pauses the game; at the title nothing happens.
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  await sleep(300);
  assert.equal((await state(page)).scene, 0, "losing the focus at the title changed the scene");
  await press(page, "ShiftLeft");
  await waitForState(page, (s) => s.scene === 11, "Shift did not start the second fight");
  await sleep(500);
  await page.evaluate(() => window.dispatchEvent(new Event("blur")));
  await waitForState(page, (s) => s.scene === 18, "losing the focus in play did not pause");

  // A gamepad with the browser's standard layout: Start pauses and resumes, the south button
  // confirms the pause menu's first line (back to the game).
  await page.evaluate(() => {
    window.testPadButtons = new Set();
    navigator.getGamepads = () => [{
      connected: true, index: 0, id: "test pad", mapping: "standard", timestamp: performance.now(),
      axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, (_, k) => ({
        pressed: window.testPadButtons.has(k), value: window.testPadButtons.has(k) ? 1 : 0 })),
    }];
  });
  const padPress = async (button) => {
    await page.evaluate((k) => window.testPadButtons.add(k), button);
    await updatesPass(page, 3);
    await page.evaluate((k) => window.testPadButtons.delete(k), button);
    await updatesPass(page, 3);
  };
  const south = 0, start = 9;
  await padPress(start);
  await waitForState(page, (s) => s.scene === 11, "the pad's Start did not resume the game");
  await padPress(start);
  await waitForState(page, (s) => s.scene === 18, "the pad's Start did not pause the game");
  await padPress(south);
  await waitForState(page, (s) => s.scene === 11, "the pad's south button did not confirm");
  await page.close();
  console.log("session: title, options, start, moves, screenshots, pause, back to the title, " +
    "the kept run watched, pause on leaving, gamepad: ok");
}

// The page's replay of a recording at full speed: its digest lines.
async function replayInPage(browser, server, recordingUrl, extra = "") {
  const { page, lines, waitForLine } = await openPage(browser, path.join(work, "downloads"));
  await page.goto(probed(server, `&replay=${encodeURIComponent(recordingUrl)}&fast${extra}`));
  await waitForLine((line) => line === "kelvaro: replay ended", 300000);
  // At full speed a replay's game begins within its first animation frames: its pictures and
  // effects were read before that game's first update all the same.
  assert.equal((await waiting(page)).inPlay, 0,
    `${recordingUrl}: pictures or effects were read in play`);
  await page.close();
  return lines.filter((line) => /^(end )?update \d+ digest [0-9a-f]+$/.test(line));
}

async function replays(browser, server) {
  const files = fs.readdirSync(recordings).filter((name) => name.endsWith(".rec")).sort();
  assert.ok(files.length > 0, "no recordings to replay");
  for (const name of files) {
    const desktop = execFileSync(path.join(runFolder, "kelvaro"),
      ["--replay", path.join(recordings, name), "--headless"], { encoding: "utf8" })
      .split("\n").filter((line) => /digest/.test(line));
    const web = await replayInPage(browser, server, `/recordings/${name}`);
    assert.ok(desktop.length > 1, `the desktop printed no digests for ${name}`);
    assert.deepEqual(web, desktop, `${name}: the page's digests differ from the desktop's`);
    console.log(`replay ${name}: ${web.length} digests, the same as the desktop's (${web[web.length - 1]})`);
  }
}

function readBmp(file) {
  const data = fs.readFileSync(file);
  const offset = data.readUInt32LE(10);
  const width = data.readInt32LE(18);
  const rawHeight = data.readInt32LE(22);
  const bits = data.readUInt16LE(28);
  assert.equal(bits, 24, `${file}: ${bits} bits`);
  const height = Math.abs(rawHeight);
  const stride = (width * 3 + 3) & ~3;
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const row = rawHeight < 0 ? y : height - 1 - y;
    for (let x = 0; x < width; ++x) {
      const at = offset + row * stride + x * 3;
      rgb[(y * width + x) * 3] = data[at + 2];
      rgb[(y * width + x) * 3 + 1] = data[at + 1];
      rgb[(y * width + x) * 3 + 2] = data[at];
    }
  }
  return { width, height, rgb };
}

// The title, play with bullets, a death, and the pause menu with its Japanese lines.
const FRAMES = [
  { recording: "death_and_continue.rec", updates: [60, 300, 600, 900] },
  { recording: "pause_and_restart.rec", updates: [430] },
];

// The frame-rate counter's two digits show how fast each machine replayed, not what it drew.
const insideFrameRate = (x, y) => x >= 566 && x < 594 && y >= 436 && y < 452;

function comparePictures(web, desktop) {
  assert.equal(web.width, 640);
  assert.equal(web.height, 480);
  let same = 0, largest = 0, compared = 0;
  for (let i = 0; i < web.width * web.height; ++i) {
    if (insideFrameRate(i % web.width, Math.floor(i / web.width))) continue;
    compared += 1;
    let difference = 0;
    for (let c = 0; c < 3; ++c) {
      difference = Math.max(difference, Math.abs(web.rgb[i * 3 + c] - desktop.rgb[i * 3 + c]));
    }
    if (difference === 0) same += 1;
    largest = Math.max(largest, difference);
  }
  return { share: same / compared, largest };
}

async function frames(browser, server) {
  let worst = 1, largestOfAll = 0;
  for (const { recording, updates } of FRAMES) {
    const desktopFolder = path.join(work, "desktop-frames", recording);
    fs.mkdirSync(desktopFolder, { recursive: true });
    execFileSync(desktopFrames, [path.join(recordings, recording), desktopFolder, updates.join(",")],
      { cwd: runFolder, stdio: "inherit" });
    await replayInPage(browser, server, `/recordings/${recording}`, `&shots=${updates.join(",")}`);
    for (const update of updates) {
      const name = `update${String(update).padStart(6, "0")}.bmp`;
      // Kept beside the desktop's for a look when they differ.
      const webFolder = path.join(work, "web-frames", recording);
      fs.mkdirSync(webFolder, { recursive: true });
      fs.renameSync(await waitForFile(path.join(work, "downloads", name)), path.join(webFolder, name));
      const web = readBmp(path.join(webFolder, name));
      const { share, largest } = comparePictures(web, readBmp(path.join(desktopFolder, name)));
      worst = Math.min(worst, share);
      largestOfAll = Math.max(largestOfAll, largest);
      console.log(`${recording} after update ${update}: ${(share * 100).toFixed(3)}% of the ` +
        `pixels the same as the desktop's, largest difference ${largest}`);
    }
  }
  // Both draw with the same code into the same canvas: the pictures, sprites, blends and the
  // Latin text come out identical. The Japanese menu lines differ by one level in a handful of
  // edge pixels, with the uncut font as well (SDL_ttf has SSE2 glyph code on the desktop, plain
  // code in the browser).
  assert.ok(worst >= 0.9999 && largestOfAll <= 2, "the page's frames differ from the desktop's");
}

// The element that has the keyboard: its id, or its tag.
const focused = (page) =>
  page.evaluate(() => document.activeElement.id || document.activeElement.tagName);

async function question(browser, server) {
  const { page, lines, waitForLine } = await openPage(browser);
  await page.goto(probed(server));
  await page.waitForSelector("#question:not([hidden])");
  // Until the game runs the page names no keys: the line below comes from the game alone.
  assert.equal(await page.$eval("#controls", (e) => e.textContent), "",
    "the page named keys before the game ran");
  assert.equal(await focused(page), "yes", "the question does not have the keyboard");
  const walk = [["Tab", "no"], ["Tab", "yes"], ["Tab", "no"], ["Shift+Tab", "yes"],
    ["Shift+Tab", "no"]];
  for (const [keys, expected] of walk) {
    if (keys === "Shift+Tab") await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    if (keys === "Shift+Tab") await page.keyboard.up("Shift");
    assert.equal(await focused(page), expected, `${keys} left the question's buttons`);
  }
  // Behind the question the game has loaded and waits for the answer, its title prepared
  // unseen and its other pictures and effects read meanwhile, its updates not begun.
  await page.waitForFunction(() =>
    performance.getEntriesByType("mark").some((mark) => mark.name === "kelvaro:loaded"),
  { timeout: 30000 });
  const loaded = await waiting(page);
  const end = Date.now() + 10000;
  let read = loaded;
  while (read.pictures + read.effects > 0 && Date.now() < end) {
    await sleep(50);
    read = await waiting(page);
  }
  assert.deepEqual(read, { pictures: 0, effects: 0, decoded: loaded.effects + loaded.decoded,
    inPlay: 0 }, "the pictures and effects were not read while the question waited");
  assert.ok(await page.evaluate(() => performance.getEntriesByType("mark")
    .some((mark) => mark.name === "kelvaro:title-prepared")),
  "the title was not prepared while the question waited");
  // The menus' Mincho is no part of the start: asked for once the game had loaded, and handed
  // to it as it came.
  await waitForLine((line) => line === "kelvaro: font fonts/kelvaro-menu-mincho.ttf arrived");
  const fontAsked = await page.evaluate(() => {
    const loaded = performance.getEntriesByName("kelvaro:loaded")[0].startTime;
    const font = performance.getEntriesByType("resource")
      .filter((entry) => entry.name.endsWith("/fonts/kelvaro-menu-mincho.ttf"));
    return font.length === 1 && font[0].startTime >= loaded;
  });
  assert.ok(fontAsked, "the menus' Mincho was fetched before the game had loaded");
  assert.equal(await page.$eval("#question", (e) => e.hidden), false, "the question went away");
  assert.equal((await state(page)).updates, 0, "the game updated before the answer");
  assert.ok(!lines.some((line) => line.startsWith("kelvaro: first frame")),
    "the title showed before the answer");
  // Enter answers the button in focus: No, here. Shift, held through the answer, never reached
  // the game: a fresh press of it would start a game from the title.
  await page.keyboard.down("ShiftLeft");
  await page.keyboard.press("Enter");
  await waitForLine((line) => line.startsWith("kelvaro: first frame"));
  await updatesPass(page, 10);
  assert.equal((await state(page)).scene, 0, "Shift held through the answer started a game");
  await page.keyboard.up("ShiftLeft");
  assert.equal(await page.evaluate(() => document.fullscreenElement), null,
    "Enter on No started full screen");
  for (const keys of ["Tab", "Tab", "Shift+Tab"]) {
    if (keys === "Shift+Tab") await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    if (keys === "Shift+Tab") await page.keyboard.up("Shift");
    assert.equal(await focused(page), "canvas", `${keys} took the keyboard from the game`);
  }

  // The game's own line of controls, from the bindings: every key, O and F11 included.
  const controls = () => page.$eval("#controls", (e) => e.textContent);
  const keysLine = "Arrows: move · Shift: focus, start, confirm · Esc: pause, back · " +
    "P: screenshot · O: options · F11: full screen";
  assert.equal(await controls(), keysLine);
  // A pad in hand: the line names its buttons; a key again: the keys.
  await page.evaluate(() => {
    window.testPadButtons = new Set();
    navigator.getGamepads = () => [{
      connected: true, index: 0, id: "test pad", mapping: "standard", timestamp: performance.now(),
      axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, (_, k) => ({
        pressed: window.testPadButtons.has(k), value: window.testPadButtons.has(k) ? 1 : 0 })),
    }];
  });
  await page.evaluate(() => window.testPadButtons.add(13));  // the pad's cross, down
  await updatesPass(page, 3);
  await page.evaluate(() => window.testPadButtons.delete(13));
  await updatesPass(page, 3);
  const padLine = await controls();
  assert.notEqual(padLine, keysLine, "the line did not follow the pad");
  assert.ok(!padLine.includes("Shift") && padLine.includes("F11: full screen"),
    `the pad's line is "${padLine}"`);
  await press(page, "ArrowDown");
  assert.equal(await controls(), keysLine, "the line did not come back to the keys");
  await page.close();
  console.log(`question: Tab stays on Yes and No, then on the game; controls "${keysLine}", ` +
    `with a pad "${padLine}": ok`);
}

// The music as the game plays it: { what: "none" | "waiting" | "playing", name, at, mixed }
// (where in the track, and seconds of sound the mixer has put out since the game started).
async function music(page) {
  const text = await page.evaluate(() => Module.UTF8ToString(Module._KelvaroPageMusic()));
  const [what, name, ...numbers] = text.split(" ");
  const [at, mixed] = what === "playing" ? numbers : [NaN, numbers[0]];
  return { what, name, at: Number(at), mixed: Number(mixed), text };
}

async function waitForMusic(page, test, what) {
  const end = Date.now() + 30000;
  let last = null;
  while (Date.now() < end) {
    last = await music(page);
    if (test(last)) return last;
    await sleep(50);
  }
  throw new Error(`${what}; the music is "${last.text}"`);
}

// A visit whose music requests wait until the test lets each one through (or fails it).
async function openHeldPage(browser) {
  const visit = await openPage(browser);
  const held = new Map();
  const asked = [];
  await visit.page.setRequestInterception(true);
  visit.page.on("request", (request) => {
    const name = path.basename(new URL(request.url()).pathname);
    if (!name.endsWith(".ogg")) return request.continue();
    asked.push(name);
    held.set(name, request);
  });
  const heldRequest = async (name) => {
    const end = Date.now() + 30000;
    while (!held.has(name)) {
      if (Date.now() > end) throw new Error(`the page never asked for ${name} (asked: ${asked})`);
      await sleep(50);
    }
    const request = held.get(name);
    held.delete(name);
    return request;
  };
  return { ...visit, asked, heldRequest };
}

// The track starts where it would be had it been there when the game started it: the game
// started it between the mixer's clock readings `from` and `to`, so at the mixer's clock
// `playing.mixed` it is that much later into the track (a buffer of slack).
function assertWhereItWouldBe(playing, from, to, what) {
  const slack = 0.05;
  assert.ok(playing.at >= playing.mixed - to - slack && playing.at <= playing.mixed - from + slack,
    `${what} plays at ${playing.at} s with the mixer at ${playing.mixed} s; it was started ` +
    `between ${from} s and ${to} s`);
}

async function musicFollows(browser, server) {
  const { page, lines, asked, heldRequest, waitForLine } = await openHeldPage(browser);
  await page.goto(probed(server));
  await page.waitForSelector("#question:not([hidden])");
  await page.click("#no");
  await waitForLine((line) => line.startsWith("kelvaro: first frame"));
  const title = await heldRequest("title.ogg");
  // The title runs while its music is still on the way: the game waits for nothing.
  await waitForState(page, (s) => s.scene === 0, "the title did not show");
  await updatesPass(page, 30);
  const waiting = await music(page);
  assert.equal(waiting.text.replace(/ [\d.]+$/, ""), "waiting title.ogg");
  assert.deepEqual(asked, ["title.ogg"], "the page fetched the stage's music before the title's");
  await title.continue();
  await waitForLine((line) => line === "kelvaro: music title.ogg arrived");
  const titleMusic = await waitForMusic(page, (m) => m.what === "playing", "the title's music did not start");
  assert.equal(titleMusic.name, "title.ogg");
  assertWhereItWouldBe(titleMusic, 0, waiting.mixed, "the title's music");

  // The stage's music, late: the fight starts at once and its music joins where it would be.
  const stage = await heldRequest("bgm.ogg");
  const beforeStart = (await music(page)).mixed;
  await press(page, "ShiftLeft");
  await waitForState(page, (s) => s.scene === 11, "Shift did not start the fight");
  const stageWaiting = await waitForMusic(page, (m) => m.what === "waiting", "the stage's music was not asked for");
  assert.equal(stageWaiting.name, "bgm.ogg");
  await updatesPass(page, 120);
  const beforeArrival = await music(page);
  assert.equal(beforeArrival.what, "waiting", "the stage's music stopped waiting by itself");
  // The sound has been let out since the first key: the clock the music follows runs.
  assert.ok(beforeArrival.mixed > stageWaiting.mixed, `the mixer stood at ${beforeArrival.mixed} s`);
  await stage.continue();
  await waitForLine((line) => line === "kelvaro: music bgm.ogg arrived");
  const stageMusic = await waitForMusic(page, (m) => m.what === "playing", "the stage's music did not start");
  assert.equal(stageMusic.name, "bgm.ogg");
  assertWhereItWouldBe(stageMusic, beforeStart, stageWaiting.mixed, "the stage's music");
  assert.ok(stageMusic.at >= beforeArrival.mixed - stageWaiting.mixed,
    `the stage's music started at ${stageMusic.at} s, not where it would be`);
  await page.close();
  console.log(`music: the title before its music; title.ogg at ${titleMusic.at.toFixed(2)} s, ` +
    `bgm.ogg at ${stageMusic.at.toFixed(2)} s on arrival: ok`);

  // A track that never comes: the title plays on silently and the fight starts with its music.
  const second = await openHeldPage(browser);
  await second.page.goto(probed(server));
  await second.page.waitForSelector("#question:not([hidden])");
  await second.page.click("#no");
  await (await second.heldRequest("title.ogg")).respond({ status: 404, body: "" });
  await second.waitForLine((line) => line.startsWith("kelvaro: the music title.ogg could not be loaded"));
  await (await second.heldRequest("bgm.ogg")).continue();
  await second.waitForLine((line) => line === "kelvaro: music bgm.ogg arrived");
  await updatesPass(second.page, 30);
  assert.equal((await state(second.page)).scene, 0, "the title did not play on without its music");
  await press(second.page, "ShiftLeft");
  await waitForState(second.page, (s) => s.scene === 11, "Shift did not start the fight");
  const after = await waitForMusic(second.page, (m) => m.what === "playing", "the stage's music did not play");
  assert.equal(after.name, "bgm.ogg");
  await second.page.close();
  assert.ok(!lines.some((line) => /could not|cannot/.test(line)), "the first visit complained");
  console.log("music: a track that never comes stops nothing: ok");
}

// The page as a player opens it: the game's own program, the probe neither loaded nor in the site.
async function player(browser, server) {
  const { page, waitForLine } = await openPage(browser);
  const asked = [];
  page.on("request", (request) => asked.push(new URL(request.url()).pathname));
  await page.goto(server.url);
  await page.waitForSelector("#question:not([hidden])");
  await page.click("#no");
  await waitForLine((line) => line.startsWith("kelvaro: first frame"));
  const programs = [...new Set(asked.filter((name) => /\.(js|wasm)$/.test(name)))].sort();
  assert.deepEqual(programs, ["/kelvaro.js", "/kelvaro.wasm", "/page.js"],
    "the player's page loaded other programs");
  const probes = await page.evaluate(() => ["_KelvaroPageState", "_KelvaroPageWaiting",
    "_KelvaroPageMusic"].filter((name) => name in Module));
  assert.deepEqual(probes, [], "the game's own program has the tests' probes");
  await page.close();
  const files = (folder) => fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? files(path.join(folder, entry.name)) : [path.join(folder, entry.name)]);
  const inSite = files(site).filter((name) => /probe/i.test(path.relative(site, name)));
  assert.deepEqual(inSite, [], "the site holds the tests' program");
  assert.ok(fs.existsSync(path.join(probe, "kelvaro_probe.wasm")), `no probe in ${probe}`);
  // The site served alone, as tools/web.sh serves it: the tests' words find no program there.
  const alone = await serve(site);
  const visit = await openPage(browser);
  await visit.page.goto(`${alone.url}?probe`);
  await visit.page.waitForFunction(() => document.getElementById("status").textContent
    .includes("tests' program"), { timeout: 30000 });
  await visit.page.close();
  alone.close();
  console.log(`player: the page loads ${programs.join(", ")} and no probe: ok`);
}

(async () => {
  fs.mkdirSync(work, { recursive: true });
  const server = await serve(site, { "/recordings/": recordings, "/probe/": probe });
  const { browser, close } = await launch();
  let failed = false;
  // KELVARO_WEB_PARTS=frames (for instance) runs only the named parts.
  const wanted =
    (process.env.KELVARO_WEB_PARTS || "session,replays,frames,question,music,player").split(",");
  const parts = [["session", session], ["replays", replays], ["frames", frames],
    ["question", question], ["music", musicFollows], ["player", player]];
  for (const [name, part] of parts) {
    if (!wanted.includes(name)) continue;
    try {
      await part(browser, server);
    } catch (error) {
      failed = true;
      console.log(`FAIL: ${name}: ${error.message}`);
    }
  }
  await close();
  server.close();
  process.exit(failed ? 1 : 0);
})();
