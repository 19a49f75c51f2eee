/*
 * Creates a directory under a unique name and reads and writes files in it as raw bytes. enter
 * keeps the former current directory in previous_, and the destructor goes back there before it
 * deletes the tree. An empty previous_ means that enter was not called.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qm590::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qm590-test-XXXXXX").string();
  // mkdtemp puts the name in place of the six X characters, so it needs the string's own writable
  // buffer.
  char* made = mkdtemp(pattern.data());
  path_ = made ? std::filesystem::path(made) : std::filesystem::path();
}

TempDir::~TempDir() {
  // The calls below report through ec, because an exception leaving a destructor ends the program.
  std::error_code ec;
  if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
  // Tests may leave read-only folders behind; open them up before removing.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out << bytes;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void TempDir::enter() {
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

}  // namespace qm590::testing
