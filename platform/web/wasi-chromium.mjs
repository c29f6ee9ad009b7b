// Runs a WASI command (a .wasm) in a page of headless Chromium, as a native program runs: its arguments,
// its stdout, stderr and exit status. The page and the program come from a server of this script's own on
// 127.0.0.1; the browser is Debian's, with a fresh profile that is removed afterwards.
//   node wasi-chromium.mjs [--file PATH]... PROGRAM.wasm [ARGUMENT...]
// Each --file (an absolute path) is readable by the program under the same path, and nothing else is.
// SLIDEMERGE_WASM_TIMING=FILE writes the seconds the program ran (inside the page) to FILE.
import { writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { isAbsolute, join } from "node:path";
import { serveFiles, withChromium } from "./chromium.mjs";

const argv = process.argv.slice(2);
const readable = [];
while (argv[0] === "--file" && argv.length >= 2 && isAbsolute(argv[1])) {
  readable.push(argv[1]);
  argv.splice(0, 2);
}
const [file, ...args] = argv;
if (!file) {
  console.error("usage: wasi-chromium.mjs [--file /ABSOLUTE/PATH]... PROGRAM.wasm [ARGUMENT...]");
  process.exit(2);
}
const here = new URL(".", import.meta.url).pathname;
const served = {
  "/": join(here, "run.html"),
  "/wasi.js": join(here, "wasi.js"),
  "/program.wasm": file,
};
readable.forEach((path, i) => (served[`/file/${i}`] = path));
const server = await serveFiles(served);
try {
  await withChromium(tmpdir(), async (page) => {
    const problems = [];
    page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
    await page.goto(`${server.url}/`);
    await page.waitForFunction(() => window.runnerReady === true);
    const result = await page.evaluate(([a, f]) => window.runWasi("program.wasm", a, f), [args, readable]);
    process.stdout.write(Buffer.from(result.stdoutBase64, "base64"));
    process.stderr.write(result.stderr);
    for (const p of problems) console.error(p);
    if (process.env.SLIDEMERGE_WASM_TIMING) await writeFile(process.env.SLIDEMERGE_WASM_TIMING, `${result.seconds}\n`);
    process.exitCode = problems.length ? 1 : result.code;
  });
} catch (e) {
  console.error(`wasi-chromium: ${e.message}`);
  process.exitCode = 1;
} finally {
  server.close();
}
