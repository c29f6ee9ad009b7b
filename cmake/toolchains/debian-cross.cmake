# What the ARM toolchain files share: clang 19 with libc++ for a Debian architecture whose sysroot
# scripts/fetch-sysroot unpacks (build/sysroot/<arch>, or SLIDEMERGE_SYSROOT), run under qemu-user.
# Set before including: SLIDEMERGE_DEBIAN_ARCH, SLIDEMERGE_TRIPLET (Debian's multiarch name),
# SLIDEMERGE_QEMU, CMAKE_SYSTEM_PROCESSOR; where they are not Debian's triplet and nothing,
# SLIDEMERGE_CLANG_TARGET and SLIDEMERGE_ARCH_FLAGS.
set(CMAKE_SYSTEM_NAME Linux)
if(NOT DEFINED SLIDEMERGE_CLANG_TARGET)
  set(SLIDEMERGE_CLANG_TARGET ${SLIDEMERGE_TRIPLET})
endif()
if(NOT DEFINED SLIDEMERGE_ARCH_FLAGS)
  set(SLIDEMERGE_ARCH_FLAGS "")
endif()

if(DEFINED ENV{SLIDEMERGE_SYSROOT})
  set(SLIDEMERGE_SYSROOT $ENV{SLIDEMERGE_SYSROOT})
elseif(NOT SLIDEMERGE_SYSROOT)
  get_filename_component(SLIDEMERGE_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../../build/sysroot/${SLIDEMERGE_DEBIAN_ARCH}"
    ABSOLUTE)
endif()
if(NOT EXISTS ${SLIDEMERGE_SYSROOT}/.fetched)
  message(FATAL_ERROR "No ${SLIDEMERGE_DEBIAN_ARCH} sysroot in ${SLIDEMERGE_SYSROOT}: "
    "run scripts/fetch-sysroot ${SLIDEMERGE_DEBIAN_ARCH}")
endif()
# try_compile projects read this file again without the cache: hand them the sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SLIDEMERGE_SYSROOT)

set(CMAKE_SYSROOT ${SLIDEMERGE_SYSROOT})
set(CMAKE_LIBRARY_ARCHITECTURE ${SLIDEMERGE_TRIPLET})
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET ${SLIDEMERGE_CLANG_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${SLIDEMERGE_CLANG_TARGET})
set(CMAKE_AR llvm-ar-19)
set(CMAKE_RANLIB llvm-ranlib-19)
set(CMAKE_NM llvm-nm-19)

# libc++ of the target architecture from the sysroot, linked statically as the phone's c++_static is.
set(libcxx ${SLIDEMERGE_SYSROOT}/usr/lib/llvm-19)
set(CMAKE_C_FLAGS_INIT "${SLIDEMERGE_ARCH_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${SLIDEMERGE_ARCH_FLAGS} -nostdinc++ -isystem ${libcxx}/include/c++/v1")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT
    "-fuse-ld=lld -stdlib=libc++ -static-libstdc++ -L${libcxx}/lib -Wl,--no-undefined-version")
endforeach()

set(CMAKE_FIND_ROOT_PATH ${SLIDEMERGE_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${SLIDEMERGE_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
  "${SLIDEMERGE_SYSROOT}/usr/lib/${SLIDEMERGE_TRIPLET}/pkgconfig:${SLIDEMERGE_SYSROOT}/usr/share/pkgconfig")

# Tests run their programs under qemu-user with the sysroot as the root of the target's libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR ${SLIDEMERGE_QEMU} -L ${SLIDEMERGE_SYSROOT})
