// The game's page of `make web` draws with the GL ES renderer on WebGL by default, with the software renderer
// where the browser has no WebGL, and survives a lost WebGL context. The page's clock is the test's
// (playwright's fake timers drive its animation frames), so every run shows the same moment of the title:
// the WebGL picture against the software one at the GL ES agreement test's tolerance (at most 1% of the
// pixels more than 8 levels apart), and the picture after a lost and restored context: on the title (it
// changes every frame) against a page that lost nothing, on the first board's still welcome against the
// picture before the loss (a frame that changes nothing must still be drawn again in the new context).
//   node page_webgl_test.mjs BUILD_DIR SCRATCH_DIR
import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import test from "node:test";
import { buildSite, serveFiles, withChromium } from "../../platform/web/chromium.mjs";
import { colours, compare, rgbaOf } from "./pictures.mjs";

const [buildDir, scratch] = process.argv.slice(2);

test("the page draws on WebGL, falls back to software, and survives a lost context", async (t) => {
  const site = join(scratch, "site");
  buildSite(buildDir, site);
  const server = await serveFiles({}, site);
  try {
    await withChromium(scratch, async (_, browser) => {
      const problems = [];
      // A fresh page at the title, its clock stopped two seconds after the game's start.
      const open = async (query, withoutWebGl = false) => {
        const page = await browser.newPage();
        // The canvas of the window's size, one pixel a point, as the native frames are drawn.
        await page.setViewportSize({ width: 640, height: 1136 });
        page.on("pageerror", (e) => problems.push(e.message));
        // The page's own warnings (the GL driver's performance notes are not faults).
        page.on("console", (m) => m.type() === "warning" && m.text().startsWith("slidemerge:") && problems.push(m.text()));
        if (withoutWebGl) {
          await page.addInitScript(() => {
            const getContext = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
              return /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
            };
          });
        }
        // Stopped until the test runs it: the start's fetches and promises go on, the frames wait.
        await page.clock.install({ time: new Date("2026-06-01T12:00:00Z") });
        await page.clock.pauseAt(new Date("2026-06-01T12:00:01Z"));
        // Each page a first start: nothing stored by the one before.
        await page.addInitScript(() => localStorage.clear());
        await page.goto(`${server.url}/${query}`);
        // Polled from here: the page's own timers and animation frames wait for the test's clock.
        for (let tries = 0; !(await page.evaluate(() => window.slidemerge !== undefined)); ++tries) {
          assert.ok(tries < 600, "the game did not start");
          await new Promise((done) => setTimeout(done, 50));
        }
        await page.clock.runFor(2000);
        const state = await page.evaluate(() => ({ ...window.slidemerge.state(), presenter: window.slidemerge.presenter }));
        assert.equal(state.screen, "title");
        return { page, presenter: state.presenter };
      };
      const picture = async (page, name) => {
        const png = await page.locator("canvas").screenshot();
        await writeFile(join(scratch, `${name}.png`), png);
        return rgbaOf(png);
      };

      // The context lost and given back (two calls: it can be restored only once the lost event's dispatch
      // has ended), then one frame on.
      const loseAndRestore = async (page) => {
        const seen = () => page.evaluate(() => window.seen);
        await page.evaluate(() => {
          const canvas = document.querySelector("canvas");
          window.seen = [];
          for (const name of ["webglcontextlost", "webglcontextrestored"])
            canvas.addEventListener(name, () => window.seen.push(name), { once: true });
          window.lose = canvas.getContext("webgl").getExtension("WEBGL_lose_context");
          window.lose.loseContext();
        });
        for (let tries = 0; (await seen()).length < 1; ++tries) {
          assert.ok(tries < 100, "no webglcontextlost");
          await new Promise((done) => setTimeout(done, 20));
        }
        await page.evaluate(() => window.lose.restoreContext());
        for (let tries = 0; (await seen()).length < 2; ++tries) {
          assert.ok(tries < 100, "no webglcontextrestored");
          await new Promise((done) => setTimeout(done, 20));
        }
        assert.deepEqual(await seen(), ["webglcontextlost", "webglcontextrestored"]);
        await page.clock.runFor(17);
      };

      const gl = await open("");
      const glPicture = await picture(gl.page, "webgl");
      await t.test("a lost and restored context", async (t) => {
        assert.equal(gl.presenter, "webgl");
        await t.test("on the title, which changes every frame: the frame of a page that lost nothing", async () => {
          // Two fresh pages that lost nothing sometimes stand a frame of the title's drift apart on a loaded
          // machine (24,462 pixels, every time the same): a disagreement is tried once more on fresh pages.
          // A picture that does not come back differs every time.
          const attempt = async (lost, name) => {
            await loseAndRestore(lost.page);
            const restored = await picture(lost.page, `${name}-restored`);
            const unbroken = await open("");
            await unbroken.page.clock.runFor(17);
            const d = compare(await picture(unbroken.page, `${name}-unbroken`), restored);
            await unbroken.page.close();
            console.log(`title after the lost context: ${d.differing} pixels differ by more than 8 levels; largest ${d.largest}`);
            return d;
          };
          let d = await attempt(gl, "webgl");
          if (!d.agree) {
            const again = await open("");
            d = await attempt(again, "webgl-again");
            await again.page.close();
          }
          assert.ok(d.agree, `${d.differing} pixels differ`);
        });
        await t.test("on the first board's welcome, a still picture: drawn again as it was", async () => {
          const { playPx } = await gl.page.evaluate(() => window.slidemerge.state());
          await gl.page.mouse.click(playPx[0], playPx[1]);
          await gl.page.clock.runFor(3000);
          assert.equal((await gl.page.evaluate(() => window.slidemerge.state())).screen, "board");
          const before = await picture(gl.page, "webgl-board");
          assert.ok(colours(before) > 50, "the board drew next to nothing");
          await loseAndRestore(gl.page);
          const d = compare(before, await picture(gl.page, "webgl-board-restored"));
          console.log(`board after the lost context: ${d.differing} pixels differ by more than 8 levels; largest ${d.largest}`);
          assert.equal(d.differing, 0);
        });
      });
      await gl.page.close();

      const software = await open("?renderer=software");
      const softwarePicture = await picture(software.page, "software");
      await software.page.close();
      await t.test("WebGL by default draws the software renderer's picture", () => {
        assert.equal(software.presenter, "software");
        assert.ok(colours(softwarePicture) > 50, "the software page drew next to nothing");
        const d = compare(softwarePicture, glPicture);
        console.log(`WebGL against software: ${d.differing} of ${d.pixels} pixels differ by more than 8 levels;`
          + ` largest difference ${d.largest}`);
        assert.ok(d.agree, `${d.differing} pixels differ`);
      });

      await t.test("the software renderer where there is no WebGL", async () => {
        const fallback = await open("", true);
        assert.equal(fallback.presenter, "software");
        assert.equal(compare(softwarePicture, await picture(fallback.page, "no-webgl")).differing, 0);
        await fallback.page.close();
      });
      assert.deepEqual(problems, []);
    });
  } finally {
    server.close();
  }
});
