# Cross toolchain: 64-bit Windows binaries built on Linux with mingw-w64 (posix
# threads flavour, so std::thread and friends work), run on the build machine
# through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NUVQ_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${NUVQ_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NUVQ_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${NUVQ_MINGW_TRIPLE}-windres)

get_filename_component(NUVQ_REPO_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Target libraries that Debian does not ship for mingw (libpng, GoogleTest) are
# built by tools/setup.sh into this prefix.
if(DEFINED ENV{NUVQ_DEPS_PREFIX})
  set(_nuvq_deps_default "$ENV{NUVQ_DEPS_PREFIX}")
else()
  set(_nuvq_deps_default "${NUVQ_REPO_ROOT}/build/deps/mingw64")
endif()
set(NUVQ_DEPS_PREFIX "${_nuvq_deps_default}"
    CACHE PATH "Prefix holding the target (mingw) builds of libpng and GoogleTest")
# try_compile projects re-read this file; hand them the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NUVQ_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${NUVQ_MINGW_TRIPLE} "${NUVQ_DEPS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A plug-in DLL is loaded into a foreign host process and test programs run
# under a bare Wine prefix: neither can rely on mingw runtime DLLs
# (libstdc++-6, libgcc_s, libwinpthread-1, zlib1) being found, so everything
# is linked statically and the import tables name only Windows system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Debian's mingw zlib ships both libz.dll.a and libz.a; FindZLIB would pick
# the import library without this.
set(ZLIB_USE_STATIC_LIBS ON)

# Target executables (tests, try_run, gtest discovery) run through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${NUVQ_REPO_ROOT}/tools/wine-run.sh")
