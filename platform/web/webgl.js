// The OpenGL ES 2.0 calls the engine's GL ES renderer makes, on a WebGL 1 context, as the `env` imports of a
// wasm32 module: GL's numbered names kept in tables of WebGL objects, strings and arrays read from and
// written to the module's memory. Only what the renderer calls is here; the build links the module against
// exactly these names (platform/web/CMakeLists.txt reads them from this file), so a call missing here fails
// the link, not the game.
//
// On a lost context WebGL keeps the same context object and turns every call into a no-op, and every object
// made in it is dead for good: forget() empties the tables once the page hears of the loss, and names go
// on counting up, so a name from the old context never finds an object of the new one.

export class WebGlBinding {
  // gl: a WebGL 1 context, or null for a page drawing without one.
  constructor(gl) {
    this.gl = gl;
    this.memory = null; // the module's memory, set once it is instantiated
    this.next = 1;
    this.forget();
  }

  forget() {
    this.textures = new Map();
    this.buffers = new Map();
    this.programs = new Map();
    this.shaders = new Map();
    this.framebuffers = new Map();
    this.uniforms = new Map();
  }

  bytes(pointer, length) {
    return new Uint8Array(this.memory.buffer, pointer, length);
  }

  int32(pointer) {
    return new DataView(this.memory.buffer).getInt32(pointer, true);
  }

  setInt32(pointer, value) {
    if (pointer) new DataView(this.memory.buffer).setInt32(pointer, value, true);
  }

  // A NUL-terminated string.
  string(pointer) {
    const all = new Uint8Array(this.memory.buffer);
    let end = pointer;
    while (all[end]) ++end;
    return new TextDecoder().decode(all.subarray(pointer, end));
  }

  // `text` into a buffer of `size` bytes, NUL-terminated, cut to fit; its length without the NUL to `length`.
  putString(text, size, length, out) {
    if (size <= 0) return this.setInt32(length, 0);
    const encoded = new TextEncoder().encode(text ?? "").subarray(0, size - 1);
    this.bytes(out, encoded.length + 1).set([...encoded, 0]);
    this.setInt32(length, encoded.length);
  }

  // glGen*: n new names for objects made by `make`, written to `out`.
  generate(table, n, out, make) {
    for (let i = 0; i < n; ++i) {
      const object = make();
      let name = 0;
      if (object) {
        name = this.next++;
        table.set(name, object);
      }
      this.setInt32(out + 4 * i, name);
    }
  }

  // glDelete*: n names read from `names`, each deleted and forgotten.
  remove(table, n, names, drop) {
    for (let i = 0; i < n; ++i) {
      const name = this.int32(names + 4 * i);
      const object = table.get(name);
      if (object) drop(object);
      table.delete(name);
    }
  }

  // The bytes glTexImage2D reads or glReadPixels writes for an image of bytes in this format, its rows
  // starting at multiples of `alignment` (the last one needs no padding).
  imageBytes(width, height, format, alignment) {
    const gl = this.gl;
    const perPixel = { [gl.RGBA]: 4, [gl.RGB]: 3, [gl.LUMINANCE_ALPHA]: 2 }[format] ?? 1;
    const row = Math.ceil((width * perPixel) / alignment) * alignment;
    return height > 0 ? row * (height - 1) + width * perPixel : 0;
  }

