#pragma once

// Headless Neovim running one of the tests' client scripts in a folder of
// its own, with vodiv-lsp at hand; the script writes what it saw as JSON.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lsp_session.h"

namespace vodiv::testing {

// A fresh folder, with no user's configuration in it; gone afterwards.
class NeovimFolder {
 public:
  NeovimFolder() : path_(make_scratch_directory("vodiv-lsp-nvim")) {
    EXPECT_FALSE(path_.empty()) << "no temporary directory for Neovim";
  }
  ~NeovimFolder() { remove_scratch_directory(path_); }
  NeovimFolder(const NeovimFolder&) = delete;
  NeovimFolder& operator=(const NeovimFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes a song's bytes as they are; its path.
  std::filesystem::path song(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    return file;
  }

 private:
  std::filesystem::path path_;
};

// Runs the client in the folder with these settings beside the harness's,
// and gives what it saw; the test fails if it wrote nothing or gave up.
inline json run_neovim(const NeovimFolder& folder, const char* client,
                       const std::vector<std::string>& settings) {
  const std::filesystem::path dir = folder.path();
  const std::filesystem::path result = dir / "result.json";
  std::vector<std::string> environment = {
      "HOME=" + dir.string(),
      "XDG_CONFIG_HOME=" + (dir / "config").string(),
      "XDG_DATA_HOME=" + (dir / "data").string(),
      "XDG_STATE_HOME=" + (dir / "state").string(),
      "XDG_CACHE_HOME=" + (dir / "cache").string(),
      "PATH=" + std::filesystem::path(VODIV_LSP_BINARY).parent_path().string() + ":/usr/bin:/bin",
      "LC_ALL=C.UTF-8",
      "VODIV_LSP=" VODIV_LSP_BINARY,
      "VODIV_NEOVIM_HARNESS=" VODIV_NEOVIM_HARNESS,
      "VODIV_RESULT=" + result.string(),
  };
  environment.insert(environment.end(), settings.begin(), settings.end());
  {
    const std::string command = std::string("luafile ") + client;
    ChildProcess nvim(Command{
        .words = {NVIM_PROGRAM, "--headless", "-u", "NONE", "-i", "NONE", "-n", "-c", command},
        .env = environment,
        .input = true,
        .err_file = (dir / "nvim-stderr.txt").string()});
    EXPECT_TRUE(nvim.started());
    nvim.close_input();
    // Neovim's own waits give up after a minute each, and then it quits.
    EXPECT_EQ(nvim.wait_exit(std::chrono::minutes(5)), 0)
        << "waited five minutes for Neovim to quit";
  }
  if (!std::filesystem::exists(result)) {
    ADD_FAILURE() << read_file(dir / "nvim-stderr.txt");
    return json::object();
  }
  const json seen = json::parse(read_file(result));
  EXPECT_FALSE(seen.contains("error")) << seen.dump();
  EXPECT_EQ(seen["gave_up"], json::array()) << "Neovim waited a minute in vain for these";
  return seen;
}

}  // namespace vodiv::testing
