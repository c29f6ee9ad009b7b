# WebAssembly (wasm32, WASI preview 1) with Debian's clang 19, its wasm32 libc++ and wasi-libc.
# Debian packages: clang-19 lld-19 libc++-19-dev-wasm32 libc++abi-19-dev-wasm32 libclang-rt-19-dev-wasm32
# wasi-libc (scripts/bootstrap installs them). That libc++abi is built without exceptions, so is everything
# here. A wasm32 build has no threads, no <filesystem> and no <fstream>, and a 32-bit long.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/..)
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
