# Android's armeabi-v7a ABI: ARMv7-A, Thumb-2, VFPv3-D16 (no NEON required), with clang 19 and libc++
# against Debian's armhf sysroot. Debian's armhf passes floats in VFP registers (hard-float); Android's
# armeabi-v7a passes them in core registers (softfp): the instructions are the same, the calling convention
# between libraries is not.
set(CMAKE_SYSTEM_PROCESSOR armv7-a)
set(SLIDEMERGE_DEBIAN_ARCH armhf)
set(SLIDEMERGE_TRIPLET arm-linux-gnueabihf)
set(SLIDEMERGE_CLANG_TARGET armv7a-linux-gnueabihf)
set(SLIDEMERGE_ARCH_FLAGS "-march=armv7-a -mthumb -mfpu=vfpv3-d16 -mfloat-abi=hard")
set(SLIDEMERGE_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
