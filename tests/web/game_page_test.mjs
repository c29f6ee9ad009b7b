// The game's page of `make web` in headless chromium, played with the mouse's pointer events: a first
// visit keeps a device identity and the first-start settings in localStorage; a game one move from its end
// is played to the results; a second game, reloaded, comes back as it was; and the stored text is the
// desktop's document, which the desktop's store tool deciphers.
//   node game_page_test.mjs BUILD_DIR STORE_TOOL SCRATCH_DIR
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdir, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import test, { after, before } from "node:test";
import { buildSite, launchBrowser, serveFiles } from "../../platform/web/chromium.mjs";
import {
  DEVICE_ID_KEY,
  SETTINGS_KEY,
  pagePoint,
  playFromTitle as play,
  reloadWithSettings,
  state,
  waitFor,
} from "../../platform/web/game/driver.mjs";

const [buildDir, storeTool, scratch] = process.argv.slice(2);

// A game one move from its end, the tutorial and every one-time hint behind it, no robot on the board.
const ONE_MOVE_LEFT = `<?xml version="1.0"?>
<userDefaultRoot><versionNumber>1</versionNumber><gold>200</gold><shuffleLeft>30</shuffleLeft><twoLeft>10</twoLeft><bombLeft>10</bombLeft><soundOn>true</soundOn><musicOn>true</musicOn><newbee>false</newbee><gameCount>0</gameCount><alreadyComment>false</alreadyComment><alreadyHaveRobot>true</alreadyHaveRobot><first100>true</first100><firstBuyDazhao>true</firstBuyDazhao><firstDazhao>true</firstDazhao><firstBall>true</firstBall><firstAlienMerge>true</firstAlienMerge><firstLarge>true</firstLarge><g1_ingame>true</g1_ingame><g1_board>100,9,0,1,1,0,9,0,9,11,10,10,0,10,1,0,-1,14,0,0,14,10,0,14,9,9,0,0,14,0,0,0,14,2,9,9,10</g1_board><g1_score>40</g1_score><g1_hiscore>0</g1_hiscore><g1_stepLeft>1</g1_stepLeft><g1_stepSpend>149</g1_stepSpend><g1_lastRobot>0</g1_lastRobot><g1_dazhaoLeft>0</g1_dazhaoLeft><g1_dazhaoPercent>0</g1_dazhaoPercent><g1_dazhaoying>false</g1_dazhaoying></userDefaultRoot>
`;

// The settings the page keeps, as the store tool reads a data directory holding them: key -> text.
async function decipher(stored, name) {
  const dir = join(scratch, name);
  await rm(dir, { recursive: true, force: true });
  await mkdir(dir, { recursive: true });
  await writeFile(join(dir, "settings.txt"), stored[SETTINGS_KEY]);
  await writeFile(join(dir, "device-id"), stored[DEVICE_ID_KEY]);
  const xml = execFileSync(storeTool, ["dump", "--data-dir", dir]).toString();
  return Object.fromEntries([...xml.matchAll(/<(\w+)>([^<]*)<\/\1>/g)].map((m) => [m[1], m[2]]));
}

// One browser; each case a fresh context of its own (its own storage, as a browser of its own).
let browser;
before(async () => {
  browser = await launchBrowser();
});
after(() => browser?.close());

const storage = (page) =>
  page.evaluate(([a, b]) => ({ [a]: localStorage.getItem(a), [b]: localStorage.getItem(b) }), [SETTINGS_KEY, DEVICE_ID_KEY]);

// Press on the cell beside the empty one and drag it into the empty cell.
async function slideIntoEmpty(page) {
  const s = await state(page);
  const [column, row] = s.emptyGrid;
  const from = column < 5 ? row * 6 + column + 1 : row * 6 + column - 1;
  const [x0, y0] = await pagePoint(page, s.cellsPx[from]);
  const [x1, y1] = await pagePoint(page, s.cellsPx[row * 6 + column]);
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  await page.mouse.move(x1, y1, { steps: 6 });
  await page.mouse.up();
  return s;
}

