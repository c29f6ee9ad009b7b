// The game built for wasm32 drawing with its GL ES renderer on WebGL 1 in headless chromium (a software
// device), against the native build's headless picture of the same frame: the title and a board at rest
// dealt from a fixed seed, at most 1% of the pixels more than 8 levels apart in any channel (the tolerance
// the GL ES agreement test holds the renderers to). Then the WebGL context is lost and restored, the page
// handling both events as the game's page does, and the next frame is the one before the loss.
//   node gl_frame_test.mjs NATIVE_FRAME FRAME_WASM RESOURCES SCRATCH
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdir, readdir, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import test from "node:test";
import { serveFiles, withChromium } from "../../platform/web/chromium.mjs";
import { colours, compare, rgbaOf } from "./pictures.mjs";

const [native, wasm, resources, scratch] = process.argv.slice(2);
const here = new URL(".", import.meta.url).pathname;
const web = new URL("../../platform/web/", import.meta.url).pathname;
const fonts = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
  "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"];
const width = 640;
const height = 1136;

async function saved(name, rgba) {
  const raw = join(scratch, `${name}.rgba`);
  await writeFile(raw, rgba);
  execFileSync("convert", ["-size", `${width}x${height}`, "-depth", "8", `rgba:${raw}`, join(scratch, `${name}.png`)]);
  await rm(raw);
}

async function listed(dir) {
  const entries = await readdir(dir, { recursive: true, withFileTypes: true });
  return entries.filter((e) => e.isFile()).map((e) => join(e.parentPath ?? e.path, e.name));
}

test("the game's GL ES renderer on WebGL draws the native frames, and survives a lost context", async (t) => {
  await mkdir(scratch, { recursive: true });
  const served = {
    "/": join(here, "gl_frame.html"),
    "/wasi.js": join(web, "wasi.js"),
    "/webgl.js": join(web, "webgl.js"),
    "/web_gl_frame.wasm": wasm,
  };
  const files = {};
  for (const path of [...(await listed(resources)), ...fonts]) {
    const url = `/file/${Object.keys(files).length}`;
    served[url] = path;
    files[path] = url;
  }
  const server = await serveFiles(served);
  try {
    await withChromium(scratch, async (page) => {
      const problems = [];
      page.on("pageerror", (e) => problems.push(e.message));
      await page.goto(`${server.url}/`);
      await page.waitForFunction(() => window.pageReady === true);
      const device = await page.evaluate((f) => window.load(f), files);
      console.log(`WebGL device: ${device}`);

      for (const [scene, language] of [["title", "en"], ["title", "zh-cn"], ["board", "en"]]) {
        await t.test(`${scene} in ${language}`, async () => {
          const png = join(scratch, `native-${scene}-${language}.png`);
          execFileSync(native, [png, language, scene]);
          const expected = rgbaOf(png);
          assert.equal(expected.length, width * height * 4);
          assert.ok(colours(expected) > 50, "the native frame drew next to nothing");
          const made = await page.evaluate(() => window.framebuffersMade);
          await page.evaluate(([s, l]) => window.start(s, l), [scene, language]);
          const drawn = Buffer.from(await page.evaluate(() => window.frame()), "base64");
          if (scene === "board") {
            const images = (await page.evaluate(() => window.framebuffersMade)) - made;
            assert.ok(images > 0, "the board's power bottle is drawn in a render texture, here in none");
          }
          await saved(`webgl-${scene}-${language}`, drawn);
          const d = compare(expected, drawn);
          console.log(`${scene} ${language}: ${d.differing} of ${width * height} pixels differ by more than 8 levels;`
            + ` largest difference ${d.largest}`);
          assert.ok(d.agree, `${d.differing} pixels differ`);
        });
      }

      // The board is still the scene: its frame from a context that was lost and given back.
      await t.test("a lost and restored context", async () => {
        const before = Buffer.from(await page.evaluate(() => window.frame()), "base64");
        const events = await page.evaluate(() => window.loseAndRestore());
        assert.deepEqual(events, ["lost", "restored", "rebuilt"]);
        const after = Buffer.from(await page.evaluate(() => window.frame()), "base64");
        await saved("webgl-board-restored", after);
        const d = compare(before, after);
        console.log(`after the lost context: ${d.differing} pixels differ by more than 8 levels; largest ${d.largest}`);
        assert.ok(d.agree, `${d.differing} pixels differ`);
      });
      assert.deepEqual(problems, []);
    });
  } finally {
    server.close();
  }
});
