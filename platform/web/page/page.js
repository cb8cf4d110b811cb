// The page around the game: fetches its files, asks the full-screen question, starts the
// program as soon as what it needs is in (the music follows while it runs), shows its frames
// letterboxed in the page, and gives it what a page has to give: sound after the first
// gesture, the focus, downloads.
//
// Address options: ?replay=URL plays a recorded run back and prints its state digests to the
// console; with it, &fast replays at full speed.
//
// For the browser tests and figures only: ?probe loads their program (the game with the probe
// of tests/web/web_probe.cpp, which the tests read the game's state through) from probe/ in
// place of the game's; the site the players get has no such folder. &shots=300,900 (with a
// replay: screenshots after those updates) and &frametimes (with a replay: frame times per
// attack at the end) ask for it too.
"use strict";

// Marks on the browser's performance timeline ("kelvaro:NAME", from navigation) for each step
// of the start; the program adds its own (app/web_main.cpp). bench/web_figures.cjs reads them.
function mark(name) {
  if (self.performance && performance.mark) performance.mark(`kelvaro:${name}`);
}
mark("page");

const params = new URLSearchParams(location.search);
const probed = params.has("probe") || params.has("shots") || params.has("frametimes");
const program = probed ? "probe/kelvaro_probe" : "kelvaro";
const programMissing = probed
  ? "This address asks for the tests' program, which is not on this site."
  : "The game's program could not be loaded.";
const canvas = document.getElementById("canvas");
const stage = document.getElementById("stage");
const statusLine = document.getElementById("status");
const question = document.getElementById("question");
const controls = document.getElementById("controls");

function showStatus(text) {
  statusLine.textContent = text;
  statusLine.hidden = text === "";
}

// The player's scaling choice from the options screen: 0 automatic, 1 sharp, 2 smooth.
let scaling = 0;

// The largest 4:3 picture in the stage, in whole device pixels; sharp at whole multiples.
function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.floor(stage.clientWidth * ratio);
  const height = Math.floor(stage.clientHeight * ratio);
  let w = width, h = Math.floor(width * 3 / 4);
  if (h > height) { h = height; w = Math.floor(height * 4 / 3); }
  w = Math.max(w, 1); h = Math.max(h, 1);
  canvas.style.width = `${w / ratio}px`;
  canvas.style.height = `${h / ratio}px`;
  const wholeMultiple = w % 640 === 0 && h % 480 === 0;
  canvas.classList.toggle("sharp", scaling === 1 || (scaling === 0 && wholeMultiple));
}
window.addEventListener("resize", fitCanvas);
fitCanvas();

// The canvas's drawing context, made while the program is on its way (its first making takes
// a while) or at the first picture shown, whichever comes first.
let context2d = null;
function makeContext2d() {
  if (context2d === null) context2d = canvas.getContext("2d", { alpha: false });
  return context2d;
}

