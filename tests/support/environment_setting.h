#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace netmeridian::test_support {

// Sets an environment variable (or removes it, for no value) for as long as
// it lives, then puts back what was there.
class EnvironmentSetting {
 public:
  EnvironmentSetting(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* was = std::getenv(name_.c_str())) previous_ = was;
    Put(value);
  }
  ~EnvironmentSetting() { Put(previous_ ? previous_->c_str() : nullptr); }
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  void Put(const char* value) const {
    if (value != nullptr) {
      ::setenv(name_.c_str(), value, 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace netmeridian::test_support
