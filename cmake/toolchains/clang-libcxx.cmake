# clang 19 with libc++ (the compiler and C++ runtime of the Android toolchain) for this machine.
# Debian packages: clang-19 lld-19 libc++-19-dev libc++abi-19-dev (scripts/bootstrap installs them).
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
include(${CMAKE_CURRENT_LIST_DIR}/libcxx.cmake)
