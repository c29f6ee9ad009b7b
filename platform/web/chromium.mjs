// What every browser test shares: a file server on 127.0.0.1 and Debian's chromium, headless, driven over
// its DevTools protocol by playwright-core (installed by scripts/bootstrap from the pinned package-lock.json).
import { execFileSync } from "node:child_process";
import { createReadStream } from "node:fs";
import { access, mkdir, mkdtemp, rm, stat } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, normalize } from "node:path";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".json": "application/json",
  ".png": "image/png",
  ".css": "text/css",
  ".mp3": "audio/mpeg",
};

// Serves the given URL paths from the given files, and everything under `root` (if given) by its path.
// Listens on `port` (0: any free one); resolves once listening, to { url, close }.
export async function serveFiles(files, root = null, port = 0) {
  const resolve = async (path) => {
    if (files[path]) return files[path];
    if (!root) return null;
    const file = normalize(join(root, decodeURIComponent(path)));
    if (!file.startsWith(normalize(root + "/"))) return null;
    try {
      const s = await stat(file);
      return s.isDirectory() ? join(file, "index.html") : file;
    } catch {
      return null;
    }
  };
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, "http://127.0.0.1").pathname;
    let file;
    try {
      file = await resolve(path);
      if (!file || request.method !== "GET") throw new Error("no such file");
      await access(file);
    } catch {
      response.writeHead(404, { "content-type": "text/plain" }).end("not found\n");
      return;
    }
    response.writeHead(200, {
      "content-type": types[extname(path)] ?? types[extname(file)] ?? "application/octet-stream",
      "cache-control": "no-store",
    });
    createReadStream(file).pipe(response);
  });
  await new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", ok);
  });
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

const chromium = process.env.SLIDEMERGE_CHROMIUM ?? "/usr/bin/chromium";

async function playwrightChromium() {
  try {
    await access(chromium);
  } catch {
    throw new Error(`${chromium} is missing (Debian package chromium; scripts/bootstrap installs it)`);
  }
  try {
    return (await import("playwright-core")).chromium;
  } catch {
    throw new Error("playwright-core is missing (scripts/bootstrap installs it with npm ci)");
  }
}

// Debian's chromium, headless, talking to nothing but the pages it is sent to. The sandbox stays on,
// except for root, where chromium cannot start with it.
const launchOptions = () => ({
  executablePath: chromium,
  headless: true,
  chromiumSandbox: process.getuid() !== 0,
  args: [
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ],
});

// That browser on a fresh profile in `profile`. `options` go to playwright's persistent context (a locale,
// a viewport).
export async function launchChromium(profile, options = {}) {
  return (await playwrightChromium()).launchPersistentContext(profile, { ...launchOptions(), ...options });
}

// That browser for several fresh contexts (browser.newContext(options), each with storage of its own and
// none kept): far cheaper than a browser each.
export async function launchBrowser() {
  return (await playwrightChromium()).launch(launchOptions());
}

// That browser on a fresh profile made under `parent`: use(page, browser) with its first page, then the
// browser closed and the profile removed, whatever happened. Resolves to what use resolves to.
export async function withChromium(parent, use, options = {}) {
  await mkdir(parent, { recursive: true });
  const profile = await mkdtemp(join(parent, "slidemerge-chromium-"));
  let browser;
  try {
    browser = await launchChromium(profile, options);
    return await use(browser.pages()[0] ?? (await browser.newPage()), browser);
  } finally {
    await browser?.close();
    await rm(profile, { recursive: true, force: true });
  }
}

// The static site of `make web` (scripts/build-web) from the build in buildDir, made in dir.
export function buildSite(buildDir, dir, stdio = "inherit") {
  execFileSync("bash", [new URL("../../scripts/build-web", import.meta.url).pathname, buildDir, dir], { stdio });
}