test("a game played in the page to the results, a second one resumed after a reload", async () => {
  await mkdir(scratch, { recursive: true });
  const site = join(scratch, "site");
  buildSite(buildDir, site);
  const server = await serveFiles({}, site);
  const context = await browser.newContext({ viewport: { width: 400, height: 700 }, locale: "en-US" });
  try {
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (e) => problems.push(e.message));

    // A first visit: an identity of its own and the first-start settings, in the desktop's document.
    await page.goto(`${server.url}/`);
    await waitFor(page, () => window.slidemerge?.state().screen === "title");
    const first = await storage(page);
    assert.match(first[DEVICE_ID_KEY], /^[0-9a-f]{32}$/);
    const defaults = await decipher(first, "first-visit");
    assert.deepEqual([defaults.versionNumber, defaults.gold, defaults.newbee], ["1", "200", "true"]);
    assert.equal((await state(page)).english, true);

    // The game one move from its end, kept as that browser would keep it.
    const id = first[DEVICE_ID_KEY];
    await reloadWithSettings(page, storeTool, scratch, ONE_MOVE_LEFT);
    const resumed = await play(page);
    assert.equal(resumed.stepLeft, 1);
    assert.deepEqual(resumed.cells.slice(0, 6), [9, 0, 1, 1, 0, 9]);
    await slideIntoEmpty(page);
    await waitFor(page, () => {
      const s = window.slidemerge.state();
      return s.screen === "results" && s.resultsFinished;
    }, 30000);
    await page.screenshot({ path: join(scratch, "results.png") });
    const ended = await decipher(await storage(page), "results");
    assert.equal(ended.g1_ingame, "false");
    assert.equal(ended.gameCount, "1");
    assert.equal(ended.g1_stepLeft, "0");

    // A second game: one move, a reload, and the board is the same.
    await page.reload();
    const fresh = await play(page);
    assert.equal(fresh.stepLeft, 150);
    // The slide moves the empty cell; the turn (with any merges, which may give moves back) ends at rest.
    const moved = await slideIntoEmpty(page);
    await page.waitForFunction(
      (empty) => {
        const s = window.slidemerge.state();
        return s.screen === "board" && s.idle && s.emptyGrid.join() !== empty;
      },
      moved.emptyGrid.join(),
      { timeout: 20000, polling: 50 },
    );
    const before = await state(page);
    await page.reload();
    const after = await play(page);
    assert.deepEqual([after.cells, after.stepLeft, after.score], [before.cells, before.stepLeft, before.score]);
    const kept = await storage(page);
    assert.equal(kept[DEVICE_ID_KEY], id);
    const saved = await decipher(kept, "second-game");
    assert.equal(saved.g1_ingame, "true");
    assert.equal(saved.g1_board, "100," + before.cells.join(","));
    assert.equal(saved.gameCount, "1");

    // The keyboard's Escape is the phone's back key: on the board it opens the pause menu, then closes it.
    await page.keyboard.press("Escape");
    await waitFor(page, () => window.slidemerge.state().popups === 1);
    await page.keyboard.press("Escape");
    await waitFor(page, () => window.slidemerge.state().popups === 0);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    server.close();
  }
});

