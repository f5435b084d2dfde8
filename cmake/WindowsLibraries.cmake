# The libraries of the Windows build: all static, from the prefix that
# scripts/windows-deps cross-builds, so the launcher is one .exe that imports
# only system DLLs. Defines the same targets the Linux build finds.
if(NOT SNS_WINDOWS_DEPS)
  message(FATAL_ERROR "Windows build: set SNS_WINDOWS_DEPS to the prefix of scripts/windows-deps")
endif()

# Only static archives, never an import library of a DLL.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# Private dependencies (cairo's pixman and gdi32, curl's crypt32...) come along.
set(PKG_CONFIG_ARGN --static)
add_link_options(-static)
# GCC 12 for mingw reports std::string copies at -O3 as overlapping where
# they are not (-Wrestrict); that false positive would fail -Werror builds.
add_compile_options(-Wno-restrict)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET GLOBAL cairo)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET GLOBAL libpng16)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET GLOBAL libpcre2-8 libpcre2-16)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET GLOBAL libcurl)
add_library(CURL::libcurl ALIAS PkgConfig::CURL)

# Our own entry point is main(): no SDL2main, and the subsystem is chosen per
# program (the launcher is a windowed program, the tests are console ones).
get_target_property(libs PkgConfig::SDL2 INTERFACE_LINK_LIBRARIES)
list(FILTER libs EXCLUDE REGEX "SDL2main")
set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}")
get_target_property(options PkgConfig::SDL2 INTERFACE_LINK_OPTIONS)
if(options)
  list(FILTER options EXCLUDE REGEX "^-mwindows$")
  set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_LINK_OPTIONS "${options}")
endif()

# Neither sdl2.pc's -Dmain=SDL_main nor SDL.h renames main() for SDL2main.
add_compile_definitions(SDL_MAIN_HANDLED)
get_target_property(flags PkgConfig::SDL2 INTERFACE_COMPILE_OPTIONS)
list(FILTER flags EXCLUDE REGEX "^-Dmain=SDL_main$")
set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_COMPILE_OPTIONS "${flags}")

# cairo's headers mark its functions dllimport unless told it is linked in.
set_property(TARGET PkgConfig::CAIRO APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS CAIRO_WIN32_STATIC_BUILD)
