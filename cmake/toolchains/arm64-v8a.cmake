# Android's arm64-v8a ABI: aarch64, with clang 19 and libc++ against Debian's arm64 sysroot.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SLIDEMERGE_DEBIAN_ARCH arm64)
set(SLIDEMERGE_TRIPLET aarch64-linux-gnu)
set(SLIDEMERGE_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