// The browser's language chooses the game's, as the desktop's locale does; the canvas takes the largest
// phone shape (640 points wide, 960 to 1136 high) the window holds, at the screen's density up to what the
// presenter draws: twice the design size on WebGL, a pixel a point (the pictures' own) on the software
// renderer, where the browser scales beyond that. The window resized (or the screen's density changed)
// after the start keeps the shape and takes the new size: the canvas's pixels, the game's surface and its
// next picture follow, and a finger's tap on the play button lands.
test("the page in the browser's language, filling the window at the screen's density", async () => {
  const server = await serveFiles({}, join(scratch, "site"));
  const cases = [
    // locale, window, device pixels per CSS pixel, page, presenter, English?, the canvas's CSS size (to a
    // pixel), its pixels; then, when the window changes: [window, density, CSS size, pixels]
    ["zh-CN", [400, 700], 1, "/", "webgl", false, [400, 700], [400, 700], [[700, 400], 1, [228, 400], [228, 399]]],
    ["zh-TW", [300, 600], 2, "/", "webgl", false, [300, 532], [600, 1065], [[360, 600], 1, [338, 600], [338, 600]]],
    ["de-DE", [1200, 800], 1.5, "/?renderer=software", "software", true, [533, 800], [640, 960]],
    ["en-GB", [600, 1000], 3, "/", "webgl", true, [600, 1000], [1280, 2133]],
    ["en-US", [600, 1000], 3, "/?renderer=software", "software", true, [600, 1000], [640, 1067], [[360, 640], 1.5, [360, 600], [540, 900]]],
  ];
  const shapeOf = (page) =>
    page.evaluate(() => {
      const c = window.slidemerge.canvas;
      const r = c.getBoundingClientRect();
      return { presenter: window.slidemerge.presenter, css: [r.width, r.height], pixels: [c.width, c.height] };
    });
  const near = (got, want, what) => {
    for (const i of [0, 1]) assert.ok(Math.abs(got[i] - want[i]) <= 1, `${what}: ${got} for ${want}`);
  };
  try {
    for (const [locale, [width, height], deviceScaleFactor, path, presenter, english, css, pixels, resized] of cases) {
      const context = await browser.newContext({ locale, viewport: { width, height }, deviceScaleFactor, hasTouch: !!resized });
      try {
        const page = await context.newPage();
        const problems = [];
        page.on("pageerror", (e) => problems.push(e.message));
        await page.goto(`${server.url}${path}`);
        await waitFor(page, () => window.slidemerge?.state().screen === "title");
        assert.equal((await state(page)).english, english, locale);
        const shape = await shapeOf(page);
        assert.deepEqual([shape.presenter, shape.pixels], [presenter, pixels], locale);
        near(shape.css, css, locale);
        if (!resized) continue;

        const [[w, h], density, cssAfter, pixelsAfter] = resized;
        const what = `${locale} resized to ${w}x${h}@${density}`;
        const frames = await page.evaluate(() => window.slidemerge.frames);
        const cdp = await context.newCDPSession(page);
        await cdp.send("Emulation.setDeviceMetricsOverride", { width: w, height: h, deviceScaleFactor: density, mobile: false });
        await page.waitForFunction(([pw, ph]) => window.slidemerge.canvas.width === pw && window.slidemerge.canvas.height === ph,
          pixelsAfter, { timeout: 5000, polling: 50 }).catch(() => {});
        const after = await shapeOf(page);
        assert.deepEqual(after.pixels, pixelsAfter, what);
        near(after.css, cssAfter, what);
        // The game draws a whole new picture at that size: its surface is the canvas's, on WebGL its
        // viewport (the letterbox, to its rounding) too; the software picture in the canvas is the game's,
        // pixel for pixel.
        await waitFor(page, (n) => window.slidemerge.frames > n, 5000, frames);
        assert.deepEqual((await state(page)).surfacePx, pixelsAfter, what);
        const drawn = await page.evaluate(() => {
          const { canvas, presenter } = window.slidemerge;
          if (presenter === "webgl") {
            const gl = canvas.getContext("webgl");
            return [...gl.getParameter(gl.VIEWPORT)];
          }
          const shown = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
          const game = window.slidemerge.picture();
          if (game.length !== shown.length) return `${game.length} bytes drawn for ${shown.length}`;
          let differ = 0;
          for (let i = 0; i < shown.length; i += 4) if (shown[i] !== game[i] || shown[i + 1] !== game[i + 1] || shown[i + 2] !== game[i + 2]) differ++;
          return differ;
        });
        if (presenter === "webgl") {
          const [x, y, vw, vh] = drawn;
          near([x + vw / 2, y + vh / 2], pixelsAfter.map((n) => n / 2), `${what}: viewport ${drawn}`);
          near([vw, vh], pixelsAfter, `${what}: viewport ${drawn}`);
        } else {
          assert.equal(drawn, 0, what);
        }
        // The tap on the play button, where the game now draws it, starts the game.
        await play(page, { touch: true });
        assert.deepEqual(problems, [], what);
      } finally {
        await context.close();
      }
    }
  } finally {
    server.close();
  }
});

// Sounds through WebAudio once the first gesture lets the page play them, and only those the game's
// switches allow: the click of the play button and the music, or nothing. The gesture is a finger's tap
// once, the mouse's click once. Hidden, the page pauses what plays.
test("sounds and music in the page follow the game's switches", async () => {
  const server = await serveFiles({}, join(scratch, "site"));
  try {
    for (const on of [true, false]) {
      const context = await browser.newContext({ hasTouch: on });
      try {
        const page = await context.newPage();
        await page.goto(`${server.url}/`);
        await waitFor(page, () => window.slidemerge?.state().screen === "title");
        const switches = ONE_MOVE_LEFT.replace("<soundOn>true", `<soundOn>${on}`).replace("<musicOn>true", `<musicOn>${on}`);
        await reloadWithSettings(page, storeTool, scratch, switches);
        await play(page, { touch: on });
        // Once decoded, the click and the music play; with the switches off, nothing comes later either.
        if (on) {
          await page
            .waitForFunction(() => window.slidemerge.audio.effectsPlayed > 0 && window.slidemerge.audio.source, null, {
              timeout: 10000,
            })
            .catch(() => {});
        } else {
          await page.waitForTimeout(800);
        }
        const heard = await page.evaluate(() => {
          const a = window.slidemerge.audio;
          return {
            running: a.state,
            effects: a.effectsPlayed > 0,
            music: a.source !== null,
            told: window.slidemerge.state().musicPlaying,
          };
        });
        assert.deepEqual(heard, { running: "running", effects: on, music: on, told: on }, `switches ${on ? "on" : "off"}`);
        // A hidden page is the phone's background: the music pauses and the audio stops; shown again, both
        // come back (music that was off stays off).
        const toggle = (hidden) =>
          page.evaluate((h) => {
            Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
            document.dispatchEvent(new Event("visibilitychange"));
          }, hidden);
        await toggle(true);
        await waitFor(page, () => window.slidemerge.audio.state === "suspended");
        assert.equal((await state(page)).musicPlaying, false);
        await toggle(false);
        await waitFor(page, () => window.slidemerge.audio.state === "running");
        assert.equal((await state(page)).musicPlaying, on);
      } finally {
        await context.close();
      }
    }
  } finally {
    server.close();
  }
});
