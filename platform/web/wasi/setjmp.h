/* setjmp and longjmp for wasm32, which wasi-libc of this Debian release leaves out. Code that uses them is
 * compiled with -mllvm -wasm-enable-sjlj: clang turns each setjmp into a WebAssembly exception handler and
 * each longjmp into a throw, through the three functions of setjmp.c. FreeType's rasteriser needs them. */
#ifndef SLIDEMERGE_WASI_SETJMP_H
#define SLIDEMERGE_WASI_SETJMP_H

typedef struct {
    void* words[4];
} jmp_buf[1];

#ifdef __cplusplus
extern "C" {
#endif
int setjmp(jmp_buf) __attribute__((returns_twice));
_Noreturn void longjmp(jmp_buf, int);
#ifdef __cplusplus
}
#endif

#endif