var Module = {
  canvas: canvas,
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  kelvaroPage: {
    setScaling(choice) {
      scaling = choice;
      fitCanvas();
    },
    // The game's canvas, converted by the program to bytes in the order R, G, B, A, into the
    // HTML canvas. The view is made anew each time: the program's memory may have grown.
    showCanvas(pointer, width, height) {
      const bytes = new Uint8ClampedArray(Module.HEAPU8.buffer, pointer, width * height * 4);
      makeContext2d().putImageData(new ImageData(bytes, width, height), 0, 0);
    },
    setTitle(title) { document.title = title; },
    // The controls as the player has bound them, in their language.
    setControls(line) { controls.textContent = line.split("\t").join(" · "); },
    // Screenshots stay in the program's folder for its numbering and are offered to the player.
    offerDownload(path, name) {
      const bytes = Module.FS.readFile(path);
      const url = URL.createObjectURL(new Blob([bytes], { type: "image/bmp" }));
      const link = document.createElement("a");
      link.href = url;
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
      console.log(`kelvaro: screenshot ${name}`);
    },
    firstFrame(ms) {
      showStatus("");
      console.log(`kelvaro: first frame ${ms.toFixed(0)} ms after navigation`);
      fetchTheRest();
    },
    // Whether a track the program looks for is still on its way (it then waits for it).
    musicComing(path) { return music.get(path.replace(/^\.\//, "")) === "coming"; },
    replayEnded() {
      showStatus("The recorded run has ended. Reload the page to play.");
      console.log("kelvaro: replay ended");
    },
  },
};

// Sound may start only after the player's first key or click; the game's mixer waits for it.
function resumeSound() {
  const audio = Module.SDL2 && Module.SDL2.audioContext;
  if (audio && audio.state === "suspended") audio.resume();
}
for (const type of ["keydown", "pointerdown", "touchend"]) {
  window.addEventListener(type, resumeSound, { capture: true });
}
window.addEventListener("blur", () => Module._KelvaroPageLostFocus && Module._KelvaroPageLostFocus());
document.addEventListener("visibilitychange", () => {
  if (document.hidden && Module._KelvaroPageLostFocus) Module._KelvaroPageLostFocus();
});

async function fetchBytes(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

async function fetchList(url) {
  const list = new TextDecoder().decode(await fetchBytes(url));
  return list.split("\n").map((line) => line.trim()).filter((line) => line !== "");
}

// Every file the program needs to start, by the list the build wrote, fetched at once. A replay
// is drawn exactly as on the desktop from its first update, so it waits for the later fonts too.
async function fetchGameFiles() {
  const names = await fetchList("files.txt");
  if (params.has("replay")) names.push(...await laterList);
  const files = await Promise.all(names.map(async (name) => [name, await fetchBytes(name)]));
  mark("files");
  const replay = params.get("replay");
  // The recording is the player's to choose, so it goes to a fixed name and is read as data.
  if (replay !== null) files.push(["replay.rec", await fetchBytes(replay)]);
  return files;
}

// The question keeps the keyboard while it shows: Tab and Shift+Tab go between its buttons
// only. Enter and Space answer the button in focus (Yes at first: Enter answers Yes, as the
// desktop's box does), Y and N answer either way, Escape answers No. The game, loading behind
// it, hears none of its keys: a key held through the answer reaches it as it would have reached
// a game started after it.
function askFullScreen() {
  return new Promise((resolve) => {
    const buttons = [document.getElementById("yes"), document.getElementById("no")];
    question.hidden = false;
    mark("question");
    const answer = (fullScreen) => {
      mark("answered");
      question.hidden = true;
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("keyup", keepKey, true);
      window.removeEventListener("keypress", keepKey, true);
      // Browsers grant full screen only inside the player's gesture.
      if (fullScreen && stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
      canvas.focus();
      resolve(fullScreen);
    };
    const keepKey = (event) => event.stopImmediatePropagation();
    const onKey = (event) => {
      keepKey(event);
      const focused = buttons.indexOf(document.activeElement);
      if (event.key === "Tab") {
        const step = event.shiftKey ? buttons.length - 1 : 1;
        buttons[focused === -1 ? 0 : (focused + step) % buttons.length].focus();
      } else if (event.key === "Enter" || event.key === " ") {
        answer(focused !== 1);
      } else if (event.key === "y" || event.key === "Y") {
        answer(true);
      } else if (event.key === "n" || event.key === "N" || event.key === "Escape") {
        answer(false);
      } else {
        return;
      }
      event.preventDefault();
    };
    buttons[0].onclick = () => answer(true);
    buttons[1].onclick = () => answer(false);
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("keyup", keepKey, true);
    window.addEventListener("keypress", keepKey, true);
    buttons[0].focus();
  });
}

// After the question the keyboard belongs to the game: Tab does not take the focus from it to
// the page's links.
window.addEventListener("keydown", (event) => {
  if (event.key === "Tab" && question.hidden) {
    event.preventDefault();
    canvas.focus();
  }
}, true);

// The program's WebAssembly is compiled as it arrives, from the moment the page runs, while its
// script (which would fetch it only once it runs itself) is on its way; from a server that does
// not call it application/wasm, once it is all in.
const compileWhole = () => fetchBytes(`${program}.wasm`).then((bytes) => WebAssembly.compile(bytes));
const compiled = WebAssembly.compileStreaming
  ? WebAssembly.compileStreaming(fetch(`${program}.wasm`)).catch(compileWhole) : compileWhole();
Module.instantiateWasm = (imports, receiveInstance) => {
  compiled.then((module) => WebAssembly.instantiate(module, imports)
    .then((instance) => receiveInstance(instance, module)))
    .catch((error) => {
      showStatus(programMissing);
      console.error(`kelvaro: ${error.message}`);
    });
  return {};
};

// The sound's context, which SDL takes when the page has one: made while the program is on its
// way, since a browser may take long to make its first (its sound service starts then).
function makeAudioContext() {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context || (Module.SDL2 && Module.SDL2.audioContext)) return;
  try {
    Module.SDL2 = Module.SDL2 || {};
    Module.SDL2.audioContext = new Context();
  } catch (error) {
    console.error(`kelvaro: no sound (${error.message})`);
  }
}

const runtimeReady = new Promise((resolve) => {
  Module.onRuntimeInitialized = () => {
    mark("runtime");
    resolve();
  };
});

// What the start does not wait for, fetched once the game has loaded, so that it never slows
// the start: while the question still waits for its answer, or else after the first title
// frame. First the fonts that only the game's own menus write with (the build's list
// later.txt): a menu drawn before its font is in is drawn again once it is. Then the music,
// by the build's list music.txt, one track after the other (the title's first). Each track is
// "coming", "here" or "missing"; one that arrives is handed to the running program.
const music = new Map();
const musicList = fetchList("music.txt").catch((error) => {
  console.error(`kelvaro: no music (${error.message})`);
  return [];
});
const laterList = fetchList("later.txt").catch(() => []);
let restFetching = null;

async function fetchLaterFonts() {
  if (params.has("replay")) return;
  for (const name of await laterList) {
    try {
      Module.FS.writeFile(name, await fetchBytes(name));
      Module._KelvaroPageFontArrived();
      console.log(`kelvaro: font ${name} arrived`);
    } catch (error) {
      console.error(`kelvaro: the font ${name} could not be loaded (${error.message}); ` +
        "the game's menus go without it");
    }
  }
}

function fetchTheRest() {
  if (restFetching === null) {
    restFetching = (async () => {
      await fetchLaterFonts();
      for (const name of await musicList) {
        let bytes;
        try {
          bytes = await fetchBytes(name);
        } catch (error) {
          music.set(name, "missing");
          console.error(`kelvaro: the music ${name} could not be loaded (${error.message}); ` +
            "the game plays on without it");
          continue;
        }
        music.set(name, "here");
        try {
          Module.FS.writeFile(name, bytes);
          Module._KelvaroPageMusicArrived();
          console.log(`kelvaro: music ${name} arrived`);
        } catch (error) {
          console.error(`kelvaro: the music ${name} arrived after the game stopped (${error.message})`);
        }
      }
    })();
  }
  return restFetching;
}

// The program loads while the question waits: the player's reading time is the start's own.
// Its first update waits for the answer.
async function start() {
  const script = document.createElement("script");
  script.src = `${program}.js`;
  script.onerror = () => showStatus(programMissing);
  document.body.appendChild(script);

  const replaying = params.has("replay");
  musicList.then((names) => {
    for (const name of names) if (!music.has(name)) music.set(name, "coming");
  });
  const filesFetched = fetchGameFiles();
  const questionAnswered = replaying ? Promise.resolve(false) : askFullScreen();
  // After the question is painted: making the contexts, and the browser's first look for
  // gamepads (the program looks at each frame), may hold the page for a moment.
  requestAnimationFrame(() => setTimeout(() => {
    makeAudioContext();
    makeContext2d();
    if (navigator.getGamepads) navigator.getGamepads();
  }, 0));
  let files;
  try {
    files = await filesFetched;
  } catch (error) {
    showStatus(`The game's files could not be loaded (${error.message}).`);
    throw error;
  }
  await runtimeReady;
  await musicList;
  for (const [name, bytes] of files) {
    const slash = name.lastIndexOf("/");
    if (slash > 0) Module.FS.mkdirTree(name.slice(0, slash));
    Module.FS.writeFile(name, bytes);
  }
  const args = [];
  if (replaying) {
    args.push("--replay", "replay.rec");
    if (params.has("fast")) args.push("--fast");
    if (params.has("frametimes")) args.push("--frame-times");
    if (params.get("shots")) args.push("--shots", params.get("shots"));
  }
  let result = 0;
  mark("main");
  try {
    result = Module.callMain(args);
  } catch (error) {
    result = -1;
    console.error(error);
  }
  if (result !== undefined && result !== 0) {
    showStatus("The game could not start (see the console).");
    return;
  }
  mark("loaded");
  // A player still reading the question has the rest fetched (the menus' font, the music), the
  // title prepared (its first drawing, the text's, is the slow one) and the other pictures and
  // the effects read meanwhile, 8 ms at a time so that the answer is taken at once.
  const readWhileAsked = () => {
    if (!question.hidden && Module._KelvaroPageReadWaiting(8)) {
      setTimeout(readWhileAsked, 0);
    }
  };
  if (!question.hidden) {
    fetchTheRest();
    setTimeout(() => {
      if (question.hidden) return;
      Module._KelvaroPagePrepareTitle();
      mark("title-prepared");
      readWhileAsked();
    }, 0);
  }
  const fullScreen = await questionAnswered;
  Module._KelvaroPageBegin(fullScreen ? 1 : 0);
  canvas.focus();
}

start();
