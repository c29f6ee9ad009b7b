// The page's side of the game (slidemerge.wasm, platform/web/game): the host the game's calls reach — the
// settings text and the device identity in the browser's storage, the language from the browser, sounds
// through WebAudio — and the driver of the game: a frame per animation frame, pointer, touch and keys.
import { WasiProgram } from "./wasi.js";
import { WebGlBinding } from "./webgl.js";

const SETTINGS_KEY = "slidemerge.settings";
const DEVICE_ID_KEY = "slidemerge.device-id";
// The phone's shapes: the game lays itself out 640 points wide and 960 to 1136 high.
const MIN_ASPECT = 960 / 640;
const MAX_ASPECT = 1136 / 640;

// The browser's storage, or nothing when it refuses (private modes, disabled storage): the game then plays
// without keeping anything.
function storageOf(win) {
  try {
    const s = win.localStorage;
    s.getItem(SETTINGS_KEY);
    return s;
  } catch (e) {
    console.warn(`slidemerge: no storage (${e.message}); nothing is kept`);
    return null;
  }
}

// Made once per browser, as a phone's identity is made once per device: the settings are enciphered for it.
function deviceId(storage) {
  const kept = storage?.getItem(DEVICE_ID_KEY);
  if (kept) return kept;
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  const id = [...bytes].map((b) => b.toString(16).padStart(2, "0")).join("");
  try {
    storage?.setItem(DEVICE_ID_KEY, id);
  } catch (e) {
    console.warn(`slidemerge: the device identity is not kept (${e.message})`);
  }
  return id;
}

// Sounds and music. An AudioContext runs only after a gesture of the player's: until then effects are
// dropped and the music asked for waits (playing from its start once audio runs).
class PageAudio {
  constructor(base) {
    this.base = base;
    this.context = null;
    this.buffers = new Map();
    this.effects = new Set();
    this.effectsVolume = 1;
    this.musicVolume = 1;
    // What the game wants of the music: null, or { file, loop, playing, offset }.
    this.music = null;
    this.source = null;
    this.startedAt = 0;
    this.generation = 0;
    // The resumption a gesture asked for, while it is under way.
    this.resuming = null;
    this.effectsPlayed = 0;
  }

  ensureContext() {
    if (this.context) return this.context;
    const Context = globalThis.AudioContext ?? globalThis.webkitAudioContext;
    if (!Context) return null;
    this.context = new Context();
    this.effectsGain = this.context.createGain();
    this.effectsGain.gain.value = this.effectsVolume;
    this.effectsGain.connect(this.context.destination);
    this.musicGain = this.context.createGain();
    this.musicGain.gain.value = this.musicVolume;
    this.musicGain.connect(this.context.destination);
    // Running once a gesture resumed it, or at once where the browser lets pages play.
    this.context.onstatechange = () => this.startMusic();
    return this.context;
  }

  get state() {
    return this.context?.state ?? "none";
  }

  // The first gesture: audio may run from now on.
  unlock() {
    const context = this.ensureContext();
    if (!context) return;
    if (context.state === "running") this.startMusic();
    else this.resuming ??= context.resume().catch(() => {});
  }

  // Suspended with the page, so nothing plays behind a hidden tab.
  suspend(hidden) {
    if (!this.context || this.state === "closed") return;
    if (hidden) this.context.suspend().catch(() => {});
    else if (this.unlocked) this.context.resume().catch(() => {});
  }

  get unlocked() {
    return navigator.userActivation?.hasBeenActive ?? this.state === "running";
  }

