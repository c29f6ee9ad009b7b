// The simulator off the page's thread: one command line in, its output and exit status out.
import { WasiProgram } from "./wasi.js";

const module = WebAssembly.compileStreaming(fetch("slidemerge-sim.wasm"));
onmessage = async (message) => {
  postMessage(await new WasiProgram(["slidemerge-sim", ...message.data]).run(await module));
};
