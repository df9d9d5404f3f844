// Command-line arguments of one quorpack command: options with values, flags, positionals.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorpack {

class CommandArguments {
 public:
  // ValueOptions take the next word ("--out FILE" or "--out=FILE"); Flags take none.
  // "-o" is "--out". Throws BadUsage for an unknown option or a missing value.
  CommandArguments(const std::vector<std::string>& words, const std::set<std::string>& valueOptions,
                   const std::set<std::string>& flags);

  bool Has(const std::string& option) const { return values_.count(option) || flags_.count(option); }
  std::string Value(const std::string& option, const std::string& fallback = std::string()) const;
  const std::vector<std::string>& Positionals() const { return positionals_; }

 private:
  std::map<std::string, std::string> values_;
  std::set<std::string> flags_;
  std::vector<std::string> positionals_;
};

// A usage mistake (code page 1252 text): the command prints it on one line with a hint to
// its --help and exits 2.
struct BadUsage {
  std::string Message;
};

}  // namespace quorpack
