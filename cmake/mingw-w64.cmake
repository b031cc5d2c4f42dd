# Cross build for 64-bit Windows with Debian's mingw-w64 packages.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VODIV_MINGW_PREFIX x86_64-w64-mingw32)

# Large sources are converted by several threads, and std::thread needs the
# compiler built for the POSIX thread model.
find_program(CMAKE_CXX_COMPILER NAMES ${VODIV_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VODIV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VODIV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# vodiv.exe must run on its own, without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