  imports() {
    const gl = this.gl;
    // GL_UNPACK_ALIGNMENT and GL_PACK_ALIGNMENT, by number: a page without WebGL still gives the module
    // these imports (its software display calls none of them).
    const alignment = { 0x0cf5: 4, 0x0d05: 4 };
    // WebGL throws on a program or shader that is none of its own, where GL sets its error flag and does
    // nothing: so do these (a context lost while the renderer builds its program makes none).
    const program = (name, call, otherwise) => {
      const p = this.programs.get(name);
      return p ? call(p) : otherwise;
    };
    const shader = (name, call, otherwise) => {
      const s = this.shaders.get(name);
      return s ? call(s) : otherwise;
    };
    return {
      glActiveTexture: (unit) => gl.activeTexture(unit),
      glAttachShader: (p, s) => program(p, (p) => shader(s, (s) => gl.attachShader(p, s))),
      glBindAttribLocation: (p, index, name) => program(p, (p) => gl.bindAttribLocation(p, index, this.string(name))),
      glBindBuffer: (target, name) => gl.bindBuffer(target, this.buffers.get(name) ?? null),
      glBindFramebuffer: (target, name) => gl.bindFramebuffer(target, this.framebuffers.get(name) ?? null),
      glBindTexture: (target, name) => gl.bindTexture(target, this.textures.get(name) ?? null),
      glBlendFuncSeparate: (srcRgb, dstRgb, srcAlpha, dstAlpha) =>
        gl.blendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha),
      glBufferData: (target, size, data, usage) =>
        data ? gl.bufferData(target, this.bytes(data, size), usage) : gl.bufferData(target, size, usage),
      glBufferSubData: (target, offset, size, data) => gl.bufferSubData(target, offset, this.bytes(data, size)),
      glCheckFramebufferStatus: (target) => gl.checkFramebufferStatus(target),
      glClear: (mask) => gl.clear(mask),
      glClearColor: (r, g, b, a) => gl.clearColor(r, g, b, a),
      glCompileShader: (s) => shader(s, (s) => gl.compileShader(s)),
      glCreateProgram: () => {
        const program = gl.createProgram();
        if (!program) return 0;
        this.programs.set(this.next, program);
        return this.next++;
      },
      glCreateShader: (kind) => {
        const shader = gl.createShader(kind);
        if (!shader) return 0;
        this.shaders.set(this.next, shader);
        return this.next++;
      },
      glDeleteBuffers: (n, names) => this.remove(this.buffers, n, names, (b) => gl.deleteBuffer(b)),
      glDeleteFramebuffers: (n, names) => this.remove(this.framebuffers, n, names, (f) => gl.deleteFramebuffer(f)),
      glDeleteProgram: (p) => {
        program(p, (object) => gl.deleteProgram(object));
        this.programs.delete(p);
        for (const [location, { owner }] of this.uniforms) if (owner === p) this.uniforms.delete(location);
      },
      glDeleteShader: (s) => {
        shader(s, (object) => gl.deleteShader(object));
        this.shaders.delete(s);
      },
      glDeleteTextures: (n, names) => this.remove(this.textures, n, names, (t) => gl.deleteTexture(t)),
      glDisable: (cap) => gl.disable(cap),
      glDrawElements: (mode, count, type, offset) => gl.drawElements(mode, count, type, offset),
      glEnable: (cap) => gl.enable(cap),
      glEnableVertexAttribArray: (index) => gl.enableVertexAttribArray(index),
      glFinish: () => gl.finish(),
      glFramebufferTexture2D: (target, attachment, textarget, texture, level) =>
        gl.framebufferTexture2D(target, attachment, textarget, this.textures.get(texture) ?? null, level),
      glGenBuffers: (n, out) => this.generate(this.buffers, n, out, () => gl.createBuffer()),
      glGenFramebuffers: (n, out) => this.generate(this.framebuffers, n, out, () => gl.createFramebuffer()),
      glGenTextures: (n, out) => this.generate(this.textures, n, out, () => gl.createTexture()),
      glGetError: () => gl.getError(),
      glGetProgramInfoLog: (p, size, length, out) =>
        this.putString(program(p, (p) => gl.getProgramInfoLog(p), ""), size, length, out),
      glGetProgramiv: (p, pname, out) => this.setInt32(out, program(p, (p) => pname === gl.INFO_LOG_LENGTH
        ? (gl.getProgramInfoLog(p) ?? "").length + 1
        : Number(gl.getProgramParameter(p, pname) ?? 0), 0)),
      glGetShaderInfoLog: (s, size, length, out) =>
        this.putString(shader(s, (s) => gl.getShaderInfoLog(s), ""), size, length, out),
      glGetShaderiv: (s, pname, out) => this.setInt32(out, shader(s, (s) => pname === gl.INFO_LOG_LENGTH
        ? (gl.getShaderInfoLog(s) ?? "").length + 1
        : Number(gl.getShaderParameter(s, pname) ?? 0), 0)),
      // GL's uniform locations are numbers, WebGL's objects: each one found gets a number of its own.
      glGetUniformLocation: (p, name) => {
        const location = program(p, (object) => gl.getUniformLocation(object, this.string(name)), null);
        if (!location) return -1;
        this.uniforms.set(this.next, { location, owner: p });
        return this.next++;
      },
      glLinkProgram: (p) => program(p, (p) => gl.linkProgram(p)),
      glPixelStorei: (pname, value) => {
        if (pname in alignment) alignment[pname] = value;
        gl.pixelStorei(pname, value);
      },
      glReadPixels: (x, y, width, height, format, type, out) =>
        gl.readPixels(x, y, width, height, format, type,
          this.bytes(out, this.imageBytes(width, height, format, alignment[0x0d05]))),
      glScissor: (x, y, width, height) => gl.scissor(x, y, width, height),
      glShaderSource: (s, count, strings, lengths) => {
        let source = "";
        for (let i = 0; i < count; ++i) {
          const at = this.int32(strings + 4 * i);
          const length = lengths ? this.int32(lengths + 4 * i) : -1;
          source += length < 0 ? this.string(at) : new TextDecoder().decode(this.bytes(at, length));
        }
        shader(s, (s) => gl.shaderSource(s, source));
      },
      glTexImage2D: (target, level, internalFormat, width, height, border, format, type, pixels) =>
        gl.texImage2D(target, level, internalFormat, width, height, border, format, type,
          pixels ? this.bytes(pixels, this.imageBytes(width, height, format, alignment[0x0cf5])) : null),
      glTexParameteri: (target, pname, value) => gl.texParameteri(target, pname, value),
      glUniform1i: (location, value) => gl.uniform1i(this.uniforms.get(location)?.location ?? null, value),
      glUniform4f: (location, x, y, z, w) => gl.uniform4f(this.uniforms.get(location)?.location ?? null, x, y, z, w),
      glUseProgram: (p) => gl.useProgram(this.programs.get(p) ?? null),
      glVertexAttribPointer: (index, size, type, normalized, stride, offset) =>
        gl.vertexAttribPointer(index, size, type, !!normalized, stride, offset),
      glViewport: (x, y, width, height) => gl.viewport(x, y, width, height),
    };
  }
}
