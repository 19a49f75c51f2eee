#pragma once
// A fresh directory for a test, removed with everything in it at the end.
// The program works in its current directory, so tests that touch files
// change into it for their duration.

#include <filesystem>
#include <string>

namespace qm590::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes a file in the directory, bytes as given.
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  // Makes the directory the current one until the destructor.
  void enter();

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace qm590::testing
