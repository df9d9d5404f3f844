/*
 * Sorts the words of one command in a single pass. A word not starting with '-', a lone "-", and
 * every word after "--" are positionals. A listed value option takes its value inline or from the
 * next word, and a listed flag takes none. Anything else is a usage error.
 */
#include "tools/quorpack/arguments.h"

#include "os/text.h"

namespace quorpack {

CommandArguments::CommandArguments(const std::vector<std::string>& words, const std::set<std::string>& valueOptions,
                                   const std::set<std::string>& flags) {
  bool onlyPositionals = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (onlyPositionals || w.size() < 2 || w[0] != '-') {
      positionals_.push_back(w);
      continue;
    }
    if (w == "--") {
      onlyPositionals = true;
      continue;
    }
    std::string name = w, value;
    bool inlineValue = false;
    // Only words beginning with "--" split at the first '=': "--out=a=b" gives "a=b", while "-o=x"
    // stays whole and is refused as unknown.
    if (size_t eq = w.find('='); eq != std::string::npos && w.rfind("--", 0) == 0) {
      name = w.substr(0, eq);
      value = w.substr(eq + 1);
      inlineValue = true;
    }
    const std::string typed = name;
    if (name == "-o") name = "--out";  // the short form, for every command that takes --out
    if (valueOptions.count(name)) {
      if (!inlineValue) {
        if (i + 1 >= words.size()) throw BadUsage{Es("falta el valor de ") + typed};
        value = words[++i];
      }
      // A repeated option keeps its last value.
      values_[name] = value;
    } else if (flags.count(name) && !inlineValue) {
      flags_.insert(name);
    } else {
      throw BadUsage{Es("opción desconocida: ") + w};
    }
  }
}

std::string CommandArguments::Value(const std::string& option, const std::string& fallback) const {
  auto it = values_.find(option);
  return it == values_.end() ? fallback : it->second;
}

}  // namespace quorpack
