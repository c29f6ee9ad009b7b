/* What clang's -mllvm -wasm-enable-sjlj calls: setjmp records which call of which function it was made in,
 * longjmp throws the C longjmp tag with the buffer and value, and the handler clang put after the setjmp
 * asks whether the buffer is its own (a label) or rethrows. */
#include <stdint.h>

struct Landing {
    void* call;
    uint32_t label;
};

struct Thrown {
    void* env;
    int value;
};

struct Buffer {
    struct Landing landing;
    struct Thrown thrown;
};

_Static_assert(sizeof(struct Buffer) <= 4 * sizeof(void*), "jmp_buf in setjmp.h is too small");

void __wasm_setjmp(void* env, uint32_t label, void* call) {
    struct Buffer* b = env;
    b->landing.call = call;
    b->landing.label = label;
}

uint32_t __wasm_setjmp_test(void* env, void* call) {
    struct Buffer* b = env;
    return b->landing.call == call ? b->landing.label : 0;
}

void __wasm_longjmp(void* env, int value) {
    struct Buffer* b = env;
    b->thrown.env = env;
    b->thrown.value = value == 0 ? 1 : value;
    __builtin_wasm_throw(1, &b->thrown);
}
