// Serves a static site on 127.0.0.1 until interrupted: node serve.mjs SITE_DIR [PORT]
import { resolve } from "node:path";
import { serveFiles } from "./chromium.mjs";

const [site, port = "8000"] = process.argv.slice(2);
if (!site) {
  console.error("usage: serve.mjs SITE_DIR [PORT]");
  process.exit(2);
}
const server = await serveFiles({}, resolve(site), Number(port));
console.log(`serving ${site} at ${server.url}/ (Ctrl-C stops)`);
