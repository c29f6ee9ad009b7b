// What the browser tests compare pictures with: ImageMagick's reading of a PNG, and the GL ES agreement
// test's measure (pixels more than 8 levels apart in any channel, at most 1% of them).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";

// RGBA bytes of a PNG, given as a file's path or as its bytes.
export function rgbaOf(png) {
  const [source, input] = typeof png === "string" ? [png, undefined] : ["png:-", png];
  return execFileSync("convert", [source, "-depth", "8", "rgba:-"], { input, maxBuffer: 1 << 25 });
}

// { differing, largest, pixels, agree }: the pixels more than 8 levels apart, the largest difference, and
// whether they are at most 1% of the pixels.
export function compare(expected, actual) {
  assert.equal(actual.length, expected.length, "the pictures' sizes differ");
  let differing = 0;
  let largest = 0;
  for (let i = 0; i < expected.length; i += 4) {
    let far = 0;
    for (let c = 0; c < 4; ++c) far = Math.max(far, Math.abs(expected[i + c] - actual[i + c]));
    largest = Math.max(largest, far);
    differing += far > 8;
  }
  const pixels = expected.length / 4;
  return { differing, largest, pixels, agree: differing <= pixels / 100 };
}

// Colours seen in a sample of the pixels: a blank or nearly blank picture agrees with anything.
export function colours(rgba) {
  const seen = new Set();
  for (let i = 0; i < rgba.length; i += 4 * 97) seen.add(rgba.readUInt32BE(i));
  return seen.size;
}
