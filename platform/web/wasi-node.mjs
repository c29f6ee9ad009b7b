// Runs a WASI command (a .wasm) in node's own WASI, as a native program runs: its arguments, its stdout,
// stderr and exit status. The CMake builds for wasm32 use it as their emulator.
import { readFile } from "node:fs/promises";
import { WASI } from "node:wasi";

const [file, ...args] = process.argv.slice(2);
if (!file) {
  console.error("usage: wasi-node.mjs PROGRAM.wasm [ARGUMENT...]");
  process.exit(2);
}
// The program sees this machine's files under their own paths, as a native program does.
const wasi = new WASI({ version: "preview1", args: [file, ...args], env: {}, preopens: { "/": "/" }, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(file));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