  buffer(file) {
    if (!this.buffers.has(file)) {
      const context = this.ensureContext();
      const loading = fetch(this.base + file)
        .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`${r.status}`))))
        .then((bytes) => context.decodeAudioData(bytes))
        .catch((e) => {
          console.warn(`slidemerge: cannot play ${file} (${e.message})`);
          return null;
        });
      this.buffers.set(file, loading);
    }
    return this.buffers.get(file);
  }

  preload(file) {
    if (this.ensureContext()) this.buffer(file);
  }

  playEffect(file) {
    // The gesture that starts the audio is often the one that makes the sound (a button's click).
    if (this.state !== "running" && !this.resuming) return;
    Promise.all([this.buffer(file), this.resuming]).then(([b]) => {
      if (!b || this.state !== "running") return;
      const source = this.context.createBufferSource();
      source.buffer = b;
      source.connect(this.effectsGain);
      source.onended = () => this.effects.delete(source);
      this.effects.add(source);
      source.start();
      this.effectsPlayed++;
    });
  }

  stopEffects() {
    for (const s of this.effects) s.stop();
    this.effects.clear();
  }

  setEffectsVolume(v) {
    this.effectsVolume = v;
    if (this.effectsGain) this.effectsGain.gain.value = v;
  }

  setMusicVolume(v) {
    this.musicVolume = v;
    if (this.musicGain) this.musicGain.gain.value = v;
  }

  playMusic(file, loop) {
    this.ensureContext();
    this.stopSource();
    this.music = { file, loop, playing: true, offset: 0 };
    this.startMusic();
  }

  // 0 stop, 1 pause, 2 resume.
  controlMusic(what) {
    if (!this.music) return;
    if (what === 0) {
      this.stopSource();
      this.music = null;
    } else if (what === 1 && this.music.playing) {
      if (this.source) {
        const duration = this.source.buffer.duration;
        const played = this.context.currentTime - this.startedAt + this.music.offset;
        this.music.offset = this.music.loop ? played % duration : Math.min(played, duration);
      }
      this.stopSource();
      this.music.playing = false;
    } else if (what === 2 && !this.music.playing) {
      this.music.playing = true;
      this.startMusic();
    }
  }

  stopSource() {
    this.generation++;
    if (this.source) {
      this.source.onended = null;
      this.source.stop();
      this.source = null;
    }
  }

  startMusic() {
    const wanted = this.music;
    if (!wanted || !wanted.playing || this.source || this.state !== "running") return;
    const generation = ++this.generation;
    this.buffer(wanted.file).then((b) => {
      if (!b || generation !== this.generation || this.music !== wanted || !wanted.playing) return;
      const source = this.context.createBufferSource();
      source.buffer = b;
      source.loop = wanted.loop;
      source.connect(this.musicGain);
      source.onended = () => {
        if (this.source === source) this.source = null;
      };
      this.source = source;
      this.startedAt = this.context.currentTime;
      source.start(0, wanted.offset);
    });
  }
}

// The game's frames drawn by its GL ES renderer on the canvas's WebGL 1 context (platform/web/webgl.js binds
// the calls): nothing to copy. Null where the browser has no WebGL. A lost context is survived as on the
// phone: the page keeps its default from happening (so that the browser gives it back), the renderer forgets
// its names, and once the context is restored builds them again and draws the whole frame.
export function webglPresenter(canvas) {
  const gl = canvas.getContext("webgl", { alpha: false, antialias: false, depth: false, stencil: false });
  if (!gl) return null;
  const binding = new WebGlBinding(gl);
  return {
    name: "webgl",
    // Twice the design size at most: what a phone's dense screen shows of the pictures, scaled on the GPU.
    maxPixelsPerPoint: 2,
    binding,
    attach(game) {
      canvas.addEventListener("webglcontextlost", (event) => {
        event.preventDefault();
        binding.forget();
        game.exports.web_gl_lost();
      });
      canvas.addEventListener("webglcontextrestored", () => {
        if (!game.exports.web_gl_restored()) console.warn("slidemerge: the picture did not come back with WebGL");
      });
    },
    present() {},
  };
}

// The game's frames into a 2D canvas: the software renderer's picture, copied where it changed.
// maxPixelsPerPoint: the densest surface worth drawing. The pictures have a pixel per point, so a denser
// surface shows nothing more, and the software renderer would scale every image of every frame into it (a
// cascade's frame at 1280 x 1920 took 130 ms in place of 3): the browser scales the canvas instead.
export function softwarePresenter(canvas) {
  const context = canvas.getContext("2d", { alpha: false });
  let image = null;
  return {
    name: "software",
    maxPixelsPerPoint: 1,
    present(game) {
      const e = game.exports;
      const w = e.web_width(), h = e.web_height();
      // Growing memory detaches the old buffer, and every view of it; a resize makes a new picture.
      const stale = !image || image.data.byteLength === 0 || image.data.buffer !== game.memory.buffer;
      if (stale || image.width !== w || image.height !== h || image.data.byteOffset !== e.web_pixels()) {
        image = new ImageData(new Uint8ClampedArray(game.memory.buffer, e.web_pixels(), w * h * 4), w, h);
      }
      const [x, y, dw, dh] = new Int32Array(game.memory.buffer, e.web_damage(), 4);
      context.putImageData(image, 0, 0, x, y, dw, dh);
    },
  };
}

