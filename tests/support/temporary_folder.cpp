#include "temporary_folder.hpp"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/household.hpp"

namespace test_support {

namespace fs = std::filesystem;

Temporary_Folder::Temporary_Folder(const std::string& prefix, Folder_Options options) {
  const fs::path parent = options.parent.empty() ? fs::path("/tmp") : options.parent;
  std::string pattern = (parent / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = pattern;
  text_ = pattern;
  if (options.enter) {
    before_ = fs::current_path();
    fs::current_path(path_);
  }
  if (options.own_home) {
    const std::pair<const char*, const char*> variables[] = {{"HOME", text_.c_str()},
                                                             {"FIRSTAID_DATA", text_.c_str()},
                                                             {"FIRSTAID_HOME", nullptr},
                                                             {"XDG_DATA_HOME", nullptr}};
    for (const auto& [name, value] : variables) {
      const char* was = std::getenv(name);
      saved_.emplace_back(name, was == nullptr ? std::string("\1") : std::string(was));
      if (value == nullptr) {
        ::unsetenv(name);
      } else {
        ::setenv(name, value, 1);
      }
    }
  }
  pc::Forget_Household_Folder();
}

Temporary_Folder::~Temporary_Folder() {
  std::error_code ignored;
  for (const auto& [name, value] : saved_) {
    if (value == "\1") {
      ::unsetenv(name.c_str());
    } else {
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  if (!before_.empty()) fs::current_path(before_, ignored);
  pc::Forget_Household_Folder();
  // A test may have taken permissions away; give them back so that all can go.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::directory_iterator(path_, ignored); !ignored && it != fs::directory_iterator();
       it.increment(ignored)) {
    std::error_code entry_ignored;
    if (!it->is_symlink(entry_ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, entry_ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

}  // namespace test_support
