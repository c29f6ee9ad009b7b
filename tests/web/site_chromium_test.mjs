// The static site of `make web` in headless chromium: the page plays the games its form asks for, in a
// worker, and shows exactly the games the native simulator plays for the same command line.
//   node site_chromium_test.mjs BUILD_DIR NATIVE_SIM SCRATCH_DIR
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import test from "node:test";
import { buildSite, serveFiles, withChromium } from "../../platform/web/chromium.mjs";

const [buildDir, native, scratch] = process.argv.slice(2);

test("the page plays the native simulator's games", async () => {
  const site = join(scratch, "site");
  buildSite(buildDir, site);
  const server = await serveFiles({}, site);
  try {
    await withChromium(scratch, async (page) => {
      const problems = [];
      page.on("pageerror", (e) => problems.push(e.message));
      await page.goto(`${server.url}/sim.html`);
      await page.selectOption("#strategy", "random");
      await page.fill("#games", "4");
      await page.fill("#seed", "4294967301");
      await page.click("#run");
      await page.waitForSelector("body[data-state=done]", { timeout: 60000 });
      await page.screenshot({ path: join(scratch, "site.png"), fullPage: true });
      const rows = await page.$$eval("#games-table tr", (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
      const summary = await page.textContent("#summary");
      assert.deepEqual(problems, []);

      const lines = execFileSync(native, ["--strategy", "random", "--games", "4", "--seed", "4294967301"])
        .toString().trim().split("\n").map((l) => JSON.parse(l));
      const games = lines.filter((g) => !g.summary);
      assert.deepEqual(rows, games.map((g) => [g.game, g.seed, g.score, g.steps, g.collectionItems, g.robotsDropped].map(String)));
      const total = lines.find((g) => g.summary);
      assert.match(summary, new RegExp(`^4 random games from seed 4294967301: mean score ${total.mean}, median ${total.median}, best ${total.max} `));
    });
  } finally {
    server.close();
  }
});