// The canvas's size on the page for a shape (height / width): as large as the window allows.
function cssSize(aspect) {
  const w = Math.min(innerWidth, innerHeight / aspect);
  return [Math.max(1, Math.floor(w)), Math.max(1, Math.floor(w * aspect))];
}

async function fetchAssets(base) {
  const [index, pack] = await Promise.all([
    fetch(base + "assets.json").then((r) => r.json()),
    fetch(base + "assets.bin").then((r) => r.arrayBuffer()),
  ]);
  const files = {};
  for (const [path, offset, size] of index) files["/assets/" + path] = new Uint8Array(pack, offset, size);
  return files;
}

function utf8(game, text) {
  const bytes = new TextEncoder().encode(text);
  const at = game.exports.web_alloc(bytes.length);
  new Uint8Array(game.memory.buffer, at, bytes.length).set(bytes);
  return [at, bytes.length];
}

// Starts the game in the canvas. Options: base (where the site's files are), language, storage (null: none),
// presenter (made from the canvas; by default WebGL's, the software one where there is no WebGL). Resolves
// to the page's handle on the game (window.slidemerge).
export async function startGame(canvas, options = {}) {
  const base = options.base ?? new URL(".", import.meta.url).href;
  const storage = "storage" in options ? options.storage : storageOf(window);
  const [module, files] = await Promise.all([
    WebAssembly.compileStreaming(fetch(base + "slidemerge.wasm")),
    fetchAssets(base),
  ]);
  const audio = new PageAudio(base + "assets/");
  const program = new WasiProgram(["slidemerge"], {}, files);
  // The game's log, a line at a time.
  const pendingLines = ["", "", ""];
  program.onOutput = (fd, bytes) => {
    const lines = (pendingLines[fd] + new TextDecoder().decode(bytes)).split("\n");
    pendingLines[fd] = lines.pop();
    for (const line of lines) console.log(line);
  };
  const game = { exports: null, memory: null };
  const text = (at, length) => new TextDecoder().decode(new Uint8Array(game.memory.buffer, at, length));
  let ended = false;
  const host = {
    store_settings(at, length) {
      try {
        storage?.setItem(SETTINGS_KEY, text(at, length));
      } catch (e) {
        console.warn(`slidemerge: settings not kept (${e.message})`);
      }
    },
    exit_game() {
      ended = true;
    },
    preload_effect: (at, length) => audio.preload(text(at, length)),
    play_effect: (at, length) => audio.playEffect(text(at, length)),
    stop_effects: () => audio.stopEffects(),
    effects_volume: (v) => audio.setEffectsVolume(v),
    play_music: (at, length, loop) => audio.playMusic(text(at, length), loop !== 0),
    music_control: (what) => audio.controlMusic(what),
    music_volume: (v) => audio.setMusicVolume(v),
  };
  // Chosen before the module starts: its GL calls are imports, bound to no context without WebGL.
  const presenter = options.presenter ?? webglPresenter(canvas) ?? softwarePresenter(canvas);
  const binding = presenter.binding ?? new WebGlBinding(null);
  const instance = await program.startReactor(module, { slidemerge: host, env: binding.imports() });
  game.exports = instance.exports;
  game.memory = binding.memory = instance.exports.memory;
  presenter.attach?.(game);

  // The shape is chosen once, from the window at the start, as a phone's is from its screen; the size
  // follows the window.
  const aspect = Math.min(MAX_ASPECT, Math.max(MIN_ASPECT, innerHeight / innerWidth));
  // The canvas's pixels for the window now: the screen's own (devicePixelRatio), up to what the presenter
  // can use.
  const backing = () => {
    const [cssW] = cssSize(aspect);
    const scale = Math.min(devicePixelRatio || 1, (presenter.maxPixelsPerPoint * 640) / cssW);
    const w = Math.max(64, Math.round(cssW * scale));
    return [w, Math.max(64, Math.round(w * aspect))];
  };
  [canvas.width, canvas.height] = backing();
  const place = () => {
    const [w, h] = cssSize(canvas.height / canvas.width);
    canvas.style.width = `${w}px`;
    canvas.style.height = `${h}px`;
  };
  place();

  const stored = storage?.getItem(SETTINGS_KEY) ?? null;
  const [settingsAt, settingsLength] = stored === null ? [0, -1] : utf8(game, stored);
  const [idAt, idLength] = utf8(game, deviceId(storage));
  const [languageAt, languageLength] = utf8(game, options.language ?? navigator.language ?? "en");
  const e = game.exports;
  const webgl = presenter.name === "webgl" ? 1 : 0;
  if (!e.web_start(canvas.width, canvas.height, settingsAt, settingsLength, idAt, idLength, languageAt, languageLength, webgl)) {
    throw new Error("the game did not start (its log is in the console)");
  }
  for (const at of [settingsAt, idAt, languageAt]) if (at) e.web_free(at);

  // A resized window, a turned phone, a screen of another density: the canvas gets the pixels of its new
  // size (which clears it) and the game draws all of its next frame at that size, so that the picture
  // stays sharp and touches map to the new pixels.
  const follow = () => {
    const [w, h] = backing();
    if ((w !== canvas.width || h !== canvas.height) && e.web_resize(w, h)) {
      canvas.width = e.web_width();
      canvas.height = e.web_height();
    }
    place();
  };
  addEventListener("resize", follow);
  // No event tells of a new density but its media query's.
  const watchDensity = () =>
    matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener(
      "change",
      () => {
        follow();
        watchDensity();
      },
      { once: true },
    );
  watchDensity();

  const handle = {
    presenter: presenter.name,
    audio,
    firstFrameMs: null,
    // Pictures shown, and the time the frames took (the game's step and the copy to the canvas).
    frames: 0,
    busyMs: 0,
    state: () => JSON.parse(new TextDecoder().decode(cString(game, e.web_state()))),
    // The software renderer's picture as the game drew it (RGBA), null on WebGL.
    picture: () => (e.web_pixels() ? new Uint8Array(game.memory.buffer, e.web_pixels(), e.web_width() * e.web_height() * 4) : null),
    canvas,
  };

  // Input: the mouse's left button, fingers and pens alike, in canvas pixels.
  const down = new Set();
  const toPixels = (event) => {
    const r = canvas.getBoundingClientRect();
    return [((event.clientX - r.left) * canvas.width) / r.width, ((event.clientY - r.top) * canvas.height) / r.height];
  };
  const touch = (phase) => (event) => {
    if (phase === 0) {
      if (event.pointerType === "mouse" && event.button !== 0) return;
      audio.unlock();
      canvas.setPointerCapture?.(event.pointerId);
      down.add(event.pointerId);
    } else if (!down.has(event.pointerId)) {
      return;
    }
    if (phase >= 2) down.delete(event.pointerId);
    event.preventDefault();
    e.web_touch(phase, event.pointerId, ...toPixels(event));
  };
  canvas.addEventListener("pointerdown", touch(0));
  canvas.addEventListener("pointermove", touch(1));
  canvas.addEventListener("pointerup", touch(2));
  canvas.addEventListener("pointercancel", touch(3));
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  addEventListener("keydown", (event) => {
    audio.unlock();
    if (event.repeat) return;
    const key = event.key === "Escape" || event.key === "BrowserBack" ? 0 : event.key === "ContextMenu" ? 1 : -1;
    if (key < 0) return;
    event.preventDefault();
    e.web_key(key);
  });

  let last = null;
  document.addEventListener("visibilitychange", () => {
    e.web_background(document.hidden ? 1 : 0);
    audio.suspend(document.hidden);
    last = null;
  });

  const frame = (now) => {
    if (ended || e.web_ended()) {
      ended = true;
      return;
    }
    const dt = last === null ? 1 / 60 : (now - last) / 1000;
    last = now;
    const began = performance.now();
    if (e.web_frame(dt)) {
      presenter.present(game);
      handle.busyMs += performance.now() - began;
      handle.frames++;
      // From the navigation's start, as the page's clock counts.
      if (handle.firstFrameMs === null) handle.firstFrameMs = performance.now();
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  window.slidemerge = handle;
  canvas.focus();
  return handle;
}

function cString(game, at) {
  const bytes = new Uint8Array(game.memory.buffer, at);
  return bytes.subarray(0, bytes.indexOf(0));
}
