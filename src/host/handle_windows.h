#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>

#include "host/byte_io.h"
#include "host/files.h"

namespace vodiv {

// What the files of this layer share on Windows.

inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info);

// The intermediate file's writer over a handle, which it closes.
std::unique_ptr<ByteSink> make_file_sink(HANDLE handle);

}  // namespace vodiv
