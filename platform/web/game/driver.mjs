// Driving the game's page (site/host.js) from playwright, for its tests, its benchmark and the README's
// pictures: where the canvas's pixels are on the page, the title's play button, and the settings text a
// browser would keep for a document, enciphered by the desktop's store tool.
import { execFileSync } from "node:child_process";
import { mkdir, readFile, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";

export const SETTINGS_KEY = "slidemerge.settings";
export const DEVICE_ID_KEY = "slidemerge.device-id";

export const state = (page) => page.evaluate(() => window.slidemerge.state());

// Until what (given arg) holds in the page; a timeout says what the game showed then.
export async function waitFor(page, what, timeout = 20000, arg = null) {
  try {
    await page.waitForFunction(what, arg, { timeout, polling: 50 });
  } catch (e) {
    const shown = await page.evaluate(() => JSON.stringify(window.slidemerge?.state())).catch(() => "?");
    e.message += ` waiting for ${what}; the game: ${shown}`;
    throw e;
  }
}

// Canvas pixels (as web_state gives them) to the page's coordinates, as the mouse is given them.
export async function pagePoint(page, [x, y]) {
  return page.evaluate(([x, y]) => {
    const c = window.slidemerge.canvas;
    const r = c.getBoundingClientRect();
    return [r.left + (x * r.width) / c.width, r.top + (y * r.height) / c.height];
  }, [x, y]);
}

// The mouse's click, or a finger's tap (a page of a context made with hasTouch).
export async function click(page, canvasPoint, { touch = false } = {}) {
  const [x, y] = await pagePoint(page, canvasPoint);
  if (touch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
}

// From the title (after a load) onto the board, once it is at rest. The play button takes touches once
// the title's entrance has ended, a second of the page's frames, which a loaded machine stretches: the tap
// is made again until the board comes.
export async function playFromTitle(page, { touch = false } = {}) {
  await waitFor(page, () => window.slidemerge?.state().playPx);
  for (let tries = 0; ; ++tries) {
    await page.waitForTimeout(1000);
    await click(page, (await state(page)).playPx, { touch });
    try {
      await waitFor(page, () => window.slidemerge.state().screen !== "title", 3000);
      break;
    } catch (e) {
      if (tries === 4) throw e;
    }
  }
  await waitFor(page, () => {
    const s = window.slidemerge.state();
    return s.screen === "board" && s.idle;
  });
  return state(page);
}

// The settings text a browser with that device identity keeps for the document (XML, as the store tool's
// dump writes it), made by the store tool in a scratch data directory under `scratch`.
export async function encipheredFor(storeTool, scratch, document, id) {
  const dir = join(scratch, "enciphered");
  await rm(dir, { recursive: true, force: true });
  await mkdir(dir, { recursive: true });
  await writeFile(join(dir, "device-id"), id);
  execFileSync(storeTool, ["restore", "--data-dir", dir], { input: document });
  return (await readFile(join(dir, "settings.txt"))).toString();
}

// Puts the settings of that document into the page's storage, for its identity, and loads the page again.
export async function reloadWithSettings(page, storeTool, scratch, document) {
  const id = await page.evaluate((key) => localStorage.getItem(key), DEVICE_ID_KEY);
  const text = await encipheredFor(storeTool, scratch, document, id);
  await page.evaluate(([key, t]) => localStorage.setItem(key, t), [SETTINGS_KEY, text]);
  await page.reload();
}
