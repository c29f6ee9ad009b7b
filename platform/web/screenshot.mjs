// The README's pictures of the game in a browser: the page of `make web` in headless chromium, a board in
// play, in English and in Chinese (the browser's language).
//   node screenshot.mjs SITE_DIR STORE_TOOL OUT_DIR      (writes web.png and web-zh.png)
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serveFiles, withChromium } from "./chromium.mjs";
import { playFromTitle, reloadWithSettings } from "./game/driver.mjs";

const [site, storeTool, out] = process.argv.slice(2);
if (!out) {
  console.error("usage: screenshot.mjs SITE_DIR STORE_TOOL OUT_DIR");
  process.exit(2);
}
const hints = ["alreadyHaveRobot", "first100", "firstBuyDazhao", "firstDazhao", "firstBall", "firstAlienMerge", "firstLarge"];
const cells = [9, 0, 1, 1, 0, 9, 0, 9, 11, 10, 10, 0, 10, 1, 0, -1, 14, 0, 0, 14, 10, 0, 14, 9, 9, 0, 2, 14, 0, 3, 0, 14, 2, 9, 9, 10];
const settings = `<?xml version="1.0"?>
<userDefaultRoot><versionNumber>1</versionNumber><gold>460</gold><shuffleLeft>28</shuffleLeft><twoLeft>9</twoLeft><bombLeft>10</bombLeft><soundOn>true</soundOn><musicOn>true</musicOn><newbee>false</newbee><gameCount>3</gameCount>${hints.map((h) => `<${h}>true</${h}>`).join("")}<g1_ingame>true</g1_ingame><g1_board>100,${cells.join(",")}</g1_board><g1_score>356</g1_score><g1_hiscore>1240</g1_hiscore><g1_stepLeft>118</g1_stepLeft><g1_stepSpend>32</g1_stepSpend><g1_dazhaoPercent>40</g1_dazhaoPercent></userDefaultRoot>
`;

const scratch = await mkdtemp(join(tmpdir(), "slidemerge-web-shots-"));
const server = await serveFiles({}, site);
try {
  for (const [locale, name] of [["en-US", "web.png"], ["zh-CN", "web-zh.png"]]) {
    await withChromium(scratch, async (page) => {
      await page.goto(`${server.url}/`);
      await page.waitForFunction(() => window.slidemerge?.state().screen === "title");
      // The settings of a game in play, as this browser would keep them.
      await reloadWithSettings(page, storeTool, scratch, settings);
      await playFromTitle(page);
      await page.mouse.move(0, 0);
      await page.waitForTimeout(1000);
      await page.screenshot({ path: join(out, name) });
    }, { locale, viewport: { width: 960, height: 720 } });
  }
} finally {
  server.close();
  await rm(scratch, { recursive: true, force: true });
}
