# Cross-build for 64-bit Windows with Debian's mingw-w64 compilers.
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DSNS_WINDOWS_DEPS=build-windows/deps
# SNS_WINDOWS_DEPS is the prefix that scripts/windows-deps fills (static
# SDL2, cairo, FreeType, libpng, pixman, PCRE2, curl, GoogleTest).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix variants: the win32 thread model has no std::thread.
set(SNS_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SNS_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SNS_MINGW_HOST}-g++-posix)
set(CMAKE_ASM_COMPILER ${SNS_MINGW_HOST}-gcc-posix)
set(CMAKE_RC_COMPILER ${SNS_MINGW_HOST}-windres)
set(CMAKE_AR ${SNS_MINGW_HOST}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${SNS_MINGW_HOST}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT SNS_WINDOWS_DEPS AND DEFINED ENV{SNS_WINDOWS_DEPS})
  set(SNS_WINDOWS_DEPS "$ENV{SNS_WINDOWS_DEPS}")
endif()
# try_compile projects read this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SNS_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${SNS_MINGW_HOST})
if(SNS_WINDOWS_DEPS)
  get_filename_component(SNS_WINDOWS_DEPS "${SNS_WINDOWS_DEPS}" ABSOLUTE)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${SNS_WINDOWS_DEPS}")
  # pkg-config sees only the cross-built prefix, never the host's .pc files.
  set(ENV{PKG_CONFIG_LIBDIR} "${SNS_WINDOWS_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
