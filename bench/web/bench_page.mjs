// The game's page (`make web`) in headless chromium beside the native game, in the same run, drawn on
// WebGL and by the software renderer: the time from navigation to the first drawn frame (goal <= 1 s),
// the board during a cascade in frames per second (goal 60) with the work a frame costs the page beside
// the native frame's, and the site's size gzipped (goal <= 8 MB with the assets).
//   node bench_page.mjs BUILD_DIR STORE_TOOL BENCH_FRAMES   (the build's bench/web/bench_web_page runs it)
import { execFileSync } from "node:child_process";
import { mkdtemp, readFile, readdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { buildSite, serveFiles, withChromium } from "../../platform/web/chromium.mjs";
import { pagePoint, playFromTitle, reloadWithSettings, state } from "../../platform/web/game/driver.mjs";

const [buildDir, storeTool, benchFrames] = process.argv.slice(2);
const LOADS = 5;
const CASCADES = 5;
const WIDTH = 640;
const HEIGHT = 960;

// The native frame benchmark's board: its next slide, (4, 5) into the empty cell on its right, sets off
// merges of every kind and the drop passes after them.
const CASCADE_BOARD = [12, 12, 12, 1, 9, 10, 21, 21, 21, 10, 1, 9, 3, 3, 3, 9, 10, 1, 14, 14, 14, 1, 9, 10, 0, 1, 9, 10,
  0, 1, 9, 10, 0, 1, 9, -1];
const hints = ["alreadyHaveRobot", "first100", "firstBuyDazhao", "firstDazhao", "firstBall", "firstAlienMerge", "firstLarge"];
const CASCADE_SETTINGS = `<?xml version="1.0"?>
<userDefaultRoot><versionNumber>1</versionNumber><gold>200</gold><soundOn>true</soundOn><musicOn>true</musicOn><newbee>false</newbee>${hints.map((h) => `<${h}>true</${h}>`).join("")}<g1_ingame>true</g1_ingame><g1_board>100,${CASCADE_BOARD.join(",")}</g1_board><g1_stepLeft>150</g1_stepLeft></userDefaultRoot>
`;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function siteSizes(site) {
  const sizes = { total: 0, wasm: 0, assets: 0 };
  const walk = async (dir) => {
    for (const entry of await readdir(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) {
        await walk(path);
        continue;
      }
      const n = gzipSync(await readFile(path), { level: 9 }).length;
      sizes.total += n;
      if (entry.name === "slidemerge.wasm") sizes.wasm += n;
      if (path.includes("/assets") || entry.name.startsWith("assets.")) sizes.assets += n;
    }
  };
  await walk(site);
  return sizes;
}

async function cascadeInPage(page, scratch) {
  await reloadWithSettings(page, storeTool, scratch, CASCADE_SETTINGS);
  await playFromTitle(page);
  await page.waitForTimeout(300);
  const s = await state(page);
  const [x0, y0] = await pagePoint(page, s.cellsPx[5 * 6 + 4]);
  const [x1, y1] = await pagePoint(page, s.cellsPx[5 * 6 + 5]);
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  await page.mouse.move(x1, y1, { steps: 4 });
  // From the release on, every animation frame until the board is at rest again.
  return page.evaluate(async () => {
    const h = window.slidemerge;
    await new Promise((done) => requestAnimationFrame(done));
    const frames0 = h.frames, busy0 = h.busyMs, t0 = performance.now();
    document.querySelector("canvas").dispatchEvent(new PointerEvent("pointerup", { pointerId: 1, bubbles: true }));
    await new Promise((done) => {
      const poll = () => (h.state().idle ? done() : requestAnimationFrame(poll));
      requestAnimationFrame(poll);
    });
    const seconds = (performance.now() - t0) / 1000;
    const frames = h.frames - frames0;
    return { frames, seconds, busyMs: (h.busyMs - busy0) / Math.max(1, frames) };
  }).finally(() => page.mouse.up());
}

async function main() {
  const scratch = await mkdtemp(join(tmpdir(), "slidemerge-bench-web-"));
  try {
    const site = join(scratch, "site");
    buildSite(buildDir, site, "ignore");
    const sizes = await siteSizes(site);

    const server = await serveFiles({}, site);
    // Each way the page draws: WebGL (its default), and the software renderer (where there is no WebGL).
    // At the design size, as the native figures are, and on a screen of twice the density.
    const renderers = { webgl: "/", software: "/?renderer=software" };
    const measured = {};
    try {
      for (const [renderer, path] of Object.entries(renderers)) {
        measured[renderer] = { loads: [], cascades: { 1: [], 2: [] }, pixels: {} };
        for (const deviceScaleFactor of [1, 2]) {
          await withChromium(scratch, async (page) => {
            const loads = deviceScaleFactor === 1 ? LOADS : 1;
            for (let i = 0; i < loads; ++i) {
              await page.goto(`${server.url}${path}${path.includes("?") ? "&" : "?"}load=${i}`);
              await page.waitForFunction(() => window.slidemerge?.firstFrameMs, null, { polling: 10 });
              if (deviceScaleFactor === 1) measured[renderer].loads.push(await page.evaluate(() => window.slidemerge.firstFrameMs));
            }
            const drawn = await page.evaluate(() => [window.slidemerge.presenter, window.slidemerge.canvas.width, window.slidemerge.canvas.height]);
            if (drawn[0] !== renderer) throw new Error(`${path} drew with ${drawn[0]}`);
            measured[renderer].pixels[deviceScaleFactor] = `${drawn[1]}x${drawn[2]}`;
            for (let i = 0; i < CASCADES; ++i) measured[renderer].cascades[deviceScaleFactor].push(await cascadeInPage(page, scratch));
          }, { viewport: { width: WIDTH, height: HEIGHT }, deviceScaleFactor });
        }
      }
    } finally {
      server.close();
    }

    // Its JSON, then lines of its own.
    const report = execFileSync(benchFrames, [
      "--benchmark_filter=startup_to_first_title_frame|frame_board_cascade", "--benchmark_format=json",
    ], { stdio: ["ignore", "pipe", "ignore"] }).toString();
    const native = JSON.parse(report.slice(report.indexOf("{"), report.indexOf("\n}") + 2));
    const bench = (name) => native.benchmarks.find((b) => b.name.startsWith(name));
    const nativeStartMs = bench("startup_to_first_title_frame").real_time;
    const nativeFrameMs = bench("frame_board_cascade").engine_us_per_frame / 1000;

    const figures = (runs) => ({
      fps: runs.reduce((n, c) => n + c.frames, 0) / runs.reduce((n, c) => n + c.seconds, 0),
      frameMs: median(runs.map((c) => c.busyMs)),
    });
    const mb = (n) => (n / 1e6).toFixed(2);
    const verdict = (ok) => (ok ? "met" : "MISSED");
    console.log(`the game's page in headless chromium, a ${WIDTH}x${HEIGHT} window, beside the native game ` +
      `(headless, ${WIDTH}x${HEIGHT}) in the same run; native: process start to the first title frame ` +
      `${nativeStartMs.toFixed(0)} ms, a cascade's frame ${nativeFrameMs.toFixed(2)} ms`);
    for (const [renderer, m] of Object.entries(measured)) {
      const firstMs = median(m.loads);
      console.log(`${renderer}: first drawn frame after navigation: median ${firstMs.toFixed(0)} ms of ${LOADS} loads, ` +
        `worst ${Math.max(...m.loads).toFixed(0)} ms (goal <= 1000 ms): ${verdict(firstMs <= 1000)}`);
      for (const deviceScaleFactor of [1, 2]) {
        const f = figures(m.cascades[deviceScaleFactor]);
        console.log(`${renderer}: board during a cascade, ${deviceScaleFactor}x density (${m.pixels[deviceScaleFactor]} ` +
          `pixels): ${f.fps.toFixed(1)} frames/s over ${CASCADES} cascades (goal 60): ${verdict(f.fps >= 59)}; the ` +
          `page's work a frame ${f.frameMs.toFixed(2)} ms (${(f.frameMs / nativeFrameMs).toFixed(2)}x native)`);
      }
    }
    console.log(`site gzipped: ${mb(sizes.total)} MB (goal <= 8 MB with the assets): ${verdict(sizes.total <= 8e6)}; ` +
      `slidemerge.wasm ${mb(sizes.wasm)} MB, assets ${mb(sizes.assets)} MB`);
  } finally {
    await rm(scratch, { recursive: true, force: true });
  }
}

await main();
